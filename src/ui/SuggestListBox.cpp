/*
 * Watches one edit and offers stored suggestions for the word before the caret, then replaces that
 * word with the chosen entry. Typing, a double click or F2 leads to runSearch(), which fills the
 * popup and the parallel list m_shown; showPopup() places it, and Enter or a mouse click ends in
 * pick(). WordStart and WordLength are set before the search and tell pick() what to replace.
 * Popup rows and m_shown must stay in step, because drawing and picking look entries up by row
 * number. Events arrive through a filter on the edit and, for the multi-line edits, on its
 * viewport too.
 */
#include "ui/SuggestListBox.h"

#include "controls/popups/PopupListBox.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/CanvasColors.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"
#include "ui/SystemColors.h"
#include "ui/menus/MenuHtml.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace suggestdetail {
void registerBox(TSuggestListBox *box);
void unregisterBox(TSuggestListBox *box);
} // namespace suggestdetail

namespace {

// Limits the rows shown, not the entries examined: a search without hits still walks the whole
// store.
constexpr int MaxMatches = 1000;
// Serves as the popup's row limit and as the paging distance, so Page Up and Page Down move by one
// full list.
constexpr int PageStep = 20;
const QColor SelectedBack(0xFF, 0xE1, 0x79);
const QColor MarkerRed(0xFF, 0x00, 0x00);

// Characters that end a word: controls, blanks and the punctuation of addresses and numbers;
// letters, digits, "@", "_" and everything outside ASCII belong to it.
bool isDelimiter(QChar c)
{
    // The hyphen and the full stop are among them, so with the caret behind "Karl-Heinz" only
    // "Heinz" is searched and replaced.
    switch (c.unicode()) {
    case 9:
    case 10:
    case 13:
    case 32:
    case 33:
    case 34:
    case 39:
    case 40:
    case 41:
    case 44:
    case 45:
    case 46:
    case 47:
    case 58:
    case 59:
    case 61:
    case 63:
    case 91:
    case 92:
    case 93:
    case 123:
    case 125:
        return true;
    default:
        return false;
    }
}

// The edit's text as the search sees it: its current line (or the whole text) and where the
// caret stands in it, with the line's start in the edit's positions.
struct EditText
{
    QString text;
    int caret = 0;
    // Zero for a line edit. In a multi-line edit, offset 40 and caret 7 mean position 47 in the
    // document.
    int offset = 0;
};

QTextCursor textCursorOf(QWidget *edit)
{
    if (auto *rich = qobject_cast<QTextEdit *>(edit))
        return rich->textCursor();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        return plain->textCursor();
    // A null cursor stands for any other widget, a line edit included; callers test for it or deal
    // with line edits first.
    return {};
}

void setTextCursorOf(QWidget *edit, const QTextCursor &cursor)
{
    // textCursor() hands out a copy, so changes to it show in the edit only once it is set back.
    if (auto *rich = qobject_cast<QTextEdit *>(edit))
        rich->setTextCursor(cursor);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        plain->setTextCursor(cursor);
}

EditText lineAtCaret(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return {line->text(), line->cursorPosition(), 0};
    const QTextCursor c = textCursorOf(edit);
    if (c.isNull())
        return {};
    // A block is a paragraph: a line wrapped on the screen is still searched as part of one text.
    return {c.block().text(), c.positionInBlock(), c.block().position()};
}

QString wholeText(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->text();
    if (auto *rich = qobject_cast<QTextEdit *>(edit))
        return rich->toPlainText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        return plain->toPlainText();
    return {};
}

bool isReadOnly(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->isReadOnly();
    if (auto *rich = qobject_cast<QTextEdit *>(edit))
        return rich->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        return plain->isReadOnly();
    // An unknown widget counts as read-only, which keeps InsertSuggestion() from touching it.
    return true;
}

void selectRange(QWidget *edit, int start, int length)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->setSelection(start, length);
        return;
    }
    QTextCursor c = textCursorOf(edit);
    if (c.isNull())
        return;
    // The character count includes the closing paragraph mark, so the last valid position is one
    // less: "abc" counts 4 and ends at 3. The clamps below matter because setPosition() rejects
    // positions outside the document.
    const int end = c.document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, end));
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursorOf(edit, c);
}

std::string trimmedSelection(QWidget *edit, int &start, int &length)
{
    QString text;
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        text = line->selectedText();
        start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    } else {
        const QTextCursor c = textCursorOf(edit);
        text = c.selectedText();
        start = c.selectionStart();
    }
    // Measured before trimming, so start and length cover the selection with its outer blanks, and
    // a later pick replaces those as well. Without a selection the length is 0 and the returned
    // text is empty.
    length = static_cast<int>(text.size());
    // the text cursor gives paragraph separators for line breaks
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return platform::Cp1252::fromQString(text.trimmed());
}

platform::Font popupFont(bool bold)
{
    platform::Font font;
    font.setName(platform::DefaultFontName);
    font.setSize(9);
    font.setColor(platform::clBlack);
    font.setStyle(bold ? platform::fsBold : 0);
    return font;
}

} // namespace

TSuggestListBox::TSuggestListBox(QObject *owner)
    : QObject(owner)
{
    suggestdetail::registerBox(this);
}

TSuggestListBox::~TSuggestListBox()
{
    // Comes first, so that a reload started by another box can no longer reach this one while it
    // is being taken down.
    suggestdetail::unregisterBox(this);
    detach();
    delete m_popup.data();
}

void TSuggestListBox::detach()
{
    if (m_edit) {
        m_edit->removeEventFilter(this);
        disconnect(m_edit, nullptr, this, nullptr);
    }
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_edit = nullptr;
    m_viewport = nullptr;
}

void TSuggestListBox::AttachTo(QWidget *edit)
{
    // The popup was created for the old edit; once it is dropped here, the next search makes one
    // for the new edit.
    ClosePopup();
    detach();
    if (!edit)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        connect(line, &QLineEdit::textChanged, this, &TSuggestListBox::textChanged);
    } else if (auto *rich = qobject_cast<QTextEdit *>(edit)) {
        connect(rich, &QTextEdit::textChanged, this, &TSuggestListBox::textChanged);
        // Text edits receive mouse, wheel and context menu events on their viewport but keys and
        // focus on the widget itself, so both need the filter.
        m_viewport = rich->viewport();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit)) {
        connect(plain, &QPlainTextEdit::textChanged, this, &TSuggestListBox::textChanged);
        m_viewport = plain->viewport();
    } else {
        qCWarning(
            lcWidgets, "suggestions: %s is no edit, not hooked", edit->metaObject()->className());
        return;
    }
    m_edit = edit;
    edit->installEventFilter(this);
    if (m_viewport)
        m_viewport->installEventFilter(this);
}

bool TSuggestListBox::IsPopupActive() const
{
    // EnterPending keeps the answer true after an Enter has picked and closed the list, until that
    // key is released or another is pressed.
    return (m_popup && PopupShown) || EnterPending;
}

void TSuggestListBox::ClosePopup()
{
    PopupShown = false;
    m_shown.clear();
    if (TI_PopupListBox *list = m_popup) {
        // Forgotten before it is closed: if closing leads back here, for instance through a focus
        // change, the second call finds nothing to do.
        m_popup = nullptr;
        list->ClosePopup();
        // it may be closing from inside its own mouse handler
        list->deleteLater();
    }
}

void TSuggestListBox::textChanged()
{
    // pick() changes the text itself, and without this test its insertion would start a new
    // search.
    if (m_picking || !m_edit)
        return;
    // a program filling an edit the user is not in gets no list under it
    if (!m_edit->isVisible() || !m_edit->hasFocus()) {
        ClosePopup();
        return;
    }
    const EditText line = lineAtCaret(m_edit);
    int start = std::clamp(line.caret, 0, static_cast<int>(line.text.size()));
    const int caret = start;
    // Only the part left of the caret counts. In "Herr Mei" with the caret at 8, the walk stops at
    // 5, giving a word of length 3. Letters to the right of the caret are neither searched nor
    // replaced.
    while (start > 0 && !isDelimiter(line.text.at(start - 1)))
        --start;
    const int length = caret - start;
    if (length < EffectiveMinWordLength()) {
        ClosePopup();
        return;
    }
    WordStart = line.offset + start;
    WordLength = length;
    // WholeText widens only what is searched; a pick still replaces just the word found above.
    const QString text = WholeText ? wholeText(m_edit) : line.text.mid(start, length);
    runSearch(platform::Cp1252::fromQString(text));
    if (m_shown.empty())
        ClosePopup();
    else
        showPopup();
}

void TSuggestListBox::runSearch(const std::string &text)
{
    SearchText = text;
    if (!Loaded)
        LoadSuggestions();
    createPopup();
    m_popup->setUpdatesEnabled(false);
    m_popup->clear();
    m_shown.clear();
    PopupWidth = 0;
    // Both sides fold by one rule, so every stored word finds itself.
    m_foldedSearch = platform::Cp1252::lower(text);
    const std::size_t n = m_foldedSearch.size();
    int counter = 0;
    for (const TSuggestStore::Entry &e : Store.Entries()) {
        if (counter >= MaxMatches)
            break;
        // One byte is one character in code page 1252, so the first n bytes of an entry can be
        // compared with the n typed ones: "mei" finds "Meier". An empty search text matches every
        // entry, up to the limit, which is what AllowEmptySearch relies on.
        const bool match
            = SuggestMatchFunc
                  ? SuggestMatchFunc(e.Text, SearchText)
                  : e.Text.size() >= n
                        && platform::Cp1252::lower(std::string_view(e.Text).substr(0, n))
                               == m_foldedSearch;
        if (!match)
            continue;
        AddSuggestion(e.Text, e.Data);
        ++counter;
    }
    m_popup->setUpdatesEnabled(true);
}

void TSuggestListBox::AddSuggestion(const std::string &text, int data)
{
    if (!m_popup)
        return;
    // Added together with the popup's row, so that a row number is also an index into m_shown.
    m_shown.push_back({text, data});
    m_popup->addItem(platform::Cp1252::toQString(text));
    platform::Canvas measure;
    // Measured in bold because the untyped rest of an entry is drawn bold; the plain font would
    // come out too narrow.
    measure.font() = popupFont(true);
    int width = PopupWidth;
    if (!MeasureItem(width, measure, data, text))
        width = std::max(PopupWidth, measure.TextWidth(text) + 20);
    const QScreen *screen = m_edit ? m_edit->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    // The width grows with the widest entry but stops at 60 percent of the screen: 1152 on a
    // screen 1920 wide.
    PopupWidth = std::min(width, static_cast<int>(std::lround(0.6 * screenWidth)));
}

void TSuggestListBox::createPopup()
{
    if (m_popup)
        return;
    auto *list = new TI_PopupListBox(m_edit);
    list->setObjectName("SuggestPopup");
    list->setAccessibleName(QStringLiteral("Vorschläge"));
    list->setFont(popupFont(false).toQFont());
    platform::Canvas measure;
    measure.font() = popupFont(true);
    // Leaves some air around the text: a line height of 15 gives rows of 19.
    ItemHeight = static_cast<int>(std::floor(1.3 * measure.LineHeight()));
    list->SetItemHeight(ItemHeight);
    list->SetFrameType(1);
    list->DropDownCount = PageStep;
    list->MinDropDownCount = 3;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->OnDrawItem = [this](TI_PopupListBox *, int index, QPainter &p, const QRect &r, bool sel) {
        drawSuggestion(index, p, r, sel);
    };
    list->OnMouseUp = [this](TI_PopupListBox *l, Qt::MouseButton button, QPoint pos) {
        if (button != Qt::LeftButton)
            return;
        const QModelIndex index = l->indexAt(pos);
        // The row under the mouse becomes the current one first, as pick() takes its entry from
        // the current row.
        if (index.isValid())
            l->setCurrentRow(index.row());
        pick();
    };
    m_popup = list;
}

void TSuggestListBox::showPopup()
{
    if (!m_popup || !m_edit)
        return;
    // Nothing is preselected, yet Enter works at once, because pick() reads "no row" as the first
    // one.
    m_popup->setCurrentRow(-1);
    m_popup->clearSelection();
    // The caret's own line height, so that the list opens below the typed line.
    const QRect caret = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int h = std::max(1, caret.height());
    const int left = caret.x() + 5;
    // One and a half line heights below the caret's top: y 4 and height 16 give 28, half a line
    // under the typed text.
    const int top = caret.y() + static_cast<int>(std::floor(1.5 * h));
    const int width = PopupWidth > 0 ? PopupWidth : m_edit->width() / 3;
    m_popup->SetAlignment(3); // the rectangle in the edit's coordinates
    m_popup->SetPopupRect(left, top, width, 0);
    m_popup->Popup();
    PopupShown = true;
}

void TSuggestListBox::DblClickSearch()
{
    if (!m_edit)
        return;
    // Lets the next press in the edit pass without closing the list. The double-click branch of
    // eventFilter() resets the flag itself.
    IgnoreMouseDown = true;
    if (!DblClickPopup) {
        ClosePopup();
        return;
    }
    int start = 0;
    int length = 0;
    std::string text;
    if (auto *line = qobject_cast<QLineEdit *>(m_edit.data())) {
        // In a line edit the whole content is searched, whatever was clicked, and a pick replaces
        // all of it. Other edits use the selection.
        line->selectAll();
        text = platform::Cp1252::fromQString(line->text());
        length = static_cast<int>(line->text().size());
    } else {
        text = trimmedSelection(m_edit, start, length);
    }
    if (text.empty() && !AllowEmptySearch) {
        ClosePopup();
        return;
    }
    WordStart = start;
    WordLength = length;
    runSearch(text);
    if (m_shown.empty()) {
        ClosePopup();
        return;
    }
    showPopup();
    // Called on this path only; a list opened by typing does not report here.
    PopupOpened(m_popup);
}

void TSuggestListBox::pick()
{
    if (!m_popup || !m_edit || m_shown.empty()) {
        ClosePopup();
        return;
    }
    const int row = m_popup->currentRow() >= 0 ? m_popup->currentRow() : 0;
    // A copy, since m_shown can be emptied while the insertion runs.
    const TSuggestStore::Entry entry = m_shown[static_cast<std::size_t>(row)];
    std::string text = entry.Text;
    // Undoes the marks that TakeSelectionAsSuggestion() sets: "a<br>b" becomes two lines. The step
    // of 2 moves past the inserted CR LF.
    for (std::size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at)) {
        text.replace(at, 4, "\r\n");
        at += 2;
    }
    m_picking = true;
    // The word is selected so that the insertion replaces it instead of adding to it.
    selectRange(m_edit, WordStart, WordLength);
    InsertSuggestion(m_edit, text, entry.Data);
    m_picking = false;
    // m_edit is tested again because slots that react to the new text may have removed the edit.
    if (m_edit && m_edit->isVisible() && m_edit->isEnabled())
        m_edit->setFocus();
    ClosePopup();
}

void TSuggestListBox::InsertSuggestion(QWidget *edit, const std::string &text, int data)
{
    (void)data;
    if (!edit || isReadOnly(edit))
        return;
    // The added blank closes the word, so the user can type on directly.
    QString q = platform::Cp1252::toQString(text + " ");
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->insert(q);
        return;
    }
    // the text cursor takes "\n" as a new paragraph; CR LF would leave a stray CR
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor c = textCursorOf(edit);
    c.insertText(q);
    setTextCursorOf(edit, c);
}

void TSuggestListBox::ClearSuggestions()
{
    Clearing = true;
    Store.Clear();
    if (m_popup) {
        m_popup->clear();
        m_shown.clear();
    }
    StoredCount = 0;
    // The list file is not touched. With Loaded false the next search reads it again, unless the
    // caller sets the flag, as ReplaceSuggestions() does.
    Loaded = false;
    Clearing = false;
}

bool TSuggestListBox::MeasureItem(int &, platform::Canvas &, int, const std::string &)
{
    // False leaves the width to AddSuggestion(), which then measures the text. An override that
    // returns true supplies its own width, still subject to the screen limit.
    return false;
}

void TSuggestListBox::PopupOpened(TI_PopupListBox *) {}

void TSuggestListBox::FormatItem(std::string &, std::string &, int) {}

bool TSuggestListBox::DrawItem(
    platform::Canvas &, int, int, bool, const platform::Rect &, const std::string &)
{
    // An override that returns true has drawn the row's text itself; marker and background are
    // filled by then.
    return false;
}

void TSuggestListBox::drawSuggestion(int index, QPainter &painter, const QRect &r, bool selected)
{
    // The row may be painted while m_shown is already empty, for example after ClosePopup() has
    // cleared it.
    if (index < 0 || index >= static_cast<int>(m_shown.size()))
        return;
    const TSuggestStore::Entry &entry = m_shown[static_cast<std::size_t>(index)];
    platform::Canvas canvas(&painter);
    canvas.font() = popupFont(false);
    canvas.brush().Color = platform::fromQColor(MarkerRed);
    canvas.FillRect(platform::Bounds(r.left(), r.top(), 3, r.height()));
    // The selection colour wins over the read-only face, and that over the list's normal
    // background.
    QColor back = m_popup ? m_popup->palette().color(QPalette::Base) : QColor(Qt::white);
    if (selected)
        back = SelectedBack;
    else if (m_edit && isReadOnly(m_edit))
        back = clBtnFace();
    // black as the list's font, unless a dark palette's face would swallow it
    canvas.font().setColor(platform::fromQColor(ReadableTextOn(back, Qt::black)));
    canvas.brush().Color = platform::fromQColor(back);
    platform::Rect rect = platform::Bounds(r.left() + 3, r.top(), r.width() - 3, r.height());
    canvas.FillRect(rect);

    std::string text = entry.Text;
    const std::size_t n = SearchText.size();
    // Sets off what a pick would add: after typing "mei", the entry "Meier" is drawn as "Mei"
    // followed by a bold "er". An entry that SuggestMatchFunc accepted without this prefix is
    // drawn plain.
    if (n > 0 && text.size() >= n
        && platform::Cp1252::lower(std::string_view(text).substr(0, n)) == m_foldedSearch) {
        std::string typed = text.substr(0, n);
        std::string rest = text.substr(n);
        FormatItem(typed, rest, entry.Data);
        text = typed + "<b>" + rest + "</b>";
    }
    // A line break inside an entry shows as a single character, so each entry keeps to one row.
    for (std::size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at))
        text.replace(at, 4, "\xAC");
    if (DrawItem(canvas, index, entry.Data, selected, rect, text))
        return;
    platform::Rect textRect = rect;
    textRect.Left += 2;
    // Centres the text: a row of 19 with a line height of 15 starts 2 pixels down. The lower bound
    // keeps a tall font from starting above the row.
    textRect.Top += std::max(0, (rect.Height() - canvas.LineHeight()) / 2);
    DrawHtmlCaption(canvas, true, text, textRect, selected, 0);
}

bool TSuggestListBox::keyPress(QKeyEvent *event)
{
    const int key = event->key();
    // True means the key ends here, false that the edit still gets it. Without a list, only a
    // plain F2 is taken, and only if F2Popup is set.
    if (!PopupShown || !m_popup) {
        if (key == Qt::Key_F2 && F2Popup && event->modifiers() == Qt::NoModifier) {
            DblClickSearch();
            return true;
        }
        return false;
    }
    const int count = m_popup->count();
    const int current = m_popup->currentRow();
    const auto select = [this](int row) {
        m_popup->setCurrentRow(row);
        m_popup->scrollToItem(m_popup->item(row));
    };
    switch (key) {
    case Qt::Key_Escape:
        // the list goes; the form behind must not take the key as its own Esc
        ClosePopup();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
        // These keys close the list but still do their work in the edit. Where that changes the
        // text, textChanged() may open a fresh list.
        ClosePopup();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Set before the pick, so that IsPopupActive() holds throughout it and the matching key
        // release is recognised later.
        EnterPending = true;
        pick();
        return true;
    case Qt::Key_Up:
        // Wraps at the top: in a list of 5, row 0 leads to row 4. With no current row, each of the
        // movement keys starts at row 0.
        select(current < 0 ? 0 : (current == 0 ? count - 1 : current - 1));
        return true;
    case Qt::Key_Down:
        select(current < 0 ? 0 : (current >= count - 1 ? 0 : current + 1));
        return true;
    case Qt::Key_PageUp:
        select(current < 0 ? 0 : std::max(0, current - PageStep));
        return true;
    case Qt::Key_PageDown:
        // Paging stops at the ends instead of wrapping: of 45 rows, row 30 leads to 44.
        select(current < 0 ? 0 : std::min(count - 1, current + PageStep));
        return true;
    default:
        return false;
    }
}

bool TSuggestListBox::contextMenu(QEvent *event)
{
    // Without an editor for the list, or with a menu policy set by the program, the edit's usual
    // handling goes on.
    if (!SuggestEditor || !m_edit || m_edit->contextMenuPolicy() != Qt::DefaultContextMenu)
        return false;
    auto *e = static_cast<QContextMenuEvent *>(event);
    std::unique_ptr<QMenu> menu;
    if (auto *line = qobject_cast<QLineEdit *>(m_edit.data()))
        menu.reset(line->createStandardContextMenu());
    else if (auto *rich = qobject_cast<QTextEdit *>(m_edit.data()))
        menu.reset(
            rich->createStandardContextMenu(rich->viewport()->mapFromGlobal(e->globalPos())));
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(m_edit.data()))
        menu.reset(
            plain->createStandardContextMenu(plain->viewport()->mapFromGlobal(e->globalPos())));
    if (!menu)
        return false;
    menu->addSeparator();
    QAction *edit = menu->addAction(QStringLiteral("Vorschläge manuell bearbeiten"));
    QAction *take = menu->addAction(QStringLiteral("Markierung als Vorschlag übernehmen"));
    int start = 0;
    int length = 0;
    // Only a selection with something other than blanks can be taken over.
    take->setEnabled(!trimmedSelection(m_edit, start, length).empty());
    QPointer<TSuggestListBox> self(this);
    connect(edit, &QAction::triggered, this, [self] {
        if (self)
            self->EditSuggestionsManually();
    });
    connect(take, &QAction::triggered, this, [self] {
        if (self)
            self->TakeSelectionAsSuggestion();
    });
    // shown like the edit's own menu: it goes when closed and blocks nothing meanwhile
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu now owns itself and is deleted on closing, so the unique_ptr has to let go of it.
    menu.release()->popup(e->globalPos());
    return true;
}

void TSuggestListBox::TakeSelectionAsSuggestion()
{
    if (!m_edit)
        return;
    int start = 0;
    int length = 0;
    std::string text = trimmedSelection(m_edit, start, length);
    if (text.empty())
        return;
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // AddTextAsSuggestions() splits at line breaks, so a selection of several lines would
            // fall apart into several entries. The marks keep it as one.
            joined += "<br>";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            joined += text[i];
        }
    }
    AddTextAsSuggestions(this, joined);
}

bool TSuggestListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_edit || (watched != m_edit && watched != m_viewport))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Another key pressed first means that the release of the picking Enter is no longer
        // awaited.
        if (EnterPending && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            EnterPending = false;
        return keyPress(key);
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (EnterPending && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // the Enter that picked an entry ends here and reaches nobody
            EnterPending = false;
            return true;
        }
        return false;
    }
    case QEvent::FocusOut:
        ClosePopup();
        return false;
    case QEvent::MouseButtonPress:
        if (!IgnoreMouseDown)
            ClosePopup();
        IgnoreMouseDown = false;
        return false;
    case QEvent::MouseButtonDblClick: {
        if (m_inDblClick)
            return false;
        // the edit selects the word first; the search takes that selection
        m_inDblClick = true;
        // The event passes this filter once more on its way to the edit, and m_inDblClick lets
        // that inner pass through.
        QApplication::sendEvent(watched, event);
        m_inDblClick = false;
        if (m_edit)
            DblClickSearch();
        IgnoreMouseDown = false;
        // The edit has had the event already, so it must not be delivered a second time.
        return true;
    }
    case QEvent::Wheel:
        if (PopupShown && m_popup && qobject_cast<QTextEdit *>(m_edit.data())) {
            // The wheel turns the open list instead of scrolling the text under it; this applies
            // to a QTextEdit only.
            QApplication::sendEvent(m_popup->viewport(), event);
            return true;
        }
        return false;
    case QEvent::ContextMenu:
        return contextMenu(event);
    default:
        return false;
    }
}

} // namespace widgets
