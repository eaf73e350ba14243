// The string grid's keys, mouse, wheel and scroll bar on a shown grid.
#include "controls/stringgrid/T_StringGrid.h"
#include "support/CaseNames.h"
#include "support/WidgetEvents.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace widgets;
using testsupport::namedBy;

namespace {

// A string grid of 6 columns and 30 rows, shown and focused, that records editor requests.
class InputGrid final : public T_StringGrid
{
public:
    // Six columns of 50 need 300 pixels and thirty rows of 20 need 600, so a grid of 220 by 200
    // has to scroll in both directions. The paging cases depend on this.
    InputGrid()
    {
        setColCount(6);
        setRowCount(30);
        setDefaultColWidth(50);
        setDefaultRowHeight(20);
        resize(220, 200);
    }
    int editorRequests = 0;

    // Counts the request and then hands it to the base class, so the grid behaves as it would
    // without the counter.
    void SelectEditor(bool secondLine, QWidget *&editor, bool &accepted) override
    {
        ++editorRequests;
        T_StringGrid::SelectEditor(secondLine, editor, accepted);
    }
};

class StringGridInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::showActive(&grid));
        grid.setFocus();
        // Lets the focus change take effect before it is checked. Keys and clicks are tested on a
        // focused grid, so a failure here ends the test early.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &grid);
    }
    // Sends a key press to the grid; whether the grid took it.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A key event starts out as accepted, so a false result means that the grid explicitly
        // ignored it.
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&grid, &event);
        return event.isAccepted();
    }
    // The point is in viewport coordinates, so mouse events made from it must go to the viewport
    // and not to the grid itself. The cell has to be in view.
    QPoint cellCentre(int col, int row) const
    {
        const platform::Rect r = grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A delta of 120 is one notch of an ordinary wheel. Negative values turn it towards the user
    // and move the current cell down.
    void wheel(int delta)
    {
        const QPoint pt = cellCentre(2, grid.CurrentRow());
        QWheelEvent event(pt,
                          grid.viewport()->mapToGlobal(pt),
                          QPoint(),
                          QPoint(0, delta),
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(grid.viewport(), &event);
    }

    InputGrid grid;
};

struct KeyCase
{
    std::string name;
    TGridOptions extraOptions;
    int startCol;
    int startRow;
    int key;
    Qt::KeyboardModifiers mods;
    // Expected cell: the base plus whole pages (visible columns and rows before the key),
    // clamped to the scrollable cells.
    int col;
    int row;
    // The page counts are added to the base as multiples of the measured page size, so the table
    // need not know how many cells fit. Cases without paging leave them at 0.
    int colPages = 0;
    int rowPages = 0;
};

// Adds only the parameter interface, since the fixture already derives from Test.
class StringGridKeys : public StringGridInput, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(StringGridKeys, MoveTheCurrentCell)
{
    const KeyCase &c = GetParam();
    grid.setOptions(grid.Options() | c.extraOptions);
    grid.MoveCurrentCell(0, c.startCol, c.startRow, true, true);
    // Measured after the move to the start cell, which may scroll, and before the key. If 9 rows
    // fit, "page up" from row 20 expects 20 - 9 = 11.
    const int pageWidth = std::max(1, grid.VisibleColCount());
    const int pageHeight = std::max(1, grid.VisibleRowCount());
    // A page as wide as all scrollable columns would be clamped to the last one, and a wrong step
    // would then pass unnoticed. The row check guards the same thing.
    ASSERT_LT(pageWidth, 5) << "the grid must be narrower than its columns";
    ASSERT_LT(pageHeight, 20) << "the grid must be lower than its rows";
    // The key counts as handled even where the cell cannot move, as in "up stops at the first data
    // row".
    EXPECT_TRUE(press(c.key, c.mods));
    // Column 0 and row 0 are fixed, so the current cell stays within columns 1 to 5 and rows 1 to
    // 29.
    EXPECT_EQ(grid.CurrentCol(), std::clamp(c.col + c.colPages * pageWidth, 1, 5));
    EXPECT_EQ(grid.CurrentRow(), std::clamp(c.row + c.rowPages * pageHeight, 1, 29));
    // The current cell is scrolled into view.
    EXPECT_FALSE(grid.CellRect(grid.CurrentCol(), grid.CurrentRow()).IsEmpty());
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
const TGridOptions kRowSelect = TGridOption::goRowSelect;
const TGridOptions kTabs = TGridOption::goTabs;

// Each case gives the options to add, the start column and row, the key with its modifiers, and
// the expected column and row. With goTabs, leaving the last column continues in column 1 of the
// next row: (5, 3) leads to (1, 4), and the last cell (5, 29) to (1, 1). Shift with Tab arrives
// from Qt as Key_Backtab, so that is the key sent.
INSTANTIATE_TEST_SUITE_P(
    Table,
    StringGridKeys,
    ::testing::Values(
        KeyCase{"down", {}, 2, 5, Qt::Key_Down, kNone, 2, 6},
        KeyCase{"up", {}, 2, 5, Qt::Key_Up, kNone, 2, 4},
        KeyCase{"up stops at the first data row", {}, 2, 1, Qt::Key_Up, kNone, 2, 1},
        KeyCase{"down stops at the last row", {}, 2, 29, Qt::Key_Down, kNone, 2, 29},
        KeyCase{"left", {}, 3, 5, Qt::Key_Left, kNone, 2, 5},
        KeyCase{"right", {}, 3, 5, Qt::Key_Right, kNone, 4, 5},
        KeyCase{"enter acts like right", {}, 3, 5, Qt::Key_Return, kNone, 4, 5},
        KeyCase{"keypad enter acts like right", {}, 3, 5, Qt::Key_Enter, kNone, 4, 5},
        KeyCase{"enter with row select moves down", kRowSelect, 1, 5, Qt::Key_Return, kNone, 1, 6},
        KeyCase{"right with row select moves down", kRowSelect, 1, 5, Qt::Key_Right, kNone, 1, 6},
        KeyCase{"left with row select moves up", kRowSelect, 1, 5, Qt::Key_Left, kNone, 1, 4},
        KeyCase{"ctrl enter pages right", {}, 1, 5, Qt::Key_Return, kCtrl, 1, 5, 1, 0},
        KeyCase{"ctrl right pages right", {}, 1, 5, Qt::Key_Right, kCtrl, 1, 5, 1, 0},
        KeyCase{"ctrl left pages left", {}, 5, 5, Qt::Key_Left, kCtrl, 5, 5, -1, 0},
        KeyCase{"ctrl right with row select stays", kRowSelect, 1, 5, Qt::Key_Right, kCtrl, 1, 5},
        KeyCase{"page down", {}, 2, 1, Qt::Key_PageDown, kNone, 2, 1, 0, 1},
        KeyCase{"page up", {}, 2, 20, Qt::Key_PageUp, kNone, 2, 20, 0, -1},
        KeyCase{"ctrl page up goes to the first shown row", {}, 2, 1, Qt::Key_PageUp, kCtrl, 2, 1},
        KeyCase{"home", {}, 4, 7, Qt::Key_Home, kNone, 1, 7},
        KeyCase{"end", {}, 2, 7, Qt::Key_End, kNone, 5, 7},
        KeyCase{"home with row select goes to the first row",
                kRowSelect,
                1,
                7,
                Qt::Key_Home,
                kNone,
                1,
                1},
        KeyCase{"end with row select goes to the last row",
                kRowSelect,
                1,
                7,
                Qt::Key_End,
                kNone,
                1,
                29},
        KeyCase{"ctrl home", {}, 4, 7, Qt::Key_Home, kCtrl, 1, 1},
        KeyCase{"ctrl end", {}, 2, 7, Qt::Key_End, kCtrl, 5, 29},
        KeyCase{"tab", kTabs, 2, 3, Qt::Key_Tab, kNone, 3, 3},
        KeyCase{"tab wraps to the next row", kTabs, 5, 3, Qt::Key_Tab, kNone, 1, 4},
        KeyCase{
            "tab wraps from the last cell to the first", kTabs, 5, 29, Qt::Key_Tab, kNone, 1, 1},
        KeyCase{"shift tab", kTabs, 3, 3, Qt::Key_Backtab, Qt::ShiftModifier, 2, 3},
        KeyCase{"shift tab wraps from the first cell to the last",
                kTabs,
                1,
                1,
                Qt::Key_Backtab,
                Qt::ShiftModifier,
                5,
                29}),
    namedBy(&KeyCase::name));

TEST_F(StringGridInput, CtrlPageDownGoesToTheLastWholeRow)
{
    EXPECT_TRUE(press(Qt::Key_PageDown, Qt::ControlModifier));
    // The last whole row is asked for after the key, so it belongs to the view as it then stands.
    // The next check rules out a key that did nothing.
    EXPECT_EQ(grid.CurrentRow(), grid.core().LastFullVisibleRow());
    EXPECT_GT(grid.CurrentRow(), 1);
}

TEST_F(StringGridInput, CtrlUpAndDownScrollWithoutMovingTheCell)
{
    // Row 3 stays visible when the top row moves from 1 to 2, so scrolling gives no reason to move
    // the cell.
    grid.MoveCurrentCell(0, 2, 3, true, true);
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(grid.TopRow(), 2);
    EXPECT_EQ(grid.CurrentRow(), 3);
    EXPECT_TRUE(press(Qt::Key_Up, Qt::ControlModifier));
    // The second press finds the top row already at 1, the first row below the fixed one, and must
    // leave it there.
    EXPECT_TRUE(press(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(StringGridInput, AltTabIsNotHandled)
{
    // With goTabs a plain Tab would be taken, so the refusal comes from the Alt key alone.
    grid.setOptions(grid.Options() | TGridOption::goTabs);
    grid.MoveCurrentCell(0, 2, 3, true, true);
    EXPECT_FALSE(press(Qt::Key_Tab, Qt::AltModifier));
    EXPECT_EQ(grid.CurrentCol(), 2);
    EXPECT_EQ(grid.CurrentRow(), 3);
}

struct TabCase
{
    std::string name;
    bool tabs;
    bool gridKeepsFocus;
};

class StringGridTabStop : public ::testing::TestWithParam<TabCase>
{
};

TEST_P(StringGridTabStop, TabStaysInTheGridOnlyWithGoTabs)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // Qt's default tab order follows creation, so the line edit made after the grid is where an
    // unhandled Tab goes.
    auto *grid = new T_StringGrid(&form);
    auto *edit = new QLineEdit(&form);
    layout->addWidget(grid);
    layout->addWidget(edit);
    if (GetParam().tabs)
        grid->setOptions(grid->Options() | TGridOption::goTabs);
    ASSERT_TRUE(testsupport::showActive(&form));
    grid->setFocus();
    QApplication::processEvents();
    testsupport::keyClick(Qt::Key_Tab);
    EXPECT_EQ(grid->hasFocus(), GetParam().gridKeepsFocus);
    EXPECT_EQ(edit->hasFocus(), !GetParam().gridKeepsFocus);
    // The grid starts in column 1. A Tab it keeps moves one column on; one it passes on leaves the
    // cell alone.
    EXPECT_EQ(grid->CurrentCol(), GetParam().gridKeepsFocus ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         StringGridTabStop,
                         ::testing::Values(TabCase{"with go tabs", true, true},
                                           TabCase{"without go tabs", false, false}),
                         namedBy(&TabCase::name));

TEST_F(StringGridInput, F2AsksForTheEditor)
{
    // Focusing or showing the grid may already have asked for an editor, so only the increase
    // caused by F2 counts.
    const int before = grid.editorRequests;
    EXPECT_TRUE(press(Qt::Key_F2));
    EXPECT_GT(grid.editorRequests, before);
    EXPECT_FALSE(grid.EditorActive()); // no editor exists yet
}

TEST_F(StringGridInput, KeyDownEventCanTakeTheKey)
{
    // The handler gets the key by reference, and setting it to 0 swallows it. The press still
    // counts as accepted, but the cell stays in row 1.
    grid.OnKeyDown = [](T_CustomGrid &, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    };
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(grid.CurrentRow(), 1);
}

// The key-press event gets the typed character as the program's Windows-1252 text.
TEST_F(StringGridInput, KeyPressEventGetsTheTypedCharacterInWindows1252)
{
    std::string seen;
    grid.OnKeyPress = [&seen](T_CustomGrid &, std::string &key) { seen = key; };
    const struct
    {
        int key;
        QString typed;
        std::string expected;
    } cases[] = {
        {Qt::Key_A, QStringLiteral("a"), "a"},
        {Qt::Key_Adiaeresis, QStringLiteral("\u00E4"), "\xE4"},
        {Qt::Key_ssharp, QStringLiteral("\u00DF"), "\xDF"},
        {Qt::Key_E, QStringLiteral("\u20AC"), "\x80"}, // AltGr+E on a German keyboard
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Clearing first makes a handler that is not called show up as an empty text instead of
        // the previous character.
        seen.clear();
        // Built by hand because press() sends no text, and the typed character is what matters
        // here. The euro sign is the telling case: Windows-1252 has it at 0x80, where Latin-1 has
        // no such character.
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.typed);
        QApplication::sendEvent(&grid, &event);
        EXPECT_EQ(seen, c.expected);
    }
}

struct ClickCase
{
    std::string name;
    bool editing;
    // Whether the click selects the cell and raises OnClick. The two go together: without a
    // selection no click is reported.
    bool moves;
};

class StringGridClicks : public StringGridInput, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(StringGridClicks, SelectOnlyWhenEditingIsAllowed)
{
    if (GetParam().editing)
        grid.setOptions(grid.Options() | TGridOption::goEditing);
    int clicks = 0;
    grid.OnClick = [&clicks](T_CustomGrid &) { ++clicks; };
    testsupport::mouseClick(grid.viewport(), cellCentre(3, 4));
    EXPECT_EQ(grid.CurrentCol(), GetParam().moves ? 3 : 1);
    EXPECT_EQ(grid.CurrentRow(), GetParam().moves ? 4 : 1);
    EXPECT_EQ(clicks, GetParam().moves ? 1 : 0);
    // The grid takes the focus whether or not the click may select.
    EXPECT_TRUE(grid.hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         StringGridClicks,
                         ::testing::Values(ClickCase{"without editing", false, false},
                                           ClickCase{"with editing", true, true}),
                         namedBy(&ClickCase::name));

TEST_F(StringGridInput, ClickOnAFixedCellDoesNothing)
{
    // Editing is on, since without it no click would select and the test would prove nothing. The
    // start at (2, 2) makes a jump to row 3 or column 3 visible.
    grid.setOptions(grid.Options() | TGridOption::goEditing);
    grid.MoveCurrentCell(0, 2, 2, true, true);
    testsupport::mouseClick(grid.viewport(), cellCentre(0, 3));
    testsupport::mouseClick(grid.viewport(), cellCentre(3, 0));
    EXPECT_EQ(grid.CurrentCol(), 2);
    EXPECT_EQ(grid.CurrentRow(), 2);
}

TEST_F(StringGridInput, ClickOnTheSecondLineWantsItAndRaisesTheRow)
{
    grid.setOptions(grid.Options() | TGridOption::goEditing);
    grid.setUseSecondLine(true);
    grid.setRowHeights(3, 45);
    // Read after the height is set. With 45 pixels, 30 below the top falls into the second line
    // and 5 into the first. The rectangle serves both clicks, which works because the height must
    // still be 45 after the first.
    const platform::Rect cell = grid.CellRect(2, 3);
    testsupport::mouseClick(grid.viewport(), QPoint(cell.Left + 5, cell.Top + 30));
    EXPECT_TRUE(grid.SecondLineWanted());
    EXPECT_EQ(grid.SavedCol(), 2);
    EXPECT_EQ(grid.CurrentLine(), 1);
    EXPECT_EQ(grid.RowHeights(3), 45);
    testsupport::mouseClick(grid.viewport(), QPoint(cell.Left + 5, cell.Top + 5));
    EXPECT_FALSE(grid.SecondLineWanted());
    EXPECT_EQ(grid.CurrentLine(), 0);
}

TEST_F(StringGridInput, WheelMovesOneRowAndStopsAtTheEnds)
{
    wheel(-120);
    EXPECT_EQ(grid.CurrentRow(), 2);
    // The first notch returns to row 1 and the second must stop there, as row 0 is fixed.
    wheel(120);
    wheel(120);
    EXPECT_EQ(grid.CurrentRow(), 1);
    grid.MoveCurrentCell(0, 1, 29, true, true);
    wheel(-120);
    EXPECT_EQ(grid.CurrentRow(), 29);
}

TEST_F(StringGridInput, RefusedRowChangeBlocksTheMoveAndItsEvent)
{
    int changes = 0;
    // Returning false refuses the change; only a move to row 2 is refused here. The wheel has to
    // respect this just as the arrow key does.
    grid.OnBeforeRowChange = [](T_CustomGrid &, int, int newRow) { return newRow != 2; };
    grid.OnRowChange = [&changes](T_CustomGrid &, int, int) { ++changes; };
    press(Qt::Key_Down);
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_EQ(changes, 0);
    wheel(-120);
    EXPECT_EQ(grid.CurrentRow(), 1);
    // A column move within the row is allowed and reported.
    press(Qt::Key_Right);
    EXPECT_EQ(grid.CurrentCol(), 2);
    // The new row is still 1, so the handler allows the move. OnRowChange reports it although only
    // the column changed.
    EXPECT_EQ(changes, 1);
}

TEST_F(StringGridInput, SelectCellRefusalKeepsTheCell)
{
    // The handler answers through canSelect and refuses only column 2, the cell that Right would
    // reach from column 1.
    grid.OnSelectCell = [](T_CustomGrid &, int col, int, bool &canSelect) { canSelect = col != 2; };
    press(Qt::Key_Right);
    EXPECT_EQ(grid.CurrentCol(), 1);
}

TEST_F(StringGridInput, TheVerticalBarRunsFrom0To127AndThereIsNoHorizontalOne)
{
    QScrollBar *bar = grid.verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
    EXPECT_EQ(bar->minimum(), 0);
    // The range is fixed and does not follow the 30 rows, so a bar value is a position scaled to
    // 127 and not a row number. The last cell gives 127.
    EXPECT_EQ(bar->maximum(), 127);
    EXPECT_EQ(bar->value(), 0);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 127);
    // The thumb in the middle shows the middle of the rows.
    bar->setSliderPosition(64);
    // Setting the position alone does not count as a user's action; triggering SliderMove tells
    // the grid that the thumb was dragged.
    bar->triggerAction(QAbstractSlider::SliderMove);
    grid.setOptions(grid.Options() | TGridOption::goThumbTracking);
    bar->setSliderPosition(0);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(grid.TopRow(), 1);
    // A single step moves by one row, from 1 to 2, and not by one unit of the 0 to 127 scale.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.TopRow(), 2);
}

TEST_F(StringGridInput, IsATableForScreenReaders)
{
    // The object name is what a screen reader is given as the table's name, so changing it changes
    // what users hear.
    grid.setObjectName("AdressGrid");
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_EQ(iface->text(QAccessible::Name), QString("AdressGrid"));
}

} // namespace
