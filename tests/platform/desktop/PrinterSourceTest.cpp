#include "platform/desktop/PrinterSource.h"

#include "support/CaseNames.h"
#include "support/PrivateCups.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Acts on the print dialog once it is up, as the user would.
void whenPrintDialogShown(const std::function<void(QPrintDialog &)> &act)
{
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

// A queue of the printing system is reached by its name, as the print jobs address it.
using PrinterQueueTest = PrintDialogTest;

TEST_F(PrinterQueueTest, NamedQueueGivesItsPrinter)
{
    std::string error;
    const std::unique_ptr<QPrinter> printer = source.CreatePrinter("Laser_2", error);
    ASSERT_TRUE(printer) << error;
    EXPECT_EQ(printer->printerName(), QStringLiteral("Laser_2"));
    EXPECT_EQ(printer->outputFormat(), QPrinter::NativeFormat);
}

// A job without a chosen printer goes to the queue the printing system names as default,
// whichever place it has in the list.
TEST_F(PrinterQueueTest, TheDefaultPrinterIsTheSystemsDefaultQueue)
{
    // The user's own choice through the environment would win over the server's.
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    for (const char *queue : {"Laser_2", "Laser_1"}) {
        SCOPED_TRACE(queue);
        ASSERT_TRUE(cups.setDefault(queue));
        EXPECT_EQ(source.DefaultPrinterName(), queue);
    }
    const std::vector<std::string> names = source.PrinterNames();
    ASSERT_EQ(names.size(), 2U);
    ASSERT_TRUE(cups.setDefault(names.back()));
    EXPECT_EQ(source.DefaultPrinterName(), names.back());
}

struct MissingPrinterCase
{
    const char *name;
    std::function<std::unique_ptr<platform::TPrinterSource>()> source;
    std::string printer;
};

class MissingPrinterTest : public ::testing::TestWithParam<MissingPrinterCase>
{
};

// Asking for a printer that is not there gives none and says which one is missing.
TEST_P(MissingPrinterTest, GivesNoPrinterAndNamesIt)
{
    const MissingPrinterCase &c = GetParam();
    std::string error;
    EXPECT_FALSE(c.source()->CreatePrinter(c.printer, error));
    EXPECT_NE(error.find("\"" + c.printer + "\""), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    MissingPrinterTest,
    ::testing::Values(
        MissingPrinterCase{"system without such a queue",
                           [] { return std::make_unique<platform::TSystemPrinterSource>(); },
                           "Gibt_es_nicht_4711"},
        MissingPrinterCase{
            "pdf printer under another name",
            [] { return std::make_unique<platform::TPdfPrinterSource>("PDF", "/tmp/unused.pdf"); },
            "Laser_1"}),
    testsupport::namedBy(&MissingPrinterCase::name));

} // namespace
