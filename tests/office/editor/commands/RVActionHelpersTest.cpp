#include "support/DialogDriver.h"

#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/TfrmInteger.h"
#include "platform/richtext/RichTable.h"

#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace office;
using platform::Canvas;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::Rect;
using platform::RichEditor;
using platform::RichEditorLink;
using platform::TColor;

namespace {

QRgb rgbOf(TColor color)
{
    return platform::toQColor(color).rgb();
}

// Draws into a white 40x30 image and gives the pixels.
template<typename Draw>
QImage drawn(Draw &&draw)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Canvas canvas(&painter);
    draw(canvas);
    painter.end();
    return image;
}

} // namespace

TEST(RVActionHelpersTest, TheLineSampleIsWidthPlusOneRowsThroughTheMiddleClippedToItsRect)
{
    const Rect rect{5, 4, 35, 24}; // middle row 14
    for (const bool selected : {false, true}) {
        const QImage image
            = drawn([&](Canvas &c) { DrawLineSample(c, rect, 2, selected, platform::clRed); });
        SCOPED_TRACE(selected);
        for (int y = 0; y < 30; ++y) {
            const bool inLine = y >= 13 && y <= 15; // 3 rows: width 2 + 1
            const bool inFrame = selected && (y == 4 || y == 5 || y == 22 || y == 23);
            QRgb expect = rgbOf(platform::clWindow);
            if (y < 4 || y >= 24)
                expect = qRgb(255, 255, 255);
            else if (inLine)
                expect = rgbOf(platform::clRed);
            else if (inFrame)
                expect = rgbOf(platform::clHighlight);
            EXPECT_EQ(image.pixel(20, y), expect) << "row " << y;
        }
        // Clipped: nothing left or right of the rect, the line reaches both edges.
        EXPECT_EQ(image.pixel(4, 14), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(35, 14), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(5, 14), rgbOf(platform::clRed));
        EXPECT_EQ(image.pixel(34, 14), rgbOf(platform::clRed));
        EXPECT_EQ(image.pixel(5, 10), rgbOf(selected ? platform::clHighlight : platform::clWindow));
    }
}

TEST(RVActionHelpersTest, TheBorderSampleDrawsCountPlusOneNestedFramesInTwoColours)
{
    const Rect rect{0, 0, 30, 20};
    const TColor dark = platform::clNavy;
    const TColor light = platform::clLime;
    const QImage image = drawn([&](Canvas &c) { DrawBorderSample(c, rect, 1, true, dark, light); });
    // Frames at insets 4 and 5 (count 1 gives two); inset 6 is the window colour again.
    const int y = 10;
    EXPECT_EQ(image.pixel(0, y), rgbOf(platform::clHighlight));
    EXPECT_EQ(image.pixel(1, y), rgbOf(platform::clHighlight));
    EXPECT_EQ(image.pixel(2, y), rgbOf(platform::clWindow));
    EXPECT_EQ(image.pixel(4, y), rgbOf(light)); // left edges: colour 2
    EXPECT_EQ(image.pixel(5, y), rgbOf(light));
    EXPECT_EQ(image.pixel(6, y), rgbOf(platform::clWindow));
    EXPECT_EQ(image.pixel(25, y), rgbOf(dark)); // right edges: colour 1
    EXPECT_EQ(image.pixel(24, y), rgbOf(dark));
    EXPECT_EQ(image.pixel(23, y), rgbOf(platform::clWindow));
    EXPECT_EQ(image.pixel(15, 4), rgbOf(light)); // top
    EXPECT_EQ(image.pixel(15, 5), rgbOf(light));
    EXPECT_EQ(image.pixel(15, 15), rgbOf(dark)); // bottom
    EXPECT_EQ(image.pixel(15, 14), rgbOf(dark));
    EXPECT_EQ(image.pixel(15, 16), rgbOf(platform::clWindow));
}

TEST(RVActionHelpersTest, CellColoursAreUniformOnlyWhenEverySelectedCellAgreesAndSetInOneUndoStep)
{
    RichEditor editor;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    QTextTable *table = w.addTable(2, 2, platform::TableProperties{}, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ItemWriter(editor.richDocument(), DocumentPart{table, r, c}).addText("x", 0, 0, true);
    editor.clearUndo();
    platform::RichTable rt(editor, table);

    TColor color = 0;
    editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    EXPECT_FALSE(GetSelectedCellsColor(editor, table, color)); // an edited cell is no selection

    rt.selectColumns(0, 1);
    EXPECT_TRUE(GetSelectedCellsColor(editor, table, color));
    EXPECT_EQ(color, platform::clNone);
    SetSelectedCellsColor(editor, table, platform::clYellow);
    EXPECT_TRUE(GetSelectedCellsColor(editor, table, color));
    EXPECT_EQ(color, platform::clYellow);
    EXPECT_TRUE(editor.modified());

    rt.selectRows(0, 1); // (0,0) yellow, (0,1) none
    EXPECT_FALSE(GetSelectedCellsColor(editor, table, color));

    // Undone in one step: both cells lose the colour together.
    editor.undoStep();
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(editor.richDocument().cellProperties(table, r, 0).Color, platform::clNone);

    // The cell being edited alone is coloured too.
    editor.setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    SetSelectedCellsColor(editor, table, platform::clRed);
    EXPECT_EQ(editor.richDocument().cellProperties(table, 1, 1).Color, platform::clRed);
    EXPECT_EQ(editor.richDocument().cellProperties(table, 0, 1).Color, platform::clNone);
}

TEST(RVActionHelpersTest, SelectionItemsDropItemsTouchedOnlyAtTheirEdge)
{
    RichEditor editor;
    platform::TextStyle red = editor.styles().TextStyles.at(0);
    red.Color = platform::clRed;
    editor.styles().TextStyles.push_back(red);
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Eins", 0, 0, true);
    w.addText("Zwei", 1, 0, false);
    w.addText("Drei", 0, 0, false);
    ASSERT_EQ(editor.richDocument().itemCount(), 3);
    struct Case
    {
        int from, to; // character positions
        int first, last;
        bool single;
    };
    // "EinsZweiDrei": items 0..3, 4..7, 8..11.
    for (const Case c : {Case{4, 8, 1, 1, true}, // exactly "Zwei": its neighbours only touched
                         Case{2, 6, 0, 1, false},
                         Case{5, 5, 1, 1, true}, // no selection: the caret's item
                         Case{2, 10, 0, 2, false}}) {
        editor.setCaretCharCount(c.from);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        int first = -1;
        int last = -1;
        NormalizeSelectionItems(editor, first, last);
        EXPECT_EQ(first, c.first) << c.from << "-" << c.to;
        EXPECT_EQ(last, c.last) << c.from << "-" << c.to;
        EXPECT_EQ(GetSingleSelectedItem(editor).has_value(), c.single);
    }
    EXPECT_EQ(CountChar('a', "Banane ab"), 3);
}

TEST(RVActionHelpersTest, SpansOfTheSelectedBlockAndTheEditedCell)
{
    RichEditor editor;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    QTextTable *table = w.addTable(3, 3, platform::TableProperties{}, 0);
    platform::RichTable rt(editor, table);
    rt.selectRows(0, 1); // the first row's three cells become one
    ASSERT_TRUE(rt.mergeSelectedCells(true));
    editor.caretToEnd(); // after the table: nothing selected, no cell edited
    EXPECT_FALSE(SelectionHasColSpan(editor, table));

    struct Case
    {
        int row, column; // the edited cell
        bool colSpan;
        bool rowSpan;
    };
    for (const Case &c : {Case{0, 0, true, false}, Case{2, 1, false, false}}) {
        editor.setTextCursor(table->cellAt(c.row, c.column).firstCursorPosition());
        EXPECT_EQ(SelectionHasColSpan(editor, table), c.colSpan) << c.row << c.column;
        EXPECT_EQ(SelectionHasRowSpan(editor, table), c.rowSpan) << c.row << c.column;
    }
}

TEST(RVActionHelpersTest, ConversionHandlersReachEveryCellEditorDownToTheCaret)
{
    RichEditor editor;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    QTextTable *outer = w.addTable(1, 1, platform::TableProperties{}, 0);
    QTextTable *inner = ItemWriter(editor.richDocument(), DocumentPart{outer, 0, 0})
                            .addTable(1, 1, platform::TableProperties{}, 0);
    ItemWriter(editor.richDocument(), DocumentPart{inner, 0, 0}).addText("tief", 0, 0, true);
    editor.setTextCursor(inner->cellAt(0, 0).firstCursorPosition());

    SetStyleConversionChain(editor, [](int, int, bool, int &) {});
    SetParaStyleConversionChain(editor, [](int, int, int &) {});
    int links = 0;
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor(), ++links) {
        EXPECT_TRUE(static_cast<bool>(l->OnStyleConversion));
        EXPECT_TRUE(static_cast<bool>(l->OnParaStyleConversion));
    }
    EXPECT_EQ(links, 3);
    SetStyleConversionChain(editor, nullptr);
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor())
        EXPECT_FALSE(static_cast<bool>(l->OnStyleConversion));
}

TEST(RVActionHelpersTest, TheIntegerQuestionGivesTheNumberOnlyOnOk)
{
    for (const bool ok : {true, false}) {
        testsupport::whenShown<platform::TfrmInteger>([ok](platform::TfrmInteger &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Zeilen"));
            form.findChild<QSpinBox *>(QStringLiteral("seValue"))->setValue(7);
            ok ? form.accept() : form.reject();
        });
        int value = 2;
        EXPECT_EQ(InputInteger("Zeilen", "&Anzahl:", value), ok);
        EXPECT_EQ(value, ok ? 7 : 2);
    }
}
