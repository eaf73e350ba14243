/*
 * Checks RichEditor by driving a live widget and reading the result back from its document. A
 * typical test fills the document through ItemWriter, places the caret or a selection by character
 * position, runs an operation, and compares a compact rendering of the document (a letter string,
 * an item list or a property snapshot) before, after, and again after undo. The fixture gives a
 * test built on it a new editor with three text styles, and a recorder that supplies the
 * conversion handler and logs what it was asked. Style numbers and positions in the expectations
 * follow from that setup, so changing the sample text or the styles shifts them.
 */
#include "platform/richtext/RichEditor.h"

#include "platform/ClassRegistry.h"
#include "platform/richtext/NativeFormat.h"

#include "richtext/RichTestSupport.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testsupport::namedBy;

// A conversion as the font commands make one: a bold copy of the style, found or appended.
struct BoldConversion
{
    // Grows in step with appliedToText, one entry per call, so the same index in both describes
    // the same request.
    std::vector<int> seen;
    std::vector<bool> appliedToText;
    // Counts only styles that were appended. A bold style that was already in the sheet leaves it
    // unchanged, which lets a test tell the handler's own additions from others.
    int added = 0;

    // The returned handler keeps a pointer to this object and a reference to the sheet, so both
    // must still exist whenever it is called. Results accumulate over calls, since nothing here
    // resets them.
    RichEditorLink::StyleConversionHandler handler(StyleSheet &styles)
    {
        return [this, &styles](int styleNo, int, bool applied, int &newStyleNo) {
            seen.push_back(styleNo);
            appliedToText.push_back(applied);
            // A copy, not a reference: setting the bold bit must leave the original style alone,
            // and adding to the sheet may move the elements of TextStyles.
            TextStyle bold = styles.TextStyles[static_cast<std::size_t>(styleNo)];
            bold.Style |= rvfsBoldBit;
            // The size difference shows whether the style was found or appended: a sheet growing
            // from 3 to 4 styles adds 1, and one that stays at 4 adds 0.
            const std::size_t before = styles.TextStyles.size();
            newStyleNo = styles.findOrAddTextStyle(bold);
            added += static_cast<int>(styles.TextStyles.size() - before);
        };
    }
};

// Three text styles told apart by size: 'a' 10 pt, 'b' 12 pt, 'c' 14 pt.
class RichEditorFixture : public ::testing::Test
{
protected:
    // Relies on a new sheet holding exactly one text style of 10 pt, so that the two added here
    // become numbers 1 and 2. Both are copies of style 0 and differ from it in size alone, which
    // is what look() needs to tell them apart.
    void SetUp() override
    {
        StyleSheet &sheet = editor.styles();
        TextStyle b = sheet.TextStyles[0];
        b.Size = 12;
        sheet.addTextStyle(b);
        TextStyle c = sheet.TextStyles[0];
        c.Size = 14;
        sheet.addTextStyle(c);
    }

    // "AlphaBetaGamma" in styles 0, 1, 2, then a paragraph "Delta" in style 1.
    void writeSample()
    {
        // The last argument of addText starts a new paragraph; false continues the current one.
        // The characters fall at Alpha 0 to 4, Beta 5 to 8, Gamma 9 to 13, the paragraph end at 14
        // and Delta 15 to 19. The selections in the tests are built on these positions.
        ItemWriter w(editor.richDocument(), DocumentPart{});
        w.addText("Alpha", 0, 0, true);
        w.addText("Beta", 1, 0, false);
        w.addText("Gamma", 2, 0, false);
        w.addText("Delta", 1, 0, true);
        // Drops the undo steps of the setup, so that canUndo() and undo() in a test speak only of
        // the operation being tested.
        editor.clearUndo();
    }

    // One letter per character of the document, cells included: the base style as 'a'..'c',
    // upper case when bold; '|' for a paragraph end.
    std::string look()
    {
        std::string out;
        const QTextDocument &doc = editor.richDocument().textDocument();
        // Walking the blocks of the whole document visits table cells in document order too. A
        // block without text has no fragments and contributes just its '|'.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                // The style number is read from the character format itself, so the string shows
                // what was really applied to the text. A format without the property yields 0 and
                // would be shown as style 0.
                const int no = f.charFormat().intProperty(richprops::StyleNo);
                const TextStyle &s = editor.styles().TextStyles[static_cast<std::size_t>(no)];
                // Sizes 10, 12 and 14 give 'a' + 0, 1 and 2. Another size would give a misleading
                // letter, so a new test style needs a size that fits this formula. The bold bit
                // then only moves the letter to upper case, as in 'b' to 'B'.
                char letter = static_cast<char>('a' + (s.Size - 10) / 2);
                if (s.Style & rvfsBoldBit)
                    letter = static_cast<char>(letter - 'a' + 'A');
                // One letter per character, not per fragment, so the string does not depend on how
                // Qt splits or merges runs of equal format.
                out += std::string(static_cast<std::size_t>(f.length()), letter);
            }
            out += '|';
        }
        return out;
    }

    // The anchor goes to from and the caret to to; the character at to is not included. Equal
    // values give a bare caret without a selection.
    void select(int from, int to)
    {
        QTextCursor c = editor.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the moves above have no effect on the editor until the
        // cursor is set back.
        editor.setTextCursor(c);
    }

    RichEditor editor;
    BoldConversion bold;
};

struct SelectionCase
{
    const char *name;
    int from;
    int to;
    // A style that occurs several times in the range is listed once, at its first place.
    std::vector<int> stylesAsked; // in the order met
    std::string after;
};

class RichEditorConversion : public RichEditorFixture,
                             public ::testing::WithParamInterface<SelectionCase>
{
};

// The handler is asked once per style met and exactly the selected range changes; the sheet
// gains only what the handler added; one conversion is one undo step.
TEST_P(RichEditorConversion, AsksOncePerStyleAndSwitchesTheSelectedRange)
{
    const SelectionCase &c = GetParam();
    writeSample();
    const std::string before = look();
    // Taken before the conversion, because the final check compares the growth of the sheet with
    // the number of styles the handler says it appended.
    const std::size_t stylesBefore = editor.styles().TextStyles.size();
    editor.OnStyleConversion = bold.handler(editor.styles());
    select(c.from, c.to);

    editor.applyStyleConversion(7);

    EXPECT_EQ(bold.seen, c.stylesAsked);
    // Comparing as a set demands both that the handler was called at least once and that no call
    // came with the flag false.
    EXPECT_EQ(std::set<bool>(bold.appliedToText.begin(), bold.appliedToText.end()),
              std::set<bool>{true});
    EXPECT_EQ(look(), c.after);
    EXPECT_EQ(editor.styles().TextStyles.size(), stylesBefore + std::size_t(bold.added));
    // A single undo has to bring back the whole range, even where the conversion touched three
    // styles or two paragraphs.
    editor.undo();
    EXPECT_EQ(look(), before);
}

// The end is exclusive: 2 to 12 covers "pha", "Beta" and "Gam", hence aaAAABBBBCCCcc. 11 to 17
// covers "mma", the paragraph end and "De", so style 2 is met before style 1. In 0 to 20 style 1
// occurs in both Beta and Delta but is asked for once.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichEditorConversion,
    ::testing::Values(
        SelectionCase{"ThreeStylesInOneParagraph", 2, 12, {0, 1, 2}, "aaAAABBBBCCCcc|bbbbb|"},
        SelectionCase{"AcrossParagraphs", 11, 17, {2, 1}, "aaaaabbbbccCCC|BBbbb|"},
        SelectionCase{"StyleMetTwiceAskedOnce", 0, 20, {0, 1, 2}, "AAAAABBBBCCCCC|BBBBB|"},
        SelectionCase{"InsideOneItem", 6, 8, {1}, "aaaaabBBbccccc|bbbbb|"}),
    namedBy(&SelectionCase::name));

// Without a selection the typing style is converted: asked once, flagged, and text typed
// afterwards takes the new style while the document stays as it was.
TEST_F(RichEditorFixture, NoSelectionConvertsTheTypingStyle)
{
    writeSample();
    editor.OnStyleConversion = bold.handler(editor.styles());
    // Between "Be" and "ta", so the typing style is that of Beta, number 1.
    select(7, 7);
    int changes = 0;
    // Counts the notifications that the current style changed. The test asks for at least one and
    // leaves the exact number open.
    QObject::connect(&editor, &RichEditor::currentTextStyleChanged, [&] { ++changes; });

    editor.applyStyleConversion(0);

    EXPECT_EQ(bold.seen, std::vector<int>{1});
    EXPECT_EQ(bold.appliedToText, std::vector<bool>{false});
    // Still without an upper case letter: the conversion alone must not touch existing text.
    EXPECT_EQ(look(), "aaaaabbbbccccc|bbbbb|");
    EXPECT_GE(changes, 1);
    // The two letters go in at position 7 and must appear as "BB" between the two halves of Beta,
    // which proves that the converted typing style lasted until the insertion.
    ASSERT_TRUE(editor.insertTextAsTyped("XY"));
    EXPECT_EQ(look(), "aaaaabbBBbbccccc|bbbbb|");
}

TEST_F(RichEditorFixture, ReadOnlyEditorChangesNothing)
{
    writeSample();
    editor.OnStyleConversion = bold.handler(editor.styles());
    editor.setReadOnly(true);
    const std::size_t stylesBefore = editor.styles().TextStyles.size();
    // With everything selected, a conversion would have text to work on, so the unchanged result
    // comes from the read-only state and not from an empty selection.
    editor.selectEverything();

    editor.applyStyleConversion(0);
    EXPECT_FALSE(editor.insertTextAsTyped("x"));
    EXPECT_FALSE(editor.deleteSelection());

    EXPECT_EQ(look(), "aaaaabbbbccccc|bbbbb|");
    // The sheet must not grow either: a refused conversion may not leave a new style behind.
    EXPECT_EQ(editor.styles().TextStyles.size(), stylesBefore);
    EXPECT_FALSE(editor.canUndo());
}

// A block of selected cells converts every selected cell and nothing outside, not even the
// cells the block's rectangle leaves out.
TEST_F(RichEditorFixture, CellBlockConvertsEverySelectedCell)
{
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Head", 0, 0, true);
    QTextTable *table = w.addTable(2, 2, TableProperties{}, 0);
    // Cell (r,c) gets style r + c: 0 and 1 in the first row, 1 and 2 in the second. Cells (0,1)
    // and (1,0) thus share style 1, though only the latter will be selected.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ItemWriter(editor.richDocument(), DocumentPart{table, r, c})
                .addText(QStringLiteral("c%1%2").arg(r).arg(c), r + c, 0, true);
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Tail", 2, 0, true);
    editor.OnStyleConversion = bold.handler(editor.styles());
    const std::string before = look();
    // The left column: (0,0) and (1,0).
    select(table->cellAt(0, 0).firstPosition(), table->cellAt(1, 0).firstPosition() + 1);
    // Everything below is about a block of cells, so the test stops here if Qt made an ordinary
    // text selection of it.
    ASSERT_TRUE(editor.hasCellBlockSelection());

    editor.applyStyleConversion(0);

    // This alone would not reveal a wrongly converted cell (0,1), since its style 1 is asked for
    // anyway because of (1,0). Hence the check of each cell below.
    EXPECT_EQ(bold.seen, (std::vector<int>{0, 1}));
    const std::string bolded = look();
    auto boldAt = [&](int row, int column) {
        QTextCursor c = table->cellAt(row, column).firstCursorPosition();
        // charFormat() describes the character before the cursor, so the cursor has to step past
        // the first letter of the cell to read that letter's format.
        c.movePosition(QTextCursor::NextCharacter);
        const int no = c.charFormat().intProperty(richprops::StyleNo);
        return (editor.styles().TextStyles[static_cast<std::size_t>(no)].Style & rvfsBoldBit) != 0;
    };
    EXPECT_TRUE(boldAt(0, 0));
    EXPECT_TRUE(boldAt(1, 0));
    EXPECT_FALSE(boldAt(0, 1));
    EXPECT_FALSE(boldAt(1, 1));
    // The text around the table, "Head" in style 0 and "Tail" in style 2, must stay plain although
    // style 0 was converted inside the table.
    EXPECT_EQ(bolded.substr(0, 5), "aaaa|");
    EXPECT_EQ(bolded.substr(bolded.size() - 5), "cccc|");
}

TEST_F(RichEditorFixture, ParagraphConversionSwitchesTheSelectedParagraphs)
{
    ParaStyle centred = editor.styles().ParaStyles[0];
    centred.Alignment = ParaAlignment::Center;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("One", 0, 0, true);
    w.addText("Two", 0, 0, true);
    w.addText("Three", 0, 0, true);
    std::vector<int> asked;
    // Whatever paragraph style is asked about, the answer is the centred one, which the sheet adds
    // the first time and finds again later.
    editor.OnParaStyleConversion = [&](int paraNo, int, int &newParaNo) {
        asked.push_back(paraNo);
        newParaNo = editor.styles().findOrAddParaStyle(centred);
    };
    // "One" takes 0 to 2 and its paragraph end 3, so "Two" starts at 4. The selection covers both
    // paragraphs only in part, yet each must switch as a whole.
    select(1, 5); // "One" and "Two"

    editor.applyParaStyleConversion(0);

    // Both paragraphs have style 0, so the handler is asked once for the two of them.
    EXPECT_EQ(asked, std::vector<int>{0});
    std::vector<int> paraNos;
    for (const RichItem &item : editor.richDocument().items())
        paraNos.push_back(item.ParaNo);
    // The centred style gets number 1, as the sheet had a single paragraph style before. The third
    // paragraph lies outside the selection and keeps 0.
    EXPECT_EQ(paraNos, (std::vector<int>{1, 1, 0}));
    // The number alone is not enough: the alignment must also have reached the block format that
    // Qt lays out.
    EXPECT_EQ(editor.richDocument().textDocument().begin().blockFormat().alignment(),
              Qt::AlignHCenter);
    editor.undo();
    EXPECT_EQ(editor.richDocument().items()[0].ParaNo, 0);
}

// The caret in a cell of a table nested in a cell: the chain of cell editors reaches the
// editor, a handler set on each link is the one asked, and restoring them leaves none.
TEST_F(RichEditorFixture, NestedCellsGiveAChainOfCellEditors)
{
    // Builds a 1 x 2 table whose right cell holds a text and a 2 x 1 table, with "Deep" in the
    // lower cell of the inner one. The chain expected from the caret is therefore inner cell
    // (1,0), outer cell (0,1), editor.
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Top", 0, 0, true);
    QTextTable *outer = w.addTable(1, 2, TableProperties{}, 0);
    ItemWriter inOuter(editor.richDocument(), DocumentPart{outer, 0, 1});
    inOuter.addText("Before", 0, 0, true);
    QTextTable *inner = inOuter.addTable(2, 1, TableProperties{}, 0);
    ItemWriter(editor.richDocument(), DocumentPart{inner, 1, 0}).addText("Deep", 1, 0, true);
    QTextCursor c = inner->cellAt(1, 0).firstCursorPosition();
    c.movePosition(QTextCursor::NextCharacter);
    editor.setTextCursor(c);

    RichEditorLink &caret = editor.caretEditor();
    EXPECT_EQ(caret.part().table, inner);
    EXPECT_EQ(caret.part().row, 1);
    ASSERT_NE(caret.parentEditor(), nullptr);
    EXPECT_EQ(caret.parentEditor()->part().table, outer);
    EXPECT_EQ(caret.parentEditor()->part().column, 1);
    // The cast puts both sides at the same base type, so the comparison is between the link parts
    // of the two objects.
    EXPECT_EQ(caret.parentEditor()->parentEditor(), static_cast<RichEditorLink *>(&editor));
    EXPECT_EQ(&caret.rootEditor(), &editor);
    EXPECT_EQ(editor.caretPosition().part.table, inner);

    // Filled from the caret outwards. The restoring loop below reads it by index in the same
    // order, so both walks must meet the same links, which holds as long as the caret stays in its
    // cell.
    std::vector<RichEditorLink::StyleConversionHandler> saved;
    for (RichEditorLink *l = &caret; l; l = l->parentEditor()) {
        saved.push_back(l->OnStyleConversion);
        l->OnStyleConversion = bold.handler(editor.styles());
    }
    // Starts from a fresh caretEditor() call instead of the reference held above: handlers set on
    // the links must still be there when the chain is asked for again.
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor())
        EXPECT_TRUE(static_cast<bool>(l->OnStyleConversion));
    editor.applyStyleConversion(0);
    // Three links carry a handler, but the conversion of the typing style must ask just one of
    // them, and once.
    EXPECT_EQ(bold.seen, std::vector<int>{1});
    std::size_t i = 0;
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor())
        l->OnStyleConversion = saved[i++];
    for (RichEditorLink *l = &editor.caretEditor(); l; l = l->parentEditor())
        EXPECT_FALSE(static_cast<bool>(l->OnStyleConversion));
}

struct GroupCase
{
    const char *name;
    bool grouped;
    // The number of undo steps after which the document is empty again. Redo is expected to need
    // the same number.
    int undosToEmpty;
};

class RichEditorUndo : public RichEditorFixture, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(RichEditorUndo, OperationsInAGroupUndoAsOne)
{
    const GroupCase &g = GetParam();
    if (g.grouped) {
        // The group is opened before the mode is switched on, and the mode is switched off only
        // after the last operation, so all three operations fall between the two calls.
        editor.beginUndoGroup(13);
        editor.setUndoGroupMode(true);
    }
    editor.insertTextAsTyped("one ");
    editor.insertTextAsTyped("two ");
    // The conversion needs a selection to act on the text; with a bare caret it would change only
    // the typing style and add no visible step.
    editor.selectEverything();
    editor.OnStyleConversion = bold.handler(editor.styles());
    editor.applyStyleConversion(0);
    if (g.grouped)
        editor.setUndoGroupMode(false);
    const QString full = editor.toPlainText();

    int undos = 0;
    // Counts by undoing until nothing is left. Without a group the two insertions and the
    // conversion give 3 steps; inside one they give 1.
    while (editor.canUndo()) {
        editor.undo();
        ++undos;
    }
    EXPECT_EQ(undos, g.undosToEmpty);
    EXPECT_EQ(editor.toPlainText(), "");
    EXPECT_EQ(look(), "|");
    for (int i = 0; i < g.undosToEmpty; ++i)
        editor.redo();
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(editor.toPlainText(), full);
    // "one two " has 8 characters, all of style 0, so a complete redo shows eight bold letters:
    // the formatting must come back along with the text.
    EXPECT_EQ(look(), "AAAAAAAA|");
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         RichEditorUndo,
                         ::testing::Values(GroupCase{"InAGroupOfKind13", true, 1},
                                           GroupCase{"WithoutAGroup", false, 3}),
                         namedBy(&GroupCase::name));

struct SearchCase
{
    const char *name;
    const char *text;
    int caret;
    bool down;
    bool matchCase;
    bool wholeWord;
    // Also decides the expected return value: findText must report true exactly when this is 0 or
    // more.
    int found; // start of the selected match; -1: none
};

class RichEditorSearch : public RichEditorFixture, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(RichEditorSearch, FindsAndSelectsTheMatch)
{
    const SearchCase &s = GetParam();
    // Positions: "Alpha" 0, "beta" 6, "alphabet" 11, "Beta" 20.
    ItemWriter(editor.richDocument(), DocumentPart{})
        .addText("Alpha beta alphabet Beta", 0, 0, true);
    select(s.caret, s.caret);

    const bool found = editor.findText(s.text, s.down, s.matchCase, s.wholeWord);

    EXPECT_EQ(found, s.found >= 0);
    if (found) {
        EXPECT_EQ(editor.textCursor().selectionStart(), s.found);
        // Compared without regard to case because a search that ignores case may select text
        // written differently from the search string.
        EXPECT_EQ(editor.selectedText().compare(s.text, Qt::CaseInsensitive), 0);
    } else {
        // A search that finds nothing must leave the caret where it was.
        EXPECT_EQ(editor.textCursor().position(), s.caret);
    }
}

// Searching does not wrap round: going down from 1, the "Alpha" at 0 is already passed, and
// "alphabet" is no whole word, so the result is -1. Going up from the end at 24, the nearest match
// wins, so "alpha" is found at 11; demanding a whole word or a capital A leads on to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichEditorSearch,
    ::testing::Values(SearchCase{"DownIgnoringCase", "beta", 0, true, false, false, 6},
                      SearchCase{"DownMatchingCase", "Beta", 0, true, true, false, 20},
                      SearchCase{"DownWholeWordSkipsAlphabet", "alpha", 1, true, false, true, -1},
                      SearchCase{"DownPartOfAWord", "alpha", 1, true, false, false, 11},
                      SearchCase{"UpIgnoringCase", "alpha", 24, false, false, false, 11},
                      SearchCase{"UpWholeWord", "alpha", 24, false, false, true, 0},
                      SearchCase{"UpMatchingCase", "Alpha", 24, false, true, false, 0},
                      SearchCase{"NotThere", "gamma", 0, true, false, false, -1}),
    namedBy(&SearchCase::name));

// Every caret place of a document with tables, nested ones among them, gives an item place
// of the part it is in, and that place gives the same character count back.
TEST_F(RichEditorFixture, CaretCountRoundTripsThroughItemPlaces)
{
    richtest::buildSample(editor.richDocument());
    const int count = editor.richDocument().textDocument().characterCount();
    int inCells = 0;
    for (int p = 0; p < count; ++p) {
        editor.setCaretCharCount(p);
        // Read back instead of using p, because the caret need not end up exactly at the count
        // asked for.
        const int caret = editor.caretCharCount();
        const ItemPosition at = editor.caretPosition();
        if (at.item < 0)
            continue; // a frame boundary between parts
        inCells += at.part.isCell() ? 1 : 0;
        EXPECT_EQ(editor.charCountAt(at), caret) << "at " << p;
        editor.setCaretCharCount(editor.charCountAt(at));
        // The way back is checked by item, offset and table, since an equal character count alone
        // would not show that the caret returned to the same part.
        const ItemPosition back = editor.caretPosition();
        EXPECT_EQ(back.item, at.item) << "at " << p;
        EXPECT_EQ(back.offset, at.offset) << "at " << p;
        EXPECT_EQ(back.part.table, at.part.table) << "at " << p;
    }
    // Guards the test itself: without any place inside a cell the loop would pass while saying
    // nothing about tables.
    EXPECT_GT(inCells, 0);
}

// Operations on an empty document, at the document's end and after the current item was
// deleted leave a usable editor.
TEST_F(RichEditorFixture, EmptyDocumentAndDeletedItemsAreSafe)
{
    editor.OnStyleConversion = bold.handler(editor.styles());
    editor.OnParaStyleConversion = [](int, int, int &newNo) { newNo = 0; };
    // The results are ignored on purpose; these calls only have to get through. Some arguments
    // point at nothing, such as item 5 and character count 1000 in an empty document. The order
    // matters as well: searches and conversions follow caret moves, and undo and redo come after a
    // deletion.
    auto everything = [&] {
        editor.caretPosition();
        editor.selectionBounds();
        editor.selectItem(DocumentPart{}, 5);
        editor.selectEverything();
        editor.applyStyleConversion(0);
        editor.applyParaStyleConversion(0);
        editor.caretToEnd();
        editor.findText("x", true, false, false);
        editor.findText("x", false, true, true);
        editor.applyStyleConversion(0);
        editor.caretToStart();
        editor.deleteSelection();
        editor.setCaretCharCount(1000);
        editor.undo();
        editor.redo();
    };
    everything();

    writeSample();
    editor.selectItem(DocumentPart{}, 1);
    EXPECT_EQ(editor.selectedText(), "Beta");
    ASSERT_TRUE(editor.deleteSelection());
    std::vector<QString> texts;
    // Items without text are passed over, so the check concerns the remaining texts and their
    // order only.
    for (const RichItem &item : editor.richDocument().items())
        if (!item.Text.isEmpty())
            texts.push_back(item.Text);
    EXPECT_EQ(texts, (std::vector<QString>{"Alpha", "Gamma", "Delta"}));
    // Runs the same sequence again on a document that has content and from which an item was just
    // deleted.
    everything();
    editor.caretToEnd();
    const ItemPosition end = editor.caretPosition();
    EXPECT_GE(end.item, 0);
    EXPECT_EQ(editor.charCountAt(end), editor.caretCharCount());
}

// Shrinks every picture to 2 x 2 and counts them.
using richtest::ResizerRegistration;
using richtest::ShrinkingResizer;

// The import event fills the graphic that is inserted; the registered resizer sees every
// inserted picture, and none once it is unregistered.
TEST_F(RichEditorFixture, PicturesPassTheImportEventAndTheResizer)
{
    const auto png = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    std::vector<QString> asked;
    editor.OnImportPicture = [&](const QString &location,
                                 int width,
                                 int height,
                                 std::shared_ptr<const Graphic> &graphic,
                                 bool &invalid) {
        asked.push_back(QStringLiteral("%1 %2x%3").arg(location).arg(width).arg(height));
        EXPECT_FALSE(invalid);
        if (location == "broken.png")
            invalid = true;
        // Filled in even for "broken.png", so the refusal of that picture can only come from the
        // invalid flag.
        graphic = png;
    };
    auto pictureSizes = [&] {
        std::vector<QSize> sizes;
        for (const RichItem &item : editor.richDocument().items())
            if (item.isPicture())
                sizes.push_back(item.Picture.Graphic.graphic->size());
        return sizes;
    };
    {
        // The resizer is registered for the lifetime of this object, so the closing brace of the
        // block is what separates the shrunk pictures from the one inserted at its original size.
        ResizerRegistration registration;
        EXPECT_TRUE(editor.importPicture("logo.png", 40, 30));
        EXPECT_FALSE(editor.importPicture("broken.png", 0, 0));
        EXPECT_TRUE(editor.insertPicture("direct", png, PictureVAlign::Middle, true, "http://x"));
        // Two, not three: the refused picture must not reach the resizer. One of the two came
        // through the import event, the other was inserted directly.
        EXPECT_EQ(ShrinkingResizer::seen, 2);
    }
    EXPECT_TRUE(editor.insertPicture("after", png, PictureVAlign::Baseline));
    EXPECT_EQ(ShrinkingResizer::seen, 2);

    EXPECT_EQ(asked, (std::vector<QString>{"logo.png 40x30", "broken.png 0x0"}));
    EXPECT_EQ(pictureSizes(), (std::vector<QSize>{{2, 2}, {2, 2}, png->size()}));
    const std::vector<RichItem> items = editor.richDocument().items();
    EXPECT_EQ(items[0].Name, "logo.png");
    // Giving a link target makes the picture a hot one, with the target stored as the item's tag.
    EXPECT_EQ(items[1].StyleNo, rvsHotPicture);
    EXPECT_EQ(items[1].Tag, "http://x");
    EXPECT_EQ(items[1].Picture.VAlign, PictureVAlign::Middle);
    // Each insert is one undo step.
    editor.undo();
    EXPECT_EQ(pictureSizes().size(), 2u);
}

struct OperationCase
{
    const char *name;
    std::function<bool(RichEditor &)> operation;
    // The items' kinds, texts and tags after it, one per item.
    std::vector<std::string> after;
};

class RichEditorOperation : public RichEditorFixture,
                            public ::testing::WithParamInterface<OperationCase>
{
};

// Gives each item as style number, an optional "break", its text and an optional tag, for example
// "1 break ta" or "2 Gamma #gamma-tag". Items without text, such as a line or a table, end in the
// blank after the number: "-1 ", "-60 ".
std::vector<std::string> itemList(RichDocument &document)
{
    std::vector<std::string> out;
    for (const RichItem &item : document.items())
        out.push_back(std::to_string(item.StyleNo) + (item.PageBreakBefore ? " break " : " ")
                      + item.Text.toStdString() + (item.Tag.empty() ? "" : " #" + item.Tag));
    return out;
}

// Each operation changes the document as it says, undoes in one step, and is refused by a
// read-only editor.
TEST_P(RichEditorOperation, ChangesUndoesAndIsRefusedWhenReadOnly)
{
    const OperationCase &op = GetParam();
    writeSample();
    select(7, 7); // inside "Beta"
    const std::vector<std::string> before = itemList(editor.richDocument());

    // The refusal is tried first, on the untouched sample. If it changed anything, the following
    // comparison would show it before the real run starts.
    editor.setReadOnly(true);
    EXPECT_FALSE(op.operation(editor));
    EXPECT_EQ(itemList(editor.richDocument()), before);

    editor.setReadOnly(false);
    ASSERT_TRUE(op.operation(editor));
    EXPECT_EQ(itemList(editor.richDocument()), op.after);
    editor.undo();
    EXPECT_EQ(itemList(editor.richDocument()), before);
}

// The caret stands between "Be" and "ta". Typed text joins the item, while the other insertions
// split it into "1 Be" and "1 ta" with the new item in between. A page break adds no item of its
// own but marks the second half. The tag goes to item 2 regardless of the caret.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichEditorOperation,
    ::testing::Values(
        OperationCase{"TypedText",
                      [](RichEditor &e) { return e.insertTextAsTyped("xx"); },
                      {"0 Alpha", "1 Bexxta", "2 Gamma", "1 Delta"}},
        OperationCase{"PageBreak",
                      [](RichEditor &e) { return e.insertPageBreak(); },
                      {"0 Alpha", "1 Be", "1 break ta", "2 Gamma", "1 Delta"}},
        OperationCase{"Line",
                      [](RichEditor &e) { return e.insertLine(2, clRed); },
                      {"0 Alpha", "1 Be", "-1 ", "1 ta", "2 Gamma", "1 Delta"}},
        OperationCase{"TagOfAnItem",
                      [](RichEditor &e) { return e.setItemTag(DocumentPart{}, 2, "gamma-tag"); },
                      {"0 Alpha", "1 Beta", "2 Gamma #gamma-tag", "1 Delta"}},
        OperationCase{"Table",
                      [](RichEditor &e) { return e.insertTable(2, 3, TableProperties{}); },
                      {"0 Alpha", "1 Be", "-60 ", "1 ta", "2 Gamma", "1 Delta"}},
        OperationCase{"NativeDocument",
                      [](RichEditor &e) {
                          RichDocument other;
                          ItemWriter(other, DocumentPart{}).addText("Ins", 0, 0, true);
                          return e.insertNative(SaveNative(other));
                      },
                      {"0 Alpha", "1 Be", "0 Ins", "1 ta", "2 Gamma", "1 Delta"}}),
    namedBy(&OperationCase::name));

// Picture properties and page breaks change on the item named, undo one step each, and are
// refused for an item of another kind.
TEST_F(RichEditorFixture, PictureAndPageBreakPropertiesChangeOnTheItem)
{
    writeSample();
    select(5, 5);
    const auto png = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    ASSERT_TRUE(editor.insertPicture("pic", png, PictureVAlign::Baseline));
    select(9, 9);
    ASSERT_TRUE(editor.insertPageBreak());
    // A marker for find() that asks for the page break flag instead of a style number. It must
    // stay different from the style numbers searched for here.
    constexpr int kPageBreak = 1000;
    // Works on a fresh copy of the items at each call, so it shows the present state. Without a
    // match the index is -1 and the item a default one, which is why the indexes are checked
    // before use.
    auto find = [&](int kind) {
        const std::vector<RichItem> items = editor.richDocument().items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (kind == kPageBreak ? items[i].PageBreakBefore : items[i].StyleNo == kind)
                return std::make_pair(static_cast<int>(i), items[i]);
        return std::make_pair(-1, RichItem{});
    };
    const int picture = find(rvsPicture).first;
    const int broken = find(kPageBreak).first;
    ASSERT_GE(picture, 0);
    ASSERT_GE(broken, 0);

    EXPECT_FALSE(editor.setPictureSize(DocumentPart{}, 0, 10, 10)); // a text item
    EXPECT_TRUE(editor.setPictureSize(DocumentPart{}, picture, 40, 30));
    EXPECT_TRUE(editor.setPictureSpacing(DocumentPart{}, picture, 5));
    PictureInfo info = find(rvsPicture).second.Picture;
    EXPECT_EQ(info.Width, 40);
    EXPECT_EQ(info.Height, 30);
    EXPECT_EQ(info.Spacing, 5);
    // Changing size and spacing must keep the very same graphic object, not an equal one.
    EXPECT_EQ(info.Graphic.graphic, png);

    EXPECT_FALSE(editor.removePageBreakBefore(DocumentPart{}, 0));
    EXPECT_TRUE(editor.removePageBreakBefore(DocumentPart{}, broken));
    EXPECT_EQ(find(kPageBreak).first, -1);

    // Steps back through the changes one at a time: the first undo restores the page break, the
    // second takes away the spacing but leaves the width of 40, which shows that size and spacing
    // are separate steps.
    editor.undo();
    EXPECT_EQ(find(kPageBreak).first, broken);
    editor.undo();
    EXPECT_EQ(find(rvsPicture).second.Picture.Spacing, 0);
    EXPECT_EQ(find(rvsPicture).second.Picture.Width, 40);
}

// What the item-property operations may change, of a picture, a line and a table.
struct ItemLook
{
    PictureInfo picture;
    LineInfo line;
    TableProperties table;
    std::shared_ptr<const Graphic> tableBackground;
    Qt::BrushStyle tableBrush = Qt::NoBrush;
    // Compares every member, so an operation that alters more than its own property fails the
    // test. The background graphic is compared by pointer: it has to be the same object.
    bool operator==(const ItemLook &) const = default;
};

// Declared ahead because the fixture takes it as its parameter type while its functions in turn
// take the fixture.
struct ItemPropertyCase;

// Items: 0 picture, 1 line, 2 table (2 x 2, yellow).
class RichEditorItemProperty : public RichEditorFixture,
                               public ::testing::WithParamInterface<ItemPropertyCase>
{
protected:
    void SetUp() override
    {
        RichEditorFixture::SetUp();
        ItemWriter w(editor.richDocument(), DocumentPart{});
        PictureInfo picture;
        picture.Graphic.graphic = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
        picture.Width = 20;
        picture.Height = 10;
        w.addPicture(picture, 0, true);
        w.addLine(LineInfo{clBlue, 3, LineStyle::Dashed}, 0);
        TableProperties table;
        table.Color = clYellow;
        table.BorderWidth = 2;
        w.addTable(2, 2, table, 0);
        // Needed for the later checks that nothing can be undone after a refusal, nor after the
        // single undo.
        editor.clearUndo();
    }

    // Hides the look() of the base fixture: this one returns the properties of the three items
    // instead of a letter string.
    ItemLook look()
    {
        const std::vector<RichItem> items = editor.richDocument().items();
        EXPECT_EQ(items.size(), 3u);
        // The expectation above only records a failure and goes on, so this return keeps the code
        // below from reading past the end of a shorter list.
        if (items.size() != 3)
            return {};
        QTextTable *t = items[2].Table;
        return {items[0].Picture,
                items[1].Line,
                editor.richDocument().tableProperties(t),
                editor.richDocument().tableBackground(t),
                t->format().background().style()};
    }

public:
    // Public so that the operations in the case list, which are not members, can reach it. The
    // table is looked up anew at each call.
    QTextTable *table() { return editor.richDocument().items()[2].Table; }
};

struct ItemPropertyCase
{
    const char *name;
    // The operation on the item it is meant for, and the same on an item of another kind.
    std::function<bool(RichEditor &, RichEditorItemProperty &)> operation;
    // Must be refused without any change and without leaving an undo step.
    std::function<bool(RichEditor &, RichEditorItemProperty &)> onOtherKind;
    // Applied to the snapshot taken before, it yields the expected state; everything it does not
    // mention has to stay equal.
    std::function<void(ItemLook &)> change;
};

// Each operation changes exactly its property, undoes in one step, and is refused read-only
// and for an item of another kind.
TEST_P(RichEditorItemProperty, ChangesOnlyItsPropertyInOneUndoStep)
{
    const ItemPropertyCase &c = GetParam();
    const ItemLook before = look();

    editor.setReadOnly(true);
    EXPECT_FALSE(c.operation(editor, *this));
    EXPECT_EQ(look(), before);
    editor.setReadOnly(false);
    EXPECT_FALSE(c.onOtherKind(editor, *this));
    EXPECT_EQ(look(), before);
    EXPECT_FALSE(editor.canUndo());

    ASSERT_TRUE(c.operation(editor, *this));
    ItemLook expected = before;
    c.change(expected);
    EXPECT_EQ(look(), expected);
    editor.undo();
    EXPECT_EQ(look(), before);
    EXPECT_FALSE(editor.canUndo());
}

// Hands out one shared object on every call, because the snapshots compare graphics by pointer.
// Two graphics made from the same bytes would count as different.
std::shared_ptr<const Graphic> tileGraphic()
{
    static const auto graphic = Graphic::fromBytes(GraphicKind::Bitmap, richtest::smallPng());
    return graphic;
}

// Item 0 is the picture, 1 the line and 2 the table, so each second function aims at the wrong
// kind. A width of 0 is raised to 1, and as that case passes the line's present colour, only the
// width differs. For the table background the wrong target is a table that belongs to another
// editor's document.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichEditorItemProperty,
    ::testing::Values(
        ItemPropertyCase{"PictureAlignment",
                         [](RichEditor &e, auto &) {
                             return e.setPictureVAlign(DocumentPart{}, 0, PictureVAlign::AbsMiddle);
                         },
                         [](RichEditor &e, auto &) {
                             return e.setPictureVAlign(DocumentPart{}, 1, PictureVAlign::AbsMiddle);
                         },
                         [](ItemLook &l) { l.picture.VAlign = PictureVAlign::AbsMiddle; }},
        ItemPropertyCase{
            "LineWidthAndColour",
            [](RichEditor &e, auto &) { return e.setLineProperties(DocumentPart{}, 1, 7, clRed); },
            [](RichEditor &e, auto &) { return e.setLineProperties(DocumentPart{}, 0, 7, clRed); },
            [](ItemLook &l) {
                l.line.Width = 7;
                l.line.Color = clRed;
            }},
        ItemPropertyCase{
            "LineWidthAtLeastOne",
            [](RichEditor &e, auto &) { return e.setLineProperties(DocumentPart{}, 1, 0, clBlue); },
            [](RichEditor &e, auto &) { return e.setLineProperties(DocumentPart{}, 2, 0, clBlue); },
            [](ItemLook &l) { l.line.Width = 1; }},
        ItemPropertyCase{"TableBackgroundPicture",
                         [](RichEditor &e, RichEditorItemProperty &f) {
                             return e.setTableBackground(f.table(), tileGraphic());
                         },
                         [](RichEditor &e, auto &) {
                             RichEditor other;
                             ItemWriter(other.richDocument(), DocumentPart{})
                                 .addTable(1, 1, TableProperties{}, 0);
                             return e.setTableBackground(other.richDocument().items()[0].Table,
                                                         tileGraphic());
                         },
                         [](ItemLook &l) {
                             l.tableBackground = tileGraphic();
                             l.tableBrush = Qt::TexturePattern;
                         }}),
    namedBy(&ItemPropertyCase::name));

// Removing the background picture gives the table its plain colour back, and later property
// changes keep a picture that is set.
TEST_F(RichEditorItemProperty, TableBackgroundSurvivesPropertyChangesAndGoes)
{
    ASSERT_TRUE(editor.setTableBackground(table(), tileGraphic()));
    TableProperties p = editor.richDocument().tableProperties(table());
    p.Color = clLime;
    // Goes through the document with the picture still set: the new colour is stored, but the
    // brush must stay a texture.
    editor.richDocument().setTableProperties(table(), p);
    EXPECT_EQ(table()->format().background().style(), Qt::TexturePattern);
    EXPECT_EQ(editor.richDocument().tableBackground(table()), tileGraphic());

    ASSERT_TRUE(editor.setTableBackground(table(), nullptr));
    EXPECT_EQ(table()->format().background().style(), Qt::SolidPattern);
    // Lime, the colour set while the picture covered it, and not the yellow the table began with.
    EXPECT_EQ(table()->format().background().color(), toQColor(clLime));
}

TEST_F(RichEditorFixture, DamagedNativeStreamKeepsTheSelection)
{
    writeSample();
    select(5, 9);
    // Input that cannot be read must be rejected before the selection is replaced: "Beta" stays
    // selected and there is nothing to undo.
    EXPECT_FALSE(editor.insertNative("not a document"));
    EXPECT_EQ(editor.selectedText(), "Beta");
    EXPECT_FALSE(editor.canUndo());
}

// A link shows its hover colour and the jump cursor under the mouse, and a click reports its
// target; plain text does neither.
TEST_F(RichEditorFixture, LinksHoverAndJump)
{
    TextStyle link = editor.styles().TextStyles[0];
    link.Jump = true;
    link.HoverColor = clRed;
    const int linkNo = editor.styles().addTextStyle(link);
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText("Plain text ", 0, 0, true);
    w.addText("the link", linkNo, 0, false, "https://example.org/");
    // The mouse positions below come from the laid out text, so the widget gets a size and is
    // shown first.
    editor.resize(400, 200);
    editor.show();
    std::vector<std::string> jumps;
    editor.OnJump = [&](const std::string &target) { jumps.push_back(target); };
    // Two pixels to the right of the caret's centre lands on the character after the position
    // instead of on the border between two characters. "Plain text " has 11 characters, so 14 lies
    // inside the link and 3 in the plain text.
    auto pointAt = [&](int position) {
        QTextCursor c(&editor.richDocument().textDocument());
        c.setPosition(position);
        return editor.cursorRect(c).center() + QPoint(2, 0);
    };
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent e(type,
                      at,
                      editor.viewport()->mapToGlobal(at),
                      Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        // Sent to the viewport, since that is the widget that receives the mouse events of a text
        // edit.
        QApplication::sendEvent(editor.viewport(), &e);
    };

    send(QEvent::MouseMove, pointAt(14));
    EXPECT_EQ(editor.hoveredLink(), "https://example.org/");
    EXPECT_EQ(editor.viewport()->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_EQ(editor.extraSelections().size(), 1);
    EXPECT_EQ(editor.extraSelections()[0].format.foreground().color(), QColor(Qt::red));
    send(QEvent::MouseButtonPress, pointAt(14));
    send(QEvent::MouseButtonRelease, pointAt(14));
    EXPECT_EQ(jumps, std::vector<std::string>{"https://example.org/"});

    // Leaving the link must undo each sign of hovering: the reported target, the extra selection
    // with the colour, and the cursor shape.
    send(QEvent::MouseMove, pointAt(3));
    EXPECT_EQ(editor.hoveredLink(), "");
    EXPECT_TRUE(editor.extraSelections().isEmpty());
    EXPECT_EQ(editor.viewport()->cursor().shape(), Qt::IBeamCursor);
    send(QEvent::MouseButtonPress, pointAt(3));
    send(QEvent::MouseButtonRelease, pointAt(3));
    // Still the one jump from before: the click on plain text added none.
    EXPECT_EQ(jumps.size(), 1u);
}

// The paste and key handlers see what comes in and can keep the editor from acting on it.
TEST_F(RichEditorFixture, PasteAndKeyHandlersCanTakeOver)
{
    writeSample();
    select(5, 5);
    bool allowPaste = false;
    int pastes = 0;
    // Captures allowPaste by reference, so the test can switch the answer between two pastes
    // without setting a new handler.
    editor.OnPaste = [&](bool &doDefault) {
        ++pastes;
        doDefault = allowPaste;
    };
    std::vector<int> keys;
    editor.OnKeyDown = [&](int &key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        if (key == Qt::Key_X)
            key = 0;
    };
    QGuiApplication::clipboard()->setText("pasted");

    editor.paste();
    EXPECT_TRUE(editor.toPlainText().startsWith("AlphaBetaGamma"))
        << editor.toPlainText().toStdString();
    allowPaste = true;
    editor.paste();
    EXPECT_TRUE(editor.toPlainText().startsWith("AlphapastedBeta"))
        << editor.toPlainText().toStdString();
    // The handler is asked on the refused paste as well as on the allowed one.
    EXPECT_EQ(pastes, 2);

    for (auto [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Y, "y"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
    }
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_X, Qt::Key_Y}));
    EXPECT_TRUE(editor.toPlainText().startsWith("AlphapastedyBeta"))
        << editor.toPlainText().toStdString();
}

// A drop asks its handler (not the paste handler) with where the drag began, and inserts only
// when the handler lets it.
TEST_F(RichEditorFixture, DropAsksItsHandler)
{
    writeSample();
    editor.resize(400, 200);
    editor.show();
    int pastes = 0;
    // Installed only to show that it is not called; a drop has its own handler.
    editor.OnPaste = [&](bool &) { ++pastes; };
    std::vector<bool> fromHere;
    bool allow = false;
    editor.OnDrop = [&](const QMimeData &data, bool fromThisDocument, bool &doDefault) {
        EXPECT_EQ(data.text(), "dropped");
        fromHere.push_back(fromThisDocument);
        doDefault = allow;
    };
    QMimeData data;
    data.setText("dropped");
    // Sends the drag enter before the drop, as a real drag would. The point is the start of the
    // document, where a cursor made from the document stands.
    auto drop = [&] {
        const QPoint at
            = editor.cursorRect(QTextCursor(&editor.richDocument().textDocument())).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &e);
    };

    drop();
    EXPECT_FALSE(editor.toPlainText().contains("dropped"));
    allow = true;
    drop();
    EXPECT_TRUE(editor.toPlainText().contains("dropped"));
    // False both times, as these events do not stem from a drag begun in this editor.
    EXPECT_EQ(fromHere, (std::vector<bool>{false, false}));
    EXPECT_EQ(pastes, 0);
}

TEST(RichEditorWidget, HasAnAccessibleNameAndTheDocumentsSheet)
{
    RichEditor editor;
    EXPECT_FALSE(editor.accessibleName().isEmpty());
    // The cast selects the document() of QTextEdit, so the check is that the widget shows the very
    // document that richDocument() works on, not a copy.
    EXPECT_EQ(&editor.richDocument().textDocument(), static_cast<QTextEdit &>(editor).document());
    editor.setMargins(RVRect{5, 6, 7, 8});
    EXPECT_EQ(editor.margins(), (RVRect{5, 6, 7, 8}));
    // Typing must set the modified state by itself; only then does clearing it below prove
    // anything.
    editor.insertTextAsTyped("x");
    EXPECT_TRUE(editor.modified());
    editor.setModified(false);
    EXPECT_FALSE(editor.modified());
}

} // namespace
