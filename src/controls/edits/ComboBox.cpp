/*
 * Keeps the text of an editable drop-down edit, its item index and its open list in step while the
 * user types, steps, turns the wheel or picks. SelectText and SetItemIndex change text and index
 * together and report through OnIndexChange; typing, Delete and loss of focus write m_itemIndex
 * directly, without that call. EditPopup builds a list from Items at each opening and asks the
 * guard m_popup whether it may open or close. SavedText and SavedIndex, taken on focus and renewed
 * by an accepting CloseUp, are what Escape brings back.
 */
#include "controls/edits/ComboBox.h"

#include "controls/edits/PopupCancel.h"
#include "controls/popups/PopupWindows.h"
#include "core/TextUtilsUi.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

namespace widgets {

namespace {

using platform::Cp1252;

// SearchChar compares first letters upper-cased from a to z only.
char upperAZ(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && Cp1252::upper(a) == Cp1252::upper(b);
}

} // namespace

TI_CustomComboBox::TI_CustomComboBox(QWidget *parent)
    : TI_CustomChoiceEdit(parent)
{
    setAccessibleDescription(QStringLiteral("Auswahl; Alt+Pfeil nach unten \u00F6ffnet die Liste"));
    // the base class laid out its button before this class could choose its glyph
    UpdateEditRect();
}

TI_CustomComboBox::~TI_CustomComboBox()
{
    m_popup.Stop();
    delete m_list.data();
}

void TI_CustomComboBox::Clear()
{
    Items.clear();
    m_itemIndex = -1;
}

void TI_CustomComboBox::UpdateButton()
{
    if (!Button())
        return;
    SetButtonChoiceStyle(btsCombo);
    SetButtonStyle(esDropDown);
}

// Compares the upper-cased text with as many leading characters of an item. For the text "be" and
// the items "Berlin", "Be", a prefix search gives 0 and an exact one gives 1. An empty text is a
// prefix of whatever item comes first.
int TI_CustomComboBox::FindItem(bool prefix) const
{
    const std::string text = Cp1252::upper(Text());
    for (int i = 0; i < Count(); ++i) {
        const std::string &item = Items[static_cast<std::size_t>(i)];
        if (item.size() < text.size() || (!prefix && item.size() != text.size()))
            continue;
        if (Cp1252::upper(std::string_view(item).substr(0, text.size())) == text)
            return i;
    }
    return -1;
}

void TI_CustomComboBox::SetItemIndex(int index)
{
    if (index < 0 || index >= Count())
        index = -1;
    const std::string text = index >= 0 ? Items[static_cast<std::size_t>(index)] : std::string();
    if (index == m_itemIndex && Text() == text)
        return;
    // The index is set before the text, because SetText runs the change handler at once and that
    // handler may ask for ItemIndex.
    m_itemIndex = index;
    SetText(text);
    if (OnIndexChange)
        OnIndexChange(this);
    update();
}

// For a text of 6 characters, (3, 6) and (3, -1) both select the last three, while (3, 3) only
// puts the caret at 3.
void TI_CustomComboBox::SetSel(int start, int end)
{
    if (start < 0) {
        deselect();
        return;
    }
    const int length = static_cast<int>(text().size());
    start = std::min(start, length);
    end = end < 0 ? length : std::min(end, length);
    if (end <= start) {
        deselect();
        setCursorPosition(start);
        return;
    }
    setSelection(start, end - start);
}

void TI_CustomComboBox::SelectText(const std::string &text, int index, int selStart, int selEnd)
{
    if (text == Text() && index == m_itemIndex)
        return;
    // SetItemIndex goes first, as it writes the item's own text, or an empty one for -1; SetText
    // then puts the wanted text over it. The selection comes last because setting a text removes
    // it.
    SetItemIndex(index);
    SetText(text);
    SetSel(selStart, selEnd);
}

int TI_CustomComboBox::ItemTextHeight() const
{
    return QFontMetrics(font()).height();
}

// "Ber" with an item "Berlin" becomes "Berlin" with the last three characters selected, so the
// next typed character replaces the proposed "lin". The typed letters take the item's case.
void TI_CustomComboBox::AutoComplete()
{
    const std::string text = Text();
    if (text.size() <= 2 || isReadOnly())
        return;
    const int i = FindItem(true);
    if (i >= 0) {
        const std::string &item = Items[static_cast<std::size_t>(i)];
        SelectText(item, i, static_cast<int>(text.size()), static_cast<int>(item.size()));
    }
    update();
}

void TI_CustomComboBox::SyncList()
{
    if (m_popup.Shown() && m_list)
        m_list->setCurrentRow(m_itemIndex);
}

bool TI_CustomComboBox::SearchChar(char ch)
{
    if (isReadOnly() || ch == '\0')
        return false;
    const char wanted = upperAZ(ch);
    const auto matches = [&](int i) {
        const std::string &item = Items[static_cast<std::size_t>(i)];
        return !item.empty() && upperAZ(item.front()) == wanted;
    };
    // The two loops leave out the current item, so the search fails if it is the only match. With
    // "Anna", "Bert", "Alfa" and index 0, 'a' finds 2, and another 'a' wraps round to 0.
    int found = -1;
    for (int i = m_itemIndex + 1; i < Count() && found < 0; ++i)
        if (matches(i))
            found = i;
    for (int i = 0; i < m_itemIndex && i < Count() && found < 0; ++i)
        if (matches(i))
            found = i;
    if (found < 0) {
        if (!m_popup.Shown())
            EditPopup(true);
        return false;
    }
    SelectText(Items[static_cast<std::size_t>(found)], found, 0, 0);
    if (m_popup.Shown() && m_list)
        m_list->setCurrentRow(found);
    return true;
}

void TI_CustomComboBox::UpdateCheckGlyph(int index)
{
    QImage &glyph = CheckGlyphInPlace();
    if (!OnDrawBitmap || glyph.isNull())
        return;
    const QSize before = glyph.size();
    glyph.fill(platform::toQColor(Color()));
    OnDrawBitmap(this, QRect(QPoint(0, 0), before), glyph, index);
    // This runs at every paint, so the layout is redone only when the handler has put in a glyph
    // of another size.
    if (glyph.size() != before)
        UpdateEditRect();
}

void TI_CustomComboBox::paintEvent(QPaintEvent *event)
{
    UpdateCheckGlyph(m_itemIndex);
    TI_CustomChoiceEdit::paintEvent(event);
}

void TI_CustomComboBox::ChoiceButtonClick(TI_EditButton *sender)
{
    m_popup.ButtonClick(sender, [this](bool open) { EditPopup(open); });
}

void TI_CustomComboBox::ShowPopup()
{
    if (m_list)
        m_list->Popup();
}

void TI_CustomComboBox::EditPopup(bool open)
{
    if (open) {
        // a right-click just made (its menu) is no request for the list
        if (!m_popup.MayOpen())
            return;
        // The handler runs before SetItems, so it can still fill or change Items for this opening.
        if (OnDropDown)
            OnDropDown(this);
        auto *list = new TI_PopupListBox(this);
        list->setAccessibleName(QStringLiteral("Auswahlliste"));
        list->SetAlignment(paBelowLeft);
        list->DropDownCount = DropDownCount;
        list->SetFrameType(DrawStyle() == fsFlat || DrawStyle() == fsSingle ? 2 : 1);
        list->SetPopupRect(0, 0, DropDownWidth > 0 ? DropDownWidth : width(), 0);
        list->OnMeasureItem = OnMeasureItem;
        if (OnMeasureItem)
            list->setUniformItemSizes(false);
        list->SetItemHeight(ItemTextHeight());
        PreparePopupList(list);
        list->SetItems(Items);
        list->OnDrawItem = OnDrawItem;
        list->OnMouseUp = [this](TI_PopupListBox *box, Qt::MouseButton button, QPoint at) {
            if (button == Qt::LeftButton && box->viewport()->rect().contains(at))
                CloseUp(true, true);
        };
        // Among equal items the first becomes current: "Rot", "Blau", "Rot", "Gelb" with index 2
        // goes to 0. An index on the last item is kept.
        if (m_itemIndex >= 0 && m_itemIndex < Count() - 1
            && equalIgnoringCase(Items[static_cast<std::size_t>(m_itemIndex)], Text()))
            m_itemIndex = FindItem(false);
        list->setCurrentRow(m_itemIndex);
        m_list = list;
        selectAll();
        ShowPopup();
        m_popup.Opened(list);
        return;
    }
    if (!m_popup.Closing())
        return;
    // it may be the caller (a release over it)
    EditPopupGuard::Release(m_list, &TI_PopupListBox::OnMouseUp);
}

void TI_CustomComboBox::CloseUp(bool accept, bool immediate)
{
    if (!accept) {
        SetSel(cursorPosition(), cursorPosition());
        TI_CustomChoiceEdit::CloseUp(accept, immediate);
        return;
    }
    // Text and row are read before the base class closes the list, since m_list may be null
    // afterwards. Without an open list or a current row, the index becomes -1 unless the edit is
    // read-only.
    std::string text = Text();
    int index = -1;
    if (m_popup.Shown() && m_list) {
        const int row = m_list->currentRow();
        if (row >= 0 && row < m_list->count()) {
            index = row;
            text = Cp1252::fromQString(m_list->item(row)->text());
        }
    }
    TI_CustomChoiceEdit::CloseUp(accept, immediate);
    if (!isReadOnly())
        SelectText(text, index, -1, 0);
    SavedText = Text();
    SavedIndex = m_itemIndex;
}

void TI_CustomComboBox::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool alt = mods & Qt::AltModifier;
    const bool stepKey = key == Qt::Key_Up || key == Qt::Key_Down;
    if (m_popup.Shown() && m_list && !alt
        && (stepKey || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        int k = key;
        // The handler may clear the key to swallow it, or close the list, which is why both k and
        // m_list are tested afterwards.
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        if (k != 0 && m_list) {
            if (m_list->currentRow() < 0) {
                m_list->setCurrentRow(0);
            } else {
                // A fresh event carries k, which the handler may have exchanged for another key.
                QKeyEvent step(QEvent::KeyPress, k, mods);
                QApplication::sendEvent(m_list, &step);
            }
            const int row = m_list->currentRow();
            if (row >= 0 && row < Count() && !isReadOnly())
                SelectText(Items[static_cast<std::size_t>(row)], row, -1, 0);
        }
        e->accept();
        return;
    }
    if (key == Qt::Key_Down && alt) {
        int k = key;
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        if (k != 0)
            PressDropDown();
        e->accept();
        return;
    }
    if (stepKey && !alt) {
        int k = key;
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        if (!isReadOnly() && (k == Qt::Key_Up || k == Qt::Key_Down)) {
            // Without an index the text itself is looked up. If that gives -1, both Up and Down
            // lead to item 0. Up at 0 stays there, and Down on the last item fails the test below.
            int i = m_itemIndex >= 0 ? m_itemIndex : FindItem(false);
            i = std::max(0, k == Qt::Key_Up ? i - 1 : i + 1);
            if (i < Count())
                SelectText(Items[static_cast<std::size_t>(i)], i, -1, 0);
        }
        e->accept();
        return;
    }
    if (key == Qt::Key_Delete) {
        int k = key;
        if (OnKeyDown)
            OnKeyDown(this, k, mods);
        if (k == 0) {
            e->accept();
            return;
        }
        // The text is about to differ from the item. No completion follows, so deleted characters
        // are not filled in again.
        if (!isReadOnly())
            m_itemIndex = -1;
        // the handler has seen the key; the base handling must not ask it again
        auto handler = std::exchange(OnKeyDown, nullptr);
        TI_CustomChoiceEdit::keyPressEvent(e);
        OnKeyDown = std::move(handler);
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // An open list takes the key first: Escape closes it and stops, Enter accepts the row and goes
    // on to the base class only with PassKeysWithPopup. With the list closed, Escape restores the
    // saved text.
    if (enter || key == Qt::Key_Escape) {
        if (m_popup.Shown()) {
            if (key == Qt::Key_Escape) {
                CloseUp(false, true);
                e->accept();
                return;
            }
            CloseUp(true, true);
            if (!PassKeysWithPopup) {
                e->accept();
                return;
            }
        } else if (key == Qt::Key_Escape) {
            SelectText(SavedText, SavedIndex, 0, -1);
        }
        TI_CustomChoiceEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    const bool control = mods & (Qt::ControlModifier | Qt::MetaModifier);
    // Backspace delivers the control character 8, so it is let in by its key code. Keys that fail
    // this test go to the base class and keep the index.
    const bool character = !control && typed.size() == 1 && typed[0].unicode() != 127
                           && (typed[0].unicode() > 31 || key == Qt::Key_Backspace);
    if (!character) {
        TI_CustomChoiceEdit::keyPressEvent(e);
        return;
    }
    m_itemIndex = -1;
    TI_CustomChoiceEdit::keyPressEvent(e);
    // Completing after Backspace would undo it: "Berlin" with "lin" selected becomes "Ber" and
    // would at once be "Berlin" again.
    if (key != Qt::Key_Backspace)
        AutoComplete();
    SyncList();
}

void TI_CustomComboBox::wheelEvent(QWheelEvent *e)
{
    e->accept();
    if (m_popup.Shown() && m_list) {
        QWheelEvent copy(m_list->mapFromGlobal(e->globalPosition()),
                         e->globalPosition(),
                         e->pixelDelta(),
                         e->angleDelta(),
                         e->buttons(),
                         e->modifiers(),
                         e->phase(),
                         e->inverted());
        QApplication::sendEvent(m_list, &copy);
        return;
    }
    // a notch is 120; finer wheels add up to one
    m_wheelRest += e->angleDelta().y();
    // Three turns of 50 add up to 150, which gives one step and a rest of 30. Division rounds
    // towards zero, so -150 gives -1 and -30.
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    // Turning up lowers the index. A target outside the items is dropped, not cut to the nearest
    // end: three steps up from item 1 change nothing.
    const int i = m_itemIndex - steps;
    if (steps != 0 && i >= 0 && i < Count())
        SetItemIndex(i);
}

void TI_CustomComboBox::focusInEvent(QFocusEvent *e)
{
    SavedText = Text();
    SavedIndex = m_itemIndex;
    // the window system gives the focus before it delivers the press that caused it
    m_clickFocus = e->reason() == Qt::MouseFocusReason;
    TI_CustomChoiceEdit::focusInEvent(e);
}

void TI_CustomComboBox::focusOutEvent(QFocusEvent *e)
{
    // The index is looked up anew from the text before the base class handles the leaving; a text
    // that equals no item gives -1.
    m_itemIndex = FindItem(false);
    TI_CustomChoiceEdit::focusOutEvent(e);
}

void TI_CustomComboBox::mousePressEvent(QMouseEvent *e)
{
    // The flag is read and cleared at each press, so later clicks place the caret as usual.
    // Selecting comes after the base handling, which would otherwise undo it.
    const bool gotFocus = std::exchange(m_clickFocus, false) || !hasFocus();
    TI_CustomChoiceEdit::mousePressEvent(e);
    if (gotFocus && hasFocus() && e->button() == Qt::LeftButton)
        selectAll();
}

void TI_CustomComboBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    const bool gotFocus = std::exchange(m_clickFocus, false) || !hasFocus();
    TI_CustomChoiceEdit::mouseDoubleClickEvent(e);
    if (gotFocus && hasFocus() && e->button() == Qt::LeftButton)
        selectAll();
}

bool TI_CustomComboBox::event(QEvent *e)
{
    if (m_popup.HandleEvent(e, [this](bool open) { EditPopup(open); }))
        return true;
    return TI_CustomChoiceEdit::event(e);
}

} // namespace widgets
