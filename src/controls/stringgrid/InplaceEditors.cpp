/*
 * Ties the editors that lie over a grid cell to their grid, deciding for each input event whether
 * the grid, the editor or both handle it. A key press in a line editor first goes through one
 * routing table, a typed character then passes the grid's key-press check, and only what is left
 * reaches the edit itself. A template adds this behaviour to the text, pick-list and number edits,
 * and the derived editors change single steps of it. The number editor also remembers the value
 * behind a formatted text, so that looking at a cell does not rewrite it. The memo for the second
 * line has its own key rules and keeps a margin free in which the grid paints the row's mark.
 */
#include "controls/stringgrid/InplaceEditors.h"

#include "controls/stringgrid/T_CustomGrid.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormattedNumber.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextFrame>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace widgets {

// The bytes are in the code page and paintEvent converts them. The literal is split after \xDF
// because the following "e" is a hexadecimal digit and would otherwise be read as part of the
// escape.
const char *const TI_InplaceSecondEdit::kHint = "Hier schreiben (F4 gro\xDF"
                                                "er, F2 kleiner Langtext)";

// Sorts a key into one of four outcomes: Consumed ends it, Kept means the grid has seen it but the
// editor still acts on it, Editor leaves it to the editor, and F2Done asks the caller to put the
// caret at the end. The key is passed by reference to the grid's handlers, and a value of 0
// afterwards counts as used up.
EditorKeyRoute RouteEditorKey(T_CustomGrid &grid,
                              int &key,
                              Qt::KeyboardModifiers modifiers,
                              int selStart,
                              int selEnd,
                              int textLength)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // A fully selected text counts as both ends, so the arrow keys leave a cell whose text is
    // still selected. With 5 characters, a selection 0 to 5 sets atStart and atEnd, a caret at 5
    // sets only atEnd, and a caret at 2 sets neither.
    const bool atStart = selStart == 0 && (selEnd == 0 || selEnd == textLength);
    const bool atEnd = (selStart == selEnd || selStart == 0) && selEnd == textLength;
    // Hands the key to the grid's navigation. With consumed false the editor still gets the key,
    // unless the grid has set it to 0.
    auto toGrid = [&](bool consumed) {
        grid.EditorKeyToGrid(key, modifiers);
        if (consumed || key == 0)
            return EditorKeyRoute::Consumed;
        return EditorKeyRoute::Kept;
    };
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // With Alt held, Tab is not navigation; it falls through to EditorKeyEvent below the
        // switch. The vertical keys follow the same rule.
        if (!alt)
            return toGrid(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return toGrid(true);
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!alt)
            return toGrid(true);
        break;
    case Qt::Key_Home:
        // Home first moves the caret within the text and reaches the grid only when the caret is
        // already at the start. With Ctrl it goes back to the editor without asking the grid, and
        // routeCellKey then moves the caret. End mirrors this.
        if (!ctrl && atStart)
            return toGrid(false);
        if (ctrl)
            return EditorKeyRoute::Editor;
        break;
    case Qt::Key_End:
        if (!ctrl && atEnd)
            return toGrid(false);
        if (ctrl)
            return EditorKeyRoute::Editor;
        break;
    case Qt::Key_Left:
        // Ctrl with an arrow leaves the cell from any caret position; without Ctrl the caret has
        // to be at that end of the text.
        if (atStart || ctrl)
            return toGrid(true);
        break;
    case Qt::Key_Right:
        if (atEnd || ctrl)
            return toGrid(true);
        break;
    case Qt::Key_Insert:
        // Plain Insert goes to the grid and normally stays with the editor too. Ctrl+Insert
        // belongs to the grid alone, while the remaining combinations, such as Shift+Insert, are
        // left to the edit.
        if (modifiers == Qt::NoModifier)
            return toGrid(false);
        if (ctrl && !alt && !shift)
            return toGrid(true);
        return EditorKeyRoute::Editor;
    case Qt::Key_Delete:
        if (ctrl && !alt && !shift)
            return toGrid(true);
        break;
    case Qt::Key_F2:
        // The grid's handler may change the key. Only an F2 that comes back unchanged gets the
        // editor's own action.
        grid.EditorKeyEvent(key, modifiers);
        return key == Qt::Key_F2 ? EditorKeyRoute::F2Done : EditorKeyRoute::Consumed;
    case Qt::Key_F4:
        // Without a second line, or in a read-only grid, F4 is treated like an ordinary key. F8
        // below has no read-only test.
        if (grid.UseSecondLine() && !grid.GridReadOnly()) {
            grid.EnterSecondLine(true);
            return EditorKeyRoute::Consumed;
        }
        break;
    case Qt::Key_F8:
        if (grid.UseSecondLine()) {
            grid.EnterSecondLine(false);
            return EditorKeyRoute::Consumed;
        }
        break;
    default:
        break;
    }
    // Keys that no case has settled are still shown to the grid before the editor acts, and the
    // grid can stop them by setting the key to 0.
    grid.EditorKeyEvent(key, modifiers);
    return key == 0 ? EditorKeyRoute::Consumed : EditorKeyRoute::Editor;
}

namespace {

// A printable character of a key event in the code page; '\0' for none.
char typedChar(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return '\0';
    const QChar c = text.at(0);
    // Backspace is let through as a character although it is a control code, so the grid's
    // key-press check sees it. Escape, Enter and Tab yield '\0' here.
    if ((c < QChar(' ') && c != QChar('\b')) || c == QChar(0x7F))
        return '\0';
    const std::string cp = platform::Cp1252::fromQString(QString(c));
    return cp.empty() ? '\0' : cp[0];
}

// The routing and character steps every cell editor shares. Returns true when the editor's
// own key handling is to run for the event.
template<typename Edit>
bool routeCellKey(Edit *edit, T_CustomGrid *grid, QKeyEvent *event, bool escStops)
{
    // The callers rely on one rule: whenever this returns false the event has already been
    // accepted, so they may return at once.
    if (!grid)
        return true;
    int key = event->key();
    if (edit->IsPopupShown()) {
        // The typed grid has its cell editors send Enter on even with the list open: the
        // choice is taken, then the grid moves on.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return true;
        edit->CloseUp(true, true);
    }
    // A posted character (key 0) is a character only; the table is for keys.
    if (key != 0) {
        // Without a selection both ends are the caret position, which is the form RouteEditorKey
        // expects.
        const int selStart
            = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int selEnd
            = edit->hasSelectedText()
                  ? edit->selectionStart() + static_cast<int>(edit->selectedText().size())
                  : edit->cursorPosition();
        switch (RouteEditorKey(*grid,
                               key,
                               event->modifiers(),
                               selStart,
                               selEnd,
                               static_cast<int>(edit->text().size()))) {
        case EditorKeyRoute::Consumed:
            event->accept();
            return false;
        case EditorKeyRoute::F2Done:
            edit->CaretToEnd();
            edit->deselect();
            event->accept();
            return false;
        case EditorKeyRoute::Kept:
            break;
        case EditorKeyRoute::Editor:
            // Only exactly Ctrl is handled here. Ctrl+Shift+Home also arrives as Editor but goes
            // on to the edit's own key handling.
            if ((key == Qt::Key_Home || key == Qt::Key_End)
                && event->modifiers() == Qt::ControlModifier) {
                // Ctrl+Home and Ctrl+End: the caret to the ends of the text, the cell stays.
                edit->setCursorPosition(key == Qt::Key_Home ? 0 : edit->text().size());
                event->accept();
                return false;
            }
            break;
        }
    }
    const char ch = typedChar(event);
    if (ch == '\0')
        return true;
    // A typed character: the grid's key-press handling first.
    std::string typed(1, ch);
    // A false result from EditorKeyPress rejects the character. With escStops set, a character
    // that has become Escape in that call is dropped as well.
    if (!grid->EditorKeyPress(typed) || (escStops && typed[0] == '\x1B')) {
        event->accept();
        return false;
    }
    return true;
}

// How far the text of a cell editor or the memo stays from its edges, and what the memo keeps
// free at the right besides.
constexpr int kCellTextInset = 2;
constexpr qreal kMemoInset = 2;
constexpr qreal kMemoRightReserve = 20;

// Turns a posted character into a key press with key 0 and sends it back to the same widget. It
// then runs through keyPressEvent, where key 0 skips the routing table but the grid still checks
// the character.
bool handleCharMessage(QWidget *edit, QEvent *event)
{
    if (event->type() != platform::MessageEvent::eventType())
        return false;
    auto &m = static_cast<platform::MessageEvent *>(event)->message();
    if (m.msg != kWmChar)
        return false;
    // The character a key on the grid typed: delivered as the key the edit would have got.
    const QString text(QChar(static_cast<char16_t>(m.wParam)));
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &key);
    return true;
}

// With goTabs Tab is the grid's: it reaches the key handling instead of moving the focus.
bool isGridTab(const T_CustomGrid *grid, QEvent *event)
{
    // The Tab has to be caught in event(), because QWidget::event would otherwise use it to move
    // the focus before keyPressEvent is called.
    if (event->type() != QEvent::KeyPress || !grid
        || !grid->Options().contains(TGridOption::goTabs))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

bool cellWheel(T_CustomGrid *grid, QWidget *edit, QWheelEvent *event)
{
    if (!grid)
        return false;
    // The position is converted from the editor's coordinates to those of the grid's viewport,
    // which mapTo expects to be an ancestor of the editor.
    const QPoint pt = edit->mapTo(grid->viewport(), event->position().toPoint());
    grid->EditorWheel(event->angleDelta().y(), event->modifiers(), pt);
    event->accept();
    return true;
}

template<typename Edit>
void setUpCellEditor(Edit *edit, T_CustomGrid *grid, const char *name)
{
    edit->Grid = grid;
    edit->SetDrawStyle(fsNone);
    edit->setAccessibleName(QString::fromLatin1(name));
    edit->setObjectName(QString::fromLatin1(name));
    edit->hide();
    // Grid is tested on every change and not captured, so an editor whose Grid has been cleared
    // stops reporting.
    edit->OnChange = [edit](TI_CustomEdit *) {
        if (edit->Grid)
            edit->Grid->EditorTextChanged(edit);
    };
}

} // namespace

// ---- the shared overrides of the line editors

template<class Base>
bool InplaceCellEditor<Base>::event(QEvent *e)
{
    if (handleCharMessage(this, e))
        return true;
    if (isGridTab(Grid, e)) {
        this->keyPressEvent(static_cast<QKeyEvent *>(e));
        return true;
    }
    return Base::event(e);
}

template<class Base>
void InplaceCellEditor<Base>::UpdateEditRect()
{
    // The edit lays out its button first; then the cell's margins replace its own.
    Base::UpdateEditRect();
    int left = 0;
    int right = 0;
    this->GetTextMargins(left, right);
    // Only the right margin of the edit is kept, since that is the room its button takes. A right
    // margin of 18 becomes 20, while the left one is always 2. The base call has to come first, as
    // it would overwrite these values.
    this->setTextMargins(kCellTextInset, kCellTextInset, kCellTextInset + right, 0);
}

template<class Base>
void InplaceCellEditor<Base>::keyPressEvent(QKeyEvent *e)
{
    if (routeCellKey(this, Grid, e, true))
        Base::keyPressEvent(e);
    // What the edit leaves is not the grid's: the routing has already offered it.
    e->accept();
}

template<class Base>
void InplaceCellEditor<Base>::keyReleaseEvent(QKeyEvent *e)
{
    // While the list is open, releasing a key concerns the list and is not reported to the grid.
    if (Grid && !this->IsPopupShown())
        Grid->EditorKeyUp(e->key(), e->modifiers());
    Base::keyReleaseEvent(e);
}

template<class Base>
void InplaceCellEditor<Base>::wheelEvent(QWheelEvent *e)
{
    if (!cellWheel(Grid, this, e))
        Base::wheelEvent(e);
}

template<class Base>
void InplaceCellEditor<Base>::contextMenuEvent(QContextMenuEvent *e)
{
    // The edit's menu opens only with Ctrl held. A plain request is accepted all the same, so that
    // it does not travel on to the parent widget.
    if (e->modifiers() & Qt::ControlModifier)
        Base::contextMenuEvent(e);
    else
        e->accept();
}

template<class Base>
void InplaceCellEditor<Base>::mouseDoubleClickEvent(QMouseEvent *e)
{
    Base::mouseDoubleClickEvent(e);
    if (Grid && Grid->OnEditorDblClick)
        Grid->OnEditorDblClick(this);
}

template<class Base>
void InplaceCellEditor<Base>::focusOutEvent(QFocusEvent *e)
{
    Base::focusOutEvent(e);
    // While its popup is open the focus is only lent to it (never for a plain edit).
    if (Grid && !this->IsPopupShown())
        Grid->EditorFocusLost(this);
}

// The member functions are defined in this source file, so they are instantiated here for each
// base in use. A cell editor on another base needs its own line, or linking fails.
template class InplaceCellEditor<TI_ChoiceEdit>;
template class InplaceCellEditor<TI_CustomComboBox>;
template class InplaceCellEditor<TI_FloatEdit>;

// ---- the text editor

TI_InplaceChoiceEdit::TI_InplaceChoiceEdit(T_CustomGrid *grid, QWidget *parent)
    : InplaceCellEditor(parent)
{
    setUpCellEditor(this, grid, "Zelleneditor");
    SetButtonExist(false);
}

// ---- the lookup editor

TI_InplaceGridEdit::TI_InplaceGridEdit(T_CustomGrid *grid, QWidget *parent)
    : InplaceCellEditor(parent)
{
    setUpCellEditor(this, grid, "Nachschlageeditor");
}

void TI_InplaceGridEdit::ChoiceButtonClick(TI_EditButton *)
{
    // The sender is not used, which is why the F2 branch of keyPressEvent can pass a null pointer.
    if (Grid && !Grid->GridReadOnly() && OnLookupClick)
        OnLookupClick(this);
}

void TI_InplaceGridEdit::keyPressEvent(QKeyEvent *e)
{
    // F2 acts as the lookup button and is taken before the routing, so RouteEditorKey never sees
    // it here. It is accepted even when the click does nothing because the grid is read-only.
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier && !IsPopupShown()) {
        ChoiceButtonClick(nullptr);
        e->accept();
        return;
    }
    if (routeCellKey(this, Grid, e, false))
        TI_ChoiceEdit::keyPressEvent(e);
    // What the edit leaves is not the grid's: the routing has already offered it.
    e->accept();
}

// ---- the pick-list editor

TI_InplaceComboEdit::TI_InplaceComboEdit(T_CustomGrid *grid, QWidget *parent)
    : InplaceCellEditor(parent)
{
    setUpCellEditor(this, grid, "Auswahleditor");
}

// Adds a second, looser search after the base class has found nothing: an item matches if the
// character occurs anywhere in it, in either case. The search runs from the item after the current
// one and then wraps. For Rot, Blau, Gelb and the letter l, item 1 leads to Gelb, and item 2 wraps
// round to Blau.
bool TI_InplaceComboEdit::SearchChar(char ch)
{
    if (TI_CustomComboBox::SearchChar(ch))
        return true;
    if (ch == '\0' || isReadOnly())
        return false;
    const char wanted = platform::Cp1252::upper(ch);
    const auto matches = [&](int i) {
        const std::string &item = Items[static_cast<std::size_t>(i)];
        if (platform::Cp1252::upper(item).find(wanted) != std::string::npos)
            return true;
        // A blank also chooses an item that is empty or holds only white space; an empty item
        // could not match through the search above.
        if (ch == ' ')
            return item.find_first_not_of(" \t\r\n") == std::string::npos;
        return false;
    };
    const int count = static_cast<int>(Items.size());
    int found = -1;
    for (int i = ItemIndex() + 1; i < count && found < 0; ++i)
        if (matches(i))
            found = i;
    for (int i = 0; i < ItemIndex() && i < count && found < 0; ++i)
        if (matches(i))
            found = i;
    // Without a match the list is opened, so that the user can see the choices.
    if (found < 0) {
        if (!IsPopupShown())
            ShowPopup();
        return false;
    }
    SelectText(Items[static_cast<std::size_t>(found)], found, 0, 0);
    // The row is set before closing because CloseUp accepts the choice made in the list. Closing
    // an open list this way also tells the grid; with the list closed, no command is sent from
    // here.
    if (IsPopupShown()) {
        if (ListBox())
            ListBox()->setCurrentRow(found);
        CloseUp(true, true);
    }
    return true;
}

void TI_InplaceComboEdit::CloseUp(bool accept, bool immediate)
{
    // The state has to be read before the base class closes the list. Otherwise an accepted choice
    // could not be told from a call made while nothing was open.
    const bool wasShown = IsPopupShown();
    TI_CustomComboBox::CloseUp(accept, immediate);
    if (accept && wasShown && Grid)
        Grid->EditorCommand(kCmdChoiceAccepted, this);
}

void TI_InplaceComboEdit::ChoiceButtonClick(TI_EditButton *sender)
{
    if (Grid && Grid->GridReadOnly())
        return;
    TI_CustomComboBox::ChoiceButtonClick(sender);
}

void TI_InplaceComboEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const bool ctrlOnly = e->modifiers() == Qt::ControlModifier;
    // Ctrl+T and Ctrl+Z bypass the grid's routing and go straight to the combo box.
    const bool ownCtrlKey = ctrlOnly && (key == Qt::Key_T || key == Qt::Key_Z);
    const char ch = typedChar(e);
    if (!ownCtrlKey && !routeCellKey(this, Grid, e, false))
        return;
    // A list that only offers choices must not lose its text piece by piece, so the deleting keys
    // are swallowed.
    if (!Editable && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        e->accept();
        return;
    }
    if (!TakesClipboardEdits()
        && (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste))) {
        e->accept();
        return;
    }
    if (ch == '\0') {
        TI_CustomComboBox::keyPressEvent(e);
        e->accept();
        return;
    }
    // A typed character: both searches start at the top; the edit types it once (only an
    // editable list takes typing), then it chooses an item.
    ForgetItemIndex();
    if (Editable)
        TI_CustomComboBox::keyPressEvent(e);
    e->accept();
    // In an editable list Backspace has just shortened the text; searching for it would pick an
    // item again.
    if (ch != '\b')
        SearchChar(ch);
}

void TI_InplaceComboEdit::contextMenuEvent(QContextMenuEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier) || TakesClipboardEdits()) {
        InplaceCellEditor::contextMenuEvent(e);
        return;
    }
    // A list to choose from only: the menu may copy, never cut, paste or delete.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The actions are recognised by object name, since their visible text depends on the language.
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-paste")
            || name == QLatin1String("edit-delete"))
            action->setEnabled(false);
    }
    menu->exec(e->globalPos());
    e->accept();
}

void TI_InplaceComboEdit::wheelEvent(QWheelEvent *e)
{
    // Only an open list that may be changed scrolls with the wheel. In the other cases the wheel
    // goes to the grid.
    if (IsPopupShown() && !isReadOnly()) {
        TI_CustomComboBox::wheelEvent(e);
        return;
    }
    InplaceCellEditor::wheelEvent(e);
}

void TI_InplaceComboEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click is the list's own; the grid is not told.
    TI_CustomComboBox::mouseDoubleClickEvent(e);
}

// ---- the number editor

TI_InplaceFloatEdit::TI_InplaceFloatEdit(T_CustomGrid *grid, QWidget *parent)
    : InplaceCellEditor(parent)
{
    setUpCellEditor(this, grid, "Zahleneditor");
}

// An empty result means no mask applies. Integer kinds never ask the grid, so they take the
// unmasked paths in SetFloatText and ShowCellText.
std::string TI_InplaceFloatEdit::DisplayMask() const
{
    std::string mask;
    const TEditDataType_ kind = DataType().Kind();
    if (Grid && (kind == deFloat || kind == deCurrency))
        Grid->GetActiveEditMask(mask);
    return mask;
}

// With a mask, both the formatted text and the exact number are kept. If 1.239 is shown as 1.24,
// TextNumber still returns 1.239 as long as the text stays 1.24. A value that is not finite
// becomes 0, and 0 is shown as nothing when CanEmpty is set.
void TI_InplaceFloatEdit::SetFloatText(double x)
{
    const std::string mask = DisplayMask();
    if (mask.empty()) {
        m_masked = false;
        TI_FloatEdit::SetFloatText(x);
        return;
    }
    if (!std::isfinite(x))
        x = 0;
    m_maskedText = CanEmpty && x == 0 ? std::string() : platform::FormatFloat(mask, x);
    m_maskedValue = x;
    m_masked = true;
    ShowFormattedText(m_maskedText);
}

std::optional<double> TI_InplaceFloatEdit::TextNumber()
{
    if (!m_masked)
        return TI_FloatEdit::TextNumber();
    if (Text() == m_maskedText)
        return m_maskedValue;
    return platform::TryStrToFormattedFloat(Text());
}

// Shows the cell's text by mask, as a blank, as an integer or with fixed decimals, in that order
// of preference. Text that cannot be read as a number counts as 0. The stored and the shown text
// are both remembered for CellText.
void TI_InplaceFloatEdit::ShowCellText(const std::string &stored)
{
    // The cell's text is read as a paste reads it; the program writes grouped amounts too.
    const double value = platform::TryStrToFormattedFloat(stored).value_or(0);
    m_storedText = stored;
    if (!DisplayMask().empty()) {
        SetFloatText(value);
    } else if (CanEmpty && stored.find_first_not_of(" \t") == std::string::npos) {
        m_masked = false;
        ShowFormattedText(std::string());
    } else if (DataType().Kind() == deInteger) {
        m_masked = false;
        // all its digits: the edit's own integer is 32 bits wide
        constexpr double limit = 9.0e18;
        // The limit lies just below the largest 64-bit integer, about 9.22e18, because llround has
        // no defined result beyond it. Halves round away from zero, so 2.5 is shown as 3.
        ShowFormattedText(platform::IntToStr(
            std::isfinite(value) ? std::llround(std::clamp(value, -limit, limit)) : 0));
    } else {
        m_masked = false;
        ShowFormattedText(FixedText(value));
    }
    // Read back from the edit, so that CellText later compares the text with exactly what the edit
    // held.
    m_shownText = Text();
}

// Returns the text to write to the cell, or nullopt when the cell should stay as it is. If the
// user types something and then restores the shown text, the cell may already hold the interim
// entry; in that case the original stored text is returned, with the digits the display had
// rounded away.
std::optional<std::string> TI_InplaceFloatEdit::CellText(const std::string &stored)
{
    // No click, focus change or key that leaves the text as it was shown changes the cell.
    if (Text() == m_shownText)
        return stored == m_storedText ? std::nullopt : std::optional(m_storedText);
    if (!m_masked)
        return Text();
    if (const std::optional<double> value = TextNumber()) {
        // The numbers are compared, not the texts, so the same amount written differently leaves
        // the cell alone.
        if (platform::TryStrToFormattedFloat(stored) == value)
            return std::nullopt;
        return platform::FloatToStr(*value);
    }
    // emptied, the cell is empty as without the mask
    if (Text().empty())
        return std::string();
    // The text is neither a number nor empty; the cell keeps what it has.
    return std::nullopt;
}

// ---- the memo of the second line

TI_InplaceSecondEdit::TI_InplaceSecondEdit(T_CustomGrid *grid, QWidget *parent)
    : QPlainTextEdit(parent)
    , Grid(grid)
{
    setFrameShape(QFrame::NoFrame);
    // The bar is always visible, and paintEvent counts on that when it subtracts its width from
    // the room for the hint.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAccessibleName(QStringLiteral("Langtext"));
    setObjectName(QStringLiteral("Langtext"));
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (Grid)
            Grid->EditorTextChanged(this);
    });
}

TI_InplaceSecondEdit::~TI_InplaceSecondEdit()
{
    Grid = nullptr;
}

std::string TI_InplaceSecondEdit::Text() const
{
    // The cells keep line breaks as CR LF.
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::Cp1252::fromQString(text);
}

void TI_InplaceSecondEdit::SetText(const std::string &text)
{
    QString q = platform::Cp1252::toQString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Setting the same text again would reset the caret and the undo history and report a change
    // to the grid.
    if (q != toPlainText())
        setPlainText(q);
    applyMarkWidth();
}

void TI_InplaceSecondEdit::SetMarkWidth(int width)
{
    m_markWidth = std::max(0, width);
    applyMarkWidth();
}

void TI_InplaceSecondEdit::applyMarkWidth()
{
    // The text rectangle of the second line: 2 pixels in, the mark's room at the left, and
    // 20 pixels more at the right.
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    const qreal left = kMemoInset + m_markWidth;
    const qreal right = kMemoInset + kMemoRightReserve;
    // The format is set only when a margin differs, which spares a new layout. A mark 16 pixels
    // wide gives 18 at the left and 22 at the right.
    if (format.leftMargin() != left || format.rightMargin() != right
        || format.topMargin() != kMemoInset || format.bottomMargin() != 0) {
        format.setLeftMargin(left);
        format.setRightMargin(right);
        format.setTopMargin(kMemoInset);
        format.setBottomMargin(0);
        // A new layout is no new text: the grid must not take it for an emptied memo.
        const QSignalBlocker quiet(this);
        // Only the memo's own signals are blocked. Those of the document still arrive, so the
        // display follows the new margins.
        document()->rootFrame()->setFrameFormat(format);
    }
}

bool TI_InplaceSecondEdit::event(QEvent *e)
{
    if (handleCharMessage(this, e))
        return true;
    // Tab is the memo's only while Ctrl is held.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & Qt::ControlModifier)) {
            if (e->type() == QEvent::KeyPress) {
                insertPlainText(QStringLiteral("\t"));
                return true;
            }
            // Accepting the ShortcutOverride claims the combination for the memo, so Qt delivers
            // it as a key press instead of triggering a shortcut.
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void TI_InplaceSecondEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const bool empty = document()->isEmpty();
    if (Grid) {
        // Backspace and Delete leave the second line only if the memo was already empty before
        // this key. The key that removes the last character therefore still stays in the memo.
        if (key == Qt::Key_Escape || key == Qt::Key_F8
            || (empty && (key == Qt::Key_Backspace || key == Qt::Key_Delete))) {
            e->accept();
            Grid->LeaveSecondLine(true);
            return;
        }
        if (key == Qt::Key_F2) {
            e->accept();
            if (Grid->OnSecondLineSmallEdit)
                Grid->OnSecondLineSmallEdit(this);
            return;
        }
        if (key == Qt::Key_F4) {
            e->accept();
            if (!isReadOnly())
                Grid->OpenLongTextEditor();
            return;
        }
        const QString text = e->text();
        if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && text.at(0) >= QChar(' ')) {
            // The grid can only veto the character here: the base class types it from the event,
            // whatever the call does to this copy. Enter lies below the blank and makes a new line
            // without asking.
            std::string typed = platform::Cp1252::fromQString(text.left(1));
            if (!Grid->EditorKeyPress(typed)) {
                e->accept();
                return;
            }
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TI_InplaceSecondEdit::keyReleaseEvent(QKeyEvent *e)
{
    // Key-up stays with the memo.
    QPlainTextEdit::keyReleaseEvent(e);
}

void TI_InplaceSecondEdit::wheelEvent(QWheelEvent *e)
{
    QScrollBar *bar = verticalScrollBar();
    const int delta = e->angleDelta().y();
    // Each wheel event moves a whole page whatever the size of its delta, and a delta of 0 moves
    // nothing. Accepting the event keeps the grid from scrolling as well.
    if (delta > 0)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (delta < 0)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    e->accept();
}

void TI_InplaceSecondEdit::paintEvent(QPaintEvent *e)
{
    // The text is painted first, so that the mark and the hint lie on top of it.
    QPlainTextEdit::paintEvent(e);
    QPainter painter(viewport());
    if (Grid && m_markWidth > 0) {
        // The row's mark in the room the text leaves at the left.
        platform::Canvas canvas(&painter);
        Grid->PaintLongTextMark(canvas, platform::Rect(0, 0, m_markWidth, viewport()->height()));
    }
    if (!document()->isEmpty() || isReadOnly())
        return;
    QFont f = font();
    f.setItalic(true);
    painter.setFont(f);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int left = m_markWidth + 4;
    // With a width of 200, a scroll bar of 17 and a mark of 16, the hint starts at 20 and has 163
    // pixels. The lower bound of 0 covers a memo narrower than its margins.
    const QRect box(left, 2, std::max(0, width() - scrollWidth - left), QFontMetrics(f).height());
    const QString hint = QFontMetrics(f).elidedText(
        platform::Cp1252::toQString(kHint), Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, hint);
}

void TI_InplaceSecondEdit::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (Grid)
        Grid->EditorFocusLost(this);
}

bool TI_InplaceSecondEdit::overMark(QPoint pt) const
{
    // True only with a grid present, so mouseMoveEvent may use Grid after this test without
    // checking it again.
    return Grid && pt.x() < m_markWidth;
}

void TI_InplaceSecondEdit::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    const bool over = overMark(pt);
    viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    // With a button held the user is selecting text, and the preview must not be started.
    if (over && e->buttons() == Qt::NoButton) {
        // The memo waits a second before the preview shows.
        const QPoint inGrid = viewport()->mapTo(Grid->viewport(), pt);
        Grid->ArmLongTextHover(this, inGrid.x(), inGrid.y(), 1000);
    }
    QPlainTextEdit::mouseMoveEvent(e);
}

void TI_InplaceSecondEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && overMark(e->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        e->accept();
        // Moving the focus runs the handlers of the widget that loses it, so both conditions are
        // tested afterwards: the long-text editor opens only if the memo really got the focus and
        // still has its grid.
        if (hasFocus() && Grid)
            Grid->OpenLongTextEditor();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

} // namespace widgets
