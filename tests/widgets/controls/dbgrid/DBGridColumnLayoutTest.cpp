// The column side of the grid's layout pass, driven without a widget.
#include "controls/dbgrid/DBGridColumnLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using widgets::DBGridColumnLayout;

namespace {

// Three data columns: 80 and 50 pixels wide tab stops around a read-only one of 30.
const std::vector<DBGridColumnLayout::Column> kColumns = {{80, true}, {30, false}, {50, true}};

// Reads the tab stop of the cells from 0 to cells - 1. The count may exceed the cells that were
// arranged, since TabStop answers for an index past the last one too.
std::vector<bool> tabStops(const DBGridColumnLayout &layout, int cells)
{
    std::vector<bool> out;
    for (int cell = 0; cell < cells; ++cell)
        out.push_back(layout.TabStop(cell));
    return out;
}

} // namespace

TEST(DBGridColumnLayout, DataColumnsStandAfterTheIndicatorAndTheMarker)
{
    struct Case
    {
        const char *name;
        bool indicator;
        bool marker;
        int cells;
        std::vector<int> widths;
        std::vector<bool> stops;
    };
    // Widths and stops are listed by cell, so the leading cells come first: 12 for the indicator,
    // 14 for the marker, neither a tab stop. In "more cells" the fourth cell has no column, so its
    // width is -1 and its tab stop stays true.
    const Case cases[] = {
        {"indicator", true, false, 4, {12, 80, 30, 50}, {false, true, false, true}},
        {"indicator and marker",
         true,
         true,
         5,
         {12, 14, 80, 30, 50},
         {false, false, true, false, true}},
        {"marker alone", false, true, 4, {14, 80, 30, 50}, {false, true, false, true}},
        {"no leading cells", false, false, 3, {80, 30, 50}, {true, false, true}},
        // Columns beyond the cells are left out; cells beyond the columns are left as they are.
        {"fewer cells", true, false, 3, {12, 80, 30}, {false, true, false}},
        {"more cells", false, false, 4, {80, 30, 50, -1}, {true, false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DBGridColumnLayout layout;
        layout.setLeadingCells(c.indicator, c.marker);
        EXPECT_EQ(layout.Arrange(kColumns, c.cells), c.widths);
        // One cell more than was arranged is asked for, and the extra one must come back as no tab
        // stop.
        EXPECT_EQ(tabStops(layout, c.cells + 1), [&] {
            auto stops = c.stops;
            stops.push_back(false); // past the last cell
            return stops;
        }());
        // Data column 2 moves right by the number of leading cells, so with both of them it stands
        // in cell 4. The mapping takes no account of the cell count: in "fewer cells" it gives
        // cell 3 although only cells 0 to 2 were arranged.
        const int leading = (c.indicator ? 1 : 0) + (c.marker ? 1 : 0);
        EXPECT_EQ(layout.DataToCell(2), 2 + leading);
        EXPECT_EQ(layout.CellToData(layout.DataToCell(1)), 1);
    }
}

TEST(DBGridColumnLayout, FrozenColumnsLeaveTheLastCellScrollingAndLeaveTheTabOrder)
{
    struct Case
    {
        const char *name;
        int asked;
        int cells; // with the indicator
        std::optional<int> fixed;
        int frozen;
        std::vector<bool> stops;
    };
    // With the indicator and four cells there are three data columns. Asking for three freezes
    // two, and the fixed count is 1 + 2 = 3. With a single data column nothing could be left to
    // scroll, so Freeze returns no count and the column keeps its tab stop.
    const Case cases[] = {
        {"one", 1, 4, 2, 1, {false, false, false, true}},
        {"as many as there are", 3, 4, 3, 2, {false, false, false, true}},
        {"none", 0, 4, 1, 0, {false, true, false, true}},
        {"a single data column", 1, 2, std::nullopt, 1, {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DBGridColumnLayout layout;
        layout.setLeadingCells(true, false);
        layout.Arrange(kColumns, c.cells);
        layout.setFrozenCols(c.asked);
        // Freeze runs after Arrange because it takes the frozen columns out of the tab order that
        // Arrange has set.
        EXPECT_EQ(layout.Freeze(c.cells), c.fixed);
        EXPECT_EQ(layout.FrozenCols(), c.frozen);
        EXPECT_EQ(tabStops(layout, c.cells), c.stops);
    }
    DBGridColumnLayout layout;
    layout.setFrozenCols(-2);
    EXPECT_EQ(layout.FrozenCols(), 0);
}

TEST(DBGridColumnLayout, FittedCellWidthsGoBackToTheirColumns)
{
    DBGridColumnLayout layout;
    layout.setLeadingCells(true, true);
    // The two leading widths, 12 and 14, belong to no data column and are skipped.
    EXPECT_EQ(layout.FittedColumnWidths({12, 14, 200, 75, 120}, 3),
              (std::vector<int>{200, 75, 120}));
    // A column without a cell yet keeps its width: nothing is handed back for it.
    EXPECT_EQ(layout.FittedColumnWidths({12, 14, 200}, 3), (std::vector<int>{200}));
    layout.setLeadingCells(false, false);
    EXPECT_EQ(layout.FittedColumnWidths({200, 75}, 2), (std::vector<int>{200, 75}));
}
