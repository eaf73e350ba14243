/*
 * Checks the bullets, numbering and list gallery commands by what they leave in the document: the
 * list number of each paragraph, the marker texts and the number of list styles. The fixture
 * writes short numbered paragraphs and selects them by index; the commands then run through
 * UpdateWith and ExecuteWith. A central theme is when a command adds a list style and when it
 * takes an existing one, so many tests compare the style count before and after. Gallery tests
 * register their answer to the dialog before running the command.
 */
#include "TableCommandFixture.h"

#include "editor/commands/RVActionList.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/editorpack/TfrmRVListGallery.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichLists.h"

#include "support/DialogDriver.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTextBlock>

using namespace office;
using editortest::TableCommandTest;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichLists;

namespace {

class ListCommandTest : public TableCommandTest
{
protected:
    // Paragraphs "P0".."Pn-1".
    void paragraphs(int count)
    {
        // Each paragraph is two characters plus its end for up to ten paragraphs, so block n
        // starts at position 3n. The undo stack is emptied afterwards to leave only what the
        // commands add.
        ItemWriter w(editor->richDocument(), DocumentPart{});
        for (int i = 0; i < count; ++i)
            w.addText(QStringLiteral("P%1").arg(i), 0, 0, true);
        editor->clearUndo();
    }
    QTextBlock block(int n) { return editor->richDocument().textDocument().findBlockByNumber(n); }
    void select(int from, int to)
    {
        // A block's length includes its paragraph end, hence the -1: the selection stops behind
        // the last character and does not reach into the next paragraph. For example, select(0, 1)
        // on "P0" and "P1" covers 0 to 3 + 3 - 1 = 5.
        QTextCursor c(&editor->richDocument().textDocument());
        c.setPosition(block(from).position());
        c.setPosition(block(to).position() + block(to).length() - 1, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
    // The marker text of each paragraph ("" outside lists).
    std::vector<QString> markerTexts()
    {
        // The result has one entry per paragraph, listed or not, so comparing whole vectors also
        // proves that plain paragraphs got no marker.
        const auto markers = RichLists::markers(editor->richDocument());
        std::vector<QString> texts;
        for (QTextBlock b = block(0); b.isValid(); b = b.next()) {
            texts.emplace_back();
            for (const auto &[listed, text] : markers)
                if (listed == b)
                    texts.back() = text;
        }
        return texts;
    }
    // Gives -1 for a paragraph outside lists; otherwise the number is an index into ListStyles.
    int listNo(int paragraph) { return RichLists::marker(block(paragraph)).ListNo; }
    std::size_t listStyleCount() { return editor->styles().ListStyles.size(); }
};

const QString one = QStringLiteral("1.");
const QString two = QStringLiteral("2.");
const QString three = QStringLiteral("3.");

} // namespace

TEST_F(ListCommandTest, SeparateBlocksCountOnTheirOwnAndAnAdjacentParagraphContinues)
{
    paragraphs(6);
    TrvActionParaNumbering numbering;
    const std::size_t before = listStyleCount();
    select(0, 1);
    numbering.ExecuteWith(editor);
    ASSERT_EQ(listStyleCount(), before + 1);
    // This reference is read only before the next command runs, because that one appends another
    // style and may move the stored elements.
    const platform::ListStyle &added = editor->styles().ListStyles.back();
    EXPECT_EQ(added.StyleName, "2");
    EXPECT_FALSE(added.Standard);
    EXPECT_TRUE(added.OneLevelPreview);
    EXPECT_EQ(added.Levels, numbering.ListLevels);

    // P2 stays plain between the two blocks. The new block therefore needs a style of its own,
    // since sharing the first one's list number would make it count on with 3 and 4.
    select(3, 4); // a plain paragraph between
    numbering.ExecuteWith(editor);
    EXPECT_EQ(listStyleCount(), before + 2);
    EXPECT_NE(listNo(3), listNo(0));
    EXPECT_EQ(markerTexts(), (std::vector<QString>{one, two, {}, one, two, {}}));

    // P5 directly follows P4, so it takes over that list's number and continues with 3 without a
    // new style.
    select(5, 5); // right after the second list: it goes on
    numbering.ExecuteWith(editor);
    EXPECT_EQ(listStyleCount(), before + 2);
    EXPECT_EQ(listNo(5), listNo(3));
    EXPECT_EQ(markerTexts(), (std::vector<QString>{one, two, {}, one, two, three}));
}

TEST_F(ListCommandTest, ARemovedListsStyleIsReusedAndASecondClickRemovesTheList)
{
    paragraphs(4);
    TrvActionParaNumbering numbering;
    const std::size_t before = listStyleCount();
    select(0, 0);
    numbering.ExecuteWith(editor);
    ASSERT_EQ(listStyleCount(), before + 1);
    // The number is kept to show below that removing the list leaves its style in the table, where
    // the next numbering picks it up again.
    const int first = listNo(0);
    // a second click on the numbered paragraph removes the list
    numbering.ExecuteWith(editor);
    EXPECT_EQ(listNo(0), -1);
    // P3 is not next to any list, so the unchanged style count can only come from reusing the
    // style that no paragraph refers to any more.
    select(3, 3);
    numbering.ExecuteWith(editor);
    EXPECT_EQ(listStyleCount(), before + 1);
    EXPECT_EQ(listNo(3), first);

    TrvActionParaBullets bullets;
    // P0 to P2 are plain again at this point and P3, which is numbered, is left out, so the switch
    // starts unchecked and turns checked once all three share the bullet list.
    select(0, 2);
    bullets.UpdateWith(editor);
    EXPECT_FALSE(bullets.isChecked());
    bullets.ExecuteWith(editor);
    for (int p = 0; p < 3; ++p)
        EXPECT_GE(listNo(p), 0);
    bullets.UpdateWith(editor);
    EXPECT_TRUE(bullets.isChecked());
    bullets.ExecuteWith(editor);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(listNo(p), -1);
    // bullets look for any equal style: applying them again adds none
    const std::size_t styles = listStyleCount();
    bullets.ExecuteWith(editor);
    EXPECT_EQ(listStyleCount(), styles);
}

TEST_F(ListCommandTest, TheSwitchIsCheckedOnlyForOneListWithItsLevels)
{
    paragraphs(3);
    TrvActionParaNumbering numbering;
    TrvActionParaBullets bullets;
    platform::ListStyle numbered;
    numbered.Levels = numbering.ListLevels;
    // Two styles with equal levels but different numbers. They are applied through RichLists
    // because the numbering command would let P1 continue the list of P0, and the case of two
    // adjacent lists would never arise.
    const int a = editor->styles().addListStyle(numbered);
    const int b = editor->styles().addListStyle(numbered);
    select(0, 0);
    RichLists(*editor).applyListStyle(a, 0, 1, false, false);
    select(1, 1);
    RichLists(*editor).applyListStyle(b, 0, 1, false, false);

    struct Case
    {
        const char *name;
        int from, to;
        bool numberingChecked;
    };
    // Equal levels are not enough for a checked switch: P0 and P1 look alike but belong to lists a
    // and b. One plain paragraph in the selection also unchecks it.
    const Case cases[] = {
        {"one paragraph of one list", 0, 0, true},
        {"two lists with equal levels", 0, 1, false},
        {"a list and a plain paragraph", 1, 2, false},
        {"a plain paragraph", 2, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.from, c.to);
        numbering.UpdateWith(editor);
        bullets.UpdateWith(editor);
        EXPECT_TRUE(numbering.isEnabled());
        EXPECT_EQ(numbering.isChecked(), c.numberingChecked);
        EXPECT_FALSE(bullets.isChecked()); // other levels
    }
    // Switching off the panel's actions disables the command even though it was enabled for every
    // selection above.
    panel.setActionsEnabled(false);
    numbering.UpdateWith(editor);
    EXPECT_FALSE(numbering.isEnabled());
    panel.setActionsEnabled(true);
}

TEST_F(ListCommandTest, TheGallerysBulletListIsWhatTheBulletsSwitchAppliesAfterwards)
{
    paragraphs(3);
    QObject owner;
    // Both commands have the same owner, and nothing else connects them in this test. The
    // gallery's choice still has to arrive in the levels of the bullets command.
    auto *gallery = new TrvActionParaList(&owner);
    auto *bullets = new TrvActionParaBullets(&owner);
    const TRVListLevelCollection defaults = bullets->ListLevels;
    const platform::ListStyle &circle = platform::TfrmRVListGallery::BulletLists()[2];
    // Without this check the later comparison of the bullets command's levels could succeed
    // although the gallery had changed nothing.
    ASSERT_NE(circle.Levels, defaults);

    QObject answers;
    testsupport::whenShown<platform::TfrmRVListGallery>(
        [](platform::TfrmRVListGallery &f) {
            f.pcGallery->setCurrentIndex(0);
            // Row 0 is "none", so the rows are shifted by one against BulletLists(): row 3 is
            // entry 2, the circle list.
            f.lstBullets->setCurrentRow(3); // after "none"
            f.accept();
        },
        &answers);
    select(0, 0);
    gallery->ExecuteWith(editor);
    ASSERT_GE(listNo(0), 0);
    EXPECT_EQ(editor->styles().ListStyles[static_cast<std::size_t>(listNo(0))].Levels,
              circle.Levels);
    EXPECT_EQ(bullets->ListLevels, circle.Levels);

    // P1 between them is plain, yet P2 gets the list number of P0. Bullets have no count to keep
    // apart, so an equal style is shared where numbering would start a new one.
    select(2, 2);
    bullets->ExecuteWith(editor);
    EXPECT_EQ(listNo(2), listNo(0));

    // "none" removes the list of the selected paragraphs
    testsupport::whenShown<platform::TfrmRVListGallery>(
        [](platform::TfrmRVListGallery &f) {
            f.pcGallery->setCurrentIndex(0);
            f.lstBullets->setCurrentRow(0);
            f.accept();
        },
        &answers);
    // Only P0 is selected, so P2 must keep its bullets although both used the same style.
    select(0, 0);
    gallery->ExecuteWith(editor);
    EXPECT_EQ(listNo(0), -1);
    EXPECT_GE(listNo(2), 0);
}

TEST_F(ListCommandTest, OnAReadOnlyEditorNoCommandAddsAStyleOrMarksTheDocumentModified)
{
    paragraphs(3);
    TrvActionParaNumbering numbering;
    select(0, 0);
    numbering.ExecuteWith(editor);
    ASSERT_GE(listNo(0), 0);
    // The baseline is taken once P0 is numbered and the modified flag is cleared; from here on the
    // count, the saved bytes and the flag must stay as they are.
    editor->setModified(false);
    editor->setReadOnly(true);
    const std::string bytes = platform::SaveNative(editor->richDocument());
    const std::size_t styles = listStyleCount();

    QObject owner;
    auto *gallery = new TrvActionParaList(&owner);
    auto *bullets = new TrvActionParaBullets(&owner);
    QObject answers;
    // Should the gallery open, it chooses a numbered list no paragraph uses.
    testsupport::whenShown<platform::TfrmRVListGallery>(
        [](platform::TfrmRVListGallery &f) {
            f.pcGallery->setCurrentIndex(1);
            f.lstNumbering->setCurrentRow(2);
            f.accept();
        },
        &answers);
    struct Case
    {
        const char *name;
        TrvCustomAction *action;
        int paragraph;
    };
    // The cases run one after another on the same document. They cover setting a list, removing
    // one and replacing one, each of which would show in a writable editor.
    const Case cases[] = {
        {"bullets on a plain paragraph", bullets, 2},
        {"numbering on a plain paragraph", &numbering, 2},
        {"numbering on the numbered paragraph", &numbering, 0},
        {"bullets on the numbered paragraph", bullets, 0},
        {"the gallery", gallery, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.paragraph, c.paragraph);
        c.action->UpdateWith(editor);
        c.action->ExecuteWith(editor);
        // The style count is checked separately from the paragraphs, since a command could add a
        // style and then fail to apply it.
        EXPECT_EQ(listStyleCount(), styles);
        EXPECT_EQ(platform::SaveNative(editor->richDocument()), bytes);
        EXPECT_FALSE(editor->modified());
    }
}

TEST_F(ListCommandTest, DefaultLevelsAndCaptions)
{
    TrvActionParaBullets bullets;
    TrvActionParaNumbering numbering;
    TrvActionParaList gallery;
    ASSERT_EQ(bullets.ListLevels.size(), 9u);
    ASSERT_EQ(numbering.ListLevels.size(), 9u);
    const char *fonts[] = {"Symbol", "Courier New", "Wingdings"};
    const char *marks[] = {"\xB7", "o", "\xA7"};
    // The bullet fonts and marks repeat every three levels while the indents keep growing. Level
    // 4, for example, has 4 % 3 = 1, so "Courier New" with "o" and charset 0, a marker indent of
    // 192 and a left indent of 216.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const platform::ListLevel &b = bullets.ListLevels[static_cast<std::size_t>(i)];
        const platform::ListLevel &n = numbering.ListLevels[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.LeftIndent, 24 + 48 * i);
        EXPECT_EQ(b.MarkerIndent, 48 * i);
        EXPECT_EQ(b.FontName, fonts[i % 3]);
        EXPECT_EQ(b.FormatString, marks[i % 3]);
        EXPECT_EQ(b.FontCharset, i % 3 == 1 ? 0 : 2);
        EXPECT_EQ(b.FontSize, 12);
        EXPECT_EQ(n.ListType, platform::ListKind::Decimal);
        EXPECT_EQ(n.LeftIndent, 24 + 48 * i);
        // The format refers to the level's own zero-based index, so level 0 has "%0:s." and level
        // 4 has "%4:s.".
        EXPECT_EQ(n.FormatString, "%" + std::to_string(i) + ":s.");
        EXPECT_EQ(n.FontSize, 10);
    }
    // The caption's message number is listed; the hint is the message right after it, 67 for the
    // gallery.
    const std::pair<TrvCustomAction *, int> captions[]
        = {{&gallery, 66}, {&bullets, 68}, {&numbering, 70}};
    for (const auto &[action, message] : captions) {
        EXPECT_EQ(action->Caption(), platform::RvaText(message));
        EXPECT_EQ(action->Hint(), platform::RvaText(message + 1));
    }
}
