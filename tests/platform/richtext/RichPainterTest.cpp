#include "platform/richtext/RichPainter.h"
#include "platform/richtext/RichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace platform;

class RichPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(400, 300);
        editor.show();
    }

    QImage shot() { return editor.viewport()->grab().toImage(); }

    // The rectangle of a paragraph's lines in the viewport (nothing is scrolled here).
    QRectF textArea(int paragraph)
    {
        const QTextDocument &doc = editor.richDocument().textDocument();
        const QTextBlock b = doc.findBlockByNumber(paragraph);
        return b.layout()->boundingRect().translated(
            doc.documentLayout()->blockBoundingRect(b).topLeft());
    }

    int addParagraph(const ParaStyle &style, const char *text)
    {
        const int no = editor.styles().addParaStyle(style);
        ItemWriter(editor.richDocument(), DocumentPart{}).addText(text, 0, no, true);
        return no;
    }

    RichEditor editor;
};

// A 1-pixel border at offsets 5 stands 5 pixels off the text on every side, with paper
// between; a padded background covers its padding and no more.
TEST_F(RichPainterTest, BordersAndPaddedBackgroundsStandAtTheirOffsets)
{
    ParaStyle bordered = editor.styles().ParaStyles[0];
    bordered.Border.Style = BorderStyle::Single;
    bordered.Border.Width = 1;
    bordered.Border.Color = clRed;
    bordered.Border.BorderOffsets = RVRect{5, 5, 5, 5};
    bordered.LeftIndent = 10;
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Davor", 0, 0, true);
    addParagraph(bordered, "Mit Rahmen");
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Dazwischen", 0, 0, true);
    ParaStyle padded = editor.styles().ParaStyles[0];
    padded.Background.Color = clYellow;
    padded.Background.BorderOffsets = RVRect{6, 6, 6, 6};
    padded.LeftIndent = 10;
    addParagraph(padded, "Mit Hintergrund");
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Danach", 0, 0, true);

    const QImage image = shot();
    const QColor red(Qt::red);
    const QColor paper = toQColor(clWindow);
    // Pixel (x, y) of a place given from the text's edges.
    const auto at = [&](qreal x, qreal y) {
        return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    };
    const QRectF t = textArea(1);
    const qreal midY = t.center().y();
    const qreal midX = t.left() + 3;
    EXPECT_EQ(at(t.left() - 6, midY), red);
    EXPECT_EQ(at(t.left() - 3, midY), paper);
    EXPECT_EQ(at(t.left() - 8, midY), paper);
    EXPECT_EQ(at(t.right() + 5, midY), red);
    EXPECT_EQ(at(t.right() + 2, midY), paper);
    EXPECT_EQ(at(midX, t.top() - 6), red);
    EXPECT_EQ(at(midX, t.top() - 3), paper);
    EXPECT_EQ(at(midX, t.bottom() + 5), red);
    EXPECT_EQ(at(midX, t.bottom() + 2), paper);

    const QColor yellow(Qt::yellow);
    const QRectF b = textArea(3);
    EXPECT_EQ(at(b.left() - 5, b.center().y()), yellow);
    EXPECT_EQ(at(b.right() - 2, b.center().y()), yellow);
    EXPECT_EQ(at(b.right() + 5, b.center().y()), yellow);
    EXPECT_EQ(at(b.center().x(), b.top() - 5), yellow);
    EXPECT_EQ(at(b.center().x(), b.bottom() + 5), yellow);
    EXPECT_EQ(at(b.left() - 8, b.center().y()), paper);
    // The paragraphs around keep their place clear of both.
    EXPECT_LE(textArea(0).bottom(), t.top() - 6);
    EXPECT_GE(textArea(2).top(), t.bottom() + 6);
    EXPECT_GE(textArea(4).top(), b.bottom() + 6);
}

// A table without visible borders shows dotted grid lines, which the clear style hides in
// every editor.
TEST_F(RichPainterTest, GridLinesShowInvisibleBordersUntilCleared)
{
    TableProperties borderless;
    borderless.BorderWidth = 0;
    borderless.CellBorderWidth = 0;
    borderless.BestWidth = -80;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Tabelle", 0, 0, true);
    QTextTable *table = w.addTable(2, 2, borderless, 0);
    const QRect frame
        = editor.richDocument().textDocument().documentLayout()->frameBoundingRect(table).toRect();
    auto gridPixels = [&](const QImage &image) {
        int grey = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                grey += image.pixelColor(x, y) == QColor(128, 128, 128);
        return grey;
    };
    ASSERT_EQ(RichEditor::gridLineStyle(), Qt::DotLine);
    const QImage dotted = shot();
    EXPECT_GT(gridPixels(dotted), 40);
    // Dotted: along the top line ink and gaps alternate.
    int changes = 0;
    for (int y = frame.top(); y < frame.top() + 5; ++y) {
        int row = 0;
        for (int x = frame.left() + 4; x < frame.right() - 4; ++x)
            row += (dotted.pixelColor(x, y) == QColor(128, 128, 128))
                   != (dotted.pixelColor(x + 1, y) == QColor(128, 128, 128));
        changes = std::max(changes, row);
    }
    EXPECT_GT(changes, 20);

    RichEditor::setGridLineStyle(Qt::NoPen);
    const QImage cleared = shot();
    RichEditor::setGridLineStyle(Qt::DotLine);
    EXPECT_EQ(gridPixels(cleared), 0);
}

// Grid lines are painted only for the rows in the painted area, so a long table scrolls
// without walking all of its cells; the band shows what painting the whole table shows there:
// the rows cut by its edges, and a merged cell that begins above it.
TEST_F(RichPainterTest, GridLinesOfALongTableArePaintedInTheVisibleBand)
{
    const struct
    {
        const char *name;
        int cellBorderWidth;
        bool mergedCellBorders;
        std::array<int, 4> edgesDown; // horizontal lines down the middle of each column
        int sides; // vertical lines across row 150, the table's outer ones included
    } cases[] = {
        // The tops of rows 151 to 159, less those of rows 151 and 152 in the merged cell.
        {"no cell borders", 0, true, {9, 7, 9, 9}, 5},
        // Only round the merged cell: its sides and, at the top of row 153, its bottom.
        {"only the merged cell's borders hidden", 1, false, {0, 1, 0, 0}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument document;
        document.textDocument().setTextWidth(600);
        TableProperties properties;
        properties.BorderWidth = 0;
        properties.CellBorderWidth = c.cellBorderWidth;
        properties.BestWidth = -80;
        ItemWriter w(document, DocumentPart{});
        w.addText("Tabelle", 0, 0, true);
        QTextTable *table = w.addTable(300, 4, properties, 0);
        table->mergeCells(148, 1, 5, 1); // rows 148 to 152, from above the band into it
        CellProperties merged = document.cellProperties(table, 148, 1);
        merged.VisibleBorders = RVBooleanRect{
            c.mergedCellBorders, c.mergedCellBorders, c.mergedCellBorders, c.mergedCellBorders};
        document.setCellProperties(table, 148, 1, merged);

        const QAbstractTextDocumentLayout &layout = *document.textDocument().documentLayout();
        const auto textOf = [&](int row, int column) {
            return layout.blockBoundingRect(
                table->cellAt(row, column).firstCursorPosition().block());
        };
        const QRectF frame = layout.frameBoundingRect(table);
        // From within row 150 to within row 159.
        const QRectF band(frame.left(),
                          textOf(150, 0).top() + 3,
                          frame.width(),
                          textOf(160, 0).top() - textOf(150, 0).top() - 6);
        const auto paint = [&](const QRectF &area) {
            QImage image(band.size().toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(-band.topLeft());
            painter.setClipRect(band);
            richpaint::paintGridLines(painter, document, area, Qt::SolidLine);
            return image;
        };
        const QImage visible = paint(band);
        EXPECT_TRUE(visible == paint(frame));
        for (int column = 0; column < 4; ++column) {
            const int x = static_cast<int>(textOf(0, column).center().x() - band.left());
            int edges = 0;
            for (int y = 1; y < visible.height(); ++y)
                edges += visible.pixelColor(x, y) == QColor(128, 128, 128)
                         && visible.pixelColor(x, y - 1) != QColor(128, 128, 128);
            EXPECT_EQ(edges, c.edgesDown[static_cast<std::size_t>(column)]) << "column " << column;
        }
        const int y = static_cast<int>(textOf(150, 0).center().y() - band.top());
        int sides = 0;
        for (int x = 0; x < visible.width(); ++x)
            sides += visible.pixelColor(x, y) == QColor(128, 128, 128);
        EXPECT_EQ(sides, c.sides);
    }
}

} // namespace
