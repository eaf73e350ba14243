/*
 * Edits one grid cell in a line edit laid over it, with an optional button that opens a pick list
 * or reports a click to the grid. UpdateContents chooses the style from the selected column, loads
 * the text and, through SetEditStyle, places the editor. Keys are divided among the open list, the
 * grid and the line edit, and typing or choosing a value first needs the grid's EditorMayModify.
 * Mouse handling shares m_tracking, m_pressed and m_listVisible, which stopTracking and CloseUp
 * reset.
 */
#include "controls/dbgrid/DBGridInplaceEdit.h"

#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace widgets {

namespace {

constexpr double kSearchPause = 2.0 / 86400.0; // two seconds as a day fraction
constexpr std::size_t kMaxSearch = 32;
constexpr int kItemHeight = 11;

// The length test keeps a line shorter than the prefix from matching; an empty prefix matches
// every line.
bool startsWithText(const std::string &line, const std::string &prefix)
{
    return line.size() >= prefix.size()
           && platform::Cp1252::sameText(line.substr(0, prefix.size()), prefix);
}

} // namespace

// ---- TPopupListbox -------------------------------------------------------------------------

TPopupListbox::TPopupListbox(QWidget *owner)
    : QListWidget(owner)
{
    // The list must not take the focus when it opens, because the editor closes it again in
    // focusOutEvent.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Characters typed no more than two seconds apart form one prefix: "b" and then "e" looks for
// "be", while after a longer pause "e" starts a new search. The search begins at the first row
// each time, so the first match wins. Without a match the current row stays, and the prefix is
// kept for the next character.
void TPopupListbox::TypeChar(char c)
{
    const double now = platform::Clock::now();
    if (now - m_lastTyped > kSearchPause)
        m_searchText.clear();
    m_lastTyped = now;
    // Characters beyond the limit are dropped, and the search runs again with the same prefix.
    if (m_searchText.size() < kMaxSearch)
        m_searchText += c;
    for (int i = 0; i < count(); ++i) {
        if (startsWithText(platform::Cp1252::fromQString(item(i)->text()), m_searchText)) {
            setCurrentRow(i);
            return;
        }
    }
}

void TPopupListbox::keyPressEvent(QKeyEvent *event)
{
    // Backspace discards the whole prefix, not just its last character.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        m_searchText.clear();
        if (event->key() == Qt::Key_Escape && OnCloseUp)
            OnCloseUp(false);
        return;
    }
    const std::string text = platform::Cp1252::fromQString(event->text());
    // Only a single printable character without Ctrl extends the search; arrows, paging and the
    // like are left to QListWidget.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32
        && !(event->modifiers() & Qt::ControlModifier)) {
        TypeChar(text[0]);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // Comes after the base class has handled the release, because CloseUp reads the list's current
    // item. Letting go outside the list closes it without taking a value.
    if (OnCloseUp)
        OnCloseUp(rect().contains(event->position().toPoint()));
}

// ---- TDBGridInplaceEdit --------------------------------------------------------------------

TDBGridInplaceEdit::TDBGridInplaceEdit(TI_CustomDBGrid &grid)
    : QLineEdit(grid.viewport())
    , m_grid(grid)
    , m_buttonWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setFrame(false);
    setObjectName("InplaceEdit");
    hide();
    // Qt emits textEdited for the user's changes but not for setText, so loading a cell in
    // UpdateContents does not write it back to the grid.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_grid.SetEditText(m_grid.Col(), m_grid.Row(), platform::Cp1252::fromQString(text));
    });
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

void TDBGridInplaceEdit::SetEditStyle(TEditStyle style)
{
    if (style == edPickList && !m_pickList) {
        // Made on first use and then kept; as a child of the editor it is deleted along with it.
        m_pickList = new TPopupListbox(this);
        m_pickList->hide();
        m_pickList->OnCloseUp = [this](bool accept) { CloseUp(accept); };
    }
    m_editStyle = style;
    TColumn *column = m_grid.Columns().Items(m_grid.SelectedIndex());
    setReadOnly(column && column->ReadOnly());
    // The text margin depends on the style, so the bounds are renewed with every style change.
    BoundsChanged();
    update();
}

void TDBGridInplaceEdit::UpdateContents()
{
    TColumn *column = m_grid.Columns().Items(m_grid.SelectedIndex());
    TEditStyle style = edPlain;
    if (column) {
        // A read-only column keeps its ellipsis button but gets no pick list.
        if (column->ButtonStyle() == cbsEllipsis)
            style = edEllipsis;
        else if (column->ButtonStyle() == cbsAuto && column->hasPickList() && !column->ReadOnly())
            style = edPickList;
    }
    // The suite's tables have no lookup, reference or nested data set fields, so the lookup
    // list and the nested ellipsis never apply.
    SetEditStyle(style);
    // The limit has to be set before the text, since a shorter one left from the previous cell
    // would cut it off. Zero or less from the grid selects 32767.
    setMaxLength(m_grid.EditorMaxLength() > 0 ? m_grid.EditorMaxLength() : 32767);
    setText(platform::Cp1252::toQString(m_grid.GetEditText(m_grid.Col(), m_grid.Row())));
    if (column)
        setFont(column->Font().toQFont());
}

void TDBGridInplaceEdit::BoundsChanged()
{
    const platform::Rect cell = m_grid.CellRect(m_grid.Col(), m_grid.Row());
    setGeometry(cell.toQRect());
    // The margin keeps the text from running under the button, which sits on the left in a
    // right-to-left layout.
    const int button = m_editStyle != edPlain ? m_buttonWidth : 0;
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(button, 0, 0, 0);
    else
        setTextMargins(0, 0, button, 0);
}

bool TDBGridInplaceEdit::overButton(QPoint pt) const
{
    if (m_editStyle == edPlain)
        return false;
    // With an editor 100 wide and a button of 17, the button covers x from 83 to 99; the right end
    // is exclusive.
    const int left = layoutDirection() == Qt::RightToLeft ? 0 : width() - m_buttonWidth;
    return pt.x() >= left && pt.x() < left + m_buttonWidth && pt.y() >= 0 && pt.y() < height();
}

void TDBGridInplaceEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_editStyle == edPlain)
        return;
    QPainter painter(this);
    const int left = layoutDirection() == Qt::RightToLeft ? 0 : width() - m_buttonWidth;
    const QRect r(left, 0, m_buttonWidth, height());
    if (m_editStyle == edEllipsis) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.state |= m_pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, this);
        // Three small black squares, spaced two sizes apart, shifted while pressed.
        const int size = std::max(1, m_buttonWidth / 8);
        // Three squares and two gaps take five sizes. A button 17 wide gives size 2 and a row of
        // 10, which starts (17 - 10) / 2 = 3 pixels in.
        int x = r.left() + (r.width() - size * 5) / 2 + (m_pressed ? 1 : 0);
        const int y = r.top() + (r.height() - size) / 2 + (m_pressed ? 1 : 0);
        for (int i = 0; i < 3; ++i, x += size * 2)
            painter.fillRect(QRect(x, y, size, size), Qt::black);
    } else {
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.subControls = QStyle::SC_ComboBoxArrow;
        if (m_pressed)
            opt.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &painter, this);
    }
}

void TDBGridInplaceEdit::DropDown()
{
    if (m_listVisible || m_editStyle != edPickList || !m_pickList)
        return;
    TColumn *column = m_grid.Columns().Items(m_grid.SelectedIndex());
    if (!column)
        return;
    TPopupListbox &list = *m_pickList;
    list.clear();
    list.setFont(font());
    list.setPalette(palette());
    // The list is at least as wide as the editor and grows with its longest line.
    int widest = width();
    const QFontMetrics metrics(font());
    for (const std::string &line : column->PickList()) {
        list.addItem(platform::Cp1252::toQString(line));
        widest = std::max(widest, metrics.horizontalAdvance(platform::Cp1252::toQString(line)) + 8);
    }
    const int itemHeight = std::max(kItemHeight, metrics.height());
    const int rows = std::min<int>(list.count(), static_cast<int>(column->DropDownRows()));
    // At least one row is reserved, so an empty pick list still has a height. With 20 entries, 7
    // drop-down rows and a font height of 16 the list becomes 7 * 16 + 4 = 116 high.
    list.setFixedSize(widest, std::max(1, rows) * itemHeight + 4);
    platform::DataSetField *field = column->Field();
    // With no current row, a null or unlisted field value leaves nothing chosen, and accepting
    // then changes nothing. If the value occurs twice in the list, the later row is taken.
    list.setCurrentRow(-1);
    if (field && !field->isNull()) {
        const QString current = platform::Cp1252::toQString(field->asString());
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == current)
                list.setCurrentRow(i);
    }
    // A prefix left from the previous opening would otherwise mix with the first character typed
    // now.
    list.ClearSearch();
    // Below the editor, above it when it would leave the screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        if (at.y() + list.height() > screen->geometry().bottom())
            at = mapToGlobal(QPoint(0, -list.height()));
    }
    list.move(at);
    list.show();
    m_listVisible = true;
    update();
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    // Keys, the button, the list and the loss of focus can all end up here, so a call for a closed
    // list does nothing.
    if (!m_listVisible || !m_pickList)
        return;
    stopTracking();
    QListWidgetItem *chosen = m_pickList->currentItem();
    const QString value = chosen ? chosen->text() : QString();
    m_pickList->hide();
    m_listVisible = false;
    update();
    // The grid is asked before the text changes, so a refusal leaves the old text in the editor.
    if (accept && chosen && m_grid.EditorMayModify()) {
        setText(value);
        // setText does not emit textEdited, so the value has to be handed to the grid here.
        m_grid.SetEditText(m_grid.Col(), m_grid.Row(), platform::Cp1252::fromQString(value));
        selectAll();
    }
}

void TDBGridInplaceEdit::stopTracking()
{
    // The mouse is released only if the editor grabbed it, which m_tracking records.
    if (m_tracking) {
        m_tracking = false;
        releaseMouse();
    }
    if (m_pressed) {
        m_pressed = false;
        update();
    }
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool listStyle = m_editStyle == edPickList;
    if (listStyle && m_listVisible) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter
            || (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
            CloseUp(true);
            return;
        }
        if (key == Qt::Key_Escape) {
            CloseUp(false);
            return;
        }
        // Everything else goes to the open list.
        QKeyEvent copy(event->type(), key, mods, event->text());
        // The focus stays with the editor, so this is how typed characters reach TypeChar and
        // arrows move the list's row.
        QApplication::sendEvent(m_pickList, &copy);
        return;
    }
    if (listStyle && ((alt && key == Qt::Key_Down) || key == Qt::Key_F4)) {
        DropDown();
        return;
    }
    if (m_editStyle == edEllipsis && ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        m_grid.EditButtonClick();
        return;
    }
    // Without dgAlwaysShowEditor the Left, Right, Home and End keys stay inside the text. With it
    // they go to the grid when Ctrl is held or the cursor is at the matching end.
    const bool forward = m_grid.Options() & dgAlwaysShowEditor;
    // A partial selection keeps the key in the editor, a full one does not. With "abc" fully
    // selected and the cursor at 3, Right goes to the grid, but Left stays and removes the
    // selection.
    const bool all = selectionLength() == text().size();
    const bool leftSide = cursorPosition() == 0 && (!hasSelectedText() || all);
    const bool rightSide = cursorPosition() == text().size() && (!hasSelectedText() || all);
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        toGrid = true;
        break;
    case Qt::Key_Insert:
        // Insert with Ctrl or Shift is left to the line edit, where it commonly means copy or
        // paste.
        toGrid = mods == Qt::NoModifier;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        toGrid = forward && (ctrl || leftSide);
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        toGrid = forward && (ctrl || rightSide);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = !alt;
        break;
    case Qt::Key_Delete:
        toGrid = ctrl;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return reaches the grid as a typed character, not as a key press like the keys above.
        m_grid.GridKeyPress('\r');
        return;
    default:
        break;
    }
    if (toGrid) {
        m_grid.GridKeyDown(key, mods);
        return;
    }
    // A change of the text needs the grid's leave to modify the record first.
    const std::string typed = platform::Cp1252::fromQString(event->text());
    // Backspace is listed by key because its text is a control character below 32. Cursor keys are
    // not among the changes and pass without asking the grid.
    const bool changes = (!typed.empty() && static_cast<unsigned char>(typed[0]) >= 32)
                         || key == Qt::Key_Backspace || key == Qt::Key_Delete
                         || event->matches(QKeySequence::Paste)
                         || event->matches(QKeySequence::Cut);
    // Read-only is tested first, so the grid is not asked to modify the record for a column that
    // cannot change.
    if (changes && (isReadOnly() || !m_grid.EditorMayModify()))
        return;
    QLineEdit::keyPressEvent(event);
}

void TDBGridInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && overButton(event->position().toPoint())) {
        if (m_listVisible) {
            CloseUp(false);
        } else {
            // The grab keeps mouse moves coming while the pointer leaves the editor, which lets
            // one drag run from the button into the list.
            m_tracking = true;
            grabMouse();
            m_pressed = true;
            update();
            // Does nothing for the ellipsis style, whose click is reported on release.
            DropDown();
        }
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TDBGridInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    setCursor(overButton(pt) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (m_tracking && m_listVisible && m_pickList) {
        // The list is a window of its own, so the point goes through global coordinates. Once the
        // pointer is over the list, tracking ends and the item below it becomes current.
        const QPoint inList = m_pickList->viewport()->mapFromGlobal(mapToGlobal(pt));
        if (m_pickList->viewport()->rect().contains(inList)) {
            stopTracking();
            if (QListWidgetItem *item = m_pickList->itemAt(inList))
                m_pickList->setCurrentItem(item);
        }
        return;
    }
    if (m_tracking) {
        // The button follows the pointer while the mouse is held: it springs up when the pointer
        // leaves it and goes down again on return.
        const bool down = overButton(pt);
        if (down != m_pressed) {
            m_pressed = down;
            update();
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tracking) {
        // Saved first, since stopTracking clears it. Releasing away from the button therefore
        // triggers no click.
        const bool wasPressed = m_pressed;
        stopTracking();
        if (m_editStyle == edEllipsis && wasPressed && event->button() == Qt::LeftButton)
            m_grid.EditButtonClick();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick double click arrives here; without this the line edit would
    // select text under the button.
    if (overButton(event->position().toPoint()))
        return;
    QLineEdit::mouseDoubleClickEvent(event);
}

void TDBGridInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    CloseUp(false);
    QLineEdit::focusOutEvent(event);
    if (m_grid.Options() & dgHighlightRow)
        m_grid.InvalidateRow(m_grid.Row());
    QWidget *now = QApplication::focusWidget();
    // Focus moving to the grid itself, or to a popup such as the context menu, does not count as
    // leaving the grid, and neither does losing it because the editor was hidden.
    if (now != &m_grid && isVisible() && event->reason() != Qt::PopupFocusReason)
        m_grid.leaveGrid();
}

} // namespace widgets
