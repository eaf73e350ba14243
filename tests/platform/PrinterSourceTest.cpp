/*
 * Opens the platform's real print dialog against a private CUPS server and answers it from a
 * timer. Asking for a printer blocks in the modal dialog, so each test arms the answer first and
 * the dialog's own event loop then runs it. Where the server or its queues cannot be set up, the
 * tests are skipped.
 */
#include "platform/PrinterSource.h"

#include "support/PrivateCups.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Acts on the print dialog once it is up, as the user would.
void whenPrintDialogShown(const std::function<void(QPrintDialog &)> &act)
{
    // Tries again every 20 ms until a print dialog is the active modal widget, then acts once.
    QTimer::singleShot(20, qApp, [act] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            act(*dialog);
            return;
        }
        whenPrintDialogShown(act);
    });
}

// Two queues on a private CUPS server, which the platform's print dialog lists.
class PrintDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = cups.start();
        if (!why.empty())
            GTEST_SKIP() << why;
        if (!cups.addQueue("Laser_1") || !cups.addQueue("Laser_2"))
            GTEST_SKIP() << "the private cupsd did not accept a queue within 10 s";
    }
    testsupport::PrivateCups cups;
    platform::TSystemPrinterSource source;
};

TEST_F(PrintDialogTest, ChosenPrinterAndCopiesComeBack)
{
    bool answered = false;
    whenPrintDialogShown([&answered](QPrintDialog &dialog) {
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        auto *copies = dialog.findChild<QSpinBox *>(QStringLiteral("copies"));
        // The fields are found by Qt's internal object names. If one is missing, the dialog must
        // still be closed, or the test would hang; the unset flag then explains the failure.
        if (printers == nullptr || copies == nullptr) {
            dialog.reject();
            return;
        }
        printers->setCurrentIndex(printers->findText(QStringLiteral("Laser_2")));
        copies->setValue(2);
        answered = true;
        dialog.accept();
    });
    const std::optional<platform::TPrintChoice> choice = source.AskPrinterAndCopies(nullptr);
    ASSERT_TRUE(answered) << "the dialog has no printer list or copies field by those names";
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->PrinterName, "Laser_2");
    EXPECT_EQ(choice->Copies, 2);
}

TEST_F(PrintDialogTest, CancelGivesNothing)
{
    whenPrintDialogShown([](QPrintDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(source.AskPrinterAndCopies(nullptr).has_value());
}

} // namespace
