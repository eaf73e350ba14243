// In-place editing of the data-aware grid: when the editor may show, what it may change, and
// how its text reaches the field; focus in and out of the grid.
#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "core/UiServices.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QFocusEvent>

#include <cctype>

namespace widgets {

// Judges a single character and not the text it leads to. For an integer field "1-2" passes key by
// key and is left to the field when UpdateData stores it.
bool TI_CustomDBGrid::EditorAcceptsKey(char key)
{
    platform::DataSetField *field = SelectedField();
    if (!m_dataLink->Active() || !field)
        return false;
    // std::isdigit is undefined for negative values, which a signed char yields for characters
    // above 127.
    const auto c = static_cast<unsigned char>(key);
    switch (field->kind()) {
    case platform::FieldKind::AutoInc:
    case platform::FieldKind::Integer:
        return std::isdigit(c) || key == '+' || key == '-';
    case platform::FieldKind::Float:
    case platform::FieldKind::Currency:
        // Comma and point are both let through, whichever of them is the decimal separator.
        return std::isdigit(c) || key == '+' || key == '-' || key == ',' || key == '.' || key == 'E'
               || key == 'e';
    case platform::FieldKind::Blob:
        return false;
    default:
        return true;
    }
}

// More than a question: it puts the data set into edit state and marks the link as modified. It
// should therefore be called only when a change is about to happen.
bool TI_CustomDBGrid::EditorMayModify()
{
    platform::DataSet *ds = DataSet();
    TColumn *column = m_columns->Items(SelectedIndex());
    if (m_readOnly || !m_dataLink->Active() || !ds || !column || column->ReadOnly())
        return false;
    platform::DataSetField *field = column->Field();
    // Memos and blobs have no text of their own to edit in a cell.
    if (!field || field->readOnly() || field->isBlob())
        return false;
    // A record already being edited or inserted stays in its state; calling edit again is not
    // needed.
    if (ds->state() != platform::DataSetState::Edit
        && ds->state() != platform::DataSetState::Insert)
        ds->edit();
    // Asked after edit, since the data set may not have gone into edit state. The modified mark
    // matters to UpdateData, which stores nothing without it.
    const bool editing = m_dataLink->Editing();
    if (editing)
        m_dataLink->Modified();
    return editing;
}

// Goes by the options of the underlying grid: editing has to be on and row selection off.
bool TI_CustomDBGrid::EditorMayShow()
{
    const unsigned lib = GridOptionsOfLibrary();
    return (lib & goEditing) && !(lib & goRowSelect) && !layoutLocked() && m_dataLink->Active()
           && m_columns->Items(SelectedIndex()) != nullptr;
}

std::string TI_CustomDBGrid::GetEditMask(int, int)
{
    // The suite's fields carry no edit masks.
    return std::string();
}

// Also keeps the text in m_editText, which UpdateData later compares with the field.
std::string TI_CustomDBGrid::GetEditText(int, int)
{
    platform::DataSetField *field = SelectedField();
    m_editText = field ? field->asString() : std::string();
    return m_editText;
}

// Only remembers the text; the field is written in UpdateData.
void TI_CustomDBGrid::SetEditText(int, int, const std::string &value)
{
    m_editText = value;
}

// Only string fields give their size; other kinds and a missing field give 0.
int TI_CustomDBGrid::EditorMaxLength()
{
    platform::DataSetField *field = SelectedField();
    return field && field->kind() == platform::FieldKind::String ? field->size() : 0;
}

bool TI_CustomDBGrid::EditorMode() const
{
    return m_editor && m_editor->isVisible();
}

void TI_CustomDBGrid::ShowEditor()
{
    if (!EditorMayShow())
        return;
    if (!m_editor)
        m_editor = new TDBGridInplaceEdit(*this);
    // The editor is created once and reused, so text and position are renewed before it is shown;
    // otherwise it would appear with those of the previous cell.
    m_editor->UpdateContents();
    m_editor->BoundsChanged();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

void TI_CustomDBGrid::HideEditor()
{
    if (!EditorMode())
        return;
    // Saves the typed text but does not store it in the field. Callers that move to another record
    // call UpdateData first.
    m_editText = platform::Cp1252::fromQString(m_editor->text());
    m_editor->CloseUp(false);
    // Has to be asked before hide, because a hidden widget loses the focus. The grid takes it only
    // if the editor had it.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void TI_CustomDBGrid::invalidateEditor()
{
    if (!EditorMode())
        return;
    // Text the user has changed but not stored is kept; only the position is updated then.
    if (!m_dataLink->IsModified())
        m_editor->UpdateContents();
    m_editor->BoundsChanged();
}

void TI_CustomDBGrid::showEditorChar(char key)
{
    ShowEditor();
    // ShowEditor may have declined, so the mode is checked before EditorMayModify, which would
    // already change the data set's state. The typed key then replaces the whole text of the cell.
    if (!EditorMode() || !EditorMayModify())
        return;
    const QString text = platform::Cp1252::toQString(std::string(1, key));
    m_editor->setText(text);
    m_editor->setCursorPosition(text.size());
    m_editText = std::string(1, key);
}

// Returns true also when there is nothing to store. False means the field refused the text and the
// user has already seen the message.
bool TI_CustomDBGrid::UpdateData()
{
    if (!m_dataLink->IsModified())
        return true;
    if (EditorMode())
        m_editText = platform::Cp1252::fromQString(m_editor->text());
    platform::DataSetField *field = SelectedField();
    if (!field)
        return true;
    try {
        // Equal text is not written, so the field is not set without a real change.
        if (field->asString() != m_editText)
            field->setAsString(m_editText);
    } catch (const std::exception &e) {
        qCWarning(lcWidgets) << "Storing the edited text in field"
                             << platform::Cp1252::toQString(field->fieldName()) << "of grid"
                             << objectName() << "failed:" << platform::exceptionText(e);
        core::ShowInfoBox(e.what());
        return false;
    }
    return true;
}

void TI_CustomDBGrid::EditButtonClick()
{
    // No field of the suite's tables is a nested data set, so without a handler nothing opens.
    if (OnEditButtonClick)
        OnEditButtonClick();
}

void TI_CustomDBGrid::focusInEvent(QFocusEvent *event)
{
    TI_CustomGrid::focusInEvent(event);
    if (m_rubberHandler)
        m_rubberHandler->FocusChanged();
    // Without a shown editor the current column is entered again (its hidden neighbours
    // skipped); the row shows the focus.
    if (QApplication::focusWidget() == this && !EditorMode()) {
        if (HasData() && m_dataLink->Active() && Col() >= FixedCols())
            MoveCol(Col(), 1);
        InvalidateRow(Row());
    }
}

void TI_CustomDBGrid::focusOutEvent(QFocusEvent *event)
{
    TI_CustomGrid::focusOutEvent(event);
    if (m_rubberHandler)
        m_rubberHandler->FocusChanged();
    if (m_clipPopupOpen && OnCloseClipPopup)
        OnCloseClipPopup();
    InvalidateRow(Row());
    // Focus going to our own editor is no exit from the grid.
    QWidget *now = QApplication::focusWidget();
    // isAncestorOf covers child widgets of the editor as well. leaveGrid would store the text and
    // close popups in the middle of editing.
    if (now && m_editor && (now == m_editor || m_editor->isAncestorOf(now)))
        return;
    if (now != this)
        leaveGrid();
}

void TI_CustomDBGrid::leaveGrid()
{
    try {
        platform::DataSet *ds = DataSet();
        // A record that was inserted but never filled in is dropped with dgCancelOnExit. Once the
        // data set or the link is modified, the text is stored instead.
        if ((m_options & dgCancelOnExit) && ds && ds->state() == platform::DataSetState::Insert
            && !ds->modified() && !m_dataLink->IsModified())
            ds->cancel();
        else
            UpdateData();
    } catch (const std::exception &e) {
        qCWarning(lcWidgets) << "Leaving grid" << objectName()
                             << "failed, it takes the focus back:" << platform::exceptionText(e);
        // The focus is requested before the message box opens. The popup and search window below
        // are closed even after a failure.
        setFocus(Qt::OtherFocusReason);
        core::ShowInfoBox(e.what());
    }
    if (m_clipPopupOpen && OnCloseClipPopup)
        OnCloseClipPopup();
    m_commentColumn = -1;
    ColumnComment(ccTitleLeave, nullptr);
    if (OnCloseSearchWindow)
        OnCloseSearchWindow();
}

} // namespace widgets
