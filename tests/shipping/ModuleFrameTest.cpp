// The module frame in this process: the start posted once on the first show, the build check,
// the connection and its server type, the guards that close the form, and whether the start
// work ran.
#include "shipping/ModuleFrame.h"

#include "ShippingTestSupport.h"
#include "core/FileAccess.h"
#include "core/UiServices.h"
#include "platform/files/SharedFile.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"
#include "ui/FlatHint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using shippingtest::CommandLineScope;
using testsupport::TempDir;

// Compared byte for byte with the recorded message, so the umlaut is written as its single Cp1252
// byte, F6.
const std::string VersionText = "Es wird <b>mindestens die Version 5</b> ben\xF6tigt.";

// A module form that records what the frame calls on it.
class TestForm final : public shipping::TZModuleBaseFrm
{
public:
    int creations = 0;
    int inits = 0;
    int closeQueries = 0;
    bool failInit = false;
    // InitModule copies the connection state here because later checks could not tell whether the
    // connection came before or after the start work.
    bool connectedInInit = false;
    std::string connectPathInInit;
    std::string name = "Testmodul";
    // Starts at -1, a value no test passes, so the 0 expected later proves that the creation
    // handler ran and read the argument.
    std::int32_t argument4AtCreation = -1;

    void GetApplicationName(std::string &value) override { value = name; }
    // Counts the call before it may throw, so a failed start still shows one init. The exception
    // text is what the failure box must repeat after its heading.
    void InitModule() override
    {
        ++inits;
        connectedInInit = IsConnected();
        connectPathInInit = ConnectPath();
        if (failInit)
            throw std::runtime_error("Tabelle fehlt");
    }

protected:
    void FormCreate() override
    {
        ++creations;
        argument4AtCreation = Argument4();
    }
    // Leaves the flag as the caller set it, so the form neither forces nor refuses a close; the
    // count shows that the close was asked for, and how often.
    void FormCloseQuery(bool &) override { ++closeQueries; }
};

// Each test gets a fresh recording interface and a fresh temporary folder. Tests that loop over
// cases share one recorder and clear its messages before each case.
class Frame : public ::testing::Test
{
protected:
    // What is registered is the address of a member, so TearDown has to withdraw it before the
    // fixture, and the recorder with it, is destroyed.
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    // Shows the form and waits until the start message has been handled and every message it
    // posted has been delivered.
    void showAndStart(shipping::TZModuleCustomFrm &form)
    {
        QEventLoop loop;
        // Connected before the form is shown, so the signal cannot be missed. The loop has to run
        // because the show posts the start instead of running it.
        QObject::connect(
            &form, &shipping::TZModuleCustomFrm::startHandled, &loop, &QEventLoop::quit);
        // Ends the wait after ten seconds if the start is never handled. The helper reports
        // nothing in that case; the expectations that follow in each test have to notice it. With
        // the loop as context object, a timeout still pending is dropped when the loop goes out of
        // scope.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        form.show();
        loop.exec();
        // The signal ends the loop while a close posted by the start may still be queued. Without
        // this delivery, the checks for visibility and close queries could run too early.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    testsupport::RecordingUi ui;
    TempDir db;
};

TEST_F(Frame, GoodBuildConnectsAndRunsTheStartWork)
{
    // The order is database folder, server type, build number, arguments 4 and 5, then the
    // caller's window handle.
    CommandLineScope args({db.path(), "1", "12413", "7", "8", "0"});
    const auto form = shipping::CreateModuleForm<TestForm>();
    EXPECT_EQ(form->creations, 1);
    EXPECT_EQ(form->argument4AtCreation, 0); // arguments 4 and 5 come after the creation handler
    EXPECT_EQ(form->Argument4(), 7);
    EXPECT_EQ(form->Argument5(), 8);
    // Creating the form does not connect; that waits for the start message, which follows the
    // show.
    EXPECT_FALSE(form->IsConnected());

    showAndStart(*form);
    EXPECT_EQ(form->inits, 1);
    EXPECT_TRUE(form->connectedInInit);
    EXPECT_EQ(form->connectPathInInit, db.path());
    EXPECT_EQ(form->AdsConnection().connectPath(), db.path());
    EXPECT_TRUE(form->StartWorkDone());
    EXPECT_EQ(form->ExitCode(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Frame, OnlyServerTypeOneIsLocal)
{
    struct Case
    {
        std::vector<std::string> args;
        platform::ServerType type;
    };
    // The server type is matched as text, not as a number: "01" would equal 1 numerically, yet it
    // is expected to give Remote, as do "2" and an empty argument.
    const Case cases[] = {
        {{db.path(), "1", "12413"}, platform::ServerType::Local},
        {{db.path(), "01", "12413"}, platform::ServerType::Remote},
        {{db.path(), "2", "12413"}, platform::ServerType::Remote},
        {{db.path(), "", "12413"}, platform::ServerType::Remote},
    };
    for (const Case &c : cases) {
        CommandLineScope args(c.args);
        const auto form = shipping::CreateModuleForm<TestForm>();
        showAndStart(*form);
        EXPECT_EQ(form->AdsConnection().serverType(), c.type) << c.args[1];
        EXPECT_TRUE(form->StartWorkDone()) << c.args[1];
    }
}

TEST_F(Frame, OldOrMissingBuildShowsTheVersionMessageAndCloses)
{
    // 12412 is one below the build the other tests start with, so it marks the edge. The remaining
    // rows cover text that is no number, an empty or absent argument, a negative number, and no
    // arguments at all.
    const std::vector<std::vector<std::string>> cases = {
        {db.path(), "1", "12412"},
        {db.path(), "1", "abc"},
        {db.path(), "1"},
        {db.path(), "1", ""},
        {db.path(), "1", "-12413"},
        {db.path(), "1", "99999999999"}, // beyond 32 bits: no number
        {},
    };
    for (const auto &c : cases) {
        ui.messages.clear();
        CommandLineScope args(c);
        const auto form = shipping::CreateModuleForm<TestForm>();
        showAndStart(*form);
        const std::string label = c.size() > 2 ? c[2] : "(missing)";
        EXPECT_EQ(ui.messages, std::vector<std::string>{VersionText}) << label;
        EXPECT_EQ(form->inits, 0) << label;
        EXPECT_FALSE(form->IsConnected()) << label;
        EXPECT_FALSE(form->isVisible()) << label;
        EXPECT_EQ(form->closeQueries, 1) << label; // the close goes through the form's handling
        EXPECT_FALSE(form->StartWorkDone()) << label;
        EXPECT_EQ(form->ExitCode(), 1) << label;
    }
}

const std::string StartFailedText = "<B>Das Programm kann nicht gestartet werden:</B><BR>";

// A start that fails tells the user why in one box, then the form closes; an unattended run
// leaves the reason to the log.
TEST_F(Frame, FolderThatCannotBeConnectedClosesWithTheReason)
{
    testsupport::writeFileBytes(db.file("datei"), "x");
    struct Case
    {
        std::string folder;
        std::string reason;
    };
    // The reason names the folder with a closing slash even where the argument had none: "datei"
    // is reported as "datei/". An empty argument stays empty. "datei" exists but is a file, so
    // mere existence is not enough.
    const Case cases[] = {
        {db.file("fehlt/"), "Datenbankpfad '" + db.file("fehlt/") + "' nicht gefunden"},
        {db.file("datei"), "Datenbankpfad '" + db.file("datei/") + "' nicht gefunden"},
        {"", "Datenbankpfad '' nicht gefunden"},
    };
    for (const bool unattended : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.folder + (unattended ? " unattended" : ""));
            ui.messages.clear();
            CommandLineScope args({c.folder, "1", "12413"});
            const auto form = shipping::CreateModuleForm<TestForm>();
            // Set between creation and show, since the start that reads it runs after the show.
            form->SetUnattended(unattended);
            showAndStart(*form);
            EXPECT_EQ(ui.messages,
                      unattended ? std::vector<std::string>{}
                                 : std::vector<std::string>{StartFailedText + c.reason});
            EXPECT_EQ(form->inits, 0);
            EXPECT_FALSE(form->isVisible());
            EXPECT_FALSE(form->StartWorkDone());
            EXPECT_TRUE(form->ConnectPath().empty()); // keys would go next to the program
        }
    }
}

TEST_F(Frame, FailedStartWorkClosesWithTheReasonAndIsRecorded)
{
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        ui.messages.clear();
        CommandLineScope args({db.path(), "1", "12413"});
        const auto form = shipping::CreateModuleForm<TestForm>();
        form->SetUnattended(unattended);
        // Early enough although the form already exists, because InitModule runs from the start
        // message and not during creation.
        form->failInit = true;
        showAndStart(*form);
        EXPECT_EQ(form->inits, 1);
        EXPECT_EQ(ui.messages,
                  unattended ? std::vector<std::string>{}
                             : std::vector<std::string>{StartFailedText + "Tabelle fehlt"});
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->closeQueries, 1);
        EXPECT_FALSE(form->StartWorkDone()); // so the close handling stores no module keys
        // The connection succeeded before the start work failed, so the path stays set here,
        // unlike after a failed connection. A filled path therefore does not prove a complete
        // start; StartWorkDone does.
        EXPECT_EQ(form->ConnectPath(), db.path());
        EXPECT_EQ(form->ExitCode(), 1);
    }
}

TEST_F(Frame, StartIsPostedOnceAndEveryShowResetsThePreferredMonitor)
{
    CommandLineScope args({db.path(), "1", "12413"});
    const auto form = shipping::CreateModuleForm<TestForm>();
    ui.preferredMonitor = 2;
    form->show();
    EXPECT_TRUE(form->StartPosted());
    EXPECT_EQ(form->inits, 0); // posted, not run during the show
    EXPECT_EQ(ui.preferredMonitor, -1);
    // Delivers the posted start directly, without an event loop, so the check before it and the
    // one after it enclose exactly this step.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->inits, 1);

    form->hide();
    // A value other than -1 again, so the second show has something to reset. The init count must
    // stay at 1, because a repeated show posts no second start.
    ui.preferredMonitor = 1;
    form->show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->inits, 1);
    EXPECT_EQ(ui.preferredMonitor, -1);
}

TEST_F(Frame, CallerWindowThatNoMonitorHoldsLeavesThePreferredMonitor)
{
    // Offscreen there are no foreign windows; only X11 could map the handle to a monitor.
    for (const char *handle : {"", "0", "abc", "-5", "123456"}) {
        CommandLineScope args({db.path(), "1", "12413", "", "", handle});
        // Set before creation, since that is the step under test. The form is not shown, because a
        // show would reset the value to -1 and hide the result.
        ui.preferredMonitor = 3;
        const auto form = shipping::CreateModuleForm<TestForm>();
        EXPECT_EQ(ui.preferredMonitor, 3) << handle;
    }
}

TEST_F(Frame, InstallWithoutModuleNameReportsTheFailure)
{
    testsupport::ProgramDirScope programDir(db.path());
    CommandLineScope args({"INSTALL"});
    const auto form = shipping::CreateModuleForm<TestForm>();
    // Cleared after creation and still effective, as the name is asked for during the start.
    form->name.clear();
    showAndStart(*form);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{
                  ": Installation fehlgeschlagen: Fehler: Application Name missing."});
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsConnected());
    EXPECT_FALSE(form->Installed());
    EXPECT_EQ(form->ExitCode(), 1);
    EXPECT_FALSE(core::FileExists(db.file("ZS.MNU")));
}

TEST_F(Frame, InstallModeRegistersWithoutConnecting)
{
    testsupport::ProgramDirScope programDir(db.path());
    CommandLineScope args({"INSTALL"});
    const auto form = shipping::CreateModuleForm<TestForm>();
    showAndStart(*form);
    EXPECT_TRUE(form->Installed());
    EXPECT_EQ(form->inits, 0);
    EXPECT_FALSE(form->IsConnected());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->closeQueries, 1);
    // One line per module: the program's path, a semicolon and the module name, ended by CR LF.
    EXPECT_EQ(testsupport::readFileBytes(db.file("ZS.MNU")),
              shipping::ProgramFilePath() + ";Testmodul\r\n");
    EXPECT_EQ(form->ExitCode(), 0);
}

TEST_F(Frame, FailedRegistrationClosesTheFormOnce)
{
    testsupport::ProgramDirScope programDir(db.path());
    // The name is already registered with another program path, so registering has to change the
    // file, which the read-only flag prevents.
    testsupport::writeFileBytes(db.file("ZS.MNU"), "/alt;Testmodul\r\n");
    ASSERT_TRUE(platform::setReadOnly(db.file("ZS.MNU"), true));
    CommandLineScope args({"INSTALL"});
    const auto form = shipping::CreateModuleForm<TestForm>();
    showAndStart(*form);
    // The start check and the start handler both post a close.
    EXPECT_EQ(form->closeQueries, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Installed());
    EXPECT_EQ(form->ExitCode(), 1);
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the "be" of "ber" would count as such.
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Starten Sie das Programm \xFC"
                                       "ber zus\xE4tzlich > Testmodul"});
    // Reached even when a check above fails, since EXPECT, unlike ASSERT, does not leave the test.
    platform::setReadOnly(db.file("ZS.MNU"), false);
}

} // namespace

TEST(FrameHint, ButtonHintOnAModuleFormShowsInTheFormsHintWindow)
{
    shipping::TZModuleCustomFrm form;
    ASSERT_NE(form.FlatHint1, nullptr);
    // The form is the parent and deletes the button, so the test does not.
    auto *button = new widgets::TFlatButton(&form);
    button->setGeometry(10, 10, 80, 24);
    button->setToolTip(QStringLiteral("Liste drucken (F9)"));
    form.resize(200, 100);
    testsupport::showActive(&form);
    // Clears a tooltip left by an earlier test, which would spoil the last check.
    QToolTip::hideText();
    // Takes the position twice, relative to the button and on the screen. The event is sent
    // directly, so no real mouse or hover delay is needed.
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &hover);
    EXPECT_TRUE(form.FlatHint1->isVisible());
    EXPECT_EQ(form.FlatHint1->Text(), "Liste drucken (F9)");
    EXPECT_FALSE(QToolTip::isVisible());
}
