/*
 * Exercises the helper functions shared by the editor commands: sample drawing, table cell colours
 * and spans, item selection, style conversion and the integer question. The drawing tests render
 * into a small image and compare single pixels; the others build a document through ItemWriter,
 * place a caret or selection, call a helper and read the document back. The conversion tests
 * depend on handlers stored in the editor, which a run replaces for its duration and must put back
 * even when it throws. The style matching test is one template run for text and paragraph styles,
 * so both kinds are held to the same rules.
 */
#include "support/DialogDriver.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "platform/editorpack/TfrmInteger.h"
#include "platform/richtext/RichTable.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextTable>

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

using namespace office;
using platform::Canvas;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::Rect;
using platform::RichEditor;
using platform::RichEditorLink;
using platform::TColor;

namespace {

// QImage::pixel() returns an opaque QRgb for this image format, and QColor::rgb() is opaque as
// well, so the two can be compared directly.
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
    // Painting has to be finished before the image leaves the function; the painter must not stay
    // active on an image that is being handed over.
    painter.end();
    return image;
}

} // namespace

TEST(RVActionHelpersTest, TheLineSampleIsWidthPlusOneRowsThroughTheMiddleClippedToItsRect)
{
    // Right and bottom are exclusive: the last painted column is 34 and the last painted row 23,
    // which the checks on pixel (35, 14) and row 24 depend on.
    const Rect rect{5, 4, 35, 24}; // middle row 14
    for (const bool selected : {false, true}) {
        const QImage image
            = drawn([&](Canvas &c) { DrawLineSample(c, rect, 2, selected, platform::clRed); });
        SCOPED_TRACE(selected);
        for (int y = 0; y < 30; ++y) {
            const bool inLine = y >= 13 && y <= 15; // 3 rows: width 2 + 1
            // The selection frame is two pixels thick and lies inside the rect, so it covers rows
            // 4 and 5 at the top and 22 and 23 at the bottom.
            const bool inFrame = selected && (y == 4 || y == 5 || y == 22 || y == 23);
            QRgb expect = rgbOf(platform::clWindow);
            if (y < 4 || y >= 24)
                expect = qRgb(255, 255, 255);
            else if (inLine)
                expect = rgbOf(platform::clRed);
            else if (inFrame)
                expect = rgbOf(platform::clHighlight);
            // Column 20 lies far from both sides, so the vertical parts of the frame cannot
            // disturb the row by row comparison.
            EXPECT_EQ(image.pixel(20, y), expect) << "row " << y;
        }
        // Clipped: nothing left or right of the rect, the line reaches both edges.
        EXPECT_EQ(image.pixel(4, 14), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(35, 14), qRgb(255, 255, 255));
        // With a selection this pixel also belongs to the frame's left side. Red is expected in
        // both passes, so the line has to be drawn over the frame.
        EXPECT_EQ(image.pixel(5, 14), rgbOf(platform::clRed));
        EXPECT_EQ(image.pixel(34, 14), rgbOf(platform::clRed));
        // Row 10 lies above the line, so here the frame's left side shows when selected and the
        // window colour otherwise.
        EXPECT_EQ(image.pixel(5, 10), rgbOf(selected ? platform::clHighlight : platform::clWindow));
    }
}

TEST(RVActionHelpersTest, TheBorderSampleDrawsCountPlusOneNestedFramesInTwoColours)
{
    // Edges for the checks below: inset 4 puts the outer frame on columns 4 and 25 (30 - 1 - 4)
    // and rows 4 and 15 (20 - 1 - 4). The inner frame is one pixel further in, on 5, 24, 5 and 14.
    const Rect rect{0, 0, 30, 20};
    const TColor dark = platform::clNavy;
    const TColor light = platform::clLime;
    const QImage image = drawn([&](Canvas &c) { DrawBorderSample(c, rect, 1, true, dark, light); });
    // Frames at insets 4 and 5 (count 1 gives two); inset 6 is the window colour again.
    const int y = 10;
    // Selected, so the highlight frame takes the two outermost columns; the window colour between
    // it and the sample starts at column 2.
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
    // Drops the steps that built the table, so that the undo further down can meet nothing but the
    // colour change.
    editor.clearUndo();
    platform::RichTable rt(editor, table);

    TColor color = 0;
    editor.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    EXPECT_FALSE(GetSelectedCellsColor(editor, table, color)); // an edited cell is no selection

    // Selects column 0, that is the cells (0,0) and (1,0).
    rt.selectColumns(0, 1);
    EXPECT_TRUE(GetSelectedCellsColor(editor, table, color));
    // Agreeing on having no colour counts as agreement too: the result is true with clNone, not
    // false.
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
    // Reading and setting differ on purpose in what they accept: with a mere caret in a cell
    // GetSelectedCellsColor() reports false, while this call falls back to the cell being edited.
    SetSelectedCellsColor(editor, table, platform::clRed);
    EXPECT_EQ(editor.richDocument().cellProperties(table, 1, 1).Color, platform::clRed);
    EXPECT_EQ(editor.richDocument().cellProperties(table, 0, 1).Color, platform::clNone);
}

TEST(RVActionHelpersTest, SelectionItemsDropItemsTouchedOnlyAtTheirEdge)
{
    RichEditor editor;
    platform::TextStyle red = editor.styles().TextStyles.at(0);
    red.Color = platform::clRed;
    // The second style keeps "Zwei" apart from its neighbours, so the paragraph holds three items,
    // as the assertion below requires.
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
        const char *items; // the texts SelectedItems gives
    };
    // "EinsZweiDrei": items 0..3, 4..7, 8..11.
    for (const Case c :
         {Case{4, 8, 1, 1, true, "Zwei"}, // exactly "Zwei": its neighbours only touched
          Case{2, 6, 0, 1, false, "EinsZwei"},
          Case{5, 5, 1, 1, true, "Zwei"}, // no selection: the caret's item
          Case{2, 10, 0, 2, false, "EinsZweiDrei"}}) {
        editor.setCaretCharCount(c.from);
        QTextCursor cursor = editor.textCursor();
        // The anchor stays at `from`. When both positions are equal, as in 5 to 5, this leaves a
        // bare caret without a selection.
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        // -1 is no valid item number, so an output that the helper forgets to set shows up as a
        // failure.
        int first = -1;
        int last = -1;
        NormalizeSelectionItems(editor, first, last);
        EXPECT_EQ(first, c.first) << c.from << "-" << c.to;
        EXPECT_EQ(last, c.last) << c.from << "-" << c.to;
        // Has a value exactly when the normalised range is one item, so touching a neighbour at
        // its edge does not spoil it.
        EXPECT_EQ(GetSingleSelectedItem(editor).has_value(), c.single);
        int firstNo = -1;
        QString texts;
        // Gives the item contents together with the number of the first, which has to match the
        // range computed above.
        for (const platform::RichItem &item : SelectedItems(editor, &firstNo))
            texts += item.Text;
        EXPECT_EQ(texts, QString::fromLatin1(c.items)) << c.from << "-" << c.to;
        EXPECT_EQ(firstNo, c.first) << c.from << "-" << c.to;
    }
    // The three are at indexes 1, 3 and 7 of the text.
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
    // The table does contain a merged cell, but the answer concerns the selected block or the
    // edited cell, and here there is neither.
    EXPECT_FALSE(SelectionHasColSpan(editor, table));

    struct Case
    {
        int row, column; // the edited cell
        bool colSpan;
        bool rowSpan;
    };
    // Cell (0,0) now covers three columns in a single row, hence a column span and no row span.
    // Cell (2,1) lies outside the merge and has neither.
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
    // The caret has to be in the innermost cell, because the chain is followed from the caret's
    // editor outwards through its parents.
    editor.setTextCursor(inner->cellAt(0, 0).firstCursorPosition());

    SetStyleConversionChain(editor, [](int, int, bool, int &) {});
    SetParaStyleConversionChain(editor, [](int, int, int &) {});
    int links = 0;
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor(), ++links) {
        EXPECT_TRUE(static_cast<bool>(l->OnStyleConversion));
        EXPECT_TRUE(static_cast<bool>(l->OnParaStyleConversion));
    }
    // One link each for the inner cell, the outer cell and the editor itself. The count keeps the
    // loop from passing after visiting a single level.
    EXPECT_EQ(links, 3);
    // An empty handler clears the same chain again, level by level.
    SetStyleConversionChain(editor, nullptr);
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor())
        EXPECT_FALSE(static_cast<bool>(l->OnStyleConversion));
}

TEST(RVActionHelpersTest, TheIntegerQuestionGivesTheNumberOnlyOnOk)
{
    for (const bool ok : {true, false}) {
        // Has to be set up before the question is asked, because InputInteger() returns only after
        // the form has been closed.
        testsupport::whenShown<platform::TfrmInteger>([ok](platform::TfrmInteger &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Zeilen"));
            // The number is entered in both passes. After a reject the caller's 2 must still be
            // there although the field held 7.
            form.findChild<QSpinBox *>(QStringLiteral("seValue"))->setValue(7);
            ok ? form.accept() : form.reject();
        });
        int value = 2;
        EXPECT_EQ(InputInteger("Zeilen", "&Anzahl:", value), ok);
        EXPECT_EQ(value, ok ? 7 : 2);
    }
}

namespace {

// The style list of a sheet for the kind of `style`, and the kind's entry in a style info.
std::vector<platform::TextStyle> &listOf(platform::StyleSheet &sheet, const platform::TextStyle &)
{
    return sheet.TextStyles;
}
// The style argument is not read; its type picks the overload, so the template below can reach the
// right list with listOf(sheet, Style{}).
std::vector<platform::ParaStyle> &listOf(platform::StyleSheet &sheet, const platform::ParaStyle &)
{
    return sheet.ParaStyles;
}
// Untyped so that one vector can record entries of either kind. What gets compared is the address,
// not the style's content.
const void *entryOf(const TRVAStyleInfo &info, const platform::TextStyle &)
{
    return info.Text;
}
const void *entryOf(const TRVAStyleInfo &info, const platform::ParaStyle &)
{
    return info.Para;
}

// A converted copy of style 0 that differs from it (text: bold; paragraph: centred).
template<typename Style>
Style changedCopy(platform::StyleSheet &sheet)
{
    // Taken by value: changing it must leave style 0 alone, and appending to the sheet may move
    // the vector's elements.
    Style copy = listOf(sheet, Style{}).at(0);
    if constexpr (std::is_same_v<Style, platform::TextStyle>)
        copy.Style |= platform::rvfsBoldBit;
    else
        copy.Alignment = platform::ParaAlignment::Center;
    return copy;
}

// The host's choice comes first, then an equal style of the sheet, else the copy is appended
// as a non-standard style and the host is told of exactly that entry, for either kind.
template<typename Style>
void checkMatchOrAdd(const char *kind)
{
    SCOPED_TRACE(kind);
    TRVAControlPanel panel;
    InitRVActions();
    // A guard, because a failed ASSERT returns from the function early. It is declared after the
    // panel and so runs while the panel still exists.
    const auto done = qScopeGuard([] { DoneRVActions(); });
    platform::StyleSheet sheet;
    auto &styles = listOf(sheet, Style{});
    ASSERT_EQ(styles.size(), 1U);
    QObject sender;

    // -1 leaves the decision to the search in the sheet; any valid number stands as the host's
    // answer.
    int hostChoice = -1;
    const void *askedFor = nullptr;
    std::vector<const void *> added;
    RVA_Events()->OnStyleNeeded
        = [&](QObject *from, platform::StyleSheet &, const TRVAStyleInfo &info, int &no) {
              EXPECT_EQ(from, &sender);
              // Shows that the host was asked and that the info carried an entry of the matching
              // kind.
              askedFor = entryOf(info, Style{});
              no = hostChoice;
          };
    RVA_Events()->OnAddStyle = [&](QObject *from, const TRVAStyleInfo &info) {
        EXPECT_EQ(from, &sender);
        added.push_back(entryOf(info, Style{}));
    };

    // Nothing equal yet: appended, not standard, reported.
    const int appended = MatchOrAddStyle(sheet, &sender, changedCopy<Style>(sheet), 0);
    EXPECT_NE(askedFor, nullptr);
    ASSERT_EQ(appended, 1);
    ASSERT_EQ(styles.size(), 2U);
    EXPECT_FALSE(styles[1].Standard);
    // The reported address has to be that of the entry now stored in the sheet, not that of the
    // temporary copy passed in.
    EXPECT_EQ(added, std::vector<const void *>{&styles[1]});

    // The same change again finds the appended style; the host is asked, nothing is added.
    EXPECT_EQ(MatchOrAddStyle(sheet, &sender, changedCopy<Style>(sheet), 0), 1);
    EXPECT_EQ(styles.size(), 2U);
    // Still the one report from the first call; a style that is found again must not be announced
    // a second time.
    EXPECT_EQ(added.size(), 1U);

    // An unchanged copy is the old style itself.
    EXPECT_EQ(MatchOrAddStyle(sheet, &sender, styles[0], 0), 0);

    // The host's choice wins over the equal style.
    hostChoice = 0;
    // The copy equals style 1, which the search would have returned, yet the host's 0 is the
    // result.
    EXPECT_EQ(MatchOrAddStyle(sheet, &sender, changedCopy<Style>(sheet), 0), 0);
    EXPECT_EQ(styles.size(), 2U);
}

} // namespace

TEST(RVActionHelpersTest, AConvertedStyleIsTheHostsChoiceAnEqualStyleOrAnAppendedCopy)
{
    checkMatchOrAdd<platform::TextStyle>("text");
    checkMatchOrAdd<platform::ParaStyle>("paragraph");
}

TEST(RVActionHelpersTest, AConversionThatThrowsLeavesTheHandlersThatWereThere)
{
    RichEditor editor;
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Text", 0, 0, true);
    // Gives both conversions something to visit; without any visited item the throwing handlers
    // would not be called.
    editor.selectEverything();
    int ownCalls = 0;
    // The editor's own handlers. The counter tells them apart from the ones passed to the runs,
    // since only these raise it.
    editor.OnStyleConversion = [&](int, int, bool, int &) { ++ownCalls; };
    editor.OnParaStyleConversion = [&](int, int, int &) { ++ownCalls; };

    EXPECT_THROW(
        RunStyleConversion(
            editor, 0, [](int, int, bool, int &) -> void { throw std::runtime_error("Stil"); }),
        std::runtime_error);
    EXPECT_THROW(
        RunParaStyleConversion(
            editor, 0, [](int, int, int &) -> void { throw std::runtime_error("Absatz"); }),
        std::runtime_error);
    // Calling an empty std::function would itself throw, so the test stops here if a handler was
    // lost.
    ASSERT_TRUE(static_cast<bool>(editor.OnStyleConversion));
    ASSERT_TRUE(static_cast<bool>(editor.OnParaStyleConversion));
    int newNo = 0;
    editor.OnStyleConversion(0, 0, true, newNo);
    editor.OnParaStyleConversion(0, 0, newNo);
    // One call for each kind. Had the failed runs left their own handlers in place, these calls
    // would have thrown instead of counting.
    EXPECT_EQ(ownCalls, 2);

    // A conversion that works runs the given handler and also leaves the editor's own.
    int given = 0;
    RunStyleConversion(editor, 0, [&](int, int, bool, int &) { ++given; });
    EXPECT_GT(given, 0);
    editor.OnStyleConversion(0, 0, true, newNo);
    // Went from 2 to 3 by the direct call alone, so the editor's own handler stayed out of the run
    // while the given one was at work.
    EXPECT_EQ(ownCalls, 3);
}
