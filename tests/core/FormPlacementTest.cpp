// Stored form geometry in the user-mode file, with the UI toolkit's monitor arithmetic
// replaced by the recording double (it places nothing and reports monitor 0).
#include "core/FormPlacement.h"
#include "core/UserMode.h"

#include "support/FakeMonitors.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeMonitors;

// Each test saves a widget's bounds or splitter sizes into a user-mode file in its own temporary
// folder, or writes the keys by hand, and then checks the stored keys or the widget a restore
// produces. The fixture registers the recording UI before a test body runs and withdraws it
// afterwards, and its fake desktop fixes the work area the expected positions are worked out from.
// Restores mostly go into a widget with different starting bounds, so a matching result can only
// come from the file. The splitter tests share a small form with two nested splitters of known
// sizes.
class FormPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    // The registration holds a pointer to the member ui, so it is withdrawn here, before the
    // fixture's members are destroyed.
    void TearDown() override { core::registerUiServices(nullptr); }

    // The default fallback is a number no test stores, so a missing key can be told from a stored
    // 0 or -1.
    int readInt(const std::string &key, int fallback = -12345)
    {
        return core::UserModeReadInteger(key, fallback, dir.path());
    }
    std::string fileText() { return testsupport::readFileBytes(dir.file("UserMode.INI")); }

    testsupport::RecordingUi ui;
    testsupport::TempDir dir;
    FakeMonitors desktop{FakeMonitors::single()}; // work area 0, 0, 1920 x 1040
};

TEST_F(FormPlacementTest, StartModesPlaceAnUnstoredForm)
{
    // For a 400 x 300 form in the 1920 x 1040 work area, the right edge gives x = 1920 - 400 =
    // 1520 and the bottom edge y = 1040 - 300 = 740. smNoPosition leaves the form at 33, 44, and
    // the bare 7 ends at the origin like smTopLeft.
    struct Case
    {
        int startMode;
        QPoint expected;
    } cases[] = {
        {core::smCentered, QPoint(960 - 200, 520 - 150)},
        {core::smTopLeft, QPoint(0, 0)},
        {core::smTopRight, QPoint(1520, 0)},
        {core::smBottomRight, QPoint(1520, 740)},
        {core::smNoPosition, QPoint(33, 44)},
        {7, QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        QWidget form;
        form.setObjectName(QStringLiteral("TFMain001"));
        form.setGeometry(33, 44, 400, 300);
        form.move(33, 44);
        EXPECT_EQ(core::RestoreFormPlacement(&form, dir.path(), "TFMain001", c.startMode, -1), -1);
        EXPECT_EQ(form.pos(), c.expected) << c.startMode;
        EXPECT_EQ(form.size(), QSize(400, 300));
    }
    EXPECT_EQ(core::ReadFormMonitor("TFMain001", dir.path()), 0); // a missing key reads as 0
}

TEST_F(FormPlacementTest, SavedBoundsComeBack)
{
    QWidget form;
    form.setGeometry(0, 0, 640, 480);
    form.move(120, 90);
    core::SaveFormPlacement(&form, dir.path(), "TFDialog", core::smSaveNormal, 7);
    EXPECT_EQ(readInt("TFDialog.Width"), 640);
    EXPECT_EQ(readInt("TFDialog.Height"), 480);
    EXPECT_EQ(readInt("TFDialog.Left"), 120);
    EXPECT_EQ(readInt("TFDialog.Top"), 90);
    // The stored key really is spelt MontorNum; the tests that write it by hand must use the same
    // spelling.
    EXPECT_EQ(readInt("TFDialog.MontorNum"), 0);
    EXPECT_EQ(readInt("TFDialog.Add0"), 7);

    QWidget again;
    again.setGeometry(0, 0, 200, 100);
    // smTopLeft alone would give 0, 0, so 120, 90 shows that a stored position wins over the start
    // mode. The result is the stored 7, not the fallback -1.
    EXPECT_EQ(core::RestoreFormPlacement(&again, dir.path(), "TFDialog", core::smTopLeft, -1), 7);
    EXPECT_EQ(again.geometry().size(), QSize(640, 480));
    EXPECT_EQ(again.pos(), QPoint(120, 90));
}

TEST_F(FormPlacementTest, Add0IsWrittenOnlyWhenNotMinusOne)
{
    QWidget form;
    form.resize(300, 200);
    core::SaveFormBounds(&form, dir.path(), "K", core::smSaveNormal, -1);
    EXPECT_EQ(readInt("K.Add0"), -12345);
    // With no Add0 in the file, the last argument comes back unchanged.
    EXPECT_EQ(core::RestoreFormBounds(&form, dir.path(), "K", core::smTopLeft, 42), 42);
}

TEST_F(FormPlacementTest, ShiftedModeStoresFiftyPixelsFurtherIn)
{
    QWidget form;
    form.resize(300, 200);
    form.move(10, 20);
    core::SaveFormBounds(&form, dir.path(), "K", core::smSaveShifted, -1);
    // 10 + 50 = 60 across and 20 + 50 = 70 down.
    EXPECT_EQ(readInt("K.Left"), 60);
    EXPECT_EQ(readInt("K.Top"), 70);
}

TEST_F(FormPlacementTest, EmptyKeyUsesTheFormName)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FBatch"));
    form.resize(300, 200);
    core::SaveFormBounds(&form, dir.path(), "", core::smSaveNormal, -1);
    EXPECT_EQ(readInt("FBatch.Width"), 300);
    QWidget other;
    other.setObjectName(QStringLiteral("FBatch"));
    other.resize(10, 10);
    core::RestoreFormPlacement(&other, dir.path(), "", core::smTopLeft, -1);
    EXPECT_EQ(other.size(), QSize(300, 200));
}

TEST_F(FormPlacementTest, MaximisedFormStoresSizeLessEdgesAtOrigin)
{
    QWidget form;
    form.move(300, 300);
    form.showMaximized();
    // The test stops here if the window did not maximise, since the expectations below hold only
    // for that state.
    ASSERT_TRUE(form.isMaximized());
    core::SaveFormBounds(&form, dir.path(), "K", core::smSaveNormal, -1);
    EXPECT_EQ(readInt("K.Width"), form.width() - 8);
    EXPECT_EQ(readInt("K.Height"), form.height() - 8);
    EXPECT_EQ(readInt("K.Left"), 0);
    EXPECT_EQ(readInt("K.Top"), 0);
}

TEST_F(FormPlacementTest, StoredSizeIsKeptInsideTheFormsConstraints)
{
    core::UserModeWriteInteger("K.Width", 300, dir.path());
    core::UserModeWriteInteger("K.Height", 5000, dir.path());
    QWidget form;
    form.setMinimumWidth(500);
    form.setMaximumHeight(700);
    form.resize(600, 400);
    core::RestoreFormBounds(&form, dir.path(), "K", core::smNoPosition, -1);
    // The stored width 300 is raised to the minimum 500 and the stored height 5000 is cut to the
    // maximum 700.
    EXPECT_EQ(form.size(), QSize(500, 700));
}

TEST_F(FormPlacementTest, StoredMonitorBeyondTheDesktopIsIgnored)
{
    core::UserModeWriteInteger("K.MontorNum", 3, dir.path());
    // With one monitor only index 0 exists, so a stored 3 reads as -1, whereas a missing key reads
    // as 0.
    EXPECT_EQ(core::ReadFormMonitor("K", dir.path()), -1);
    ui.preferredMonitor = -1;
    QWidget form;
    core::RestoreFormPlacement(&form, dir.path(), "K", core::smTopLeft, -1);
    EXPECT_EQ(ui.preferredMonitor, -1);
}

TEST_F(FormPlacementTest, PreferredMonitorIsPutBackAfterARestore)
{
    // Stands in for the fixture's single monitor during this test, so that the stored index 1 is
    // valid.
    FakeMonitors two(FakeMonitors::twoSideBySide());
    core::UserModeWriteInteger("K.MontorNum", 1, dir.path());
    EXPECT_EQ(core::ReadFormMonitor("K", dir.path()), 1);
    // Differs from the stored monitor 1, so a restore that left its own choice behind would show.
    ui.preferredMonitor = 0;
    QWidget form;
    core::RestoreFormPlacement(&form, dir.path(), "K", core::smTopLeft, -1);
    EXPECT_EQ(ui.preferredMonitor, 0);
}

TEST_F(FormPlacementTest, ValidMonitorIndexes)
{
    FakeMonitors two(FakeMonitors::twoSideBySide());
    for (const int index : {0, 1})
        EXPECT_TRUE(core::IsValidMonitorIndex(index)) << index;
    // 2 is one past the last monitor; 256 would become 0 if the index were cut to a byte.
    for (const int index : {-1, 2, 256})
        EXPECT_FALSE(core::IsValidMonitorIndex(index)) << index;
}

// A form with a panel above a grid, divided by the named splitter "spl", and a second,
// nested splitter "inner" in the lower pane.
struct SplitForm
{
    SplitForm()
    {
        form.setObjectName(QStringLiteral("TFSplit"));
        form.resize(600, 500);
        auto *layout = new QVBoxLayout(&form);
        outer = new QSplitter(Qt::Vertical, &form);
        outer->setObjectName(QStringLiteral("spl"));
        layout->addWidget(outer);
        top = new QWidget;
        outer->addWidget(top);
        inner = new QSplitter(Qt::Horizontal);
        inner->setObjectName(QStringLiteral("inner"));
        outer->addWidget(inner);
        // The factor applies to the pane at that index, so both panes must be added first. Spare
        // space goes to the second pane, which lets the first keep the exact size the tests
        // compare.
        outer->setStretchFactor(1, 1);
        left = new QWidget;
        auto *right = new QWidget;
        inner->addWidget(left);
        inner->addWidget(right);
        inner->setStretchFactor(1, 1);
        form.show();
        // Sizes are set after show(), once the layout has given the splitters their real extent;
        // earlier values would be redistributed.
        outer->setSizes({100, 380});
        inner->setSizes({150, 430});
    }
    // Owns the splitters and panes through Qt's parent chain, so the raw pointers below are valid
    // only as long as the form.
    QWidget form;
    QSplitter *outer;
    QSplitter *inner;
    QWidget *top;
    QWidget *left;
};

TEST_F(FormPlacementTest, SplitterPositionsRoundTrip)
{
    {
        SplitForm f;
        ASSERT_EQ(core::TSplitterHelper(f.outer).GetSize(), 100);
        core::SaveFormPlacement(&f.form, dir.path(), "TFSplit", core::smSaveNormal, -1);
    }
    EXPECT_EQ(core::UserModeReadString("TFSplit.Splitters", "", dir.path()),
              "TFSplit.spl=100,TFSplit.inner=150");
    // In the file the value stands in double quotes, which the read above has taken off.
    EXPECT_NE(fileText().find("TFSplit.Splitters=\"TFSplit.spl=100,TFSplit.inner=150\""),
              std::string::npos);

    SplitForm again;
    // A new SplitForm already starts at 100 and 150, the saved sizes, so both are moved away
    // first; otherwise the test would pass without a restore.
    again.outer->setSizes({250, 230});
    again.inner->setSizes({300, 280});
    const int total = again.outer->sizes()[0] + again.outer->sizes()[1];
    core::RestoreFormPlacement(&again.form, dir.path(), "TFSplit", core::smNoPosition, -1);
    EXPECT_EQ(again.outer->sizes().front(), 100);
    EXPECT_EQ(again.inner->sizes().front(), 150);
    // The grid pane takes the rest.
    EXPECT_EQ(again.outer->sizes()[0] + again.outer->sizes()[1], total);
}

TEST_F(FormPlacementTest, MissingOrBadSplitterEntryLeavesTheSplitter)
{
    // Covers three cases at once: a size that is no number, an entry for a splitter the form
    // lacks, and no entry for inner.
    core::UserModeWriteString("TFSplit.Splitters", "TFSplit.spl=abc,other=5", dir.path());
    SplitForm f;
    core::RestoreSplitters(&f.form, "TFSplit", dir.path());
    EXPECT_EQ(f.outer->sizes().front(), 100);
    EXPECT_EQ(f.inner->sizes().front(), 150);
}

TEST_F(FormPlacementTest, FormWithoutNamedSplittersWritesNoSplitterKey)
{
    QWidget form;
    // Two panes give it a size that could be stored, so only the missing name keeps it out of the
    // file.
    auto *unnamed = new QSplitter(&form);
    unnamed->addWidget(new QWidget);
    unnamed->addWidget(new QWidget);
    core::SaveFormPlacement(&form, dir.path(), "TFPlain", core::smSaveNormal, -1);
    EXPECT_EQ(fileText().find("Splitters"), std::string::npos);
    // Shows that the save did write the file, so the missing splitter key is no accident of an
    // empty one.
    EXPECT_NE(fileText().find("TFPlain.Width="), std::string::npos);
}

TEST_F(FormPlacementTest, SplitterWithOnePaneHasNoSize)
{
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    core::TSplitterHelper helper(&splitter);
    EXPECT_EQ(helper.GetSize(), -1);
    helper.SetSize(50); // nothing to size; must not fail
    EXPECT_EQ(core::TSplitterHelper(nullptr).GetSize(), -1);
}

TEST_F(FormPlacementTest, WorkAreaIsThePrimaryMonitorsWithoutTaskBar)
{
    EXPECT_EQ(core::GetWorkArea(), QRect(0, 0, 1920, 1040));
}

} // namespace
