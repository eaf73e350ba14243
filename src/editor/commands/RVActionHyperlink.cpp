/*
 * Turns selected text and pictures into links and back, inserts new links, and links an address
 * that stands before the caret. ExecuteTarget reads the present target, selecting a link at the
 * caret if need be, shows the dialog, and then rewrites the selection or inserts text. A text link
 * has two halves to keep in step: a style with Jump set and the target in the item's tag.
 * ApplyConversion works out the style in both directions and FindOrAddStyle finds its number.
 * m_referenceStyle holds the look of unlinked text while a conversion runs and is cleared
 * afterwards.
 */
#include "editor/commands/RVActionHyperlink.h"

#include "controls/edits/ChoiceEdit.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionHelpers.h"
#include "editor/commands/RVActionProperty.h"
#include "platform/editorpack/RvaMessages.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace office {

using platform::Cp1252;
using platform::DocumentPart;
using platform::RichEditor;
using platform::RichItem;
using platform::TextStyle;

namespace {

// The number goes through validTextStyle before it is used as an index. The result refers into the
// sheet's own list, so take a copy before adding a style.
const TextStyle &styleOf(RichEditor &editor, int styleNo)
{
    const platform::StyleSheet &sheet = editor.styles();
    return sheet.TextStyles[static_cast<std::size_t>(sheet.validTextStyle(styleNo))];
}

bool isLinkText(RichEditor &editor, const RichItem &item)
{
    return item.isText() && styleOf(editor, item.StyleNo).Jump;
}

int itemEndOffset(const RichItem &item)
{
    return item.isText() ? static_cast<int>(item.Text.size()) : 1;
}

// The item of a part that begins at a document position (-1: none); items keep their places
// while tags change, but their numbers shift when neighbours merge.
int itemStartingAt(RichEditor &editor, const DocumentPart &part, int position)
{
    // Read afresh on each call, because an earlier tag change may have merged items. The range
    // test also finds an item that was swallowed: if items at 0-4 and 5-7 have become one,
    // position 5 gives the merged item.
    const std::vector<RichItem> items = editor.richDocument().items(part);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (position >= items[i].Position && position < items[i].Position + items[i].Length)
            return static_cast<int>(i);
    return -1;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
                  return Cp1252::lower(a) == Cp1252::lower(b);
              });
}

// The marks are Windows-1252 bytes, like the text they are compared with; \x91 to \x94 are the
// curly quotes. Straight and curly quotes stand in both lists, as they can open or close.
constexpr std::string_view OpeningMarks = "\"'(<[{\x91\x92\x93\x94";
constexpr std::string_view ClosingMarks = "\"'),:;>]}\x91\x92\x93\x94";

} // namespace

bool IsMailAddress(const std::string &word)
{
    const auto at = word.find('@');
    const auto dot = word.rfind('.');
    return at != std::string::npos && at > 0 && dot != std::string::npos && at < dot;
}

bool IsWebAddress(const std::string &word)
{
    static constexpr std::array<std::string_view, 8> prefixes
        = {"http://", "https://", "ftp://", "file://", "mailto:", "news:", "www.", "ftp."};
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
        return word.size() > prefix.size() && startsWithNoCase(word, prefix);
    });
}

TrvActionInsertHyperlink::TrvActionInsertHyperlink(QObject *owner)
    : TrvActionTextStyles(owner)
{
    MessageNumber = 62;
}

void TrvActionInsertHyperlink::UpdateTarget(QObject *target)
{
    // An exception while the state is worked out leaves the command disabled instead of reaching
    // the caller.
    try {
        RichEditor *editor = GetTargetEditor(target);
        bool enabled = RVA_Settings().ActionsEnabled && !Disabled && editor
                       && (editor->Options & platform::rvoTagsArePChars) != 0
                       && !editor->hasCellBlockSelection();
        if (enabled) {
            const auto [from, to] = editor->selectionBounds();
            // A selection that begins or ends in a table cell and not in the same part holds
            // (part of) a table.
            enabled = from.part.table == to.part.table && from.part.row == to.part.row
                      && from.part.column == to.part.column;
            int first = 0;
            int last = 0;
            // The normalised range is used so that a table the selection merely touches at its
            // edge does not disable the command.
            NormalizeSelectionItems(*editor, first, last);
            enabled = enabled && !editor->richDocument().hasTableAmong(from.part, first, last);
        }
        setEnabled(enabled);
    } catch (...) {
        setEnabled(false);
    }
}

// Changes `fontInfo` in place: 1 makes it a link, 0 makes it normal text, and other numbers leave
// it alone. Only the properties ValidProperty accepts are touched, so the rest of the old look
// survives.
void TrvActionInsertHyperlink::ApplyConversion(RichEditor &editor,
                                               TextStyle &fontInfo,
                                               int styleNo,
                                               int userData)
{
    if (userData != 0 && userData != 1)
        return;
    const bool link = userData == 1;
    // Going back to normal text copies the look of the reference style, or of the sheet's first
    // style when none is set. For a link the reference is not read, so a default one is enough.
    const TextStyle reference
        = link ? TextStyle{}
               : (m_referenceStyle ? *m_referenceStyle : editor.styles().TextStyles.front());
    if (ValidProperty(rvhlJump))
        fontInfo.Jump = link;
    if (ValidProperty(rvhlColor))
        fontInfo.Color = link ? Color : reference.Color;
    if (ValidProperty(rvhlHoverColor))
        fontInfo.HoverColor = link ? HoverColor : reference.HoverColor;
    if (ValidProperty(rvhlBackColor))
        fontInfo.BackColor = link ? BackColor : reference.BackColor;
    if (ValidProperty(rvhlHoverBackColor))
        fontInfo.HoverBackColor = link ? HoverBackColor : reference.HoverBackColor;
    if (ValidProperty(rvhlCursor))
        fontInfo.JumpCursor = link ? Cursor : reference.JumpCursor;
    const unsigned wanted = link ? Style : reference.Style;
    // Each accepted bit is replaced by the wanted one and the others are kept: style 0101 with
    // wanted 0010, where only mask 0010 is accepted, becomes 0111.
    for (int bit = rvhlBold; bit <= rvhlStrikeout; ++bit) {
        if (!ValidProperty(static_cast<TRVHyperlinkProperty>(bit)))
            continue;
        // The property numbers of the four font styles are their bit numbers.
        const unsigned mask = 1U << bit;
        fontInfo.Style = (fontInfo.Style & ~mask) | (wanted & mask);
    }
    if (link) {
        // NextStyleNo leads from a link back to its normal style. Converting plain style 3 stores
        // 3; converting a style that is already a link and leads to 3 keeps 3, so the way back
        // does not end at another link.
        const TextStyle &from = styleOf(editor, styleNo);
        fontInfo.NextStyleNo = from.Jump ? from.NextStyleNo : styleNo;
    } else {
        fontInfo.NextStyleNo = -1;
    }
}

// Asks the style-needed event, then the sheet, and appends the copy only when neither knows a
// match. `copy` is the caller's object and is changed when it is added.
int TrvActionInsertHyperlink::FindOrAddStyle(RichEditor &editor,
                                             TextStyle &copy,
                                             int styleNo,
                                             int nextStyleNo)
{
    platform::StyleSheet &sheet = editor.styles();
    int found = -1;
    if (TRVAEvents *events = RVA_Events())
        found = events->DoStyleNeeded(this, sheet, TRVAStyleInfo{&copy, nullptr});
    if (found < 0)
        found = sheet.findTextStyle(copy, styleNo);
    if (found >= 0)
        return found;
    copy.Standard = false;
    // A new style gets the caller's number, whatever the conversion put there; a style that was
    // found keeps its own.
    copy.NextStyleNo = nextStyleNo;
    found = sheet.addTextStyle(copy);
    if (TRVAEvents *events = RVA_Events())
        events->DoAddStyle(this, TRVAStyleInfo{&sheet.TextStyles.back(), nullptr});
    return found;
}

// A negative number means the current typing style. The style is copied first, because the
// conversion must not change the sheet's entry and adding may move the list.
int TrvActionInsertHyperlink::GetHyperlinkStyleNo(RichEditor &editor, int styleNo)
{
    if (styleNo < 0)
        styleNo = editor.currentTextStyle();
    styleNo = editor.styles().validTextStyle(styleNo);
    TextStyle copy = styleOf(editor, styleNo);
    ApplyConversion(editor, copy, styleNo, 1);
    return FindOrAddStyle(editor, copy, styleNo, styleNo);
}

// A style that already names a next style needs no conversion: link style 7 leading to 3 simply
// gives 3. Otherwise the link look is taken off after the sheet's first style, and the result is
// stored with no next style.
int TrvActionInsertHyperlink::GetNormalStyleNo(RichEditor &editor, int styleNo)
{
    if (styleNo < 0)
        styleNo = editor.currentTextStyle();
    styleNo = editor.styles().validTextStyle(styleNo);
    const TextStyle &style = styleOf(editor, styleNo);
    if (style.NextStyleNo >= 0)
        return editor.styles().validTextStyle(style.NextStyleNo);
    TextStyle copy = style;
    m_referenceStyle = editor.styles().TextStyles.front();
    ApplyConversion(editor, copy, styleNo, 0);
    m_referenceStyle.reset();
    return FindOrAddStyle(editor, copy, styleNo, -1);
}

std::string TrvActionInsertHyperlink::EncodeTarget(const std::string &target) const
{
    std::string encoded;
    encoded.reserve(target.size());
    // When the filler itself contains a blank, blanks are left as they are. With the filler "%20",
    // "a b" becomes "a%20b". Line breaks are dropped in either case.
    const bool replaceBlanks = SpaceFiller.find(' ') == std::string::npos;
    for (const char ch : target) {
        if (ch == '\r' || ch == '\n')
            continue;
        if (ch == ' ' && replaceBlanks)
            encoded += SpaceFiller;
        else
            encoded += ch;
    }
    return encoded;
}

// May change the selection: without one it selects a link or other suitable item at the caret, so
// that the caller then works on that. The result tells whether something is selected at the end.
// `target` is the common target of the selected items, or empty when they differ.
bool TrvActionInsertHyperlink::GetSelectionTarget(RichEditor &editor, std::string &target)
{
    if (!editor.hasSelection()) {
        const platform::ItemPosition at = editor.caretPosition();
        const platform::RichDocument &document = editor.richDocument();
        const std::optional<RichItem> current = document.item(at.part, at.item);
        if (current) {
            const RichItem &item = *current;
            const auto linkAt = [&](int no) {
                const std::optional<RichItem> other = document.item(at.part, no);
                return other && isLinkText(editor, *other);
            };
            const auto nextOnLine = [&] {
                const std::optional<RichItem> next = document.item(at.part, at.item + 1);
                return next && !next->BeginsParagraph;
            };
            int chosen = -1;
            // The order is a preference: the link the caret is in, then one ending at the caret,
            // then one beginning there, and only then a picture or another item. The
            // BeginsParagraph tests keep the caret from picking up a link of a neighbouring
            // paragraph.
            if (isLinkText(editor, item)) {
                chosen = at.item;
            } else if (at.offset == 0 && !item.BeginsParagraph && linkAt(at.item - 1)) {
                chosen = at.item - 1;
            } else if (at.offset >= itemEndOffset(item) && nextOnLine() && linkAt(at.item + 1)) {
                chosen = at.item + 1;
            } else if (item.isPicture() && SetToPictures) {
                chosen = at.item;
            } else if (!item.isText() && OnGetHyperlinkTargetFromItem) {
                std::string itemTarget;
                OnGetHyperlinkTargetFromItem(this, editor, at.part, at.item, itemTarget);
                // An item counts as a link only when the handler names a target for it.
                if (!itemTarget.empty())
                    chosen = at.item;
            }
            if (chosen >= 0)
                editor.selectItem(at.part, chosen);
        }
    }

    target.clear();
    // Read after the step above, so an item selected there counts as a selection too.
    const bool result = editor.hasSelection();
    int first = 0;
    const std::vector<RichItem> items = SelectedItems(editor, &first);
    const DocumentPart part = editor.selectionBounds().first.part;
    // An empty target is a value as well, so `target` alone cannot tell whether an item has been
    // seen. Plain text with an empty tag next to a link therefore gives an empty result.
    bool found = false;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const RichItem &item = items[k];
        const int i = first + static_cast<int>(k);
        std::string value;
        if (item.isText() || (SetToPictures && item.isPicture())) {
            value = item.Tag;
        } else if (OnGetHyperlinkTargetFromItem) {
            OnGetHyperlinkTargetFromItem(this, editor, part, i, value);
            // Items without a target are passed over here and do not make the result mixed.
            if (value.empty())
                continue;
        } else {
            continue;
        }
        if (!found) {
            target = value;
            found = true;
        } else if (value != target) {
            target.clear();
            break;
        }
    }
    return result;
}

// An empty target removes the link, any other sets it. The restyling and the tags fall into one
// undo group.
void TrvActionInsertHyperlink::SetHyperlinkToSelection(RichEditor &editor,
                                                       const std::string &target)
{
    editor.beginUndoGroup(8);
    editor.setUndoGroupMode(true);
    struct GroupEnd
    {
        RichEditor &editor;
        TrvActionInsertHyperlink &action;
        // Runs on every way out, also when a step throws, so that neither the group mode nor the
        // reference style outlives the call.
        ~GroupEnd()
        {
            action.m_referenceStyle.reset();
            editor.setUndoGroupMode(false);
        }
    } groupEnd{editor, *this};

    m_referenceStyle = editor.styles().TextStyles.front();
    // The numbers are those ApplyConversion expects: 0 for normal text and 1 for a link.
    ApplyToEditor(editor, target.empty() ? 0 : 1);
    m_referenceStyle.reset();

    const DocumentPart part = editor.selectionBounds().first.part;
    // Taken after the restyling, which can split items, and before the first tag change, which can
    // merge them. Positions stay valid through the loop where item numbers would not.
    std::vector<int> positions;
    for (const RichItem &item : SelectedItems(editor))
        positions.push_back(item.Position);
    // Making a picture hot is its counterpart of the Jump property, so it is left alone when Jump
    // is not among the valid properties.
    const bool hotPictures = SetToPictures && ValidProperty(rvhlJump);
    for (const int position : positions) {
        const int no = itemStartingAt(editor, part, position);
        if (no < 0)
            continue;
        const RichItem item = editor.richDocument().items(part)[static_cast<std::size_t>(no)];
        if (hotPictures && item.StyleNo == platform::rvsPicture && !target.empty())
            editor.setPictureHot(part, no, true);
        else if (hotPictures && item.StyleNo == platform::rvsHotPicture && target.empty())
            editor.setPictureHot(part, no, false);
        if (item.isText() || (SetToPictures && item.isPicture()))
            editor.setItemTag(part, no, target);
        else if (OnApplyHyperlinkToItem)
            OnApplyHyperlinkToItem(this, editor, part, no, target);
    }
}

// False when no dialog class is registered, no form could be made or the user cancelled; the
// strings and the action's colours are then unchanged. For a new link the fields are not filled in
// from `text` and `target`.
bool TrvActionInsertHyperlink::ShowHyperlinkDialog(bool newLink,
                                                   std::string &text,
                                                   std::string &target)
{
    TPropertyDialogClassRef cls;
    if (!FindPropertyDialogClass("TTRVActionPropertyHyperLink", cls))
        return false;
    const std::unique_ptr<TTBaseRVActionProperty> form = CreatePropertyDialog(cls);
    if (!form)
        return false;
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // While ExecuteTarget runs, its own editor decides about read-only mode;
    // GetTargetEditor(nullptr) might pick another one.
    RichEditor *editor = m_executingEditor ? m_executingEditor.data() : GetTargetEditor(nullptr);
    form->ReadOnlyMode = editor && editor->isReadOnly();
    form->TextColor = Color;
    form->HoverTextColor = HoverColor;
    form->BackColor = BackColor;
    form->HoverBackColor = HoverBackColor;
    if (!newLink) {
        // The text of an existing link is only shown. When there is none to show, as for several
        // lines, message 345 stands in its place. That message can come back in `text` on OK,
        // which does no harm because ExecuteTarget uses the text only without a selection.
        if (QWidget *control = form->TextControl) {
            control->setEnabled(false);
            SetControlText(form.get(), control, text.empty() ? platform::RvaText(345) : text);
            if (auto *edit = qobject_cast<widgets::TI_CustomChoiceEdit *>(control)) {
                edit->SetColor(platform::clBtnFace);
            } else {
                QPalette palette = control->palette();
                palette.setColor(QPalette::Base, platform::toQColor(platform::clBtnFace));
                control->setPalette(palette);
            }
        }
        if (form->TargetControl)
            SetControlText(form.get(), form->TargetControl, target);
    }
    if (form->exec() != 1)
        return false;
    // The chosen colours are stored in the action before any conversion runs, so they apply to
    // this link and to later ones.
    Color = form->TextColor;
    HoverColor = form->HoverTextColor;
    BackColor = form->BackColor;
    HoverBackColor = form->HoverBackColor;
    if (form->TextControl)
        GetControlText(form.get(), form->TextControl, text);
    if (form->TargetControl)
        GetControlText(form.get(), form->TargetControl, target);
    return true;
}

// Runs target lookup, dialog and change in that order. With a selection only style and target
// change; without one the dialog's text is inserted as a new link, unless it is empty or the
// editor is read-only.
void TrvActionInsertHyperlink::ExecuteTarget(QObject *targetObject)
{
    RichEditor *editor = GetTargetEditor(targetObject);
    if (!editor)
        return;
    m_executingEditor = editor;
    std::string target;
    const bool hasSelection = GetSelectionTarget(*editor, target);
    // Read after GetSelectionTarget, which may just have selected the link at the caret. Text over
    // several lines does not fit the dialog's field and is treated as none.
    std::string text = Cp1252::fromQString(editor->selectedText());
    if (text.find_first_of("\r\n") != std::string::npos)
        text.clear();
    const bool accepted = ShowHyperlinkDialog(!hasSelection, text, target);
    m_executingEditor = nullptr;
    if (!accepted)
        return;
    // Remembered before the insertion, so that typing after a new link goes on in the old style
    // and not in the link's.
    const int styleNo = editor->currentTextStyle();
    if (hasSelection) {
        SetHyperlinkToSelection(*editor, EncodeTarget(target));
    } else if (!editor->isReadOnly() && !text.empty()) {
        const int linkStyle = GetHyperlinkStyleNo(*editor, -1);
        QTextCursor cursor = editor->textCursor();
        int after = 0;
        {
            // The inner block ends the edit step before the caret is placed behind the inserted
            // text.
            const platform::RichEditor::EditStep step(*editor);
            platform::ItemWriter writer(editor->richDocument(), cursor);
            writer.addText(Cp1252::toQString(text),
                           linkStyle,
                           editor->currentParaStyle(),
                           false,
                           EncodeTarget(target));
            after = writer.position();
        }
        cursor.setPosition(after);
        editor->setTextCursor(cursor);
    }
    // With a selection the typing style goes with it: setting one would restyle the selection.
    if (!editor->hasSelection())
        editor->setCurrentTextStyle(styleNo);
}

// Looks at the word that ends at the caret and links it when it is a mail or web address. It does
// nothing with a selection, in a read-only editor, inside a link, or with fewer than two
// characters before the caret.
void TrvActionInsertHyperlink::DetectURLBeforeCaret(RichEditor &editor)
{
    if ((editor.Options & platform::rvoTagsArePChars) == 0 || editor.isReadOnly()
        || editor.hasSelection())
        return;
    const platform::ItemPosition at = editor.caretPosition();
    const std::optional<RichItem> found = editor.richDocument().item(at.part, at.item);
    if (!found)
        return;
    const RichItem &item = *found;
    if (!item.isText() || styleOf(editor, item.StyleNo).Jump || at.offset <= 1)
        return;
    const std::string text = Cp1252::fromQString(item.Text.left(at.offset));
    if (static_cast<int>(text.size()) != at.offset)
        return; // a character outside Windows-1252 took two places: no address anyway
    const auto blank = text.rfind(' ');
    std::size_t start = blank == std::string::npos ? 0 : blank + 1;
    std::size_t end = text.size();
    if (start < end && OpeningMarks.find(text[start]) != std::string_view::npos)
        ++start;
    bool droppedLast = false;
    if (start < end && ClosingMarks.find(text[end - 1]) != std::string_view::npos) {
        --end;
        droppedLast = true;
    }
    if (start >= end)
        return;
    const std::string word = text.substr(start, end - start);
    const bool mail = IsMailAddress(word);
    const bool web = IsWebAddress(word);
    if (!mail && !web)
        return;

    // Kept before the word is selected, since the current style can change with the selection; it
    // is set again at the end so that typing goes on unlinked.
    const int remembered = editor.currentTextStyle();
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(item.Position + static_cast<int>(start));
    cursor.setPosition(item.Position + static_cast<int>(end), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    const int linkStyle = GetHyperlinkStyleNo(editor, -1);
    // A mail address without a prefix gets "mailto:". One that already starts with it also passes
    // the web test and is left as it is.
    const std::string target = EncodeTarget((mail && !web ? "mailto:" : "") + word);
    cursor.setCharFormat(editor.richDocument().textFormat(linkStyle, target));
    // The cursor's position is the end of the word, so the caret stays there when the selection is
    // dropped.
    cursor.clearSelection();
    editor.setTextCursor(cursor);
    if (droppedLast) {
        // The closing mark stays outside the link: the caret steps over it.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&editor, &right);
    }
    editor.setCurrentTextStyle(remembered);
}

// Lets typing behind a link go on as normal text. It changes only the typing style, and only when
// the caret stands at the end of a link item.
void TrvActionInsertHyperlink::EndHyperlinkAtCaret(RichEditor &editor)
{
    if (editor.hasSelection())
        return;
    const int current = editor.currentTextStyle();
    const platform::ItemPosition at = editor.caretPosition();
    const std::optional<RichItem> found = editor.richDocument().item(at.part, at.item);
    if (!found)
        return;
    const RichItem &item = *found;
    // A typing style that differs from the item's has already been chosen separately and is kept.
    if (!item.isText() || item.StyleNo != current || !styleOf(editor, current).Jump)
        return;
    if (at.offset >= itemEndOffset(item))
        editor.setCurrentTextStyle(GetNormalStyleNo(editor, -1));
}

} // namespace office
