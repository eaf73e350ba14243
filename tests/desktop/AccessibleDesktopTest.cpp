// The program under Xvfb with openbox as a screen reader and a window manager see it: the
// result list read through AT-SPI, Space held on a message box, message boxes that a window
// manager is asked to minimise, the symbol dialog with no active form on two monitors.
#include "platform/text/Cp1252.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/MessageBoxForm.h"
#include "ui/Monitors.h"
#include "ui/SymbolDlg.h"

#include "support/FakeMonitors.h"
#include "support/TempDir.h"

#include "DesktopSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace widgets;
using namespace desktopsupport;

namespace {

// The Python that has pyatspi (the system's, where Debian installs it); empty when none has.
QString pythonWithPyatspi()
{
    // The system path is tried before whatever "python3" the PATH finds. An interpreter that is
    // absent never starts, so waitForFinished() returns false and the loop goes on to the next
    // candidate.
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        // The exit code means something only after a normal exit, so a crashed interpreter is
        // ruled out before its code is compared with 0.
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

} // namespace

// Runs the program twice on the same demo data: once offscreen to take the expected rows from its
// standard error, then on the X server, where the reader script reports what AT-SPI exposes. Both
// results are compared at the end.
TEST(DesktopAccessibility, ScreenReaderReadsTheResultListAfterFinden)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus for AT-SPI (dbus-run-session is not installed)";
    const QString python = pythonWithPyatspi();
    if (python.isEmpty())
        GTEST_SKIP() << "pyatspi is not installed (apt-get install python3-pyatspi)";

    testsupport::TempDir dir;
    const QString folder = QString::fromStdString(dir.path() + "demo/");
    const QString programDir = QString::fromStdString(dir.path() + "program/");
    QDir().mkpath(programDir);
    QProcess generator;
    generator.start(QStringLiteral(TARVO_DEMO_PATH), {folder});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0);
    // Both runs get these same arguments; otherwise the rows of the first would say nothing about
    // the list in the second.
    const QStringList args = {folder, QStringLiteral("1"), QStringLiteral("12413"), "0", "0", "0"};

    // The rows the program lists for empty bounds, as its unattended run writes them.
    QStringList numbers;
    {
        QProcess listing;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TARVO_PROGRAM_DIR"), programDir);
        env.insert(QStringLiteral("TARVO_AUTO_ANSWER"), QStringLiteral("no"));
        env.insert(QStringLiteral("TARVO_SEARCH_AFTER_START"), QStringLiteral(";"));
        listing.setProcessEnvironment(env);
        listing.start(QStringLiteral(TARVO_APP_PATH), args);
        ASSERT_TRUE(listing.waitForFinished(60000));
        const QString err = QString::fromUtf8(listing.readAllStandardError());
        // Captures the value after ID_ORDER= up to the next "|" or the end of the line: "[row]
        // A=1|ID_ORDER=17|B=2" yields "17". Excluding newlines keeps each match within one row.
        static const QRegularExpression row(QStringLiteral("\\[row\\] [^\\n]*ID_ORDER=([^|\\n]*)"));
        for (auto it = row.globalMatch(err); it.hasNext();)
            numbers << it.next().captured(1);
        // first() and last() are called on this list further down and need at least one entry.
        ASSERT_FALSE(numbers.isEmpty()) << err.toStdString();
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Makes Qt start its AT-SPI bridge even when the session does not announce an assistive
    // technology.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("TARVO_PROGRAM_DIR"), programDir);
    // Ended by a signal, the program cannot remove its connection's file: it goes with `dir`.
    QDir().mkpath(QString::fromStdString(dir.path() + "tmp"));
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(dir.path() + "tmp"));
    env.insert(QStringLiteral("TARVO_AUTO_ANSWER"), QStringLiteral("no"));
    // systemEnvironment() copies what the test runner was started with, so a value set there would
    // otherwise reach this run too.
    env.remove(QStringLiteral("TARVO_SEARCH_AFTER_START"));
    env.remove(QStringLiteral("TARVO_CLOSE_AFTER_START"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TARVO_APP_PATH), args);
    ASSERT_TRUE(program.waitForStarted(10000));

    QProcess reader;
    reader.start(python,
                 {QStringLiteral(TARVO_ATSPI_READER), QString::number(program.processId())});
    // The outcome is only stored here: an ASSERT returns from the test at once, and the program
    // has to be ended first, whether or not the reader finished.
    const bool read = reader.waitForFinished(150000);
    const QByteArray out = reader.readAllStandardOutput();
    const QByteArray err = reader.readAllStandardError();
    program.terminate();
    // A program that has not reacted to the terminate request within ten seconds is killed, so it
    // does not outlive the test.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(read) << err.toStdString();
    // Output that is not JSON gives a null document, whose object() is empty, so the next
    // assertion catches that case as well as an empty result.
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    ASSERT_FALSE(result.isEmpty()) << out.toStdString() << err.toStdString();
    ASSERT_FALSE(result.contains(QStringLiteral("error"))) << out.toStdString();

    EXPECT_EQ(result[QStringLiteral("name")].toString(), QStringLiteral("Ergebnis"));
    EXPECT_EQ(result[QStringLiteral("rows")].toInt(), numbers.size());
    EXPECT_EQ(result[QStringLiteral("cell00")].toString(), numbers.first());
    EXPECT_EQ(result[QStringLiteral("last_row_first_cell")].toString(), numbers.last());
    EXPECT_FALSE(result[QStringLiteral("beyond_last")].toBool());
    const QJsonArray headers = result[QStringLiteral("headers")].toArray();
    const QJsonArray descriptions = result[QStringLiteral("descriptions")].toArray();
    // Only the headers' length is checked. Reading past the end of the constant descriptions array
    // gives an undefined value, which turns into an empty string and fails the comparison instead
    // of crashing.
    ASSERT_GE(headers.size(), 3);
    const char *firstTitles[] = {"Nummer", "Datum", "Firma"};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(headers[c].toString(), QString::fromLatin1(firstTitles[c])) << c;
        EXPECT_EQ(descriptions[c].toString(), QString::fromLatin1(firstTitles[c])) << c;
    }
    const QJsonArray edits = result[QStringLiteral("edits")].toArray();
    EXPECT_TRUE(edits.contains(QStringLiteral("Ab Nummer oder Datum"))) << out.toStdString();
    EXPECT_TRUE(edits.contains(QStringLiteral("Bis Nummer oder Datum"))) << out.toStdString();
}

TEST(DesktopAccessibility, SpaceHeldOnAMessageBoxRunsTheButtonBehindItOnce)
{
    QWidget form;
    form.setGeometry(200, 200, 300, 120);
    auto *find = new TFlatButton(&form);
    find->setCaption("&Finden");
    find->setGeometry(20, 20, 90, 25);
    int searches = 0;
    // The driver is armed before ShowInfoBox(), which returns only when the box is closed. The
    // count goes up first, so a second run started by a repeated key shows in it.
    find->OnClick = [&](TFlatButton *) {
        ++searches;
        // The user holds Space for a second to close "nothing found": the key repeats.
        whenBoxIsActive(
            [](TFSB_BOX *) {
                xdotool({QStringLiteral("keydown"), QStringLiteral("space")});
                // A timer releases the key so that the driver can return at once and the event
                // loop goes on delivering the repeats. It has no context object and therefore
                // fires even if the box is already gone.
                QTimer::singleShot(1000, [] {
                    xdotool({QStringLiteral("keyup"), QStringLiteral("space")});
                });
            },
            8000);
        ShowInfoBox("Keine Rechnungen gefunden.");
    };
    form.show();
    ASSERT_TRUE(activate(&form));
    find->setFocus();
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    // Having no modal widget is also true before the first key press arrives, hence the additional
    // check that a search has begun.
    ASSERT_TRUE(waitFor([&] { return searches >= 1 && !QApplication::activeModalWidget(); }));
    // The key comes up a second after it went down, and the repeats in between reach the form.
    settle(2000);
    EXPECT_EQ(searches, 1);
}

TEST(DesktopAccessibility, MessageBoxIsADialogOfItsOwnerAndComesBackFromMinimised)
{
    QWidget main;
    main.setWindowTitle(QStringLiteral("Hauptform"));
    main.setGeometry(300, 200, 500, 300);
    main.show();
    ASSERT_TRUE(activate(&main));
    SetMainForm(&main);
    QString props;
    bool minimised = false;
    bool shownAgain = false;
    // The driver only collects results, which are checked after the box has closed. The 8000 ms
    // limit starts when the driver returns, so the repeated attempts below, up to 4 seconds of
    // waiting each, do not use it up.
    whenBoxIsActive(
        [&](TFSB_BOX *box) {
            const QString id = QString::number(box->winId());
            props = run(QStringLiteral("xprop"),
                        {QStringLiteral("-id"),
                         id,
                         QStringLiteral("_NET_WM_WINDOW_TYPE"),
                         QStringLiteral("WM_TRANSIENT_FOR"),
                         QStringLiteral("_MOTIF_WM_HINTS")});
            // openbox minimises the owner with its dialog, the owner first; under load it now
            // and then hands the focus back to the dialog in between and restores both, as if
            // the request had not come. The user would click again: so does the test.
            for (int attempt = 0; attempt < 5 && !minimised; ++attempt) {
                xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id});
                // Losing the activation counts as well as the minimised state itself; either one
                // ends the attempts.
                minimised
                    = waitFor([box] { return box->isMinimized() || !box->isActiveWindow(); }, 4000);
            }
            // The user comes back to the program through its main form.
            xdotool({QStringLiteral("windowactivate"), QString::number(main.winId())});
            // The main form is what gets activated, yet the box is expected to be visible and
            // active again, as the modal dialog in front of its owner.
            shownAgain = waitFor(
                [box] { return box->isVisible() && !box->isMinimized() && box->isActiveWindow(); },
                5000);
            box->done(0);
        },
        8000);
    ShowInfoBox("Bitte best\xE4tigen");
    // Reset before the first ASSERT below, which could leave the test early while the main form
    // still pointed to a destroyed widget.
    SetMainForm(nullptr);

    EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
        << props.toStdString();
    // xprop prints the owner's id in hexadecimal, so it is converted with base 16 before the
    // comparison: 0x1400007 becomes 20971527.
    const QRegularExpression transient(
        QStringLiteral("WM_TRANSIENT_FOR\\(WINDOW\\): window id # (0x[0-9a-f]+)"));
    const QRegularExpressionMatch owner = transient.match(props);
    ASSERT_TRUE(owner.hasMatch()) << props.toStdString();
    EXPECT_EQ(owner.captured(1).toULongLong(nullptr, 16), main.winId()) << props.toStdString();
    // The first number holds the flags, the second the allowed functions, which is why only the
    // second capture is used.
    const QRegularExpression motif(
        QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (0x[0-9a-f]+), (0x[0-9a-f]+)"));
    const QRegularExpressionMatch hints = motif.match(props);
    ASSERT_TRUE(hints.hasMatch()) << props.toStdString();
    const unsigned functions = hints.captured(2).toUInt(nullptr, 16);
    // FuncAll must be clear too, because it inverts the meaning: every function is allowed except
    // those listed. For example, 0x26 & 9 is 0 and passes, while 0x2e & 9 is 8 and fails.
    constexpr unsigned FuncAll = 1, FuncMinimize = 8;
    EXPECT_EQ(functions & (FuncAll | FuncMinimize), 0u) << props.toStdString();
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(shownAgain);
}

TEST(DesktopAccessibility, SymbolDialogWithNoActiveFormLiesOnOneMonitor)
{
    // Each monitor's two rectangles are equal, so nothing is reserved for a dock and the dialog
    // may use the full area.
    testsupport::FakeMonitors desktop({{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
                                       {QRect(1280, 0, 1280, 1024), QRect(1280, 0, 1280, 1024)}});
    StartLookAndFeel();
    struct Case
    {
        QPoint mouse;
        // With no active form the mouse decides: x = 1900 lies in 1280 to 2559, the right monitor,
        // and x = 300 in the left one.
        QRect monitor;
    } cases[] = {{QPoint(1900, 500), QRect(1280, 0, 1280, 1024)},
                 {QPoint(300, 500), QRect(0, 0, 1280, 1024)}};
    for (const Case &c : cases) {
        // In the second round this also waits until the previous dialog has given up the
        // activation; a window still active would defeat the case being tested.
        ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == nullptr; }));
        xdotool({QStringLiteral("mousemove"),
                 QString::number(c.mouse.x()),
                 QString::number(c.mouse.y())});
        settle(100);
        QRect frame;
        {
            TSymbolDlg dialog;
            dialog.show();
            ASSERT_TRUE(waitFor([&] { return dialog.isVisible() && dialog.isActiveWindow(); }));
            // Framed and placed by the window manager in its own time.
            waitFor([&] { return c.monitor.contains(dialog.frameGeometry()); });
            frame = dialog.frameGeometry();
            dialog.done(0);
        }
        settle(200);
        // Checked after the dialog is destroyed, on the saved copy. The frame includes the window
        // manager's borders, so those must fit on the monitor too.
        EXPECT_TRUE(c.monitor.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
    StopLookAndFeel();
}
