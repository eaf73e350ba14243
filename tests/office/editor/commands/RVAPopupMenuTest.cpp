/*
 * Exercises a popup menu that is built from the word at the caret and a list of commands, and the
 * automatic correction of the word before the caret. The fixture connects the one spell checker
 * instance, a control panel, an editor with live marks and the menu. Tests place the caret, call
 * Popup and then read or click the built items, checking the effect on the text, the marks and the
 * checker's accepted words. The checker is shared state, so it is set up before each test and
 * released after it.
 */
#include "support/SpellDictionary.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVAPopupMenu.h"
#include "editor/commands/RVActions.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/menus/MenuRouting.h"

#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace office;
using platform::Cp1252;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichEditor;
using platform::spell::SpellChecker;
using platform::spell::TextWord;

namespace {

// The program's one spell component over the fixture dictionary (Haus, Brief, gehen, ...) with
// a custom dictionary to add to; an editor with live marks from it and the control panel
// holding it.
class RVAPopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::writeSpellDictionary(dir.path(), "de_XX", false);
        SpellChecker &spell = SpellChecker::instance();
        spell.setAppDir(dir.path());
        spell.setDictionaryFolder(dir.path());
        spell.setInternalWordList(dir.file("IG_EX.DIC"));
        spell.setLearningFile("  %AppDir%\\Tarvo_sp.adl");
        spell.readConfig();
        // These settings follow readConfig so that what it loads can't replace them, and precede
        // reloadDictionaries so that the reload works with them.
        spell.config().folders = {dir.path()};
        spell.config().activeMainDictionaries = {"de_XX.dic"};
        spell.config().activeCustomDictionary = "%ConfigID%.adu";
        spell.reloadDictionaries();
        InitRVActions();
        panel.setRVAddictSpell3(&spell);
        panel.setDefaultControl(&editor);

        // The tests' caret numbers refer to this text: "Haus" covers 0 to 4, "Brif" 5 to 9,
        // "gehen" 10 to 15 and "Husee" 16 to 21. So 1, 7 and 19 each lie inside a word.
        ItemWriter(editor.richDocument(), DocumentPart{})
            .addText("Haus Brif gehen Husee", 0, 0, true);
        // Leaves the initial text out of the undo history, so an undo in a test takes back only
        // what that test did.
        editor.clearUndo();
        // Asks the checker anew for each word, so a word accepted during a test stops counting as
        // misspelt. The hook is in place before live spelling starts.
        editor.OnSpellingCheck = [](const std::string &word, int, bool &misspelled) {
            TextWord w;
            w.word = word;
            misspelled = SpellChecker::instance().isMisspelled(w);
        };
        editor.startLiveSpelling();
        menu.PopupComponent = &editor;
        menu.setActionList(&actions);
    }
    void TearDown() override
    {
        // A test that never opened the menu may have no window to close.
        if (menu.Window())
            menu.Window()->close();
        DoneRVActions();
        SpellChecker::release();
    }

    // The captions of the built items, "-" for a separator, "*" before a bold (default) one.
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu.Items()->Count(); ++i) {
            widgets::TMenuItem *item = menu.Items()->Items(i);
            out.push_back((item->Default() ? "*" : "") + item->Caption());
        }
        return out;
    }
    // Compares the whole caption, including any "&", and returns the first match, or null if there
    // is none.
    widgets::TMenuItem *item(const std::string &caption)
    {
        for (int i = 0; i < menu.Items()->Count(); ++i)
            if (menu.Items()->Items(i)->Caption() == caption)
                return menu.Items()->Items(i);
        return nullptr;
    }
    std::vector<std::string> marked()
    {
        // Lets pending events run first, so that marks changed by a click are up to date when they
        // are read.
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        // Only the first paragraph is read, which is enough for the fixture's one-line text. The
        // marks are looked up in the layout's extra formats, not in the document's own character
        // formats.
        const QTextBlock b = editor.richDocument().textDocument().begin();
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out.push_back(Cp1252::fromQString(b.text().mid(r.start, r.length)));
        return out;
    }
    static void expectSoundSeparators(const std::vector<std::string> &items)
    {
        // An empty list passes, so tests that expect entries check for them separately.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] != "-")
                continue;
            EXPECT_NE(i, 0u) << "leading separator";
            EXPECT_NE(i + 1, items.size()) << "trailing separator";
            if (i + 1 < items.size()) {
                EXPECT_NE(items[i + 1], "-") << "two separators";
            }
        }
    }

    // Members are destroyed in reverse order: the menu, which points to the editor and the action
    // list, goes before both, and the directory with the dictionaries goes last.
    testsupport::TempDir dir;
    TRVAControlPanel panel;
    RichEditor editor;
    platform::TActionList actions;
    TRVAPopupMenu menu;
    const std::string ignoreAll = platform::RvaText(630);
    const std::string add = platform::RvaText(631);
};

} // namespace

TEST_F(RVAPopupMenuTest, AMisspeltWordGivesTheFirstSuggestionsInBoldThenIgnoreAndAdd)
{
    EXPECT_EQ(ignoreAll, "&Alle ignorieren");
    // The caption is in Windows-1252, one byte per umlaut. Each escape is followed by a letter
    // that is no hex digit, so it ends where intended.
    EXPECT_EQ(add, "&Zum W\xF6rterbuch hinzuf\xFCgen");
    EXPECT_EQ(menu.Caption(), "Text bearbeiten");
    EXPECT_EQ(menu.Color(), platform::clYellow);
    // Learned replacements come first, so the word has three suggestions at least.
    SpellChecker &spell = SpellChecker::instance();
    spell.learn("Brif", "Bri&ef");
    spell.learn("Brif", "Briefe");
    // Fetched after the two learn calls, so the list contains the learned replacements and can
    // serve as the expected order.
    const std::vector<std::string> all = spell.suggestions("Brif");
    // Three are needed for the limit of two below to cut something off.
    ASSERT_GE(all.size(), 3u);

    menu.setMaxSuggestionsCount(2);
    editor.setCaretCharCount(7); // in "Brif"
    const QPoint at = editor.mapToGlobal(QPoint(10, 10));
    menu.Popup(at.x(), at.y());
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"*" + all[0], "*" + all[1], "-", ignoreAll, add}));
    ASSERT_TRUE(menu.Window());
    EXPECT_TRUE(menu.Window()->isVisible());
    EXPECT_EQ(menu.Helper().StyleNo, 0);

    // Choosing the suggestion written with "&" inserts it without, as one undo step.
    widgets::TMenuItem *withAmpersand = item("Bri&ef");
    // The lookup succeeds only if this learned replacement is among the two suggestions shown.
    ASSERT_NE(withAmpersand, nullptr);
    withAmpersand->Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Haus Brief gehen Husee"));
    // The replaced word has lost its mark while the other misspelt word keeps its own.
    EXPECT_EQ(marked(), std::vector<std::string>{"Husee"});
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Haus Brif gehen Husee"));
    // Puts "Brief" back, so the menu, still built for "Brif", no longer fits the text.
    editor.redo();

    // The word changed meanwhile: another click on the old menu's items does nothing.
    editor.setCaretCharCount(7);
    // The old items are still there because nothing has rebuilt the menu since.
    ASSERT_NE(item(all[1]), nullptr);
    item(all[1])->Click();
    item(ignoreAll)->Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Haus Brief gehen Husee"));
    // Shows that the outdated ignore entry didn't reach the checker either; the unchanged text
    // alone wouldn't reveal that.
    EXPECT_FALSE(spell.isWordAccepted("Brif"));
    EXPECT_EQ(marked(), std::vector<std::string>{"Husee"});
}

TEST_F(RVAPopupMenuTest, IgnoreAllAndAddTakeTheMarkOffTheWord)
{
    EXPECT_EQ(marked(), (std::vector<std::string>{"Brif", "Husee"}));
    editor.setCaretCharCount(7);
    menu.Popup(0, 0);
    ASSERT_NE(item(ignoreAll), nullptr);
    item(ignoreAll)->Click();
    EXPECT_EQ(marked(), std::vector<std::string>{"Husee"});

    editor.setCaretCharCount(19); // in "Husee"
    menu.Popup(0, 0);
    ASSERT_NE(item(add), nullptr);
    item(add)->Click();
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(SpellChecker::instance().isWordAccepted("Husee"));

    // Nothing misspelt at the caret any more: no spelling entries, no separator alone.
    menu.Popup(0, 0);
    // The attached action list holds no commands, so with "Husee" accepted there is nothing left
    // to show.
    EXPECT_TRUE(captions().empty());
}

TEST_F(RVAPopupMenuTest, NoBuildShowsTwoSeparatorsInARowOrOneAtTheEnd)
{
    struct Case
    {
        const char *name;
        int caret;
        bool actionList;
        bool handlers;
        std::vector<std::string> suggestions; // from the event when `handlers`
        // The expected number of entries. For the engine's suggestions the 0 means "not checked",
        // since their number depends on the dictionary.
        std::size_t count;
    };
    // Without suggestions the event cases leave ignore and add, 2 entries and no separator. One
    // suggestion makes it 4: the suggestion, "-", ignore and add. Without an action list the menu
    // is empty even on a misspelt word.
    const Case cases[] = {
        {"no action list", 7, false, false, {}, 0},
        {"a correct word", 1, true, false, {}, 0},
        {"the engine's suggestions", 7, true, false, {}, 0},
        {"no suggestion from the event", 7, true, true, {}, 2},
        {"one suggestion from the event", 7, true, true, {"Brief"}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        menu.setActionList(c.actionList ? &actions : nullptr);
        std::vector<std::string> ignored;
        if (c.handlers) {
            menu.OnLiveSpellGetSuggestions = [&c](QObject *,
                                                  RichEditor &,
                                                  const std::string &word,
                                                  int,
                                                  std::vector<std::string> &s) {
                EXPECT_EQ(word, "Brif");
                s = c.suggestions;
            };
            menu.OnLiveSpellIgnoreAll
                = [&ignored](QObject *, RichEditor &, const std::string &w, int) {
                      ignored.push_back(w);
                  };
        } else {
            // Clears both events so that these cases get their answers from the engine.
            menu.OnLiveSpellGetSuggestions = nullptr;
            menu.OnLiveSpellIgnoreAll = nullptr;
        }
        editor.setCaretCharCount(c.caret);
        menu.Popup(0, 0);
        const std::vector<std::string> items = captions();
        expectSoundSeparators(items);
        // Skips the count only for the engine case: its count is 0, it has an action list and its
        // caret is at 7.
        if (c.count > 0 || !c.actionList || c.caret == 1) {
            EXPECT_EQ(items.size(), c.count);
        }
        if (c.handlers) {
            item(ignoreAll)->Click();
            EXPECT_EQ(ignored, std::vector<std::string>{"Brif"}); // the event, not the engine
            // Because the event took the place of the engine, "Brif" stays misspelt and the next
            // case can use it again.
            EXPECT_FALSE(SpellChecker::instance().isWordAccepted("Brif"));
        }
    }
    // The operations themselves.
    menu.ClearItems();
    // A separator is dropped when the list is empty, and likewise directly after another one. A
    // single trailing one stays until DeleteTrailingSeparator removes it, as the steps below show.
    menu.AddSeparator();
    EXPECT_TRUE(captions().empty());
    menu.AddClickItem("Eins", false, [](widgets::TMenuItem *) {});
    menu.AddSeparator();
    menu.AddSeparator();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Eins", "-"}));
    menu.DeleteTrailingSeparator();
    EXPECT_EQ(captions(), std::vector<std::string>{"Eins"});
}

TEST_F(RVAPopupMenuTest, AutoCorrectionReplacesTheWordBeforeTheCaretAsTypedText)
{
    ASSERT_TRUE(SpellChecker::instance().activeCustomDictionary());
    // The correction pair goes into the active custom dictionary, whose existence is asserted
    // first because the pointer is used here.
    ASSERT_TRUE(SpellChecker::instance().activeCustomDictionary()->addAutoCorrect("dsa", "das"));
    platform::TextStyle symbol = editor.styles().TextStyles.at(0);
    symbol.Charset = 2;
    // The second case addresses this copy as style 1, so the list must have held exactly one style
    // before.
    editor.styles().TextStyles.push_back(symbol);

    struct Case
    {
        const char *name;
        int styleNo;
        bool spellInPanel;
        // Only null or not null matters: a value means that a correction must take place. The
        // texts themselves are compared with literals in the loop.
        const char *expected;
    };
    const Case cases[] = {
        {"a word with a correction", 0, true, "Ist (dsa"},
        {"text in the symbol character set", 1, true, nullptr},
        {"no spell checker in the panel", 0, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.clear();
        ItemWriter(editor.richDocument(), DocumentPart{}).addText("Ist (dsa", c.styleNo, 0, true);
        // Makes the correction the only step in the history, so the single undo below has to
        // restore the typed word.
        editor.clearUndo();
        panel.setRVAddictSpell3(c.spellInPanel ? &SpellChecker::instance() : nullptr);
        editor.moveCursor(QTextCursor::End);
        const bool corrected = AutoCorrectWordAtCaret(editor);
        EXPECT_EQ(corrected, c.expected != nullptr);
        if (!c.expected) {
            EXPECT_EQ(editor.toPlainText(), QStringLiteral("Ist (dsa"));
            continue;
        }
        // The bracket isn't part of the word: "dsa" is found and replaced behind it.
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("Ist (das"));
        // The caret stays behind the corrected word: 5 characters for "Ist (" plus 3 for "das".
        EXPECT_EQ(editor.textCursor().position(), 8);
        editor.undo();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("Ist (dsa"));
    }
}

namespace {

// A command that types its mark into the editor it was executed on.
class MarkAction final : public TrvAction
{
public:
    using TrvAction::TrvAction;
    void ExecuteTarget(QObject *target) override
    {
        // Without an editor for the target the command does nothing.
        if (RichEditor *editor = GetTargetEditor(target))
            editor->insertTextAsTyped(QStringLiteral("!"));
    }
};

} // namespace

TEST_F(RVAPopupMenuTest, ACommandItemTakesTheCommandsStateAndActsOnThePopupComponent)
{
    MarkAction action;
    action.setCaption("&Markieren");
    menu.ClearItems();
    menu.AddActionItem(&action);
    // The same command may appear twice; a caption given here replaces the command's own for this
    // item only.
    menu.AddActionItem(&action, "Anders");
    EXPECT_EQ(captions(), (std::vector<std::string>{"&Markieren", "Anders"}));
    EXPECT_TRUE(menu.Items()->Items(0)->Enabled());
    editor.moveCursor(QTextCursor::End);
    // Popup isn't called here: the item finds its editor through the popup component assigned in
    // SetUp.
    menu.Items()->Items(0)->Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Haus Brif gehen Husee!"));

    action.Disabled = true;
    // The item is built anew after the change, so the check covers the state taken over when a
    // command is added.
    menu.ClearItems();
    menu.AddActionItem(&action);
    EXPECT_FALSE(menu.Items()->Items(0)->Enabled());
}
