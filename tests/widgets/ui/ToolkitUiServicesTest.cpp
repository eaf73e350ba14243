/*
 * Checks that calls made through the core's UI interface reach the toolkit's message box, input
 * box, cursor and monitor setting. The box calls block until the box closes, so each test first
 * queues a driver that fills in and confirms the box from inside its event loop.
 */
#include "ui/ToolkitUiServices.h"

#include "support/WidgetEvents.h"
#include "ui/BusyCursor.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Registers the toolkit as the core's UI for one test.
class ToolkitUiServicesTest : public ::testing::Test
{
protected:
    ToolkitUiServices services;
    void SetUp() override { core::registerUiServices(&services); }
    // Unregisters before the services member is destroyed, so the core keeps no pointer to it.
    void TearDown() override { core::registerUiServices(nullptr); }
};

// Must be called before the blocking call. The zero timer fires once the box runs its event loop,
// and the driver has to close the box or the call never returns. Drivers may capture the test's
// locals by reference because these outlive that call.
void whenBoxShows(std::function<void(TFSB_BOX *)> driver)
{
    QTimer::singleShot(0, [driver] {
        auto *box = qobject_cast<TFSB_BOX *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Key clicks carry no target, so the box is made the active window first.
        QApplication::setActiveWindow(box);
        driver(box);
    });
}

} // namespace

TEST_F(ToolkitUiServicesTest, CoreMessagesOpenTheSuitesBox)
{
    QString text;
    whenBoxShows([&](TFSB_BOX *box) {
        text = box->messageHtml();
        testsupport::keyClick(Qt::Key_Return);
    });
    std::string prefix;
    core::ErrorMessagePrefix(prefix);
    EXPECT_TRUE(core::ShowQuestionBox(prefix + "Datei fehlt"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<B>M\u00F6glicher Fehler:</B><br>Datei fehlt")));

    std::string result;
    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_FALSE(box->FINPE->isEditable());
        box->FINPE->setCurrentIndex(0);
        testsupport::keyClick(Qt::Key_Return);
    });
    // With a list the field is a fixed choice and the result is the picked index as text: entry 0,
    // "a", gives "0", not "a".
    core::ui().ShowInputBox("b", "Wahl", {}, false, 1, {"a", "b"}, result);
    EXPECT_EQ(result, "0");

    whenBoxShows([&](TFSB_BOX *box) {
        EXPECT_TRUE(box->FINPE->isEditable());
        box->FINPE->lineEdit()->setText(QStringLiteral(" Liste 1 "));
        testsupport::keyClick(Qt::Key_Return);
    });
    // Without a list the field takes free text, and the blanks around it are trimmed from the
    // result.
    core::ui().ShowInputBox("", "Name", {}, false, 0, {}, result);
    EXPECT_EQ(result, "Liste 1");

    // A proposal without a list to pick from stands in the field, whatever the pick index;
    // Enter takes the edited text.
    QString proposal;
    whenBoxShows([&](TFSB_BOX *box) {
        proposal = box->FINPE->currentText();
        box->FINPE->lineEdit()->setText(proposal + QStringLiteral(" 2"));
        testsupport::keyClick(Qt::Key_Return);
    });
    core::ui().ShowInputBox("Standard", {}, {}, false, -1, {}, result);
    EXPECT_EQ(proposal, QStringLiteral("Standard"));
    EXPECT_EQ(result, "Standard 2");
}

TEST_F(ToolkitUiServicesTest, BusyCursorScopeSetsAndClearsTheOverride)
{
    {
        core::BusyCursorScope busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(ScreenCursor(), crCursorAjax03);
        core::ui().SetCursorAjax04();
        EXPECT_EQ(ScreenCursor(), crCursorAjax04);
    }
    // Qt stacks override cursors, so a cursor pushed by the change above and not popped would
    // still show up here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ToolkitUiServicesTest, PreferredMonitorIsKept)
{
    EXPECT_EQ(core::ui().GetPreferredMonitor(), -1);
    core::ui().SetPreferredMonitor(1);
    EXPECT_EQ(core::ui().GetPreferredMonitor(), 1);
    // Setting -1 again restores the starting value, so a choice can be withdrawn.
    core::ui().SetPreferredMonitor(-1);
    EXPECT_EQ(core::ui().GetPreferredMonitor(), -1);
}
