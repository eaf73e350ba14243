/*
 * Plays mouse and key events against the table size picker and checks that it closes once, with
 * the chosen cell or as cancelled. The fixture opens the picker beside a second window, and the
 * close callback writes into a record that the tests read afterwards. Positions are passed as
 * global points, so the same point can be sent to the picker or to the other window. Each gesture
 * ends by closing the picker, after which further events must leave the record as it was.
 */
#include "platform/editorpack/TfrmRVTableSize.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::TfrmRVTableSize;

// The start value -2 differs from the -1 expected of a cancel, so a callback that never ran is
// told apart from one that cancelled.
struct Closing
{
    int calls = 0;
    bool cancelled = false;
    int row = -2;
    int col = -2;
};

// A picker opened beside another window of the application, as over the editor.
class TfrmRVTableSizeFixture
{
public:
    TfrmRVTableSizeFixture()
    {
        // This rectangle ends at x 209 and y 129, clear of the picker asked for at (300, 200), so
        // a press in it counts as outside.
        editor.setGeometry(10, 10, 200, 120);
        editor.show();
        picker = std::make_unique<TfrmRVTableSize>();
        picker->Init("Abbrechen", "", 0);
        picker->SetCloseCallback([this](bool cancelled, int row, int col) {
            ++closing.calls;
            closing.cancelled = cancelled;
            closing.row = row;
            closing.col = col;
        });
        picker->ShowAt(QPoint(300, 200));
    }

    // Row and column count from 0. The rectangle is asked for at each call, so a grid that has
    // grown is taken into account.
    QPoint cell(int row, int col) const
    {
        return picker->mapToGlobal(picker->CellRect(row, col).center());
    }

    static void mouse(QWidget *target, QEvent::Type type, const QPoint &global)
    {
        // As in Qt's own events, a release no longer lists its button as held, and a move names no
        // button but still reports the left one held.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type,
                          QPointF(target->mapFromGlobal(global)),
                          QPointF(global),
                          button,
                          held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    void clickOnPicker(const QPoint &global)
    {
        mouse(picker.get(), QEvent::MouseMove, global);
        mouse(picker.get(), QEvent::MouseButtonPress, global);
        mouse(picker.get(), QEvent::MouseButtonRelease, global);
    }

    QWidget editor;
    std::unique_ptr<TfrmRVTableSize> picker;
    Closing closing;
};

struct Gesture
{
    const char *name;
    std::function<void(TfrmRVTableSizeFixture &)> act;
    bool cancelled;
    int row;
    int col;
};

class TfrmRVTableSizeTest : public ::testing::TestWithParam<Gesture>
{
};

TEST_P(TfrmRVTableSizeTest, ClosesOnceWithTheChosenSize)
{
    const Gesture &g = GetParam();
    TfrmRVTableSizeFixture f;
    ASSERT_TRUE(f.picker->isVisible());
    g.act(f);
    EXPECT_EQ(f.closing.calls, 1);
    EXPECT_EQ(f.closing.cancelled, g.cancelled);
    EXPECT_EQ(f.closing.row, g.row);
    EXPECT_EQ(f.closing.col, g.col);
    EXPECT_FALSE(f.picker->isVisible());

    // what the user does after it closed reaches it no more
    f.clickOnPicker(f.cell(0, 0));
    // A press here would cancel a picker that still listened, giving a second call and row -1.
    TfrmRVTableSizeFixture::mouse(
        &f.editor, QEvent::MouseButtonPress, f.editor.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(f.closing.calls, 1);
    EXPECT_EQ(f.closing.row, g.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TfrmRVTableSizeTest,
    ::testing::Values(
        Gesture{"release over the fourth column of the third row",
                [](TfrmRVTableSizeFixture &f) {
                    // Visits (0, 0), (1, 1), (2, 2) and (2, 3), as min() holds the row at 2.
                    for (int i = 0; i <= 3; ++i)
                        TfrmRVTableSizeFixture::mouse(
                            f.picker.get(), QEvent::MouseMove, f.cell(std::min(i, 2), i));
                    f.clickOnPicker(f.cell(2, 3));
                },
                false,
                2,
                3},
        Gesture{"drag begun on the opening button",
                [](TfrmRVTableSizeFixture &f) {
                    // the button that was pressed keeps the mouse; the picker follows it
                    using F = TfrmRVTableSizeFixture;
                    // All three events go to the editor, with no press among them; the picker has
                    // to find the cell from their global points.
                    F::mouse(&f.editor, QEvent::MouseMove, f.cell(1, 1));
                    F::mouse(&f.editor, QEvent::MouseMove, f.cell(2, 3));
                    F::mouse(&f.editor, QEvent::MouseButtonRelease, f.cell(2, 3));
                },
                false,
                2,
                3},
        Gesture{"grid grown past its first size",
                [](TfrmRVTableSizeFixture &f) {
                    // each step onto the last row and column adds one more
                    for (int i = 0; i <= 6; ++i)
                        TfrmRVTableSizeFixture::mouse(
                            f.picker.get(), QEvent::MouseMove, f.cell(i, i));
                    // The loop ends on (6, 6), and that step adds column 7, the one clicked here.
                    f.clickOnPicker(f.cell(6, 7));
                },
                false,
                6,
                7},
        Gesture{"release over the cancel area",
                [](TfrmRVTableSizeFixture &f) {
                    // A cell is pointed at first, so the expected -1 shows that cancelling drops
                    // it.
                    TfrmRVTableSizeFixture::mouse(f.picker.get(), QEvent::MouseMove, f.cell(2, 2));
                    f.clickOnPicker(f.picker->mapToGlobal(f.picker->CancelRect().center()));
                },
                true,
                -1,
                -1},
        Gesture{"press outside the picker",
                [](TfrmRVTableSizeFixture &f) {
                    TfrmRVTableSizeFixture::mouse(f.picker.get(), QEvent::MouseMove, f.cell(2, 2));
                    TfrmRVTableSizeFixture::mouse(
                        &f.editor, QEvent::MouseButtonPress, f.editor.mapToGlobal(QPoint(5, 5)));
                },
                true,
                -1,
                -1},
        Gesture{"escape in the editor",
                [](TfrmRVTableSizeFixture &f) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(&f.editor, &esc);
                },
                true,
                -1,
                -1}),
    testsupport::namedBy(&Gesture::name));

TEST(TfrmRVTableSizeFreeTest, ASecondPickerFreesTheFirstWithoutACallBackIntoIt)
{
    TfrmRVTableSizeFixture first;
    // Destroys the open picker while its fixture lives on, so a callback made during the
    // destruction would be counted in first.closing.
    first.picker.reset();
    TfrmRVTableSizeFixture second;
    second.clickOnPicker(second.cell(0, 1));
    EXPECT_EQ(first.closing.calls, 0);
    ASSERT_EQ(second.closing.calls, 1);
    EXPECT_EQ(second.closing.row, 0);
    EXPECT_EQ(second.closing.col, 1);
}

} // namespace
