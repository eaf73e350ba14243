/*
 * Turns paragraphs into bulleted or numbered lists and back, from a gallery form or from two
 * checkable switches. Each route settles on an index into the document's ListStyles, which is an
 * existing style, one named by the host or a newly added one, and hands it to RichLists to apply.
 * Bullets may share a style that is in use, while a new numbered list looks for an unused one,
 * because paragraphs of one style count together. A gallery choice also copies its levels to the
 * sibling switches, which then apply that look.
 */
#include "editor/commands/RVActionList.h"

#include "editor/commands/RVAControlPanel.h"
#include "platform/editorpack/TfrmRVListGallery.h"
#include "platform/richtext/RichLists.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace office {

using platform::ListKind;
using platform::ListLevel;
using platform::ListStyle;
using platform::RichEditor;
using platform::RichLists;
using platform::StyleSheet;

namespace {

// Any kind other than bullet and picture counts as numbered, so a new ListKind lands on the
// numbered side unless it is excluded here.
bool isNumbered(const ListLevel &level)
{
    return level.ListType != ListKind::Bullet && level.ListType != ListKind::Picture;
}

// The paragraphs from the one holding `from` to the one holding `to`.
std::vector<QTextBlock> blocksBetween(const QTextDocument &doc, int from, int to)
{
    std::vector<QTextBlock> blocks;
    const QTextBlock last = doc.findBlock(to);
    // The walk stops after the block holding `to`. When that block is invalid or lies before
    // `from`, nothing matches and the walk runs to the end of the document.
    for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    return blocks;
}

// The selected paragraphs of the caret editor (the caret's without a selection).
std::vector<QTextBlock> selectedBlocks(RichEditor &editor)
{
    // Without a selection both ends equal the caret, which gives one paragraph. A selection that
    // ends at the very start of a paragraph includes that paragraph.
    const QTextCursor c = editor.textCursor();
    return blocksBetween(
        editor.richDocument().textDocument(), c.selectionStart(), c.selectionEnd());
}

bool levelsOf(const StyleSheet &styles, int listNo, const std::vector<ListLevel> &levels)
{
    // The range test lets callers pass a marker's ListNo unchecked: the negative number of a plain
    // paragraph gives false and no indexing.
    return listNo >= 0 && listNo < static_cast<int>(styles.ListStyles.size())
           && styles.ListStyles[static_cast<std::size_t>(listNo)].Levels == levels;
}

int askStyleNeeded(QObject *sender, StyleSheet &styles, const ListStyle &list)
{
    TRVAStyleInfo info;
    // The info borrows the caller's list by address and is meant for the duration of this call.
    // Without a host the answer is -1, the same as "no style".
    info.List = &list;
    return RVA_Events() ? RVA_Events()->DoStyleNeeded(sender, styles, info) : -1;
}

void reportAdded(QObject *sender, const ListStyle &list)
{
    if (RVA_Events()) {
        TRVAStyleInfo info;
        info.List = &list;
        RVA_Events()->DoAddStyle(sender, info);
    }
}

// The first list style no paragraph uses that is equal to `list`; -1 when none is.
int firstUnusedEqual(const platform::RichDocument &doc, const ListStyle &list, bool levelsOnly)
{
    const std::vector<bool> used = RichLists::usedListStyles(doc);
    const std::vector<ListStyle> &styles = doc.styles().ListStyles;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const bool equal = levelsOnly ? styles[i].Levels == list.Levels : styles[i] == list;
        // `used` may be shorter than the style sheet, and a style beyond its end counts as unused.
        // If styles 0 and 2 both equal the list and 0 is in use, the result is 2.
        if (equal && (i >= used.size() || !used[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// Appends a list style and tells the host.
int addList(QObject *sender, StyleSheet &styles, ListStyle list)
{
    // The list is a by-value copy, so clearing Standard does not touch the caller's style.
    list.Standard = false;
    const int number = styles.addListStyle(list);
    // The host gets the stored entry, not the argument, so it sees what the document now holds.
    reportAdded(sender, styles.ListStyles[static_cast<std::size_t>(number)]);
    return number;
}

} // namespace

// The gallery.

TrvActionParaList::TrvActionParaList(QObject *owner)
    : TrvAction(owner)
{
    MessageNumber = 66;
    Localize();
}

void TrvActionParaList::ExecuteTarget(QObject *target)
{
    // A read-only editor keeps its style sheet too: no list style is looked for or added.
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return;
    platform::TfrmRVListGallery form(QApplication::activeWindow());
    form.Init(*editor);
    if (form.exec() != QDialog::Accepted)
        return;
    const std::optional<ListStyle> chosen = form.ChosenList();
    int listNo = form.ListNo();
    RichLists lists(*editor);
    // Accepting the form with no list chosen means removing the lists from the selection.
    if (!chosen) {
        lists.removeLists(false);
        return;
    }
    StyleSheet &styles = editor->styles();
    // One numbered level is enough for the numbered route. A list of bullets with a single decimal
    // level goes that way, but fails the all_of test below and so leaves the numbering switches
    // alone.
    const bool numbered = std::any_of(chosen->Levels.begin(), chosen->Levels.end(), isNumbered);
    if (!numbered) {
        if (listNo < 0)
            listNo = askStyleNeeded(this, styles, *chosen);
        if (listNo < 0) {
            // The old size tells an added style from a found one: with 4 styles before, a result
            // of 4 was appended and is reported, while 2 already existed.
            const std::size_t before = styles.ListStyles.size();
            listNo = styles.findOrAddListStyle(*chosen);
            if (listNo == static_cast<int>(before))
                reportAdded(this, styles.ListStyles[before]);
        }
        // Bullets have no start value, so 1 and false stand where the numbered route passes the
        // form's StartFrom and UseStartFrom.
        lists.applyListStyle(listNo, -1, 1, false, false);
        UpdateBulletsCommands(styles, listNo);
        return;
    }
    // A numbered list of the gallery counts on its own: a style no paragraph uses yet.
    if (listNo < 0)
        listNo = firstUnusedEqual(editor->richDocument(), *chosen, false);
    if (listNo < 0)
        listNo = askStyleNeeded(this, styles, *chosen);
    if (listNo < 0)
        listNo = addList(this, styles, *chosen);
    lists.applyListStyle(listNo, -1, form.StartFrom(), form.UseStartFrom(), false);
    // Bound only now because addList can grow the vector, which would leave an earlier reference
    // dangling.
    const std::vector<ListLevel> &levels
        = styles.ListStyles[static_cast<std::size_t>(listNo)].Levels;
    if (std::all_of(levels.begin(), levels.end(), isNumbered))
        UpdateNumberingCommands(styles, listNo);
}

namespace {

// Every switch of the kind among the owner's children takes the levels of list style listNo.
template<typename Switch>
void setSwitchLevels(QObject *owner, const StyleSheet &styles, int listNo)
{
    // A bad number or a missing owner leaves the switches with the levels they had.
    if (listNo < 0 || listNo >= static_cast<int>(styles.ListStyles.size()) || !owner)
        return;
    // Only direct children are searched, so the switches must have the same parent as the gallery
    // action. Each one gets its own copy of the levels.
    for (QObject *child : owner->children())
        if (auto *listSwitch = qobject_cast<Switch *>(child))
            listSwitch->ListLevels = styles.ListStyles[static_cast<std::size_t>(listNo)].Levels;
}

} // namespace

void TrvActionParaList::UpdateBulletsCommands(const StyleSheet &styles, int listNo)
{
    setSwitchLevels<TrvActionParaBullets>(parent(), styles, listNo);
}

void TrvActionParaList::UpdateNumberingCommands(const StyleSheet &styles, int listNo)
{
    setSwitchLevels<TrvActionParaNumbering>(parent(), styles, listNo);
}

// The switches.

TrvActionCustomParaListSwitcher::TrvActionCustomParaListSwitcher(QObject *owner)
    : TrvAction(owner)
{
    setCheckable(true);
}

void TrvActionCustomParaListSwitcher::UpdateTarget(QObject *target)
{
    // Checked ahead of the base update, so a disabled switch returns without looking at the
    // paragraphs.
    if (!RVA_Settings().ActionsEnabled || Disabled) {
        setEnabled(false);
        return;
    }
    TrvAction::UpdateTarget(target);
    RichEditor *editor = GetTargetEditor(target);
    if (!editor)
        return;
    try {
        const StyleSheet &styles = editor->styles();
        bool checked = true;
        int first = -1;
        // Levels are compared once, for the first paragraph; the rest need only the same list
        // number. Numbers 3, 3, 3 give checked if style 3 has these levels, whereas 3, 3, 5 give
        // unchecked even if style 5 has equal levels. A plain paragraph ends the walk as
        // unchecked.
        for (const QTextBlock &b : selectedBlocks(*editor)) {
            const int listNo = RichLists::marker(b).ListNo;
            if (listNo < 0 || (first >= 0 && listNo != first)) {
                checked = false;
                break;
            }
            if (first < 0) {
                first = listNo;
                checked = levelsOf(styles, listNo, ListLevels);
                if (!checked)
                    break;
            }
        }
        setChecked(checked && first >= 0);
    } catch (const std::exception &) {
        setEnabled(false);
    }
}

int TrvActionCustomParaListSwitcher::listStyleFor(RichEditor &editor, bool unusedOnly)
{
    StyleSheet &styles = editor.styles();
    ListStyle list;
    list.Levels = ListLevels;
    int listNo = -1;
    // Only styles without paragraphs qualify here, as taking a used one would continue the count
    // of another list.
    if (unusedOnly)
        listNo = firstUnusedEqual(editor.richDocument(), list, true);
    if (listNo < 0)
        listNo = askStyleNeeded(this, styles, list);
    // When sharing is allowed, the host is asked before the document's own styles, and the first
    // style with equal levels wins. The unused-only route skips this loop, since it could return a
    // style in use.
    if (listNo < 0 && !unusedOnly) {
        for (std::size_t i = 0; i < styles.ListStyles.size() && listNo < 0; ++i)
            if (styles.ListStyles[i].Levels == ListLevels)
                listNo = static_cast<int>(i);
    }
    if (listNo < 0) {
        list.StyleName = "2";
        list.OneLevelPreview = true;
        listNo = addList(this, styles, list);
    }
    return listNo;
}

RichEditor *TrvActionCustomParaListSwitcher::editorToApply(QObject *target)
{
    RichEditor *editor = EditorToChange(target);
    if (!editor)
        return nullptr;
    // The nullptr returned here means the work is done, and the caller stops just as it does
    // without an editor.
    if (isChecked()) {
        RichLists(*editor).removeLists(false);
        return nullptr;
    }
    return editor;
}

void TrvActionCustomParaListSwitcher::apply(RichEditor &editor, int listNo)
{
    RichLists(editor).applyListStyle(listNo, -1, 1, false, false);
}

namespace {

// The levels of a default list: level i's marker half an inch further in per level, the text a
// quarter inch after it; `finish` gives each level what its kind adds.
void defaultLevels(TRVListLevelCollection &levels,
                   ListKind kind,
                   int fontSize,
                   const std::function<void(ListLevel &, int)> &finish)
{
    levels.clear();
    for (int i = 0; i < static_cast<int>(platform::kMaxListLevels); ++i) {
        ListLevel level;
        level.ListType = kind;
        level.FirstIndent = 0;
        // Level 0 has its marker at 0 and text at 24; level 2 has its marker at 96 and text at
        // 120. The text stays 24 units behind its marker on each level.
        level.LeftIndent = 24 + 48 * i;
        level.MarkerIndent = 48 * i;
        level.FontSize = fontSize;
        // Runs before push_back because the collection stores a copy of the level.
        finish(level, i);
        levels.push_back(level);
    }
}

} // namespace

TrvActionParaBullets::TrvActionParaBullets(QObject *owner)
    : TrvActionCustomParaListSwitcher(owner)
{
    MessageNumber = 68;
    Localize();
    // Called here and not in the base constructor, where the override cannot be reached yet.
    InitListLevels(ListLevels);
}

void TrvActionParaBullets::InitListLevels(TRVListLevelCollection &levels) const
{
    defaultLevels(levels, ListKind::Bullet, 12, [](ListLevel &level, int i) {
        // Three markers repeat down the levels, so levels 0, 3 and 6 look alike. Font and
        // character are set together because the character shows the intended mark only in its own
        // font.
        switch (i % 3) {
        case 0:
            level.FontName = "Symbol";
            level.FontCharset = 2;
            level.FormatString = "\xB7";
            break;
        case 1:
            level.FontName = "Courier New";
            level.FontCharset = 0;
            level.FormatString = "o";
            break;
        default:
            level.FontName = "Wingdings";
            level.FontCharset = 2;
            level.FormatString = "\xA7";
            break;
        }
    });
}

void TrvActionParaBullets::ExecuteTarget(QObject *target)
{
    RichEditor *editor = editorToApply(target);
    if (!editor)
        return;
    // Bullets have no count to keep apart, so a style already in use may be shared.
    apply(*editor, listStyleFor(*editor, false));
}

TrvActionParaNumbering::TrvActionParaNumbering(QObject *owner)
    : TrvActionCustomParaListSwitcher(owner)
{
    MessageNumber = 70;
    Localize();
    InitListLevels(ListLevels);
}

void TrvActionParaNumbering::InitListLevels(TRVListLevelCollection &levels) const
{
    // Level 2 gets "%2:s.", so a nested item shows its own number alone, without those of the
    // levels above it.
    defaultLevels(levels, ListKind::Decimal, 10, [](ListLevel &level, int i) {
        // The pattern "%%%d:s." formatted with i: the level's own counter and a dot.
        level.FormatString = "%" + std::to_string(i) + ":s.";
    });
}

void TrvActionParaNumbering::ExecuteTarget(QObject *target)
{
    RichEditor *editor = editorToApply(target);
    if (!editor)
        return;
    // The paragraphs just before and after count: a list there with these levels goes on.
    const QTextDocument &doc = editor->richDocument().textDocument();
    const QTextCursor c = editor->textCursor();
    QTextBlock first = doc.findBlock(c.selectionStart());
    QTextBlock last = doc.findBlock(c.selectionEnd());
    // At the edges of the document there is no neighbour and the range keeps its own first or last
    // paragraph.
    if (first.previous().isValid())
        first = first.previous();
    if (last.next().isValid())
        last = last.next();
    int listNo = -1;
    // The search runs from the top, so a matching list before the selection wins over one after
    // it. If the paragraph above is in list 4 with these levels, the selection joins list 4 and
    // its numbering.
    for (const QTextBlock &b : blocksBetween(doc, first.position(), last.position())) {
        const int n = RichLists::marker(b).ListNo;
        if (levelsOf(editor->styles(), n, ListLevels)) {
            listNo = n;
            break;
        }
    }
    // No neighbour matched, so the new list needs a style without paragraphs to have a count of
    // its own.
    if (listNo < 0)
        listNo = listStyleFor(*editor, true);
    apply(*editor, listNo);
}

} // namespace office
