/*
 * Checks the ready-made looks of the grid: adjusted font sizes, one font name for everything,
 * equal widths, the read-only list and record numbers in the indicator. An adjust text such as "9
 * 1.5" is combined with the screen's dots per inch to give the font sizes, and the row height
 * follows from measured text. The tests replace the source of the dots per inch, so the expected
 * sizes do not depend on the machine, and measure text heights themselves instead of fixing pixel
 * numbers.
 */
#include "GridFixture.h"
#include "controls/grid/GridFontScaling.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace widgets;

namespace {

class DBGridLook : public ::testing::Test
{
protected:
    // The provider is shared by the whole process, so it is reset after each test; otherwise a
    // later test would run with the dots set here.
    void TearDown() override { setGridScreenPixelsPerInchProvider(nullptr); }
    void dpi(int ppi)
    {
        setGridScreenPixelsPerInchProvider([ppi] { return ppi; });
    }
};

// Columns are added before the source is connected, so the tests work on the fixture's columns
// with their own fonts. The members are destroyed from the grid up to the table.
struct Bound
{
    std::unique_ptr<platform::MemTable> table = gridtest::makeResultTable(5);
    TDataSource source{table.get()};
    TI_DBGrid grid;
    Bound()
    {
        grid.resize(500, 200);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        grid.show();
    }
};

// Keeps the font's other attributes and replaces just the size, so a height can be worked out for
// a size that the column no longer has.
int wgHeight(const platform::Font &font, int size)
{
    platform::Canvas canvas;
    canvas.font().Assign(font);
    canvas.font().setSize(size);
    return canvas.TextHeight("Wg");
}

} // namespace

TEST_F(DBGridLook, AdjustGridScalesFontsByTheScreensDots)
{
    struct Case
    {
        int ppi;
        int size;
    };
    // The text "9 1.5" gives 9 * 1.5 = 13.5, expected as 13 at 96 dots. At 72 dots it becomes 13.5
    // * 96 / 72 = 18, while 120 dots leave it at 13.
    for (const Case c : {Case{96, 13}, Case{72, 18}, Case{120, 13}}) {
        dpi(c.ppi);
        Bound b;
        b.grid.setAdjustGrid("9 1.5");
        EXPECT_EQ(b.grid.TitleFont().Size(), c.size) << c.ppi;
        for (int i = 0; i < b.grid.Columns().Count(); ++i) {
            EXPECT_EQ(b.grid.Columns()[i]->Font().Size(), c.size);
            EXPECT_EQ(b.grid.Columns()[i]->Title().Font().Size(), c.size);
        }
        EXPECT_TRUE(b.grid.Options() & dgUserRowHeight);
        // The row height starts from the unscaled size 9, not from the 13 or 18 points now in the
        // column, and is rounded up to whole pixels.
        const int row = static_cast<int>(std::ceil(1.6 * wgHeight(b.grid.Columns()[0]->Font(), 9)));
        EXPECT_EQ(b.grid.DefaultRowHeight(), row);
        EXPECT_EQ(b.grid.RowHeights(1), row);
    }
}

TEST_F(DBGridLook, UnreadableAdjustTextIsKeptWithoutEffect)
{
    dpi(96);
    Bound b;
    const int size = b.grid.Columns()[1]->Font().Size();
    // The first word is not a number. The text can still be read back, but fonts and row height
    // stay as they were.
    b.grid.setAdjustGrid("neun 1.5");
    EXPECT_EQ(b.grid.AdjustGridText(), "neun 1.5");
    EXPECT_EQ(b.grid.Columns()[1]->Font().Size(), size);
    EXPECT_FALSE(b.grid.Options() & dgUserRowHeight);
}

TEST_F(DBGridLook, GlobalFontNameKeepsTheAdjustedSizes)
{
    dpi(96);
    Bound b;
    b.grid.setAdjustGrid("9 1.5");
    // The name is set after the adjustment and must replace only the name; the sizes stay at 13.
    b.grid.setGlobalFontName("Arial");
    EXPECT_EQ(b.grid.TitleFont().Name(), "Arial");
    EXPECT_EQ(b.grid.Columns()[2]->Font().Name(), "Arial");
    EXPECT_EQ(b.grid.Columns()[2]->Font().Size(), 13);
    EXPECT_EQ(b.grid.Columns()[2]->Title().Font().Size(), 13);
}

TEST_F(DBGridLook, EqualWidthsShareTheGridWidth)
{
    Bound b;
    b.grid.resize(500, 200);
    b.grid.setOptions(kDefaultDBGridOptions); // indicator and column lines
    b.grid.SetEqualColumnWidths();
    // 500 pixels less 12 for the indicator and one for each of the four column lines leave 484,
    // which is 121 per column.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.grid.Columns()[i]->Width(), 121);
}

TEST_F(DBGridLook, ReadOnlyListLook)
{
    dpi(96);
    Bound b;
    std::vector<std::string> topTexts;
    TI_CustomDBGrid::ApplyReadOnlyGridStyle(
        b.grid,
        false,
        "9 1",
        [&](TI_CustomDBGrid &,
            platform::Canvas &canvas,
            platform::DataSetField *,
            const platform::Rect &,
            const std::string &,
            GridDrawState,
            bool isTop,
            const platform::Rect &) {
            // The callback is also called for other parts than the slide line, so only calls with
            // isTop set are checked and collected.
            if (isTop) {
                EXPECT_TRUE(canvas.font().hasStyle(platform::fsBold));
                topTexts.push_back(canvas.font().Name());
            }
        },
        0,
        "",
        nullptr);
    EXPECT_FALSE(b.grid.Options() & dgTitles);
    EXPECT_TRUE(b.grid.Options() & dgIndicator);
    EXPECT_TRUE(b.grid.RecordNumbersShown());
    EXPECT_TRUE(b.grid.ReadOnly());
    EXPECT_TRUE(b.grid.ListLook());
    // Without a title row the data starts at grid row 0.
    EXPECT_EQ(b.grid.TitleOffset(), 0);
    EXPECT_EQ(b.grid.Font().Name(), "Verdana");
    // A slide row: the ordinary row, the slide line one point larger, and twice the margin.
    const platform::Font &cells = b.grid.Columns()[0]->Font();
    const int ordinary = static_cast<int>(std::ceil(1.6 * wgHeight(cells, 9)));
    EXPECT_EQ(b.grid.SlideRowHeight(), ordinary);
    EXPECT_EQ(b.grid.DefaultRowHeight(), ordinary + wgHeight(cells, cells.Size() + 1) + 10);

    // The callback runs during painting only, so the grid is rendered before the collected names
    // are checked.
    b.grid.renderToImage();
    EXPECT_FALSE(topTexts.empty());
}

TEST_F(DBGridLook, RecordNumbersInTheIndicator)
{
    Bound b;
    b.grid.ShowRecordNumbers(true);
    EXPECT_TRUE(b.grid.Options() & dgIndicator);
    testsupport::RecordingCanvas canvas;
    b.grid.PaintTo(canvas);
    std::vector<std::string> numbers;
    for (const auto &t : canvas.texts)
        if (t.rect.Left < 12)
            numbers.push_back(t.text);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Switching the numbers off also removes the indicator that switching them on had brought in.
    b.grid.ShowRecordNumbers(false);
    EXPECT_FALSE(b.grid.Options() & dgIndicator);
}
