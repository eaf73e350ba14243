/*
 * Paints whole grids and checks both the resulting pixels and the texts and fills that a
 * RecordingCanvas collected. ListGrid supplies the usual setup: twelve records, of which the draw
 * handler turns one bold and one red, bound to the grid only after the data is in place. The tests
 * choose the current record, paint with PaintTo() or renderToImage(), and find their cells by grid
 * position. Record n is expected in row n, under the titles, and grid column 0 is the first data
 * column here.
 */
#include "GridFixture.h"
#include "platform/paint/Canvas.h"
#include "support/RecordingCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace widgets;
using platform::Rect;

namespace {

// The list as the main form shows it, with its drawing rule: bold with an open amount, red for
// a delivery note of another number (a blank after the first character).
struct ListGrid
{
    // The order of declaration matters at the end: the grid is destroyed first, then the source it
    // reads from, then the table behind that.
    std::unique_ptr<platform::MemTable> table;
    TDataSource source;
    TI_DBGrid grid;

    ListGrid()
        : table(gridtest::makeResultTable(12))
    {
        // Record 3 gets an amount above zero and so comes out bold; record 5 gets a blank in its
        // number and so comes out red.
        table->setRecNo(3);
        table->edit();
        table->fieldByName("BETRAG").setAsFloat(25.5);
        table->post();
        table->setRecNo(5);
        table->edit();
        table->fieldByName("ID_ORDER").setAsString("1 0005");
        table->post();
        table->first();
        source.setDataSet(table.get());
        grid.resize(520, 300);
        grid.setOptions(gridtest::kListOptions);
        gridtest::addResultColumns(grid);
        grid.setDataSource(&source);
        grid.OnDrawColumn = [](platform::DataSet &ds, platform::Canvas &canvas, TColumn &) {
            if (ds.fieldByName("BETRAG").asFloat() > 0)
                canvas.font().setStyle(canvas.font().Style() | platform::fsBold);
            const std::string id = ds.fieldByName("ID_ORDER").asString();
            // The search starts at index 1, so a leading blank does not count: "1 0005" matches,
            // "1007" does not, and an empty text finds nothing. The colour 255 is pure red, as a
            // TColor keeps red in its lowest byte.
            if (id.find(' ', 1) != std::string::npos)
                canvas.font().setColor(255);
        };
        grid.show();
    }

    // The recorded texts drawn in one record row.
    std::vector<testsupport::RecordingCanvas::Text>
    rowTexts(const testsupport::RecordingCanvas &canvas, int row)
    {
        // The box spans the row from the first column to the last. A text belongs to it when its
        // top lies inside, with Bottom itself excluded.
        const Rect box = grid.BoxRect(0, row, grid.ColCount() - 1, row);
        std::vector<testsupport::RecordingCanvas::Text> out;
        for (const auto &t : canvas.texts)
            if (t.rect.Top >= box.Top && t.rect.Top < box.Bottom)
                out.push_back(t);
        return out;
    }
};

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &test)
{
    int n = 0;
    // The bottom() and right() of a QRect still lie inside it, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                ++n;
    return n;
}

} // namespace

TEST(DBGridRender, TitlesUseTheirFontsAndColours)
{
    ListGrid g;
    QImage image(g.grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    // This canvas records and also draws through the painter, so one pass serves the text and the
    // pixel checks. The painter is ended before the image is read.
    testsupport::RecordingCanvas canvas(&painter);
    g.grid.PaintTo(canvas);
    painter.end();

    const Rect title = g.grid.CellRect(1, 0);
    std::vector<std::string> captions;
    for (const auto &t : canvas.texts)
        if (t.rect.Top < title.Bottom) {
            captions.push_back(t.text);
            EXPECT_EQ(t.fontName, "Tahoma");
            EXPECT_EQ(platform::ColorToRGB(t.color), 0xFFFFFFu);
        }
    EXPECT_EQ(captions, (std::vector<std::string>{"Nummer", "Firma", "Betrag", "Ort"}));
    // The title background is the title colour $FF8080 (red 0x80, green 0x80, blue 0xFF).
    const QColor back = image.pixelColor(title.Right - 4, title.Top + title.Height() / 2);
    EXPECT_EQ(back, QColor(0x80, 0x80, 0xFF));
    // White caption pixels on it.
    EXPECT_GT(
        countPixels(image,
                    title.toQRect(),
                    [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }),
        10);
}

TEST(DBGridRender, DrawColumnHandlerMakesRowsBoldAndRed)
{
    ListGrid g;
    // With record 1 current, the rows examined below are not selected and keep the handler's
    // colours.
    g.table->setRecNo(1);
    QImage image(g.grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    testsupport::RecordingCanvas canvas(&painter);
    g.grid.PaintTo(canvas);
    painter.end();

    const auto boldRow = g.rowTexts(canvas, 3);
    ASSERT_EQ(boldRow.size(), 4u);
    for (const auto &t : boldRow) {
        EXPECT_TRUE(t.bold()) << t.text;
        EXPECT_NE(platform::ColorToRGB(t.color), 0x0000FFu);
    }
    // The amount stored as 25.5 is shown with a decimal comma.
    EXPECT_EQ(boldRow[2].text, "25,5");

    const auto redRow = g.rowTexts(canvas, 5);
    ASSERT_EQ(redRow.size(), 4u);
    for (const auto &t : redRow) {
        EXPECT_FALSE(t.bold());
        EXPECT_EQ(platform::ColorToRGB(t.color), 0x0000FFu);
    }
    const Rect redCell = g.grid.CellRect(1, 5);
    EXPECT_GT(
        countPixels(image,
                    redCell.toQRect(),
                    [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }),
        5);

    const auto plainRow = g.rowTexts(canvas, 7);
    ASSERT_EQ(plainRow.size(), 4u);
    EXPECT_FALSE(plainRow[0].bold());
    EXPECT_EQ(plainRow[0].text, "1007");
}

TEST(DBGridRender, SelectedRowKeepsBoldButNotTheEventsColours)
{
    ListGrid g;
    g.table->setRecNo(5); // the red row is current
    testsupport::RecordingCanvas canvas;
    g.grid.PaintTo(canvas);
    const auto selected = g.rowTexts(canvas, 5);
    // The selection's text colour has to win over the red that the handler sets, while a bold
    // style from the same handler is kept.
    ASSERT_EQ(selected.size(), 4u);
    for (const auto &t : selected)
        EXPECT_NE(platform::ColorToRGB(t.color), 0x0000FFu);

    g.table->setRecNo(3); // the bold row is current
    testsupport::RecordingCanvas again;
    g.grid.PaintTo(again);
    for (const auto &t : g.rowTexts(again, 3))
        EXPECT_TRUE(t.bold());
    // Unfocused with the selection always shown: the row's cells are drawn in $79E1FF.
    bool highlighted = false;
    const Rect row = g.grid.BoxRect(1, 3, 1, 3);
    // A fill must match both the cell's rectangle and the colour. As a TColor, 0x79E1FF means red
    // 0xFF, green 0xE1 and blue 0x79.
    for (const auto &f : again.fills)
        if (f.rect == row && platform::ColorToRGB(f.color) == 0x79E1FFu)
            highlighted = true;
    EXPECT_TRUE(highlighted);
}

TEST(DBGridRender, EmptyGridShowsKeineDaten)
{
    TI_DBGrid grid;
    grid.resize(300, 150);
    gridtest::addResultColumns(grid);
    grid.show();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    testsupport::RecordingCanvas canvas(&painter);
    grid.PaintTo(canvas);
    painter.end();
    // The grid has columns but no data source. The notice must be the only text, so the titles are
    // left out as well.
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].text, "Keine Daten");
    EXPECT_TRUE(canvas.texts[0].bold());
    EXPECT_EQ(canvas.texts[0].fontSize, 10);
    EXPECT_EQ(canvas.texts[0].fontName, platform::DefaultFontName);
    EXPECT_EQ(platform::ColorToRGB(canvas.texts[0].color), 0x808080u);
    // Centred: as much room left of the text as right of it.
    const int left = canvas.paintedAt[0].x();
    const int width = canvas.TextWidth("Keine Daten");
    // Measured with a margin of 5 on each side. In an image 300 wide, a text of 80 starting at 110
    // leaves 105 on both; two pixels allow for rounding.
    EXPECT_NEAR(left - 5, (image.width() - 5) - (left + width), 2);
    // Equal channels mean grey, and the limit of 200 keeps a light background from being counted.
    EXPECT_GT(countPixels(
                  image,
                  image.rect(),
                  [](QColor c) { return c.red() < 200 && c == QColor(c.red(), c.red(), c.red()); }),
              20);
}

TEST(DBGridRender, AnEmptyTableShowsItsTitlesAndNoRows)
{
    auto table = gridtest::makeResultTable(0);
    TDataSource source(table.get());
    TI_DBGrid grid;
    grid.resize(400, 150);
    grid.setOptions(gridtest::kListOptions);
    gridtest::addResultColumns(grid);
    grid.setDataSource(&source);
    grid.show();
    testsupport::RecordingCanvas canvas;
    grid.PaintTo(canvas);
    // joinedText() strings together what was drawn, so a record's text or the "Keine Daten" notice
    // would fail the comparison. Unlike the grid without a source, an empty table keeps its
    // titles.
    EXPECT_EQ(canvas.joinedText(), "NummerFirmaBetragOrt");
}

TEST(DBGridRender, CompleteLinesContinuePastTheLastColumn)
{
    ListGrid g;
    g.grid.setFocus();
    g.table->setRecNo(2);
    const QImage image = g.grid.renderToImage();
    const widgets::GridAxisInfo h = g.grid.core().HorzInfo();
    // Makes sure that there is room to the right of the last column, where the points at x are
    // sampled.
    ASSERT_LT(h.GridBoundary + 20, image.width());
    const int x = h.GridBoundary + 10;
    // The title band continues in the last column's title colour.
    const Rect title = g.grid.CellRect(1, 0);
    EXPECT_EQ(image.pixelColor(x, title.Top + title.Height() / 2), QColor(0x80, 0x80, 0xFF));
    // The current row's highlight reaches the edge.
    const Rect current = g.grid.CellRect(1, 2);
    // Both points come from the same image, so the check does not depend on which highlight colour
    // the system uses.
    EXPECT_EQ(image.pixelColor(image.width() - 2, current.Top + 3),
              image.pixelColor(current.Left + 1, current.Top + 1));
    EXPECT_NE(image.pixelColor(image.width() - 2, current.Top + 3), QColor(Qt::white));
    // Row lines continue in $C0C0C0 on a white grid.
    const Rect other = g.grid.CellRect(1, 4);
    EXPECT_EQ(image.pixelColor(x, other.Bottom), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixelColor(x, other.Top + 3), QColor(Qt::white));
}

TEST(DBGridRender, HintsOnlyForTextsThatDoNotFit)
{
    ListGrid g;
    // Thirty pixels are too narrow for "Firma 4", so column 1 gets a hint while the number in
    // column 0 still fits and gives none.
    g.grid.Columns()[1]->SetWidth(30);
    auto hintAt = [&](int col, int row) {
        const platform::Rect cell = g.grid.CellRect(col, row);
        return g.grid.CellHintText(QPoint(cell.Left + 3, cell.Top + 3)).value_or("(none)");
    };
    EXPECT_EQ(hintAt(1, 4), "Firma 4");
    EXPECT_EQ(hintAt(0, 4), "(none)");
    // The handler receives the hint by reference and can change it before CellHintText() returns
    // it.
    g.grid.OnBeforeHint = [](platform::DataSetField *, std::string &text) { text += "!"; };
    EXPECT_EQ(hintAt(1, 6), "Firma 6!");
    EXPECT_EQ(g.table->recNo(), 1); // the hint read its row and went back
}
