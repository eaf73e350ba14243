// The typed grid: columns, field names, widths and width lines, fonts, rows, and its use
// without a window as an in-memory table.
#include "controls/grid/GridFontScaling.h"
#include "controls/stringgrid/TDataGrid.h"
#include "platform/files/Stream.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace widgets;
using testsupport::namedBy;

namespace {

// Fixes the state a grid has straight after construction, which later tests build on. The number
// in a default field name is one above the index: column 0 is "TColumn-1", column 4 is
// "TColumn-5".
TEST(DataGridColumns, ANewGridHasOneTypedColumnPerGridColumn)
{
    TDataGrid grid;
    ASSERT_EQ(grid.ColCount(), 5);
    ASSERT_EQ(grid.Columns().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        DataGrid::TColumn &column = grid.Columns().GetColumn(i);
        EXPECT_EQ(column.FieldName(), "TColumn-" + std::to_string(i + 1));
        EXPECT_EQ(column.Width(), 10);
        // The width is held by the column object and by the string grid underneath, so both are
        // read to show that they start out equal.
        EXPECT_EQ(grid.ColWidths(i), 10);
        EXPECT_EQ(column.NumericKind(), deCurrency);
        EXPECT_TRUE(column.LimitToList());
        EXPECT_EQ(column.InternalCol(), i);
        EXPECT_EQ(column.DropDownRows(), 7u);
    }
    EXPECT_EQ(grid.DefaultRowHeight(), 17);
    EXPECT_TRUE(grid.Options().contains(TGridOption::goEditing));
    EXPECT_TRUE(grid.Options().contains(TGridOption::goColSizing));
}

// The collection and the string grid each hold a count. Resizing the grid must add or drop column
// objects, and adding or deleting objects must resize the grid.
TEST(DataGridColumns, CountsFollowEachOtherBothWays)
{
    TDataGrid grid;
    grid.setColCount(8);
    EXPECT_EQ(grid.Columns().Count(), 8);
    grid.setColCount(3);
    EXPECT_EQ(grid.Columns().Count(), 3);
    grid.Columns().Add();
    EXPECT_EQ(grid.ColCount(), 4);
    // After shrinking to three, the added column gets index 3, and its name again uses index plus
    // one.
    EXPECT_EQ(grid.Columns().GetColumn(3).FieldName(), "TColumn-4");
    grid.Columns().Delete(0);
    EXPECT_EQ(grid.ColCount(), 3);
    grid.Columns().Clear();
    EXPECT_EQ(grid.Columns().Count(), 0);
    EXPECT_EQ(grid.ColCount(), 2); // the string grid keeps two columns
    // Here the counts differ: no column objects, but two grid columns. Three adds must end at 3 on
    // both sides, so the new objects have to take over the two kept grid columns. If each add
    // simply widened the grid, ColCount would be 5.
    grid.Columns().Add();
    grid.Columns().Add();
    grid.Columns().Add();
    EXPECT_EQ(grid.Columns().Count(), 3);
    EXPECT_EQ(grid.ColCount(), 3);
    // The level must be back at zero after all the resizing, including the step where the two
    // counts could not match. A change that left it raised would show up here.
    EXPECT_EQ(grid.SyncLevel(), 0);
}

// A collection that makes columns of its own class, as a derived grid may.
class MarkedColumn final : public DataGrid::TColumn
{
public:
    using DataGrid::TColumn::TColumn;
};

// Overriding CreateColumn is all a derived collection needs to do; the inherited constructor and
// the rest of the collection stay as they are.
class MarkedColumns final : public TDataGridColumns
{
public:
    using TDataGridColumns::TDataGridColumns;

protected:
    // The new column is told its collection through this, and the caller takes ownership through
    // the returned pointer.
    std::unique_ptr<DataGrid::TColumn> CreateColumn() override
    {
        return std::make_unique<MarkedColumn>(this);
    }
};

class MarkedGrid final : public TDataGrid
{
public:
    // The collection comes from a function handed to the base constructor. While that constructor
    // runs the object is not yet a MarkedGrid, so a virtual call could not reach an override made
    // here.
    MarkedGrid()
        : TDataGrid(nullptr, [](TDataGrid &grid) { return std::make_unique<MarkedColumns>(&grid); })
    {}
};

// Checks both ways a column comes into being: index 4 is one of the five made during construction,
// index 6 is made later when the grid grows. A plain TColumn in either place makes the cast give
// null.
TEST(DataGridColumns, ADerivedGridMakesItsOwnColumns)
{
    MarkedGrid grid;
    ASSERT_EQ(grid.Columns().Count(), 5);
    EXPECT_NE(dynamic_cast<MarkedColumn *>(&grid.Columns().GetColumn(4)), nullptr);
    grid.setColCount(7);
    EXPECT_NE(dynamic_cast<MarkedColumn *>(&grid.Columns().GetColumn(6)), nullptr);
    EXPECT_TRUE(grid.Columns().Ready());
}

TEST(DataGridColumns, ABlankFieldNameTakesTheRunningNumber)
{
    TDataGrid grid;
    DataGrid::TColumn &column = grid.Columns().GetColumn(2);
    column.SetFieldName("   ");
    // The number is the column's index this time, not index plus one: the same column was called
    // "TColumn-3" when the grid was new.
    EXPECT_EQ(column.FieldName(), "TColumn-2");
    column.SetFieldName(" Ort ");
    EXPECT_EQ(column.FieldName(), " Ort "); // kept untrimmed
    EXPECT_EQ(column.DisplayName(), "Ort");
}

// A width of -1 marks a hidden column and is kept as it is. Other values below 10 are raised to
// 10, so 0 and 9 both end at 10, while 250 passes unchanged.
struct WidthCase
{
    std::string name;
    int width;
    int stored;
};

class DataGridWidths : public ::testing::TestWithParam<WidthCase>
{
};

// The corrected value, not the one passed in, must reach the string grid as well. The second half
// shows that the correction belongs to the column and does not depend on having a grid.
TEST_P(DataGridWidths, SmallWidthsBecomeTen)
{
    TDataGrid grid;
    DataGrid::TColumn &column = grid.Columns().GetColumn(1);
    column.SetWidth(GetParam().width);
    EXPECT_EQ(column.Width(), GetParam().stored);
    EXPECT_EQ(grid.ColWidths(1), GetParam().stored);
    // A column without a grid keeps its own width the same way.
    DataGrid::TColumn loose(nullptr);
    loose.SetWidth(GetParam().width);
    EXPECT_EQ(loose.Width(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         DataGridWidths,
                         ::testing::Values(WidthCase{"five", 5, 10},
                                           WidthCase{"hidden", -1, -1},
                                           WidthCase{"zero", 0, 10},
                                           WidthCase{"nine", 9, 10},
                                           WidthCase{"ten", 10, 10},
                                           WidthCase{"wide", 250, 250}),
                         namedBy(&WidthCase::name));

// Sets the width from the grid's side by index and reads it through the column object, the
// opposite direction to the test above.
TEST(DataGridWidths, TheGridsWidthIsReadBack)
{
    TDataGrid grid;
    grid.SetColumnWidth(3, 77);
    EXPECT_EQ(grid.Columns().GetColumn(3).Width(), 77);
}

// A typed grid with the named columns, widths 40 each.
std::unique_ptr<TDataGrid> gridWithFields(const std::vector<std::string> &names)
{
    auto grid = TDataGrid::CreateHeadless();
    // A new grid brings five default columns. Without clearing them, the named columns would start
    // at index 5 and the indices used by the tests would be wrong.
    grid->Columns().Clear();
    for (const std::string &name : names) {
        DataGrid::TColumn &column = grid->Columns().Add();
        column.SetFieldName(name);
        column.SetWidth(40);
    }
    return grid;
}

// Gives the widths in column order, with -1 for a hidden column, so that one comparison covers the
// whole grid.
std::vector<int> widthsOf(TDataGrid &grid)
{
    std::vector<int> widths;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        widths.push_back(grid.Columns().GetColumn(i).Width());
    return widths;
}

// Deleting index 1 moves B from 2 to 1 and C from 3 to 2. The cells are looked up by field name,
// so the test fails if names and texts do not move by the same step.
TEST(DataGridColumns, DeletingAColumnTakesItsItemAndItsCells)
{
    auto grid = gridWithFields({"0", "A", "B", "C"});
    grid->setRowCount(3);
    grid->SetCellText(1, 1, "a");
    grid->SetCellText(2, 1, "b");
    grid->SetCellText(3, 1, "c");
    grid->DeleteColumn(1);
    ASSERT_EQ(grid->ColCount(), 3);
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->Columns().GetColumn(1).FieldName(), "B");
    EXPECT_EQ(grid->Columns().GetColumn(2).FieldName(), "C");
    EXPECT_EQ(grid->GetCellText(grid->IndexOfField("B"), 1), "b");
    EXPECT_EQ(grid->GetCellText(grid->IndexOfField("C"), 1), "c");
    EXPECT_EQ(grid->IndexOfField("A"), -1);
}

// Column 0 keeps its 40 although the text says 50. For B, "abc" is not a number and gives 20. For
// C, 3 is a valid number, which the minimum width then raises to 10.
TEST(DataGridWidthLines, LoadSkipsTheFirstColumnAndReadsBadNumbersAsTwenty)
{
    auto grid = gridWithFields({"A", "B", "C"});
    platform::MemoryStream stream;
    stream.writeBuffer(std::string_view("A=50\r\nB=abc\r\nC=3\r\n"));
    // "A=50" and its line end take six bytes, so position 7 is just behind the B of the second
    // line. A loader that started from there would miss the name B and leave that column at 40
    // instead of 20.
    stream.setPosition(7);
    grid->Columns().LoadWidthsFromStream(stream, false);
    EXPECT_EQ(widthsOf(*grid), (std::vector<int>{40, 20, 10}));
    // The stream is left at its start again, not at the end of what was read.
    EXPECT_EQ(stream.position(), 0);
    EXPECT_FALSE(grid->DataGridUpdating());
}

// Saving writes one line of name, equals sign and width per column, in column order. Column 0 is
// saved too, although loading ignores it, and a hidden column is written as -1.
TEST(DataGridWidthLines, SavedLinesAreTheFileAsWrittenByHand)
{
    auto grid = gridWithFields({"0", "STRASSE", "\xD6LKANNE", "ort"});
    grid->Columns().GetColumn(0).SetWidth(15);
    grid->Columns().GetColumn(2).SetWidth(-1);
    grid->Columns().GetColumn(3).SetWidth(123);
    testsupport::TempDir dir;
    {
        platform::FileStream stream(dir.file("widths.txt"), platform::FileMode::create());
        grid->Columns().SaveWidthsToStream(stream);
    }
    // The file as a user's editor writes it: cp1252, CR LF after every line.
    testsupport::writeFileBytes(dir.file("by-hand.txt"),
                                "0=15\r\nSTRASSE=40\r\n\xD6LKANNE=-1\r\nort=123\r\n");
    EXPECT_EQ(testsupport::readFileBytes(dir.file("widths.txt")),
              testsupport::readFileBytes(dir.file("by-hand.txt")));
    // And it loads back into a grid of the same fields.
    auto other = gridWithFields({"0", "STRASSE", "\xD6LKANNE", "ort"});
    platform::FileStream in(dir.file("by-hand.txt"), platform::FileMode::openRead());
    other->Columns().LoadWidthsFromStream(in, false);
    // Column 0 stays at the 40 from gridWithFields, not the 15 in the file, because loading skips
    // it. The -1 is taken over and hides the third column.
    EXPECT_EQ(widthsOf(*other), (std::vector<int>{40, 40, -1, 123}));
}

// "Name" and "NAME" count as the same name. The line keeps the place and spelling of the first
// column but takes the width of the last: 40 is replaced by 90, and no third line is written.
TEST(DataGridWidthLines, ALaterColumnOfTheSameNameReplacesTheEarlierLine)
{
    auto grid = gridWithFields({"A", "Name", "NAME"});
    grid->Columns().GetColumn(2).SetWidth(90);
    platform::MemoryStream stream;
    grid->Columns().SaveWidthsToStream(stream);
    EXPECT_EQ(stream.bytes(), std::string("A=40\r\nName=90\r\n"));
}

// The line asks for 70 on a column that is hidden. Without the flag the column becomes visible at
// that width; with it, the -1 wins over the line.
TEST(DataGridWidthLines, KeepHiddenLeavesHiddenColumnsHidden)
{
    for (bool keepHidden : {false, true}) {
        auto grid = gridWithFields({"A", "B"});
        grid->Columns().GetColumn(1).SetWidth(-1);
        platform::MemoryStream stream;
        stream.writeBuffer(std::string_view("B=70\r\n"));
        grid->Columns().LoadWidthsFromStream(stream, keepHidden);
        EXPECT_EQ(grid->Columns().GetColumn(1).Width(), keepHidden ? -1 : 70) << keepHidden;
    }
}

struct BadLinesCase
{
    std::string name;
    std::string bytes;
    std::vector<int> widths; // of columns A, B, C
};

class DataGridBadWidthLines : public ::testing::TestWithParam<BadLinesCase>
{
};

// Each case starts with all three columns at 40, so a 40 in the expected widths means that no line
// was applied to that column.
TEST_P(DataGridBadWidthLines, GiveThePartsResultsWithoutFailing)
{
    auto grid = gridWithFields({"A", "B", "C"});
    platform::MemoryStream stream;
    stream.writeBuffer(GetParam().bytes);
    grid->Columns().LoadWidthsFromStream(stream, false);
    EXPECT_EQ(widthsOf(*grid), GetParam().widths);
}

// The binary case gives its length because a string built from the bare literal would stop at the
// leading zero byte. 2147483648 is one above the largest 32-bit int and so counts as unreadable,
// giving 20; -5 can be read and is raised to 10. When a name occurs twice, the first line wins on
// loading (60, not 80), unlike on saving. A lone CR or LF also ends a line.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DataGridBadWidthLines,
    ::testing::Values(
        BadLinesCase{"empty", "", {40, 40, 40}},
        BadLinesCase{"binary", std::string("\x00\xFF\x01=\x02\r\n\x80\x81", 10), {40, 40, 40}},
        BadLinesCase{"without equals", "B 70\r\nC\r\n", {40, 40, 40}},
        BadLinesCase{"huge number", "B=99999999999999999999\r\nC=2147483648\r\n", {40, 20, 20}},
        BadLinesCase{"negative numbers", "B=-5\r\nC=-1\r\n", {40, 10, -1}},
        BadLinesCase{
            "lower case names and the first line counts", "b=60\nB=80\rc=70", {40, 60, 70}},
        BadLinesCase{"unknown names", "X=60\r\n=5\r\n", {40, 40, 40}}),
    namedBy(&BadLinesCase::name));

TEST(DataGridWidthLines, AFailingStreamIsSwallowed)
{
    // Only the transfers fail. Seeking and resizing succeed, so the error appears once the column
    // code is really reading or writing.
    class BrokenStream final : public platform::Stream
    {
    public:
        std::int64_t read(char *, std::int64_t) override
        {
            throw platform::StreamError("Stream-Lesefehler");
        }
        std::int64_t write(const char *, std::int64_t) override
        {
            throw platform::StreamError("Stream-Schreibfehler");
        }
        std::int64_t seek(std::int64_t, platform::SeekOrigin) override { return 0; }
        void setSize(std::int64_t) override {}
    };
    auto grid = gridWithFields({"A", "B"});
    BrokenStream stream;
    // The capture has to exist before the two calls, as their warnings are the only trace the
    // errors leave.
    testsupport::LogCapture log;
    EXPECT_NO_THROW(grid->Columns().LoadWidthsFromStream(stream, false));
    EXPECT_NO_THROW(grid->Columns().SaveWidthsToStream(stream));
    // The updating state must also be ended when reading throws; otherwise the grid would stay
    // marked as updating.
    EXPECT_FALSE(grid->DataGridUpdating());
    EXPECT_TRUE(log.hasWarning("tarvo.widgets", {"Reading the column widths", "Stream-Lesefehler"}))
        << log.dump();
    EXPECT_TRUE(log.hasWarning("tarvo.widgets", {"Writing the column widths"})) << log.dump();
}

struct FieldCase
{
    std::string name;
    std::string lookFor;
    int index;
};

class DataGridIndexOfField : public ::testing::TestWithParam<FieldCase>
{
};

// Two columns match "street", index 1 and index 3, and the lowest index is the answer. An unknown
// or empty name gives -1.
TEST_P(DataGridIndexOfField, IgnoresCase)
{
    auto grid = gridWithFields({"0", "STREET", "\xD6LKANNE", "street"});
    EXPECT_EQ(grid->IndexOfField(GetParam().lookFor), GetParam().index);
}

// The bytes D6 and F6 are capital and small o umlaut in cp1252, so ignoring case must go beyond
// the letters A to Z.
INSTANTIATE_TEST_SUITE_P(Cases,
                         DataGridIndexOfField,
                         ::testing::Values(FieldCase{"lower case", "street", 1},
                                           FieldCase{"umlaut in lower case", "\xF6lkanne", 2},
                                           FieldCase{"exact", "0", 0},
                                           FieldCase{"unknown", "town", -1},
                                           FieldCase{"empty", "", -1}),
                         namedBy(&FieldCase::name));

// Fills ten data rows with texts, long texts, heights and a bookmark, so that each of these has
// something to lose. The title in row 0 must survive, and one data row remains below it.
TEST(DataGridRows, ClearRowsLeavesOneEmptyDataRowAtTheDefaultHeight)
{
    TDataGrid grid;
    grid.setUseSecondLine(true);
    grid.setRowCount(11);
    for (int row = 1; row < 11; ++row) {
        grid.SetCellText(1, row, "v" + std::to_string(row));
        // Column -2 is not a real column. It is the way to a row's long text, which LongTextCount
        // counts and ClearRows has to drop together with the ordinary cells.
        grid.SetCellText(-2, row, "long text");
        grid.setRowHeights(row, 60);
    }
    grid.SetCellText(1, 0, "title");
    grid.Bookmarks().push_back(4);
    // Moves the current cell away from 1, 1, so that the checks below show ClearRows putting it
    // back there.
    grid.MoveCurrentCell(0, 3, 7, true, true);
    grid.ClearRows();
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.RowHeights(1), 17);
    EXPECT_EQ(grid.GetCellText(1, 1), "");
    EXPECT_EQ(grid.GetCellText(-2, 1), "");
    EXPECT_EQ(grid.GetCellText(1, 0), "title");
    EXPECT_EQ(grid.LongTextCount(), 0);
    EXPECT_TRUE(grid.Bookmarks().empty());
    EXPECT_EQ(grid.CurrentCol(), 1);
    EXPECT_EQ(grid.CurrentRow(), 1);
    // Rows grown again are empty.
    grid.setRowCount(11);
    // Row 5 held "v5" and a height of 60 before. Merely lowering the row count would let both come
    // back when the grid grows again.
    EXPECT_EQ(grid.GetCellText(1, 5), "");
    EXPECT_EQ(grid.RowHeights(5), 17);
}

struct ClampCase
{
    std::string name;
    int value;
    int stored;
};

class DataGridMaxSecondHeight : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(DataGridMaxSecondHeight, StaysBetween50And100)
{
    TDataGrid grid;
    grid.setMaxSecondHeight(GetParam().value);
    EXPECT_EQ(grid.MaxSecondHeight(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         DataGridMaxSecondHeight,
                         ::testing::Values(ClampCase{"below", 30, 50},
                                           ClampCase{"inside", 75, 75},
                                           ClampCase{"above", 200, 100}),
                         namedBy(&ClampCase::name));

// The minimum only enlarges: 12 grows the grid to 12 rows, and lowering it to 3 leaves those rows
// in place. A negative value is stored as 0.
TEST(DataGridRows, RowCountMinEnlargesTheGridAndIsNeverNegative)
{
    TDataGrid grid;
    grid.setRowCountMin(12);
    EXPECT_EQ(grid.RowCount(), 12);
    grid.setRowCountMin(3);
    EXPECT_EQ(grid.RowCount(), 12);
    grid.setRowCountMin(-4);
    EXPECT_EQ(grid.RowCountMin(), 0);
}

// Until a column gets a font of its own, it shows the grid's current one, including later changes.
// Assigning sets the apFont bit and cuts that link for this column's cells only; other columns and
// its own title go on following.
TEST(DataGridFonts, AColumnFontFollowsTheGridUntilAssigned)
{
    TDataGrid grid;
    DataGrid::TColumn &column = grid.Columns().GetColumn(1);
    grid.Font().setName("Arial");
    grid.Font().setSize(11);
    EXPECT_EQ(column.GetFont().Name(), "Arial");
    EXPECT_EQ(column.GetFont().Size(), 11);
    EXPECT_EQ(column.Title().GetFont().Size(), 11);
    EXPECT_FALSE(column.AssignedProps() & DataGrid::apFont);
    platform::Font own;
    own.setName("Tahoma");
    own.setSize(8);
    column.setFont(own);
    EXPECT_TRUE(column.AssignedProps() & DataGrid::apFont);
    grid.Font().setSize(14);
    EXPECT_EQ(column.GetFont().Size(), 8);
    EXPECT_EQ(grid.Columns().GetColumn(2).GetFont().Size(), 14);
    // The title still follows the grid.
    EXPECT_EQ(column.Title().GetFont().Size(), 14);
}

// These properties work like the font: the grid's value shows through until the column is given
// one of its own.
TEST(DataGridColumns, ColourReadOnlyAlignmentAndCaptionFollowTheirDefaults)
{
    TDataGrid grid;
    DataGrid::TColumn &column = grid.Columns().GetColumn(1);
    EXPECT_EQ(column.Color(), grid.Color());
    EXPECT_FALSE(column.ReadOnly());
    grid.setOptions(grid.Options() - TGridOption::goEditing);
    EXPECT_TRUE(column.ReadOnly());
    // An explicit false is an assigned value too. The column becomes editable although goEditing
    // is still missing from the grid's options.
    column.SetReadOnly(false);
    EXPECT_FALSE(column.ReadOnly());
    grid.setColor(platform::clYellow);
    EXPECT_EQ(column.Color(), platform::clYellow);
    column.setColor(platform::clRed);
    grid.setColor(platform::clWhite);
    EXPECT_EQ(column.Color(), platform::clRed);
    EXPECT_EQ(column.Alignment(), taLeftJustify);
    // The caption does not fall back to the field name, which for this column is "TColumn-2".
    EXPECT_EQ(column.Title().GetCaption(), "");
    column.Title().SetCaption("Ort");
    EXPECT_EQ(column.Title().GetCaption(), "Ort");
    column.setFormat(cfNumber);
    column.SetDisplayMask("#,##0.00");
    // Changing the format clears the display mask, so code that wants both must set the format
    // first and the mask afterwards.
    column.setFormat(cfDate);
    EXPECT_EQ(column.DisplayMask(), "");
}

struct AdjustCase
{
    std::string name;
    std::string text;
    int ppi;
    int fontSize;
    int maxSecond;
};

class DataGridAdjust : public ::testing::TestWithParam<AdjustCase>
{
protected:
    // The provider is shared by all grids in the process. Resetting it here keeps a case's
    // resolution out of later tests, even when an ASSERT has ended the test body early.
    void TearDown() override { setGridScreenPixelsPerInchProvider(nullptr); }
};

// The text holds a font size and a factor. At 96 dpi, 9 times 1.5 is 13.5, which becomes 13; at 72
// dpi the same text gives 13.5 times 96 / 72 = 18. With factor 0.3 at 120 dpi the product would be
// far below 9, yet the size stays at 9.
TEST_P(DataGridAdjust, ScalesFontsRowHeightAndSecondLine)
{
    const int ppi = GetParam().ppi;
    // The resolution has to be in place before setAdjustGrid, which works out the sizes from it.
    setGridScreenPixelsPerInchProvider([ppi] { return ppi; });
    TDataGrid grid;
    grid.setAdjustGrid(GetParam().text);
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        EXPECT_EQ(grid.Columns().GetColumn(i).GetFont().Size(), GetParam().fontSize) << i;
        EXPECT_EQ(grid.Columns().GetColumn(i).Title().GetFont().Size(), GetParam().fontSize);
    }
    EXPECT_EQ(grid.SecondFont().Size(), GetParam().fontSize);
    EXPECT_EQ(grid.MaxSecondHeight(), GetParam().maxSecond);
    // The row height is measured on "Wg" in column 0's font at the unscaled size.
    platform::Font measured = grid.Columns().GetColumn(0).GetFont();
    // Column 0's font has already been scaled, so its size is put back to the 9 of the text before
    // measuring. The row is 1.6 times that height rounded up: a height of 14 gives 22.4 and so 23.
    measured.setSize(9);
    const int height = QFontMetrics(measured.toQFont()).height();
    EXPECT_NEAR(grid.DefaultRowHeight(), std::ceil(1.6 * height), 1.0);
    EXPECT_EQ(grid.AdjustGridText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         DataGridAdjust,
                         ::testing::Values(AdjustCase{"point at 96 dpi", "9 1.5", 96, 13, 100},
                                           AdjustCase{"comma at 96 dpi", "9 1,5", 96, 13, 100},
                                           AdjustCase{"point at 72 dpi", "9 1.5", 72, 18, 100},
                                           AdjustCase{
                                               "small factor at 120 dpi", "9 0.3", 120, 9, 60}),
                         namedBy(&AdjustCase::name));

// The texts fail in different ways: no content, no factor, a size or factor that is not a number,
// and a negative size. "nan" is listed because common number parsers accept it as a floating-point
// value. One grid takes them all in turn, so an effect of any text would show.
TEST(DataGridAdjustBad, ABadTextIsStoredWithoutEffect)
{
    TDataGrid grid;
    const int size = grid.Columns().GetColumn(1).GetFont().Size();
    for (const char *text : {"", "9", "x 1.5", "9 abc", "9 nan", "-3 1.5"}) {
        grid.setAdjustGrid(text);
        EXPECT_EQ(grid.Columns().GetColumn(1).GetFont().Size(), size) << text;
        EXPECT_EQ(grid.DefaultRowHeight(), 17) << text;
        EXPECT_EQ(grid.AdjustGridText(), text);
    }
}

// The name is set after the size was adjusted. Size 13, from 9 times 1.5 at 96 dpi, shows that the
// new fonts do not lose the adjustment.
TEST(DataGridFonts, GlobalFontNameNamesEveryFontAndReappliesTheSize)
{
    setGridScreenPixelsPerInchProvider([] { return 96; });
    TDataGrid grid;
    grid.setAdjustGrid("9 1.5");
    grid.setGlobalFontName("Verdana");
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        EXPECT_EQ(grid.Columns().GetColumn(i).GetFont().Name(), "Verdana");
        EXPECT_EQ(grid.Columns().GetColumn(i).Title().GetFont().Name(), "Verdana");
        EXPECT_EQ(grid.Columns().GetColumn(i).GetFont().Size(), 13);
    }
    EXPECT_EQ(grid.SecondFont().Name(), "Verdana");
    setGridScreenPixelsPerInchProvider(nullptr);
}

// Column 1 keeps deCurrency, the kind new columns start with, and its write goes through the
// handler. Column 2 is switched to deInteger, and its write passes the handler by.
TEST(DataGridCells, BeforeSetcellSeesNumericColumnsWithTheirFieldName)
{
    auto grid = gridWithFields({"0", "BETRAG", "NAME"});
    grid->Columns().GetColumn(2).SetNumericKind(deInteger);
    std::vector<std::string> seen;
    grid->OnBeforeSetcell
        = [&seen](TDataGrid &, int, int, std::string &value, const std::string &fieldName) {
              seen.push_back(fieldName);
              // The value comes by reference, and what the handler leaves in it is what gets
              // stored: "12" becomes "12,00".
              value += ",00";
          };
    grid->setRowCount(3);
    grid->SetCellText(1, 1, "12");
    grid->SetCellText(2, 1, "7");
    EXPECT_EQ(seen, (std::vector<std::string>{"BETRAG"}));
    EXPECT_EQ(grid->GetCellText(1, 1), "12,00");
    EXPECT_EQ(grid->GetCellText(2, 1), "7");
    // Not while the grid's events are off.
    grid->setEventsOff(true);
    grid->SetCellText(1, 2, "5");
    EXPECT_EQ(grid->GetCellText(1, 2), "5");
}

// The handler runs for all three writes, but only the first gets a field name. It is empty for
// column 0, and also for column 1 between BeginUpdate and EndUpdate.
TEST(DataGridCells, AfterWriteGetsTheFieldNameAndAFailingHandlerIsSwallowed)
{
    auto grid = gridWithFields({"0", "NAME"});
    std::vector<std::string> names;
    grid->OnAfterCellWrite = [&names](T_CustomGrid &, int, int, const std::string &fieldName) {
        // The name is recorded before the throw, so the list counts every call although each one
        // fails.
        names.push_back(fieldName);
        throw std::runtime_error("handler failed");
    };
    grid->setRowCount(3);
    testsupport::LogCapture log;
    EXPECT_NO_THROW(grid->SetCellText(1, 1, "a"));
    EXPECT_NO_THROW(grid->SetCellText(0, 1, "b"));
    grid->BeginUpdate();
    EXPECT_NO_THROW(grid->SetCellText(1, 2, "c"));
    grid->EndUpdate(false);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "", ""}));
    EXPECT_TRUE(log.hasWarning("tarvo.widgets", {"write handler", "handler failed"}));
    // The text is kept although the handler failed, since the handler runs after the write.
    EXPECT_EQ(grid->GetCellText(1, 1), "a");
}

// The column's mask is the starting value, and the event may change it. Column 7 does not exist in
// this grid of two, so the event starts from an empty mask and its "!" is the whole result.
TEST(DataGridCells, EditMaskComesFromTheColumnAndTheEvent)
{
    auto grid = gridWithFields({"0", "PLZ"});
    grid->Columns().GetColumn(1).setEditMask("00000;0; ");
    EXPECT_EQ(grid->GetEditMask(1, 1), "00000;0; ");
    grid->OnGetEditMask = [](T_CustomGrid &, int, int, std::string &mask) { mask += "!"; };
    EXPECT_EQ(grid->GetEditMask(1, 1), "00000;0; !");
    EXPECT_EQ(grid->GetEditMask(7, 1), "!");
}

// Counts the paint events a widget and its children receive.
class PaintCounter final : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not change what is painted.
        return false;
    }
};

// Goes through setup, filling and reading in the order a caller would use, then checks that none
// of it created a window or caused painting.
TEST(DataGridHeadless, TheAddressGridsCallingOrderGivesAnInMemoryTable)
{
    auto grid = TDataGrid::CreateHeadless();
    PaintCounter counter;
    grid->installEventFilter(&counter);
    // A scroll area paints its contents on the viewport, a separate widget, so a filter on the
    // grid alone would miss those events.
    grid->viewport()->installEventFilter(&counter);
    // Taken before any column or cell exists, so that a child widget created by the later steps
    // shows up as a difference at the end.
    const QList<QWidget *> framePartsBefore = grid->findChildren<QWidget *>();

    grid->Columns().Clear();
    const std::vector<std::string> fields = {"0", "1", "2", "3", "4", "5"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        DataGrid::TColumn &column = grid->Columns().Add();
        platform::Font font;
        font.setCharset(0);
        font.setColor(platform::clBlack);
        font.setName("Tahoma");
        font.setSize(8);
        column.setFont(font);
        column.Title().SetCaption(i == 0 ? "" : "Feld " + fields[i]);
        column.Title().setFont(font);
        column.SetWidth(i == 0 ? 15 : 80);
        // Each field name is the column's own index as text, which is why the lookup below must
        // return exactly the field number.
        column.SetFieldName(fields[i]);
        column.SetLimitToList(true);
        column.SetNumericKind(deInteger);
        column.SetNumericDigits(2);
        column.SetNumericPrecision(2);
        column.SetButtonExists(false);
        column.SetIntern(false);
        column.SetStreaming(false);
    }
    ASSERT_EQ(grid->ColCount(), 6);
    grid->ClearRows();

    auto textOf = [](int row, int field) {
        // The last byte lies outside ASCII and has to come back from the cell unchanged.
        return "Zeile " + std::to_string(row) + " Feld " + std::to_string(field) + " \xE4";
    };
    constexpr int kRows = 1000;
    for (int row = 1; row <= kRows; ++row) {
        // ClearRows left two rows, so row 1 already fits. From row 2 on the grid grows by one row
        // each time, ending at 1001 with the title row.
        if (row >= grid->RowCount())
            grid->setRowCount(row + 1);
        for (int field = 1; field < 6; ++field) {
            const int col = grid->IndexOfField(std::to_string(field));
            ASSERT_EQ(col, field);
            grid->SetCellText(col, row, textOf(row, field));
        }
    }
    EXPECT_EQ(grid->RowCount(), kRows + 1);
    for (int row = 1; row <= kRows; ++row)
        for (int field = 1; field < 6; ++field)
            ASSERT_EQ(grid->GetCellText(grid->IndexOfField(std::to_string(field)), row),
                      textOf(row, field));

    // Paint events are delivered through the event loop. Without this call, waiting ones would not
    // have arrived and a count of zero would prove little.
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(grid->testAttribute(Qt::WA_WState_Created));
    // internalWinId only reports the handle. Asking with winId would create the native window
    // whose absence is being checked.
    EXPECT_EQ(grid->internalWinId(), WId(0));
    EXPECT_TRUE(grid->Fitting());
    EXPECT_TRUE(grid->PaintingOff());
    EXPECT_FALSE(grid->CanShowEditor());
    EXPECT_EQ(grid->parent(), nullptr);
    // No child widget of its own: only the scroll area's viewport and bars it was built with.
    EXPECT_EQ(grid->findChildren<QWidget *>(), framePartsBefore);
    for (QWidget *child : grid->findChildren<QWidget *>())
        EXPECT_FALSE(child->testAttribute(Qt::WA_WState_Created));
}

} // namespace
