// Stored form geometry restored through the UI toolkit's services and monitor placement, on fake
// desktops with task bars.
#include "ui/Monitors.h"
#include "ui/ToolkitUiServices.h"

#include "core/FormPlacement.h"
#include "core/UiServices.h"
#include "core/UserMode.h"

#include "support/FakeMonitors.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeMonitors;

// Saves and restores forms on fake desktops. Each test has its own temporary store, while the
// registered services and the preferred monitor are global and are reset around each test.
class FormPlacementMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::registerUiServices(&services);
        widgets::SetPreferredMonitor(-1);
        QApplication::setActiveWindow(nullptr);
    }
    void TearDown() override
    {
        // The services object is a member of the fixture, so the global pointer to it has to be
        // cleared before it is destroyed.
        core::registerUiServices(nullptr);
        widgets::SetPreferredMonitor(-1);
    }

    // The main form as it closed on the second monitor at (2080, 100).
    void saveOnSecondMonitor()
    {
        // This desktop lasts only until the helper returns, so a caller sets up its own before
        // restoring.
        FakeMonitors two(FakeMonitors::twoSideBySide());
        QWidget form;
        form.setGeometry(0, 0, 800, 600);
        form.move(2080, 100);
        // A failed assertion leaves only this helper; the calling test goes on without a stored
        // placement.
        ASSERT_EQ(widgets::MonitorIndexOfForm(&form), 1);
        core::SaveFormPlacement(&form, dir.path(), "TFMain001", core::smSaveNormal, -1);
    }

    widgets::ToolkitUiServices services;
    testsupport::TempDir dir;
};

TEST_F(FormPlacementMonitorTest, StoredPositionIsRelativeToTheSecondMonitorsWorkArea)
{
    saveOnSecondMonitor();
    // The key is spelled this way in the store. The default of -1 makes a missing entry fail the
    // check.
    EXPECT_EQ(core::UserModeReadInteger("TFMain001.MontorNum", -1, dir.path()), 1);
    // The task bar on monitor 1's left edge ends at 1980.
    EXPECT_EQ(core::UserModeReadInteger("TFMain001.Left", -1, dir.path()), 100);
    EXPECT_EQ(core::UserModeReadInteger("TFMain001.Top", -1, dir.path()), 100);
}

TEST_F(FormPlacementMonitorTest, GeometryOnTheSecondMonitorComesBackThere)
{
    saveOnSecondMonitor();
    FakeMonitors two(FakeMonitors::twoSideBySide());
    // Prefers the other monitor, to show that the stored monitor wins and that restoring leaves
    // the preference alone.
    widgets::SetPreferredMonitor(0);
    QWidget form;
    // Differs from the stored 800 x 600, so the size check cannot pass by chance.
    form.resize(300, 200);
    core::RestoreFormPlacement(&form, dir.path(), "TFMain001", core::smTopLeft, -1);

    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(widgets::MonitorIndexOfForm(&form), 1);
    EXPECT_TRUE(QRect(1980, 0, 1620, 1050).contains(widgets::FormBounds(&form)));
    EXPECT_EQ(widgets::GetPreferredMonitor(), 0);
}

TEST_F(FormPlacementMonitorTest, SaveAndRestoreBesideADockKeepThePosition)
{
    // Each round is a program run: restore at start, save at close.
    FakeMonitors two(FakeMonitors::twoSideBySide());
    // Two starts on the second monitor, one of them just 10 pixels right of the dock's edge at
    // 1980, and one on the first. If saving and restoring treated the dock differently, the form
    // would move by the difference in each round.
    for (const QPoint start : {QPoint(2080, 100), QPoint(1990, 40), QPoint(300, 200)}) {
        QWidget form;
        form.setGeometry(0, 0, 800, 600);
        form.move(start);
        core::SaveFormPlacement(&form, dir.path(), "TFMain001", core::smSaveNormal, -1);
        for (int round = 0; round < 10; ++round) {
            QWidget next;
            next.resize(300, 200);
            core::RestoreFormPlacement(&next, dir.path(), "TFMain001", core::smTopLeft, -1);
            ASSERT_EQ(next.pos(), start) << "round " << round;
            core::SaveFormPlacement(&next, dir.path(), "TFMain001", core::smSaveNormal, -1);
        }
    }
}

TEST_F(FormPlacementMonitorTest, GeometryOfAMissingMonitorComesBackOnTheFirst)
{
    saveOnSecondMonitor();
    // The second monitor is gone, but the stored offset of 100, 100 still applies, now from the
    // first monitor's origin; the old absolute x of 2080 would lie off this desktop.
    FakeMonitors one(FakeMonitors::single());
    QWidget form;
    core::RestoreFormPlacement(&form, dir.path(), "TFMain001", core::smTopLeft, -1);

    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    EXPECT_EQ(widgets::MonitorIndexOfForm(&form), 0);
}

TEST_F(FormPlacementMonitorTest, NothingStoredPutsTheFormTopLeftOfTheWorkArea)
{
    FakeMonitors two(FakeMonitors::twoSideBySide());
    QWidget form;
    form.resize(921, 492);
    // Starts away from the corner, so the expected 0, 0 can only come from the restore. The size
    // has no stored value and must stay.
    form.move(700, 500);
    core::RestoreFormPlacement(&form, dir.path(), "TFMain001", core::smTopLeft, -1);
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    EXPECT_EQ(form.size(), QSize(921, 492));
}

TEST_F(FormPlacementMonitorTest, StoredPositionUnderTheTaskBarIsPulledIntoTheWorkArea)
{
    FakeMonitors one(FakeMonitors::single());
    // At top 900 a form 300 high would end at 1200. It is moved up to 740, where it ends at 1040,
    // while the left value of 50 fits and is kept.
    core::UserModeWriteInteger("K.Top", 900, dir.path());
    core::UserModeWriteInteger("K.Left", 50, dir.path());
    QWidget form;
    form.resize(400, 300);
    core::RestoreFormPlacement(&form, dir.path(), "K", core::smTopLeft, -1);
    EXPECT_EQ(form.pos(), QPoint(50, 740));
}

} // namespace
