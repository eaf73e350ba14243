/*
 * Checks spelling inside the rich text editor: the words it hands out, replacing and undoing them,
 * and the live marks under misspelt ones. RichSpelling builds a document with nested tables and
 * connects the editor's spelling callback to a fixture checker, so marks follow that checker's
 * dictionary. The marks are read back from the block layouts after pending events have run. The
 * last test builds a long document of its own to see that words outside the view are left
 * unchecked until they are scrolled to.
 */
#include "SpellFixture.h"
#include "support/WidgetEvents.h"

#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellCheck.h"
#include "platform/spell/TextEditAccess.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

using platform::Cp1252;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichEditor;
using platform::TableProperties;
using platform::spell::TextWord;

namespace {

// "Haus Brif", a table of "gehen Strase" | (a nested table of "Briefe Husee"), "Gr\xF6\xDFe";
// the editor's live marks come from the fixture dictionary.
struct RichSpelling
{
    // Declared before the editor and therefore destroyed after it, so the callback installed below
    // does not outlive the checker it uses.
    spelltest::Checker spell;
    RichEditor editor;

    RichSpelling()
    {
        // This writer fills the top level, including the word after the table, before the cells
        // get their text. The order of writing thus differs from the order in the document, and a
        // word list sorted by time of insertion would fail the first test.
        ItemWriter w(editor.richDocument(), DocumentPart{});
        w.addText("Haus Brif", 0, 0, true);
        QTextTable *outer = w.addTable(1, 2, TableProperties{}, 0);
        w.addText(Cp1252::toQString("Gr\xF6\xDF"
                                    "e"),
                  0,
                  0,
                  true);
        ItemWriter(editor.richDocument(), DocumentPart{outer, 0, 0})
            .addText("gehen Strase", 0, 0, true);
        // The nested table sits in the second column of the outer one, so its words come after
        // those of the first column.
        QTextTable *nested = ItemWriter(editor.richDocument(), DocumentPart{outer, 0, 1})
                                 .addTable(1, 1, TableProperties{}, 0);
        ItemWriter(editor.richDocument(), DocumentPart{nested, 0, 0})
            .addText("Briefe Husee", 0, 0, true);
        // Drops the steps made by building the document. The tests rely on canUndo() being false
        // until they change something themselves.
        editor.clearUndo();
        // Captures `this`, so the fixture must stay at its address while the editor can ask. The
        // second argument is not needed for the verdict.
        editor.OnSpellingCheck = [this](const std::string &word, int, bool &misspelled) {
            TextWord w;
            w.word = word;
            misspelled = spell.checker.isMisspelled(w);
        };
    }

    // Returns the marked words in document order. Events are processed first because live checking
    // does its work in the event loop, so reading the layout straight away could show an earlier
    // state.
    std::vector<std::string> marked()
    {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        const QTextDocument &doc = editor.richDocument().textDocument();
        // Walking the blocks also visits those inside table cells. formats() holds the ranges laid
        // over the text for display, apart from the document's own character formats, and their
        // start counts from the beginning of the block.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    out.push_back(Cp1252::fromQString(b.text().mid(r.start, r.length)));
        return out;
    }
};

} // namespace

TEST(RichTextSpellingTest, WordsComeInDocumentOrderAndAChangeIsOneStepThatReadOnlyRefuses)
{
    RichSpelling f;
    std::vector<std::string> words;
    for (const TextWord &w : f.editor.textAccess().words())
        words.push_back(w.word);
    EXPECT_EQ(words,
              (std::vector<std::string>{"Haus",
                                        "Brif",
                                        "gehen",
                                        "Strase",
                                        "Briefe",
                                        "Husee",
                                        "Gr\xF6\xDF"
                                        "e"}));

    // Word 3, counted from 0, is "Strase". Its position stays usable for the second attempt
    // because the refused one leaves the text as it was.
    const TextWord strase = f.editor.textAccess().words()[3];
    f.editor.setReadOnly(true);
    f.editor.textAccess().replace(strase.position,
                                  strase.length,
                                  "Stra\xDF"
                                  "e");
    EXPECT_FALSE(f.editor.toPlainText().contains(Cp1252::toQString("Stra\xDF"
                                                                   "e")));
    // An empty undo list shows that the refused replacement was not recorded either.
    EXPECT_FALSE(f.editor.canUndo());

    f.editor.setReadOnly(false);
    f.editor.textAccess().replace(strase.position,
                                  strase.length,
                                  "Stra\xDF"
                                  "e");
    EXPECT_TRUE(f.editor.toPlainText().contains(Cp1252::toQString("gehen Stra\xDF"
                                                                  "e")));
    // One undo restores the old word, and canUndo() being false afterwards proves that the
    // replacement was a single step and not a deletion plus an insertion.
    EXPECT_TRUE(f.editor.textAccess().undoLastChange());
    EXPECT_TRUE(f.editor.toPlainText().contains(QStringLiteral("gehen Strase")));
    EXPECT_FALSE(f.editor.canUndo());
}

TEST(RichTextSpellingTest, LiveMarksSitOnTheMisspeltWordsAndIgnoreAllOrAddTakeThemOff)
{
    RichSpelling f;
    f.editor.startLiveSpelling();
    EXPECT_EQ(f.marked(), (std::vector<std::string>{"Brif", "Strase", "Husee"}));

    // No new start is needed: the checker's change alone must take the marks off once events have
    // run.
    f.spell.checker.ignoreAll("Strase");
    EXPECT_EQ(f.marked(), (std::vector<std::string>{"Brif", "Husee"}));
    ASSERT_TRUE(f.spell.checker.addWord("Husee"));
    EXPECT_EQ(f.marked(), (std::vector<std::string>{"Brif"}));
}

TEST(RichTextSpellingTest, TheMisspeltWordAtTheCaretIsTheCheckersVerdict)
{
    RichSpelling f;
    struct Case
    {
        int offset; // in "Haus Brif"
        bool misspelt;
        std::string word;
    };
    // In "Haus Brif" the second word covers offsets 5 to 8, so a caret at 7 is inside the misspelt
    // word and one at 2 is inside a correct one.
    for (const Case &c : {Case{7, true, "Brif"}, Case{2, false, ""}}) {
        f.editor.setCaretCharCount(c.offset);
        TextWord word;
        // Starts at -1, a value other than the expected 0, so the check below also proves that the
        // call filled it in.
        int styleNo = -1;
        EXPECT_EQ(f.spell.checker.live().misspeltWordAtCaret(f.editor.textAccess(), word, styleNo),
                  c.misspelt);
        if (c.misspelt) {
            EXPECT_EQ(word.word, c.word);
            EXPECT_EQ(styleNo, 0);
        }
    }
    // The delimiters that end a word before the caret: not the apostrophe.
    const std::string &delimiters = f.editor.Delimiters;
    // \x84 and \x93 are the opening and closing German quotation marks in Windows-1252.
    for (const char ch : std::string(" .,;:!?()\"-\x84\x93"))
        EXPECT_NE(delimiters.find(ch), std::string::npos) << ch;
    // Were the apostrophe a delimiter, a word containing one would be split in two.
    EXPECT_EQ(delimiters.find('\''), std::string::npos);
}

// A long text is checked where it is seen: a paragraph far down is not asked about until it
// is scrolled into view, and then its misspelt word is marked.
TEST(RichTextSpellingTest, AMisspeltWordFarDownIsMarkedOnceScrolledIntoView)
{
    // With two words in each paragraph this makes 6,000 words, and paragraph 2900 lies far below
    // what a view 300 pixels high can show.
    constexpr int kParagraphs = 3000;
    constexpr int kFar = 2900;
    spelltest::Checker spell;
    RichEditor editor;
    editor.resize(400, 300);
    QTextDocument &doc = editor.richDocument().textDocument();
    {
        QTextCursor batch(&doc);
        // Joins the 3,000 insertions into one edit, so the document reports its change once at the
        // end and not after each paragraph.
        batch.beginEditBlock();
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (int n = 0; n < kParagraphs; ++n)
            w.addText(n == kFar ? "Haus Brif" : "Haus Haus", 0, 0, true);
        batch.endEditBlock();
    }
    int asked = 0;
    editor.OnSpellingCheck = [&](const std::string &word, int, bool &misspelled) {
        ++asked;
        TextWord w;
        w.word = word;
        misspelled = spell.checker.isMisspelled(w);
    };
    const QTextBlock far = doc.findBlockByNumber(kFar);
    // Makes sure that block numbers and the loop counter agree; an extra block at the start would
    // shift them and `far` would be the wrong paragraph.
    ASSERT_EQ(far.text(), QStringLiteral("Haus Brif"));
    const auto marks = [&far] {
        std::vector<std::string> out;
        for (const QTextLayout::FormatRange &r : far.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out.push_back(Cp1252::fromQString(far.text().mid(r.start, r.length)));
        return out;
    };
    editor.show();
    editor.startLiveSpelling();
    // Waits until checking has begun. Without this, the missing marks below would prove nothing,
    // since no word might have been asked about yet.
    ASSERT_TRUE(testsupport::waitFor([&] { return asked > 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(marks().empty());
    // Far fewer than the text's 6,000 words.
    EXPECT_LT(asked, kParagraphs);

    // Placing the caret in the paragraph gives ensureCursorVisible something to scroll to.
    editor.setTextCursor(QTextCursor(far));
    editor.ensureCursorVisible();
    EXPECT_TRUE(testsupport::waitFor([&] { return !marks().empty(); }));
    EXPECT_EQ(marks(), std::vector<std::string>{"Brif"});
}
