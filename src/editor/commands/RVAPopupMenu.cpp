/*
 * Rebuilds a rich-text editor's popup menu each time it opens and carries out the spelling choices
 * made in it. Popup has the helper empty the menu and refill it from what lies at the caret, so
 * the spelling, picture and table sections come and go. The helper reaches the menu through its
 * interface alone, and for suggestions, ignoring and adding it uses the shared spell checker where
 * the menu has no handler. Clicks on spelling entries look the word up again instead of keeping it
 * from the build. A separate routine auto-corrects the word before the caret.
 */
#include "editor/commands/RVAPopupMenu.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionEdit.h"
#include "editor/commands/RVActionFillColor.h"
#include "editor/commands/RVActionHyperlink.h"
#include "editor/commands/RVActionItems.h"
#include "editor/commands/RVActionModule.h"
#include "editor/commands/RVActionPictures.h"
#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/richtext/RichTable.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"

#include <optional>

namespace office {

using platform::RichEditor;
using platform::spell::SpellChecker;
using platform::spell::TextWord;

namespace {

// Message numbers that RvaText turns into the captions of two spelling entries.
constexpr int kIgnoreAllText = 630;
constexpr int kAddText = 631;

// Captions can carry ampersands as shortcut marks, which must not reach the document: "recei&ve"
// comes back as "receive".
std::string withoutAmpersands(std::string text)
{
    std::erase(text, '&');
    return text;
}

} // namespace

// The outputs are written only on success, so a caller must not rely on them after false.
bool GetCurrentMisspelling(RichEditor &editor, bool select, std::string &word, int &styleNo)
{
    TextWord found;
    int style = 0;
    if (!editor.textAccess().wordAtCaret(found, style))
        return false;
    bool misspelled = false;
    // While live spelling is active, a handler on the editor decides alone; in the other cases the
    // shared checker is asked. With neither, misspelled stays false and the word counts as
    // correct.
    if (editor.liveSpellingActive() && editor.OnSpellingCheck)
        editor.OnSpellingCheck(found.word, style, misspelled);
    else if (SpellChecker *spell = RVAddictSpell())
        misspelled = spell->isMisspelled(found);
    if (!misspelled)
        return false;
    word = found.word;
    styleNo = style;
    if (select) {
        // Placing the anchor at the start and moving on with KeepAnchor selects the whole word, so
        // that text inserted next replaces it.
        QTextCursor c = editor.textCursor();
        c.setPosition(found.position);
        c.setPosition(found.position + found.length, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }
    return true;
}

// ---- the helper --------------------------------------------------------------------------

void TRVAPopupMenuHelper::PrepareItems()
{
    // Clearing comes before the test for an action list, so a menu without one has no items left
    // over from the last popup.
    m_menu.ClearItems();
    if (!ActionList)
        return;
    // Null when the component is not a RichEditor; the spelling, editing, picture and table
    // sections then drop out.
    auto *editor = qobject_cast<RichEditor *>(m_menu.GetPopupComponent());
    const bool editable = editor && !editor->isReadOnly();
    if (editor)
        addSpellingItems(*editor);
    if (editable)
        add<TrvActionCut>();
    add<TrvActionCopy>();
    if (editable)
        add<TrvActionPaste>();
    // Separators can be requested freely: the menu ignores one that would come first or follow
    // another, so a group that added nothing leaves no double line.
    m_menu.AddSeparator();
    add<TrvActionSelectAll>();
    if (editable) {
        addPictureItems(*editor);
        addTableItems(*editor);
    }
    m_menu.AddSeparator();
    add<TrvActionInsertHyperlink>();
    // The hyperlink command may be absent from the action list, which would leave the separator
    // above as the last item.
    m_menu.DeleteTrailingSeparator();
}

void TRVAPopupMenuHelper::addPictureItems(RichEditor &editor)
{
    const platform::ItemPosition at = editor.caretPosition();
    // There may be no item at the caret, and then the whole section is left out.
    const std::optional<platform::RichItem> item = editor.richDocument().item(at.part, at.item);
    if (!item)
        return;
    const int kind = item->StyleNo;
    const bool picture = kind == platform::rvsPicture;
    if (picture) {
        m_menu.AddSeparator();
        // The tool is fetched on the click, not during the build, and a missing one makes the
        // click do nothing.
        m_menu.AddClickItem("Bild drehen..", false, [](widgets::TMenuItem *) {
            if (TPictureRotate *tool = PictureRotate())
                tool->Click(nullptr);
        });
        // The literal is split after \xDF because a hex escape swallows all hex digits that
        // follow: joined to the "e" it would read as \xDFe, too large for a char. The bytes are
        // Cp1252.
        m_menu.AddClickItem("Bildgr\xF6\xDF"
                            "e \xE4ndern..",
                            false,
                            [](widgets::TMenuItem *) {
                                if (TPictureSingleResize *tool = PictureSingleResize())
                                    tool->Click(nullptr);
                            });
        m_menu.AddClickItem("Bild schreddern..", false, [](widgets::TMenuItem *) {
            if (TPictureSchredder *tool = PictureSchredder())
                tool->Click(nullptr);
        });
    }
    if (picture || kind == platform::rvsBreak || kind == platform::rvsComponent
        || kind == platform::rvsHotPicture) {
        // A picture already got its separator above the picture tools, so its properties join that
        // group; the other kinds need one of their own.
        if (!picture)
            m_menu.AddSeparator();
        add<TrvActionItemProperties>();
    }
}

// A class without an action in the list adds nothing, so a command is kept out of the popup by
// leaving its action out of the list.
template<typename T>
void TRVAPopupMenuHelper::add()
{
    if (T *action = FindActionOfClass<T>(ActionList))
        m_menu.AddActionItem(action);
}

void TRVAPopupMenuHelper::addTableItems(RichEditor &editor)
{
    // The caret's editor may be the one inside a table cell, so the table is looked up from the
    // root editor, whose own read-only state must be tested too.
    RichEditor &root = editor.rootEditor();
    if (root.isReadOnly())
        return;
    const platform::RichTable::AtCaret at = platform::RichTable::atCaret(root);
    if (!at.table)
        return;
    m_menu.AddSeparator();
    const platform::RichTable table(root, at.table);
    platform::TableSelection selection;
    // Without a block of selected cells the caret's cell is being edited in place.
    const bool editingCell = !root.hasCellBlockSelection();
    // Inserting and deleting need cell bounds; without them only fill colour, merge or split, and
    // properties are offered.
    if (table.selectionBounds(true, selection)) {
        add<TrvActionTableInsertRowsAbove>();
        add<TrvActionTableInsertRowsBelow>();
        m_menu.AddSeparator();
        add<TrvActionTableInsertColLeft>();
        add<TrvActionTableInsertColRight>();
        // Columns can be deleted only when the selection spans all rows, and rows only when it
        // spans all columns. With 3 rows and 4 columns, a selection 3 high and 1 wide offers
        // deleting columns (3 == 3) but not rows (1 != 4).
        if (selection.RowSpan == at.table->rows())
            add<TrvActionTableDeleteCols>();
        if (selection.ColumnSpan == at.table->columns())
            add<TrvActionTableDeleteRows>();
        m_menu.AddSeparator();
        if (!editingCell)
            add<TrvActionFillColor>();
    } else {
        add<TrvActionFillColor>();
    }
    // Merge and split exclude each other: split is requested whenever the selected cells cannot be
    // merged.
    if (table.canMergeSelectedCells(true))
        add<TrvActionTableMergeCells>();
    else
        add<TrvActionTableSplitCells>();
    add<TrvActionTableProperties>();
}

void TRVAPopupMenuHelper::addSpellingItems(RichEditor &editor)
{
    std::string word;
    int styleNo = 0;
    if (!GetCurrentMisspelling(editor, false, word, styleNo))
        return;
    StyleNo = styleNo;
    // May be null; the entries below then depend on the menu's handlers.
    SpellChecker *spell = RVAddictSpell();
    std::vector<std::string> suggestions;
    // A handler replaces the checker's suggestions altogether: if it supplies none, the checker is
    // not asked.
    if (m_menu.HasGetSuggestionsHandler())
        m_menu.GetSuggestions(editor, word, styleNo, suggestions);
    else if (spell)
        suggestions = spell->suggestions(word);
    // Zero or a negative maximum means no limit. With a maximum of 5, a list of 12 keeps its first
    // 5.
    if (MaxSuggestionsCount > 0 && static_cast<int>(suggestions.size()) > MaxSuggestionsCount)
        suggestions.resize(static_cast<std::size_t>(MaxSuggestionsCount));
    // The caption is the only place the correction is kept; clickSuggestion reads it back from the
    // clicked item.
    for (const std::string &suggestion : suggestions)
        m_menu.AddClickItem(
            suggestion, true, [this](widgets::TMenuItem *item) { clickSuggestion(item); });
    if (!suggestions.empty())
        m_menu.AddSeparator();
    // Offered only when a handler or the checker is there to act on the click; the same holds for
    // adding a word below.
    if (m_menu.HasIgnoreAllHandler() || spell)
        m_menu.AddClickItem(platform::RvaText(kIgnoreAllText), false, [this](widgets::TMenuItem *) {
            clickIgnoreAll();
        });
    if (m_menu.HasAddHandler() || spell)
        m_menu.AddClickItem(
            platform::RvaText(kAddText), false, [this](widgets::TMenuItem *) { clickAdd(); });
    add<TrvActionAddictSpell3>();
    m_menu.AddSeparator();
}

void TRVAPopupMenuHelper::clickSuggestion(widgets::TMenuItem *item)
{
    auto *editor = qobject_cast<RichEditor *>(m_menu.GetPopupComponent());
    std::string word;
    int styleNo = 0;
    // Selecting the word here is what makes the insertion below replace it. If the word at the
    // caret no longer counts as misspelt, the click does nothing.
    if (!editor || !GetCurrentMisspelling(*editor, true, word, styleNo))
        return;
    const std::string correction = withoutAmpersands(m_menu.GetItemCaption(item));
    // The event goes out before the text changes, so its handler still finds the misspelt word in
    // place.
    m_menu.ReplaceWord(*editor, word, correction, styleNo);
    editor->insertTextAsTyped(platform::Cp1252::toQString(correction));
}

void TRVAPopupMenuHelper::clickIgnoreAll()
{
    auto *editor = qobject_cast<RichEditor *>(m_menu.GetPopupComponent());
    std::string word;
    int styleNo = 0;
    if (!editor || !GetCurrentMisspelling(*editor, false, word, styleNo))
        return;
    // A handler takes over completely; the checker is not told of the word in that case.
    if (m_menu.HasIgnoreAllHandler())
        m_menu.IgnoreAll(*editor, word, styleNo);
    else if (SpellChecker *spell = RVAddictSpell())
        spell->ignoreAll(word);
    // Must follow the step above, so that the word is judged again with the ignore already in
    // effect.
    editor->textAccess().revalidate(word);
}

// Works like clickIgnoreAll, with the handler ahead of the checker and the revalidation last, once
// the word has been added.
void TRVAPopupMenuHelper::clickAdd()
{
    auto *editor = qobject_cast<RichEditor *>(m_menu.GetPopupComponent());
    std::string word;
    int styleNo = 0;
    if (!editor || !GetCurrentMisspelling(*editor, false, word, styleNo))
        return;
    if (m_menu.HasAddHandler())
        m_menu.AddWord(*editor, word, styleNo);
    else if (SpellChecker *spell = RVAddictSpell())
        spell->addWord(word);
    editor->textAccess().revalidate(word);
}

// ---- the menu ----------------------------------------------------------------------------

TRVAPopupMenu::TRVAPopupMenu(QObject *owner)
    : widgets::ToxPopupMenu(owner)
{
    widgets::ApplyStandardMenuLook(*this, "Text bearbeiten");
    // The accessors for the action list and the suggestion limit dereference the helper unchecked,
    // so it has to exist from construction on.
    m_helper = std::make_unique<TRVAPopupMenuHelper>(*this);
}

TRVAPopupMenu::~TRVAPopupMenu() = default;

// PopupComponent and the action list must be set before this call, since the items are built from
// them.
void TRVAPopupMenu::Popup(int x, int y)
{
    m_helper->PrepareItems();
    widgets::ToxPopupMenu::Popup(x, y);
}

void TRVAPopupMenu::ClearItems()
{
    Items()->Clear();
}

std::unique_ptr<widgets::ToxMenuItem>
MakeActionMenuItem(platform::TBasicAction *action, QWidget *target, const std::string &caption)
{
    // The update comes first because the caption, hint and states read below depend on it. They
    // are copied once, so later changes to the action do not show in this item. The action must
    // not be null.
    action->UpdateWith(target);
    auto item = std::make_unique<widgets::ToxMenuItem>();
    item->setCaption(caption.empty() ? action->Caption() : caption);
    item->Hint = action->Hint();
    item->setEnabled(action->isEnabled());
    item->setChecked(action->isChecked());
    item->setShortCut(action->shortcut());
    item->setImageIndex(action->ImageIndex);
    // The item may outlive the command or the target. A click does nothing once the command is
    // gone.
    const QPointer<platform::TBasicAction> bound(action);
    const QPointer<QWidget> guardedTarget(target);
    item->OnClick = [bound, guardedTarget](widgets::TMenuItem *) {
        if (bound)
            platform::RunGuarded([&] { bound->ExecuteWith(guardedTarget); });
    };
    return item;
}

void TRVAPopupMenu::AddActionItem(platform::TBasicAction *action, const std::string &caption)
{
    if (action)
        Items()->Add(MakeActionMenuItem(action, PopupComponent, caption));
}

void TRVAPopupMenu::AddSeparator()
{
    const int count = Items()->Count();
    // In a menu holding Copy and a line, a further request adds nothing.
    if (count == 0 || Items()->Items(count - 1)->IsLine())
        return;
    auto item = std::make_unique<widgets::ToxMenuItem>();
    item->setCaption("-");
    Items()->Add(std::move(item));
}

// Deleting one item is enough, because AddSeparator never puts two lines in a row.
void TRVAPopupMenu::DeleteTrailingSeparator()
{
    const int count = Items()->Count();
    if (count > 0 && Items()->Items(count - 1)->IsLine())
        Items()->Delete(count - 1);
}

std::string TRVAPopupMenu::GetItemCaption(widgets::TMenuItem *item) const
{
    return item ? item->Caption() : std::string();
}

void TRVAPopupMenu::AddClickItem(const std::string &caption,
                                 bool isDefault,
                                 std::function<void(widgets::TMenuItem *)> onClick)
{
    auto item = std::make_unique<widgets::ToxMenuItem>();
    item->setCaption(caption);
    item->setDefault(isDefault);
    // The clicked item is passed on because clickSuggestion needs its caption; RunGuarded keeps
    // what the handler raises from leaving the click.
    item->OnClick = [onClick = std::move(onClick)](widgets::TMenuItem *sender) {
        platform::RunGuarded([&] { onClick(sender); });
    };
    Items()->Add(std::move(item));
}

// Lets the helper choose between the event and the spell checker before it asks for suggestions.
bool TRVAPopupMenu::HasGetSuggestionsHandler() const
{
    return static_cast<bool>(OnLiveSpellGetSuggestions);
}

void TRVAPopupMenu::GetSuggestions(RichEditor &edit,
                                   const std::string &word,
                                   int styleNo,
                                   std::vector<std::string> &suggestions)
{
    if (OnLiveSpellGetSuggestions)
        OnLiveSpellGetSuggestions(this, edit, word, styleNo, suggestions);
}

// Only announces the replacement; the helper changes the text itself afterwards.
void TRVAPopupMenu::ReplaceWord(RichEditor &edit,
                                const std::string &word,
                                const std::string &correction,
                                int styleNo)
{
    if (OnLiveSpellWordReplace)
        OnLiveSpellWordReplace(this, edit, word, correction, styleNo);
}

bool TRVAPopupMenu::HasIgnoreAllHandler() const
{
    return static_cast<bool>(OnLiveSpellIgnoreAll);
}

void TRVAPopupMenu::IgnoreAll(RichEditor &edit, const std::string &word, int styleNo)
{
    // Calling an empty std::function would throw, hence the test even though the helper has
    // already checked.
    if (OnLiveSpellIgnoreAll)
        OnLiveSpellIgnoreAll(this, edit, word, styleNo);
}

bool TRVAPopupMenu::HasAddHandler() const
{
    return static_cast<bool>(OnLiveSpellAdd);
}

void TRVAPopupMenu::AddWord(RichEditor &edit, const std::string &word, int styleNo)
{
    if (OnLiveSpellAdd)
        OnLiveSpellAdd(this, edit, word, styleNo);
}

// ---- auto-correction ---------------------------------------------------------------------

bool AutoCorrectWordAtCaret(RichEditor &editor)
{
    SpellChecker *spell = RVAddictSpell();
    if (!spell)
        return false;
    const platform::ItemPosition caret = editor.caretPosition();
    // At offset 0 there is no text of this item before the caret, and the search does not go back
    // into the previous item.
    if (caret.item < 0 || caret.offset < 1)
        return false;
    const std::optional<platform::RichItem> found
        = editor.richDocument().item(caret.part, caret.item);
    if (!found)
        return false;
    const platform::RichItem &item = *found;
    if (!item.isText())
        return false;
    // Symbol fonts show other glyphs for the same codes, so their text is not words. A style
    // number past the end of the list skips this test.
    const auto &styles = editor.styles().TextStyles;
    if (item.StyleNo < static_cast<int>(styles.size())
        && styles[static_cast<std::size_t>(item.StyleNo)].Charset == 2) // SYMBOL_CHARSET
        return false;
    const std::string text = platform::Cp1252::fromQString(item.Text);
    // Clamped so that the backward scan cannot index past the converted text.
    const int end = std::min(caret.offset, static_cast<int>(text.size()));
    int start = end;
    // Walks back to the nearest delimiter; text after the caret is not looked at. For "say teh"
    // with the caret at 7 and the space a delimiter, start stops at 4 and the word is "teh". Right
    // after a delimiter the word is empty, so the call has to come before the delimiter is
    // inserted.
    while (start > 0
           && editor.Delimiters.find(text[static_cast<std::size_t>(start - 1)])
                  == std::string::npos)
        --start;
    const std::string word
        = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (word.empty())
        return false;
    const std::string replacement = spell->autoCorrectFor(word);
    if (replacement.empty())
        return false;
    // Offsets inside the item become document positions, which QTextCursor needs; a negative or
    // reversed range ends the attempt before the selection is touched.
    const int from = editor.charCountAt({caret.part, caret.item, start});
    const int to = editor.charCountAt({caret.part, caret.item, end});
    if (from < 0 || to < from)
        return false;
    QTextCursor c = editor.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    return editor.insertTextAsTyped(platform::Cp1252::toQString(replacement));
}

} // namespace office
