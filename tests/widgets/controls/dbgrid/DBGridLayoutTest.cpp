/*
 * Checks how the grid turns options, columns and available space into cell widths, row heights and
 * scroll range. Options are first brought into agreement with each other, then the indicator and
 * marker shift the data columns, and automatic sizing spreads the viewport's width over the
 * columns and writes the result back to them. Totals are compared exactly, with a grid line
 * counted for each column, because a pixel too many or too few would leave a gap or cut off the
 * last column. The vertical bar is tested as a position in the records.
 */
#include "GridFixture.h"
#include "controls/paint/FormattedText.h"
#include "support/PaintedGrid.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <functional>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// No columns are added here, so the grid builds them from the fields unless a test adds its own.
// The grid is shown because the layout depends on the real viewport. The declaration order makes
// the grid go before the source and the source before the table.
struct Bound
{
    std::unique_ptr<platform::MemTable> table = gridtest::makeResultTable(20);
    TDataSource source{table.get()};
    TI_DBGrid grid;
    Bound()
    {
        grid.resize(600, 250);
        grid.setDataSource(&source);
        grid.show();
    }
};

} // namespace

TEST(DBGridLayout, FieldWithTagMinusOneGivesAHiddenColumn)
{
    auto table = gridtest::makeResultTable(2);
    // The tag is set before the source is connected, so it is in place when the columns are built.
    // The column still exists and counts among the four; only the visible ones drop to three.
    table->fieldByName("BETRAG").setTag(-1);
    TDataSource source(table.get());
    TI_DBGrid grid;
    grid.setDataSource(&source);
    ASSERT_EQ(grid.Columns().Count(), 4);
    EXPECT_FALSE(grid.Columns()[2]->Visible());
    EXPECT_EQ(grid.VisibleColumns().size(), 3u);
}

TEST(DBGridLayout, IndicatorAndMarkerShiftTheDataColumns)
{
    Bound b;
    b.grid.setOptions(kDefaultDBGridOptions | dgMarker);
    // Indicator and marker take cells 0 and 1, so data column 0 stands in cell 2.
    EXPECT_EQ(b.grid.IndicatorOffset(), 2);
    EXPECT_EQ(b.grid.DataToGridColumn(0), 2);
    EXPECT_EQ(b.grid.ColWidths(0), 12);
    EXPECT_EQ(b.grid.ColWidths(1), 14);
    // Multiple selection excludes the marker: the option is removed again and the data columns
    // move back by one cell.
    b.grid.setOptions(kDefaultDBGridOptions | dgMarker | dgMultiSelect);
    EXPECT_FALSE(b.grid.Options() & dgMarker);
    EXPECT_EQ(b.grid.IndicatorOffset(), 1);
}

TEST(DBGridLayout, OptionsThatExcludeEachOther)
{
    Bound b;
    // Row selection wins over editing, so both editing options are dropped from what was asked
    // for.
    b.grid.setOptions(dgTitles | dgRowSelect | dgEditing | dgAlwaysShowEditor);
    EXPECT_FALSE(b.grid.Options() & dgEditing);
    EXPECT_FALSE(b.grid.Options() & dgAlwaysShowEditor);
    EXPECT_TRUE(b.grid.GridOptionsOfLibrary() & goRowSelect);
    b.grid.setOptions(dgTitles | dgRowSelect | dgHighlightRow);
    // Highlighting the row takes dgRowSelect out of the grid's own options, yet the underlying
    // grid keeps selecting whole rows. The two option sets therefore must not be read as one.
    EXPECT_FALSE(b.grid.Options() & dgRowSelect);
    EXPECT_TRUE(b.grid.GridOptionsOfLibrary() & goRowSelect);
    b.grid.setOptions(dgTitles | dgRowSizing);
    // Row sizing brings dgUserRowHeight with it, although it was not asked for.
    EXPECT_TRUE(b.grid.Options() & dgUserRowHeight);
}

TEST(DBGridLayout, AutoSizeFillsTheClientAndKeepsTheWidthsInTheColumns)
{
    Bound b;
    gridtest::addResultColumns(b.grid);
    b.grid.setOptions(gridtest::kListOptions | dgAutoSize);
    const int client = b.grid.viewport()->width();
    int total = 0;
    for (int i = 0; i < b.grid.ColCount(); ++i) {
        // These options show no leading cells, so cell i is column i and the two widths can be
        // compared directly.
        total += b.grid.ColWidths(i) + b.grid.GridLineWidth();
        EXPECT_EQ(b.grid.Columns()[i]->Width(), b.grid.ColWidths(i));
    }
    EXPECT_EQ(total, client);
    EXPECT_EQ(b.grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The first column is not resizable and keeps its width.
    EXPECT_EQ(b.grid.ColWidths(0), 64);

    // A resize must spread the widths anew; the odd width makes a lost rounding remainder show up
    // in the total.
    b.grid.resize(777, 250);
    total = 0;
    for (int i = 0; i < b.grid.ColCount(); ++i)
        total += b.grid.ColWidths(i) + b.grid.GridLineWidth();
    EXPECT_EQ(total, b.grid.viewport()->width());
}

// The widths the texts need come from the data, measured once per change of it: a name far
// down the list is whole when the list gets there, no move of any kind shifts a column, and a
// changed record's wider text widens its column.
TEST(DBGridLayout, AutoSizeGivesTheTextsTheirWidthsWhereverTheListStands)
{
    // As long as the fields hold (40 and 30 characters).
    const QString longName = QStringLiteral("Firma mit einem besonders langen Namen");
    const QString longPlace = QStringLiteral("Ort mit einem langen Namen");
    auto table = gridtest::makeResultTable(200);
    // Record 150 lies far below the first window, so its long name can only count if the widths
    // are measured from the data rather than from the shown rows.
    table->setRecNo(150);
    table->edit();
    table->fieldByName("ADRESSFIRMA").setAsString(longName.toStdString());
    table->post();
    table->first();
    TDataSource source(table.get());
    TI_DBGrid grid;
    grid.resize(500, 250);
    grid.setDataSource(&source);
    grid.show();
    gridtest::addResultColumns(grid);
    grid.setOptions(gridtest::kListOptions | dgAutoSize);
    // Pending events are handled before anything is measured, so that layout work still waiting in
    // the queue is done.
    QCoreApplication::processEvents();
    auto widths = [&grid] {
        std::vector<int> w;
        for (int c = 0; c < grid.ColCount(); ++c)
            w.push_back(grid.ColWidths(c));
        return w;
    };
    // Counts the painted lines equal to the whole text. A name that was shortened to fit its
    // column does not match and counts as 0.
    auto painted = [&grid](const QString &text) {
        int whole = 0;
        for (const auto &line : testsupport::paintGridLines(grid))
            whole += line.text == text ? 1 : 0;
        return whole;
    };
    const std::vector<int> before = widths();
    // From the last record, 200, the list goes to 170, then 150 and back to 1. The steps build on
    // each other, so their order matters.
    const std::vector<std::pair<const char *, std::function<void()>>> moves
        = {{"last", [&] { table->last(); }},
           {"moveBy", [&] { table->moveBy(-30); }},
           {"setRecNo", [&] { table->setRecNo(150); }},
           {"first", [&] { table->first(); }}};
    for (const auto &[name, move] : moves) {
        move();
        QCoreApplication::processEvents();
        EXPECT_EQ(widths(), before) << name;
        // Only this step makes sure that the record with the long name is on the screen.
        if (std::string(name) == "setRecNo") {
            EXPECT_EQ(painted(longName), 1);
        }
    }

    const int place = grid.DataToGridColumn(3);
    // The last move left the data set on record 1, so the edited place is in view and can be
    // looked for in the painting.
    table->edit();
    table->fieldByName("ADRESSORT").setAsString(longPlace.toStdString());
    table->post();
    QCoreApplication::processEvents();
    EXPECT_GT(grid.ColWidths(place), before[static_cast<std::size_t>(place)]);
    EXPECT_EQ(painted(longPlace), 1);
    int total = 0;
    for (int w : widths())
        total += w + grid.GridLineWidth();
    // The place column has grown, but the sum still equals the viewport, so other columns had to
    // give up the space.
    EXPECT_EQ(total, grid.viewport()->width());
}

// Columns added in code to a grid that is already on the screen, in the two brackets that
// make them one layout: the loading state of a form and the collection's update.
class DBGridColumnsAddedWhenSized : public ::testing::TestWithParam<bool>
{
};

// Both brackets must give the same result. Widths set inside them are taken together as
// proportions when the bracket closes; a layout after each single column would stretch the early
// ones before the later ones exist.
TEST_P(DBGridColumnsAddedWhenSized, EndProportionalToTheAssignedWidths)
{
    const bool loading = GetParam();
    auto table = gridtest::makeResultTable(5);
    TDataSource source(table.get());
    TI_DBGrid grid;
    grid.setOptions(gridtest::kListOptions | dgAutoSize);
    grid.resize(900, 250);
    grid.setDataSource(&source);
    grid.show();
    const int assigned[] = {64, 150, 15, 45};
    const char *fields[] = {"ID_ORDER", "ADRESSFIRMA", "BETRAG", "ADRESSORT"};
    if (loading)
        grid.BeginLoading();
    else
        grid.Columns().BeginUpdate();
    for (int i = 0; i < 4; ++i) {
        TColumn *column = grid.Columns().Add();
        column->setFieldName(fields[i]);
        column->SetWidth(assigned[i]);
    }
    if (loading)
        grid.Loaded();
    else
        grid.Columns().EndUpdate();

    const int client = grid.viewport()->width();
    const int line = grid.GridLineWidth();
    // The first column is not resizable and keeps its width; the others share the rest.
    EXPECT_EQ(grid.ColWidths(0), 64);
    // The space left after four lines and the fixed column is shared in the ratio 150 : 15 : 45.
    // With a viewport of 898 and lines of 1 that is 830 / 210, about 3.95, which gives roughly
    // 593, 59 and 178.
    const double factor = static_cast<double>(client - 4 * line - 64) / (150 + 15 + 45);
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        total += grid.ColWidths(i) + line;
        if (i > 0) {
            // A single column may be off by a pixel from rounding, but the total below must fit
            // exactly.
            EXPECT_NEAR(grid.ColWidths(i), assigned[i] * factor, 1.0) << fields[i];
        }
        EXPECT_EQ(grid.Columns()[i]->Width(), grid.ColWidths(i)) << fields[i];
    }
    EXPECT_EQ(total, client);
}

INSTANTIATE_TEST_SUITE_P(Brackets,
                         DBGridColumnsAddedWhenSized,
                         ::testing::Values(true, false),
                         [](const auto &info) {
                             return info.param ? "Loading" : "CollectionUpdate";
                         });

TEST(DBGridLayout, FrozenColumnsNeverReachTheLastColumn)
{
    auto table = std::make_unique<platform::MemTable>(std::vector<platform::FieldDef>{
        {"A", platform::FieldKind::String, 10}, {"B", platform::FieldKind::String, 10}});
    table->open();
    TDataSource source(table.get());
    TI_DBGrid grid;
    grid.setDataSource(&source);
    // Three are asked for with only two data columns. One has to keep scrolling, so one is frozen,
    // and the indicator makes two fixed columns.
    grid.setFrozenCols(3);
    EXPECT_EQ(grid.FrozenCols(), 1);
    EXPECT_EQ(grid.FixedCols(), 2);
}

TEST(DBGridLayout, TwoLineTitlesMakeTheTitleRowTaller)
{
    Bound b;
    gridtest::addResultColumns(b.grid);
    b.grid.setOptions(gridtest::kListOptions);
    const int one = b.grid.RowHeights(0);
    b.grid.Columns()[1]->Title().setCaption("Firma\r\nName");
    // The expected height is measured with the title's own font, as the row height depends on it:
    // two lines of text and 4 pixels more.
    platform::Canvas canvas;
    canvas.font().Assign(b.grid.Columns()[1]->Title().Font());
    const int line = canvas.TextHeight("Wg");
    EXPECT_EQ(b.grid.RowHeights(0), 2 * line + 4);
    EXPECT_GT(b.grid.RowHeights(0), one);
}

TEST(DBGridLayout, VerticalBarCountsRecords)
{
    Bound b;
    QScrollBar *bar = b.grid.verticalScrollBar();
    // The range is the record numbers 1 to 20, so the bar's value is the current record and not
    // the first shown row.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 20);
    b.table->setRecNo(7);
    EXPECT_EQ(bar->value(), 7);
    // triggerAction acts like a user's click on the bar, so this checks the other direction, from
    // the bar to the data set.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(b.table->recNo(), 8);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(b.table->recNo(), 20);
}
