// Placement of forms on a fake desktop of two monitors with task bars.
#include "ui/Monitors.h"

#include "support/FakeMonitors.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::FakeMonitors;

// Fixture for the tests below. The preferred monitor, the main form and Qt's active window live
// outside the fixture and would carry over from one test to the next, so they are cleared on both
// sides of a test. The fake desktop is a member and therefore still in place while TearDown runs.
class MonitorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With -1 no monitor is preferred, so ChooseMonitor has to look for a form to follow.
        widgets::SetPreferredMonitor(-1);
        widgets::SetMainForm(nullptr);
        QApplication::setActiveWindow(nullptr);
    }
    void TearDown() override
    {
        widgets::SetPreferredMonitor(-1);
        // The main forms set in the tests are locals of the test body and already destroyed here,
        // so nothing may go on referring to them.
        widgets::SetMainForm(nullptr);
        QApplication::setActiveWindow(nullptr);
    }

    // Makes a hidden top-level widget. Tests that need a native window or an active form have to
    // show it themselves.
    static std::unique_ptr<QWidget> form(const QRect &bounds)
    {
        auto widget = std::make_unique<QWidget>();
        widget->setGeometry(bounds);
        // setGeometry places the client area, while move places the frame's corner, which is what
        // pos() reports and the tests compare.
        widget->move(bounds.topLeft());
        return widget;
    }

    // Monitor 0 has the work area 0..1920 by 0..1040, monitor 1 has 1980..3600 by 0..1050 with its
    // task bar at 1920..1980. A test that needs another desktop builds a second FakeMonitors
    // locally, which then takes the place of this one.
    FakeMonitors desktop{FakeMonitors::twoSideBySide()};
};

// Exactly half is not enough, in width or in height, and a form that belongs to no monitor is
// reported as being on monitor 0. Its relative position is then counted from monitor 0's left edge
// at 0, so it equals x. At x = 1721 monitor 1 holds 2121 - 1920 = 201 of 400 columns, and the
// position is 1721 - 1980 = -259, negative because the form begins left of the work area.
TEST_F(MonitorsTest, MonitorOfAFormNeedsMoreThanHalfOfItOnOneMonitor)
{
    struct Case
    {
        QRect bounds;
        int index;    // MonitorIndexOfForm
        int relative; // MonitorRelativePos of its left edge: from monitor 1's work area at 1980
    } cases[] = {
        {QRect(100, 100, 400, 300), 0, 100},
        {QRect(1720, 100, 400, 300), 0, 1720}, // exactly half on each: mostly on neither
        {QRect(1719, 100, 400, 300), 0, 1719}, // 201 pixels on monitor 0
        {QRect(1721, 100, 400, 300), 1, -259}, // 201 pixels on monitor 1
        {QRect(2000, 100, 400, 300), 1, 20},
        {QRect(2000, 899, 400, 300), 1, 20},   // 151 of 300 rows still on monitor 1
        {QRect(2000, 900, 400, 300), 0, 2000}, // exactly half its height: on none
        {QRect(5000, 100, 400, 300), 0, 5000}, // off the desktop
    };
    for (const Case &c : cases) {
        const auto widget = form(c.bounds);
        EXPECT_EQ(widgets::MonitorIndexOfForm(widget.get()), c.index)
            << c.bounds.x() << "," << c.bounds.y();
        EXPECT_EQ(widgets::MonitorRelativePos(widget.get(), widget->x(), true), c.relative)
            << c.bounds.x();
    }
    EXPECT_EQ(widgets::MonitorIndexOfForm(nullptr), 0);
}

// Unlike MonitorIndexOfForm, these two functions answer -1 when no monitor qualifies, so a caller
// can tell "none" from monitor 0.
TEST_F(MonitorsTest, MonitorOfRectAndOfForeignWindows)
{
    EXPECT_EQ(widgets::MonitorOfRect(QRect(2000, 100, 400, 300)), 1);
    EXPECT_EQ(widgets::MonitorOfRect(QRect(1720, 100, 400, 300)), -1);
    EXPECT_EQ(widgets::MonitorOfRect(QRect(-900, 100, 400, 300)), -1);
    // Another program's window is only known on X11; no handle or another platform: none.
    EXPECT_EQ(widgets::MonitorOfWindow(0), -1);
    // Under xcb the made-up handle could belong to a real window, so the result is only certain
    // elsewhere.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) {
        EXPECT_EQ(widgets::MonitorOfWindow(0x1234), -1);
    }
}

TEST_F(MonitorsTest, MonitorAtPointIsTheNearestMonitor)
{
    EXPECT_EQ(widgets::MonitorAtPoint(QPoint(10, 10)), 0);
    // The first column of monitor 1 lies under its task bar. It still counts as monitor 1, so
    // distances are measured to the full bounds: by work areas, monitor 0 would be nearer.
    EXPECT_EQ(widgets::MonitorAtPoint(QPoint(1920, 10)), 1);
    EXPECT_EQ(widgets::MonitorAtPoint(QPoint(5000, 10)), 1);
    EXPECT_EQ(widgets::MonitorAtPoint(QPoint(-300, 2000)), 0);
    // This form starts at y = 1060, below monitor 1's last row, and lies on no monitor. The work
    // area comes from the nearest monitor here, not from the fallback to monitor 0.
    EXPECT_EQ(widgets::ControlMonitorWorkArea(form(QRect(3000, 1060, 100, 100)).get()),
              QRect(1980, 0, 1620, 1050));
}

TEST_F(MonitorsTest, PlaceFormOfWindowFindsTheFormByItsWindow)
{
    widgets::SetPreferredMonitor(0);
    const auto widget = form(QRect(1800, 900, 400, 300));
    widget->show();
    // A widget has no window id until its native window exists, which is why it is shown first. An
    // id of 0 would find no form and leave the position untouched.
    ASSERT_NE(widget->internalWinId(), WId(0));
    widgets::PlaceFormOfWindow(widget->internalWinId());
    // Pulled in from the right and the bottom: 1920 - 400 = 1520 and 1040 - 300 = 740.
    EXPECT_EQ(widget->pos(), QPoint(1520, 740));
    widgets::PlaceFormOfWindow(0); // no form: nothing happens
}

// Monitor 1 stands above monitor 0 here, so its top is negative: -1000 - (-1200) = 200. The last
// argument selects the axis, true for horizontal and false for vertical.
TEST_F(MonitorsTest, RelativeVerticalPositionUsesTheMonitorTop)
{
    FakeMonitors stacked({{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                          {QRect(0, -1200, 1600, 1200), QRect(0, -1200, 1600, 1160)}});
    const auto widget = form(QRect(100, -1000, 400, 300));
    EXPECT_EQ(widgets::MonitorIndexOfForm(widget.get()), 1);
    EXPECT_EQ(widgets::MonitorRelativePos(widget.get(), -1000, false), 200);
    EXPECT_EQ(widgets::MonitorRelativePos(widget.get(), 100, true), 100);
}

TEST_F(MonitorsTest, PreferredMonitorCentresAScreenCentreFormInItsWorkArea)
{
    const auto dialog = form(QRect(0, 0, 400, 300));
    widgets::SetFormPosition(dialog.get(), widgets::FormPosition::ScreenCenter);
    // The return value is the index now in force.
    EXPECT_EQ(widgets::SetPreferredMonitor(1), 1);

    widgets::PlaceForm(dialog.get(), false);

    // Work area of monitor 1: x 1980..3600 (task bar on its left), y 0..1050.
    EXPECT_EQ(dialog->pos(), QPoint(1980 + 810 - 200, 525 - 150));
    // Centred once: the form keeps its place from now on.
    EXPECT_EQ(widgets::GetFormPosition(dialog.get()), widgets::FormPosition::Designed);
}

// Only 0 and 1 exist on this desktop. 2 is the first index past the end, and 256 would become 0 if
// it were cut to a byte. With such a value the active form decides, and it lies on monitor 1.
TEST_F(MonitorsTest, InvalidPreferredIndexFollowsTheActiveForm)
{
    QMainWindow main;
    main.setGeometry(2100, 100, 800, 600);
    main.show();
    QApplication::setActiveWindow(&main);
    // Without an active window the dialog would follow something else, so the loop below would
    // prove nothing.
    ASSERT_EQ(QApplication::activeWindow(), &main);

    for (const int preferred : {5, 2, 256, -7}) {
        widgets::SetPreferredMonitor(preferred);
        const auto dialog = form(QRect(0, 0, 400, 300));
        widgets::SetFormPosition(dialog.get(), widgets::FormPosition::ScreenCenter);
        widgets::PlaceForm(dialog.get(), false);
        EXPECT_EQ(dialog->pos(), QPoint(2590, 375)) << preferred;
    }
}

// The order of precedence is the preferred monitor, then a form to follow. The main form counts
// although it is never shown here.
TEST_F(MonitorsTest, ChooseMonitorFallsBackToMainFormThenZero)
{
    // With neither a preference nor a form the mouse decides, so this result relies on the mouse
    // being over monitor 0.
    EXPECT_EQ(widgets::ChooseMonitor(), 0);
    QMainWindow main;
    main.setGeometry(2100, 100, 800, 600);
    widgets::SetMainForm(&main);
    EXPECT_EQ(widgets::ChooseMonitor(), 1);
    widgets::SetPreferredMonitor(0);
    EXPECT_EQ(widgets::ChooseMonitor(), 0);
    widgets::SetPreferredMonitor(-1);
    // A main form half on each monitor holds neither: monitor 0.
    main.setGeometry(1520, 100, 800, 600);
    EXPECT_EQ(widgets::ChooseMonitor(), 0);
}

// Centring across both monitors would give x = 3600 / 2 - 200 = 1600, while monitor 1's work area
// gives 1980 + 810 - 200 = 2590.
TEST_F(MonitorsTest, WithoutAFormToFollowAFormGoesToTheMonitorUnderTheMouse)
{
    const QPoint before = QCursor::pos();
    QCursor::setPos(2500, 500);
    // Some platforms ignore setPos, and then the mouse cannot stand in for the missing form.
    if (QCursor::pos() != QPoint(2500, 500))
        GTEST_SKIP() << "the platform does not move the mouse";
    EXPECT_EQ(widgets::ChooseMonitor(), 1);
    // Centred on monitor 1's work area, not on the desktop across both monitors.
    const auto dialog = form(QRect(0, 0, 400, 300));
    widgets::SetFormPosition(dialog.get(), widgets::FormPosition::ScreenCenter);
    widgets::PlaceForm(dialog.get(), false);
    EXPECT_EQ(dialog->pos(), QPoint(2590, 375));
    // The mouse position is shared with the tests that follow, so it is put back.
    QCursor::setPos(before);
}

// By the more-than-half rule this form is on no monitor, yet as the active form it leads to
// monitor 1. A main form in the same situation leads to monitor 0, as
// ChooseMonitorFallsBackToMainFormThenZero shows.
TEST_F(MonitorsTest, ActiveFormOnNoMonitorUsesItsOwnMonitor)
{
    QMainWindow main;
    main.setGeometry(3000, 100, 1200, 600); // 600 of 1200 pixels on monitor 1
    main.show();
    QApplication::setActiveWindow(&main);
    EXPECT_EQ(widgets::ChooseMonitor(), 1);
}

// The form keeps its offset within its monitor's work area, and the result is then limited to the
// target area. Going to the other monitor, x = 100 becomes 1980 + 100 = 2080, not just the nearest
// edge 1980. When the form is larger than the area, the left or top edge wins, so the title bar
// stays reachable.
TEST_F(MonitorsTest, MoveControlIntoWorkArea)
{
    const QRect work0(0, 0, 1920, 1040);
    const QRect work1(1980, 0, 1620, 1050);
    struct Case
    {
        const char *what;
        QRect bounds;
        QRect target;
        QPoint expected;
    } cases[] = {
        {"inside stays", QRect(100, 100, 400, 300), work0, QPoint(100, 100)},
        {"protruding right", QRect(1800, 100, 400, 300), work0, QPoint(1520, 100)},
        {"under the task bar", QRect(100, 900, 400, 300), work0, QPoint(100, 740)},
        {"too tall keeps its top", QRect(100, 50, 400, 1200), work0, QPoint(100, 0)},
        {"too wide keeps its left", QRect(300, 50, 2500, 300), work0, QPoint(0, 50)},
        {"taken to the other monitor", QRect(100, 100, 400, 300), work1, QPoint(2080, 100)},
        {"left of the desktop", QRect(-500, 100, 400, 300), work0, QPoint(0, 100)},
        {"right of monitor 1", QRect(3500, 500, 400, 300), work1, QPoint(3200, 500)},
    };
    for (const Case &c : cases) {
        const auto widget = form(c.bounds);
        widgets::MoveControlIntoWorkArea(widget.get(), c.target);
        EXPECT_EQ(widget->pos(), c.expected) << c.what;
    }
}

// An empty target area and a desktop without monitors must still give a usable position, here the
// fixed point 100, 100. ChooseMonitor has no index to offer and answers -1.
TEST_F(MonitorsTest, WithoutMonitorsAControlGoesNearTheDesktopOrigin)
{
    FakeMonitors none({});
    const auto widget = form(QRect(500, 500, 400, 300));
    widgets::MoveControlIntoWorkArea(widget.get(), QRect());
    EXPECT_EQ(widget->pos(), QPoint(100, 100));
    EXPECT_EQ(widgets::ChooseMonitor(), -1);
}

// A form with its designed position is not centred, only shifted as far as needed: 3600 - 400 =
// 3200 and 1050 - 300 = 750.
TEST_F(MonitorsTest, PlaceFormPullsADesignedFormIntoTheChosenMonitor)
{
    widgets::SetPreferredMonitor(1);
    const auto widget = form(QRect(3400, 900, 400, 300));
    widgets::PlaceForm(widget.get(), false);
    EXPECT_EQ(widget->pos(), QPoint(3200, 750));
}

TEST_F(MonitorsTest, BorderlessFormMovesOnlyWhenForced)
{
    widgets::SetPreferredMonitor(0);
    const auto widget = form(QRect(1800, 100, 400, 300));
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    // Changing the window flags can disturb a top-level widget's position, so it is set once more
    // to give a known start.
    widget->move(1800, 100);
    widgets::PlaceForm(widget.get(), false);
    EXPECT_EQ(widget->pos(), QPoint(1800, 100));
    widgets::PlaceForm(widget.get(), true);
    EXPECT_EQ(widget->pos(), QPoint(1520, 100));
}

// The odd size shows the rounding: half of 401 and of 301 are cut to 200 and 150 before they are
// taken from the centre. The vertical centre is 1040 / 2 = 520, since the task bar's rows are left
// out.
TEST_F(MonitorsTest, CenterFormOnDesktopUsesTheWorkAreaEdges)
{
    const auto widget = form(QRect(0, 0, 401, 301));
    widgets::CenterFormOnDesktop(widget.get());
    EXPECT_EQ(widget->pos(), QPoint(960 - 200, 520 - 150));
}

// At 72 dpi the size becomes 10 * 96 / 72 = 13.3, cut to 13. At 144 dpi the same formula would
// shrink it to 6, so higher resolutions leave it alone.
TEST_F(MonitorsTest, DpiFontSizeGrowsOnlyBelow96Dpi)
{
    EXPECT_EQ(widgets::DpiFontSize(10, 96), 10);
    EXPECT_EQ(widgets::DpiFontSize(10, 144), 10);
    EXPECT_EQ(widgets::DpiFontSize(10, 72), 13);
}

TEST_F(MonitorsTest, OwnerlessDialogGetsTheOpenModalDialogAsTransientParent)
{
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    widgets::SetMainForm(&main);

    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);

    QDialog orphan;
    widgets::FixModalWndParent(&orphan);
    // The orphan was never shown, so FixModalWndParent has to create its native window before it
    // can set a transient parent.
    ASSERT_NE(orphan.windowHandle(), nullptr);
    EXPECT_EQ(orphan.windowHandle()->transientParent(), modal.windowHandle());

    // A dialog with an owner gets the owner's window.
    QWidget ownerForm;
    ownerForm.show();
    // The modal dialog is still open at this point, so this also shows that the owner takes
    // precedence over it.
    QDialog owned(&ownerForm);
    widgets::FixModalWndParent(&owned);
    EXPECT_EQ(owned.windowHandle()->transientParent(), ownerForm.windowHandle());
    modal.hide();
}

TEST_F(MonitorsTest, WithoutVisibleMainFormNoTransientParentIsSet)
{
    QMainWindow main; // never shown
    widgets::SetMainForm(&main);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QDialog orphan;
    widgets::FixModalWndParent(&orphan);
    // Either outcome is accepted: no native window at all, or one without a transient parent.
    EXPECT_TRUE(!orphan.windowHandle() || !orphan.windowHandle()->transientParent());
    modal.hide();
}

// Showing must not go through PlaceForm or the window system's own placement, so the position set
// beforehand has to survive.
TEST_F(MonitorsTest, BringFormToFrontShowsWithoutMoving)
{
    const auto widget = form(QRect(300, 200, 400, 300));
    widgets::BringFormToFront(widget.get());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->pos(), QPoint(300, 200));
}

} // namespace
