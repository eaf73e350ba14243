// The toolkit under Xvfb with openbox: key releases from the X server, placement on the
// right one of two monitors, focus taken by another program, positions saved beside a dock,
// the send dialog centred and giving the focus back to the field its address message names,
// its attachment picker centred on it.
#include "core/FormPlacement.h"
#include "core/PermissionList.h"
#include "core/UiServices.h"
#include "platform/text/Cp1252.h"
#include "sending/AttachmentsForm.h"
#include "sending/SendDlg.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/MessageBoxForm.h"
#include "ui/Monitors.h"
#include "ui/ToolkitUiServices.h"

#include "support/EnvScope.h"
#include "support/FakeMonitors.h"
#include "support/TempDir.h"

#include "DesktopSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace widgets;
using namespace desktopsupport;

namespace {

// Two 1280 x 1024 monitors side by side on the one Xvfb screen; a 60-pixel dock on the left
// edge of the right one.
std::vector<platform::Monitor> twoMonitors()
{
    return {{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
            {QRect(1280, 0, 1280, 1024), QRect(1340, 0, 1220, 1024)}};
}

} // namespace

TEST(Desktop, SpaceOnFindenRunsTheSearchOnceWhenTheBoxClosesOnThePress)
{
    QWidget form;
    form.setGeometry(200, 200, 300, 120);
    auto *find = new TFlatButton(&form);
    find->setCaption("&Finden");
    find->setGeometry(20, 20, 90, 25);
    int searches = 0;
    find->OnClick = [&](TFlatButton *) {
        ++searches;
        // The user reads "nothing found" and presses Space: the box closes on the press.
        whenBoxIsActive([](TFSB_BOX *) {
            xdotool({QStringLiteral("keydown"), QStringLiteral("space")});
        });
        ShowInfoBox("Keine Rechnungen gefunden.");
    };
    form.show();
    ASSERT_TRUE(activate(&form));
    find->setFocus();
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    ASSERT_TRUE(waitFor([&] { return searches >= 1 && !QApplication::activeModalWidget(); }));
    // The key comes up once the form has the focus back, as a finger leaves it a moment later.
    // Whether the window manager hands the activation back by itself after a modal box depends
    // on its timing under load; the user's click on the form stands in where it does not.
    ASSERT_TRUE(waitFor([&] { return form.isActiveWindow(); }, 1000) || activate(&form));
    ASSERT_TRUE(waitFor([&] { return find->hasFocus(); }));
    xdotool({QStringLiteral("keyup"), QStringLiteral("space")});
    settle(500);
    EXPECT_EQ(searches, 1);
}

TEST(Desktop, InfoBoxOpensOnTheMonitorOfTheMainForm)
{
    testsupport::FakeMonitors desktop(twoMonitors());
    QWidget main;
    main.setGeometry(1500, 200, 500, 300);
    main.show();
    ASSERT_TRUE(activate(&main));
    SetMainForm(&main);
    QRect frame;
    whenBoxIsActive([&](TFSB_BOX *box) {
        // Framed by the window manager in its own time.
        waitFor([&] { return QRect(1340, 0, 1220, 1024).contains(box->frameGeometry()); });
        frame = box->frameGeometry();
        box->done(0);
    });
    ShowInfoBox("Auf dem rechten Monitor");
    SetMainForm(nullptr);
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(QRect(1340, 0, 1220, 1024).contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST(Desktop, OpenBoxLeavesTheFocusWithAnotherProgram)
{
    TFSB_BOX box(nullptr, QSize(1280, 1024));
    box.Pmsg->show();
    box.setMessageHtml("Bitte warten");
    box.show();
    ASSERT_TRUE(activate(&box));

    QProcess other;
    other.start(QApplication::applicationFilePath(), {QStringLiteral("--other-program")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    const QString otherWindow = QString::fromLocal8Bit(other.readLine()).trimmed();
    // The other program may print its window before the window manager has mapped it; under
    // load the first activation can then miss. The user's switch is repeated until it took.
    ASSERT_TRUE(waitFor(
        [&] {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherWindow});
            return xdotool({QStringLiteral("getactivewindow")}) == otherWindow;
        },
        10000));
    // The box would take the focus back when the program sees itself deactivated; from then on
    // it had a second to do so, and must not have.
    ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == nullptr; }));
    settle(1000);

    EXPECT_FALSE(box.isActiveWindow());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(xdotool({QStringLiteral("getactivewindow")}), otherWindow);
    other.kill();
    other.waitForFinished(5000);
}

TEST(Desktop, MonitorOfAnotherProgramsWindowComesFromTheXServer)
{
    testsupport::FakeMonitors desktop(twoMonitors());
    struct Case
    {
        QPoint at;
        int monitor;
    } cases[] = {{QPoint(1600, 300), 1}, {QPoint(200, 300), 0}};
    for (const Case &c : cases) {
        QProcess host;
        host.start(QApplication::applicationFilePath(),
                   {QStringLiteral("--other-program"),
                    QString::number(c.at.x()),
                    QString::number(c.at.y())});
        ASSERT_TRUE(host.waitForReadyRead(10000));
        const WId window = QString::fromLocal8Bit(host.readLine()).trimmed().toULongLong();
        // Mapped and placed by the window manager in its own time.
        EXPECT_TRUE(waitFor([&] { return MonitorOfWindow(window) == c.monitor; }, 20000));
        EXPECT_EQ(MonitorOfWindow(window), c.monitor) << c.at.x();
        host.kill();
        host.waitForFinished(5000);
    }
    EXPECT_EQ(MonitorOfWindow(WId(0x7FFFFFF)), -1) << "a window that does not exist";
}

TEST(Desktop, PositionSavedBesideADockComesBackUnchanged)
{
    testsupport::FakeMonitors desktop(twoMonitors());
    ToolkitUiServices services;
    core::registerUiServices(&services);
    testsupport::TempDir dir;
    QPoint first;
    for (int round = 0; round < 4; ++round) {
        QWidget form;
        form.resize(500, 300);
        if (round == 0)
            form.move(1500, 150);
        else
            core::RestoreFormPlacement(&form, dir.path(), "TFMain001", core::smTopLeft, -1);
        form.show();
        ASSERT_TRUE(waitFor([&] { return form.isVisible() && form.windowHandle()->isExposed(); }));
        settle(400); // the window manager has framed and placed it
        if (round == 0)
            first = form.pos();
        EXPECT_EQ(form.pos(), first) << "round " << round;
        core::SaveFormPlacement(&form, dir.path(), "TFMain001", core::smSaveNormal, -1);
    }
    core::registerUiServices(nullptr);
}

TEST(Desktop, SendDialogOpensCentredAndHandsTheFocusToTheInvalidCcField)
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program(dir.path());
    ToolkitUiServices services;
    core::registerUiServices(&services);
    // Somebody holds permissions, so this user gets no account from the store.
    if (core::PermissionList().Count() == 0)
        core::PermissionList().Add("jemand", std::make_unique<core::TPermItem>());
    {
        office::TSendDlg dlg;
        dlg.DatabaseFolder = dir.path();
        dlg.show();
        ASSERT_TRUE(activate(&dlg));
        ASSERT_TRUE(waitFor([&] { return dlg.FlatEdit_faxnumber_->hasFocus(); }));
        settle(200);
        const QRect work = core::GetWorkArea();
        const QPoint offset = dlg.frameGeometry().center() - work.center();
        EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();

        dlg.DCAC->addItem(QStringLiteral("Info"));
        dlg.DCCC->setText(platform::Cp1252::toQString("M\xFCller"));
        dlg.FlatEdit_faxnumber_->setText(QStringLiteral("a@b"));
        bool boxShown = false;
        whenBoxIsActive([&](TFSB_BOX *box) {
            boxShown = true;
            box->done(0);
        });
        // Enter from the X server in the destination edit.
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(waitFor([&] { return boxShown; }));
        EXPECT_TRUE(waitFor([&] { return dlg.DCCC->hasFocus(); }));
        EXPECT_EQ(dlg.DCCC->selectedText(), dlg.DCCC->text());
        EXPECT_TRUE(dlg.isVisible());
        dlg.done(2);
    }
    core::registerUiServices(nullptr);
}

TEST(Desktop, AttachmentPickerOpensCentredOnTheSendDialog)
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program(dir.path());
    testsupport::FakeMonitors desktop(twoMonitors());
    ToolkitUiServices services;
    core::registerUiServices(&services);
    // As in the program: the setup hook places every form it is given.
    StartLookAndFeel();
    {
        office::TSendDlg dlg;
        dlg.DatabaseFolder = dir.path();
        dlg.show();
        ASSERT_TRUE(activate(&dlg));
        dlg.move(1500, 120);
        settle(300);
        QRect picker;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            office::TFAttachmentsForm *form = office::OpenAttachmentsForm();
            if (!form || !form->isVisible())
                return;
            poll.stop();
            settle(300);
            picker = form->frameGeometry();
            form->done(2);
        });
        poll.start();
        dlg.ShowAttachmentsForm();
        ASSERT_FALSE(picker.isEmpty());
        const QPoint offset = picker.center() - dlg.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 10) << offset.x() << "," << offset.y();
        EXPECT_EQ(MonitorOfRect(picker), 1);
        dlg.done(2);
    }
    StopLookAndFeel();
    core::registerUiServices(nullptr);
}
