// Counts, sizes, options and the stream properties of the string grids, without painting.
#include "controls/stringgrid/T_StringGrid.h"
#include "platform/tables/ComponentStream.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace widgets;
using testsupport::namedBy;

namespace {

// One row of the count table: set changes a fresh grid, while cols and rows are the counts
// expected afterwards. A dimension that a case leaves alone is expected at 5, so the table also
// pins the starting size of 5 by 5.
struct CountCase
{
    std::string name;
    std::function<void(T_StringGrid &)> set;
    int cols;
    int rows;
};

class StringGridCounts : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(StringGridCounts, NeverBelowTwo)
{
    // A new grid per case, because set is written against the starting counts and must not meet
    // those of an earlier case.
    T_StringGrid grid;
    GetParam().set(grid);
    EXPECT_EQ(grid.ColCount(), GetParam().cols);
    EXPECT_EQ(grid.RowCount(), GetParam().rows);
    // The comparison is strict: at least one column and one row must remain beside the fixed ones,
    // whatever counts were asked for. With a minimum count of 2 there is room for one fixed and
    // one free row.
    EXPECT_LT(grid.FixedCols(), grid.ColCount());
    EXPECT_LT(grid.FixedRows(), grid.RowCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    StringGridCounts,
    ::testing::Values(
        CountCase{"row count 1 gives 2", [](T_StringGrid &g) { g.setRowCount(1); }, 5, 2},
        CountCase{"col count 0 gives 2", [](T_StringGrid &g) { g.setColCount(0); }, 2, 5},
        CountCase{"negative row count gives 2", [](T_StringGrid &g) { g.setRowCount(-7); }, 5, 2},
        CountCase{"fixed rows lowered with the count",
                  [](T_StringGrid &g) {
                      // The order matters. Fixed rows must be fewer than the rows, so 4 is only
                      // accepted once the count is 10. Lowering the count to 3 must then not
                      // raise; it has to bring the fixed rows down to 2 or fewer by itself.
                      g.setRowCount(10);
                      g.setFixedRows(4);
                      g.setRowCount(3);
                  },
                  5,
                  3},
        CountCase{"large counts kept",
                  [](T_StringGrid &g) {
                      g.setColCount(600);
                      g.setRowCount(100000);
                  },
                  600,
                  100000}),
    namedBy(&CountCase::name));

// One row of the error table: act must raise EInvalidGridOperation on a fresh grid, and message is
// compared in full, byte by byte. The texts hold umlauts as single bytes such as \xDF, so a UTF-8
// text would not match.
struct RaiseCase
{
    std::string name;
    std::function<void(T_StringGrid &)> act;
    std::string message;
};

class StringGridRaises : public ::testing::TestWithParam<RaiseCase>
{
};

TEST_P(StringGridRaises, WithTheUsersText)
{
    T_StringGrid grid;
    // A plain try is used instead of EXPECT_THROW because the text is checked as well. FAIL ends
    // the test when nothing was raised, and an exception of another type passes this handler and
    // is reported by the framework.
    try {
        GetParam().act(grid);
        FAIL() << "no error raised";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The index 5 in these cases is the first one past the end, since a fresh grid has columns and
// rows 0 to 4. Some literals are split after \xDF because a hex escape takes every hex digit that
// follows: joined to "erhalb", the e would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    StringGridRaises,
    ::testing::Values(
        RaiseCase{"fixed cols at the count",
                  [](T_StringGrid &g) { g.setFixedCols(5); },
                  "Die Anzahl fester Spalten mu\xDF kleiner sein als die Spaltenanzahl"},
        RaiseCase{"fixed rows above the count",
                  [](T_StringGrid &g) { g.setFixedRows(9); },
                  "Die Anzahl fester Zeilen mu\xDF kleiner sein als die Zeilenanzahl"},
        RaiseCase{"negative fixed cols",
                  [](T_StringGrid &g) { g.setFixedCols(-1); },
                  "Gitterindex au\xDF"
                  "erhalb des zul\xE4"
                  "ssigen Bereichs"},
        RaiseCase{"row height beyond the rows",
                  [](T_StringGrid &g) { g.setRowHeights(5, 30); },
                  "Gitterindex au\xDF"
                  "erhalb des zul\xE4"
                  "ssigen Bereichs"},
        RaiseCase{"column width beyond the columns",
                  [](T_StringGrid &g) { g.SetColumnWidth(5, 30); },
                  "Gitterindex au\xDF"
                  "erhalb des zul\xE4"
                  "ssigen Bereichs"},
        RaiseCase{"move outside the rows",
                  [](T_StringGrid &g) { g.MoveCurrentCell(0, 1, 5, true, true); },
                  "Gitterindex au\xDF"
                  "erhalb des zul\xE4"
                  "ssigen Bereichs"},
        RaiseCase{"too many rows",
                  [](T_StringGrid &g) { g.setRowCount(134217726); },
                  "Gitter zu gro\xDF f\xFCr Operation"},
        RaiseCase{"too many columns",
                  [](T_StringGrid &g) { g.setColCount(200000000); },
                  "Gitter zu gro\xDF f\xFCr Operation"}),
    namedBy(&RaiseCase::name));

TEST(StringGridCountsFailure, ARefusedSizeLeavesTheGridAsItWas)
{
    T_StringGrid grid;
    // The accepted change to 12 comes first, so that the last check can tell an untouched grid
    // from one that fell back to its starting 5 rows.
    grid.setRowCount(12);
    EXPECT_THROW(grid.setRowCount(134217726), EInvalidGridOperation);
    EXPECT_EQ(grid.RowCount(), 12);
}

// height is what the caller asks for and stored is what the grid must give back.
struct HeightCase
{
    std::string name;
    int height;
    int stored;
};

class StringGridRowHeights : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(StringGridRowHeights, StayBetweenTheDefaultAnd300)
{
    T_StringGrid grid;
    // The default is the lower bound for a single row, and setting it discards row heights set
    // before, so it has to come first. With 24 here, 10 and -4 are both raised to 24, 120 stays,
    // and 500 is cut to 300.
    grid.setDefaultRowHeight(24);
    grid.setRowHeights(2, GetParam().height);
    EXPECT_EQ(grid.RowHeights(2), GetParam().stored);
    // The neighbouring row shows that only the addressed row was changed.
    EXPECT_EQ(grid.RowHeights(3), 24);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         StringGridRowHeights,
                         ::testing::Values(HeightCase{"below the default", 10, 24},
                                           HeightCase{"negative", -4, 24},
                                           HeightCase{"in range", 120, 120},
                                           HeightCase{"the limit", 300, 300},
                                           HeightCase{"above the limit", 500, 300}),
                         namedBy(&HeightCase::name));

TEST(StringGridSizes, DefaultRowHeightDiscardsEveryRowHeight)
{
    T_StringGrid grid;
    grid.setRowHeights(1, 100);
    grid.setRowHeights(3, 200);
    // Makes sure there is something to discard; otherwise the final check would hold even if the
    // default discarded nothing.
    ASSERT_TRUE(grid.HasRowHeights());
    grid.setDefaultRowHeight(30);
    for (int row = 0; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.RowHeights(row), 30) << row;
    // The individual heights are gone, not merely equal to the default. This decides whether
    // SizeProperties writes a list for them.
    EXPECT_FALSE(grid.HasRowHeights());
}

TEST(StringGridSizes, DefaultColWidthDiscardsEveryWidth)
{
    T_StringGrid grid;
    grid.SetColumnWidth(2, 140);
    grid.setDefaultColWidth(40);
    EXPECT_EQ(grid.ColWidths(2), 40);
    EXPECT_FALSE(grid.HasColWidths());
}

TEST(StringGridOptions, RowSelectTakesAlwaysShowEditorOut)
{
    T_StringGrid grid;
    // goEditing is included to show that row selection removes only goAlwaysShowEditor and leaves
    // other options of the same call in place.
    grid.setOptions(TGridOption::goRowSelect | TGridOption::goAlwaysShowEditor
                    | TGridOption::goEditing);
    EXPECT_TRUE(grid.Options().contains(TGridOption::goRowSelect));
    EXPECT_TRUE(grid.Options().contains(TGridOption::goEditing));
    EXPECT_FALSE(grid.Options().contains(TGridOption::goAlwaysShowEditor));
    // Without row selection the option stays.
    grid.setOptions(TGridOption::goAlwaysShowEditor | TGridOption::goVertLine);
    EXPECT_TRUE(grid.Options().contains(TGridOption::goAlwaysShowEditor));
}

TEST(StringGridOptions, AreTheWordOfTheirOwnSetAndMapToTheLibraryBits)
{
    // The word is built from the set's own bit positions, here 4 and 11, which gives 16 + 2048 =
    // 2064.
    const TGridOptions options = TGridOption::goDrawFocusSelected | TGridOption::goRowSelect;
    EXPECT_EQ(options.word(), (1u << 4) | (1u << 11));
    // The unscoped names are the library's flags. Comparing with them by name checks the
    // translation without relying on both sides using the same bit positions.
    EXPECT_EQ(LibraryGridOptions(options), unsigned(goDrawFocusSelected | goRowSelect));
    EXPECT_EQ(LibraryGridOptions(TGridOption::goHorzLine), unsigned(goHorzLine));
    EXPECT_EQ(LibraryGridOptions(TGridOption::goThumbTracking), unsigned(goThumbTracking));
}

TEST(StringGridOptions, RowSelectSelectsTheCurrentRowFromItsFirstColumn)
{
    T_StringGrid grid;
    // The current cell starts in column 3, away from the first free column, so that the jump
    // caused by goRowSelect can be seen.
    grid.MoveCurrentCell(0, 3, 2, true, true);
    grid.setOptions(grid.Options() | TGridOption::goRowSelect);
    // Column 0 is fixed, so the selection starts at column 1. With the anchor in the last column,
    // 4, it covers columns 1 to 4 of row 2, and the row itself does not change.
    EXPECT_EQ(grid.CurrentCol(), 1);
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(grid.AnchorCol(), grid.ColCount() - 1);
}

TEST(StringGridCells, GeometryAndVisibleCounts)
{
    T_StringGrid grid;
    grid.setColCount(10);
    grid.setRowCount(10);
    grid.setDefaultColWidth(50);
    // Every column takes its 50 pixels plus a line of 1, and every row 20 plus 1. The client area
    // is therefore 224 by 115, which leaves 20 pixels of a fourth free column and 10 of a fifth
    // free row; partly shown ones are not counted.
    grid.setDefaultRowHeight(20);
    // Three whole columns and four whole rows behind the fixed ones, and a part of the next.
    grid.core().setClientSize(50 + 1 + 3 * 51 + 20, 21 + 4 * 21 + 10);
    EXPECT_EQ(grid.VisibleColCount(), 3);
    EXPECT_EQ(grid.VisibleRowCount(), 4);
    const platform::Rect cell = grid.CellRect(2, 1);
    // Column 2 begins after columns 0 and 1, at 51 + 51 = 102, and row 1 begins below row 0, at
    // 21.
    EXPECT_EQ(cell.Left, 51 + 51);
    EXPECT_EQ(cell.Top, 21);
    EXPECT_EQ(grid.MouseCoord(cell.Left + 3, cell.Top + 3), (GridCoord{2, 1}));
    // Ten columns end at 510, so x = 5000 hits none. Both coordinates become -1, although y = 5
    // alone would lie in row 0.
    EXPECT_EQ(grid.MouseCoord(5000, 5), (GridCoord{-1, -1}));
}

TEST(StringGridStream, SizesRoundTripThroughTheComponentStream)
{
    T_StringGrid source;
    source.setColCount(4);
    source.setRowCount(3);
    // Only columns 0 and 2 and row 1 get sizes of their own; the rest must come back with the
    // default.
    source.SetColumnWidth(0, 15);
    source.SetColumnWidth(2, 140);
    source.setRowHeights(1, 60);
    platform::Component component;
    component.className = "T_StringGrid";
    component.name = "Grid1";
    component.properties = source.SizeProperties();
    // The properties go through real stream bytes rather than straight to the target, so the
    // encoding of the lists is covered too.
    const std::string bytes = platform::ComponentStream::write(component);

    T_StringGrid target;
    // The target needs its counts before the sizes are read, because a list with more widths than
    // columns raises.
    target.setColCount(4);
    target.setRowCount(3);
    for (const auto &property : platform::ComponentStream::read(bytes).properties)
        EXPECT_TRUE(target.ReadSizeProperty(property)) << property.name;
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(target.ColWidths(col), source.ColWidths(col)) << col;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(target.RowHeights(row), source.RowHeights(row)) << row;
}

TEST(StringGridStream, NothingWrittenWithoutSizesOfTheirOwn)
{
    T_StringGrid grid;
    EXPECT_TRUE(grid.SizeProperties().empty());
    grid.setRowHeights(2, 50);
    const auto properties = grid.SizeProperties();
    // Only the list that has values of its own is written: the widths are still default, so there
    // is no ColWidths entry.
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].name, "RowHeights");
    // False means the property is not one of the size lists, which leaves it to the caller.
    EXPECT_FALSE(grid.ReadSizeProperty({"Options", platform::ComponentValue::integer(3)}));
}

TEST(StringGridStream, MoreWidthsThanColumnsRaiseAfterSettingThoseThatFit)
{
    T_StringGrid grid;
    grid.setColCount(3);
    std::vector<platform::ComponentValue> widths;
    for (int w : {20, 30, 40, 50, 60})
        widths.push_back(platform::ComponentValue::integer(w));
    // The widths are applied one by one: 20, 30 and 40 reach columns 0 to 2, then 50 finds no
    // column and raises. Nothing is rolled back, so a caller that catches the error keeps the
    // widths already set.
    EXPECT_THROW(grid.ReadSizeProperty({"ColWidths", platform::ComponentValue::list(widths)}),
                 EInvalidGridOperation);
    EXPECT_EQ(grid.ColWidths(0), 20);
    EXPECT_EQ(grid.ColWidths(2), 40);
}

TEST(StringGridStream, HeightsFromAStreamAreClampedAndBadValuesRefused)
{
    T_StringGrid grid;
    grid.setDefaultRowHeight(24);
    std::vector<platform::ComponentValue> heights;
    // Two heights for five rows are accepted. They pass the same limits as setRowHeights: 5 is
    // raised to the default 24 and 900 is cut to 300.
    for (int h : {5, 900})
        heights.push_back(platform::ComponentValue::integer(h));
    EXPECT_TRUE(grid.ReadSizeProperty({"RowHeights", platform::ComponentValue::list(heights)}));
    EXPECT_EQ(grid.RowHeights(0), 24);
    EXPECT_EQ(grid.RowHeights(1), 300);
    // A value of the wrong kind raises the stream's own error, not the EInvalidGridOperation used
    // for too many entries.
    EXPECT_THROW(grid.ReadSizeProperty({"RowHeights", platform::ComponentValue::text("x")}),
                 platform::ComponentStreamError);
}

} // namespace
