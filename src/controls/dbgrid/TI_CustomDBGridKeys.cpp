// Keyboard navigation of the data-aware grid: cursor keys, pages, Home/End, Tab, Insert and
// Ctrl+Del, the row and column moves they use, and characters.
#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/DBGridUpdateScope.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "controls/grid/FlagScope.h"
#include "core/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/DataSetField.h"
#include "ui/Logging.h"

#include <QKeyEvent>

namespace widgets {

bool TI_CustomDBGrid::canModifyDataSet() const
{
    // The suite's data sets are writable whenever they are open.
    return m_dataLink->Active();
}

void TI_CustomDBGrid::MoveBy(int distance, bool)
{
    platform::DataSet *ds = DataSet();
    if (!ds)
        return;
    DBGridUpdateScope lock(*this);
    if ((m_options & dgMultiSelect) && m_dataLink->Active())
        m_bookmarks->Clear();
    ds->moveBy(distance);
}

void TI_CustomDBGrid::NextRow(bool select)
{
    platform::DataSet *ds = DataSet();
    if (!ds)
        return;
    if (ds->state() != platform::DataSetState::Insert || ds->modified()) {
        MoveBy(1, select);
    } else {
        // An unchanged new record: at the end it stays, elsewhere it goes.
        if (ds->eof())
            return;
        ds->cancel();
    }
    if (ds->eof() && canModifyDataSet() && !m_readOnly && (m_options & dgEditing))
        ds->append();
}

void TI_CustomDBGrid::PriorRow(bool select)
{
    platform::DataSet *ds = DataSet();
    if (!ds)
        return;
    if (ds->state() == platform::DataSetState::Insert && !ds->modified() && ds->eof())
        ds->cancel();
    else
        MoveBy(-1, select);
}

int TI_CustomDBGrid::MoveCol(int rawCol, int direction)
{
    UpdateData();
    int col = std::min(rawCol, ColCount() - 1);
    col = std::max(col, FixedCols());
    if (direction != 0) {
        while (col < ColCount() && col >= m_indicatorOffset && ColWidths(col) <= 0)
            col += direction;
        if (col >= ColCount() || col < m_indicatorOffset)
            return col;
    }
    if (col != Col()) {
        if (!m_inColExit) {
            FlagScope exiting(m_inColExit);
            const int before = Col();
            ColExit();
            if (Col() != before)
                return Col();
        }
        if (!(m_options & dgAlwaysShowEditor))
            HideEditor();
        MoveColRow(col, Row());
        ColEnter();
    }
    invalidateEditor();
    return col;
}

void TI_CustomDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter();
}

void TI_CustomDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit();
}

void TI_CustomDBGrid::tab(bool forward)
{
    int col = Col();
    const int original = col;
    DBGridUpdateScope lock(*this);
    for (int steps = 0; steps <= ColCount() + 1; ++steps) {
        col += forward ? 1 : -1;
        if (col >= ColCount()) {
            NextRow(false);
            col = m_indicatorOffset;
        } else if (col < m_indicatorOffset) {
            PriorRow(false);
            col = ColCount() - 1;
        }
        if (col == original)
            return;
        if (col < static_cast<int>(m_tabStops.size())
            && m_tabStops[static_cast<std::size_t>(col)]) {
            MoveCol(col, 0);
            return;
        }
    }
}

void TI_CustomDBGrid::DeleteRecords()
{
    platform::DataSet *ds = DataSet();
    if (!ds || m_readOnly || !canModifyDataSet() || ds->isEmpty())
        return;
    const int marks = m_bookmarks->Count();
    if (m_options & dgConfirmDelete) {
        const std::string question
            = marks < 2 ? "Datensatz l\xF6schen?" : "Alle markierten Datens\xE4tze l\xF6schen?";
        if (!core::ShowQuestionBox(question))
            return;
    }
    if (marks == 0)
        ds->deleteRecord();
    else
        m_bookmarks->Delete();
}

void TI_CustomDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    m_keyConsumed = false;
    platform::DataSet *ds = DataSet();
    if (!HasData())
        return;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (OnCloseSearchWindow)
            OnCloseSearchWindow();
    }
    if (m_clipPopupOpen && ClipPopupKey) {
        ClipPopupKey(key);
        m_keyConsumed = true;
        return;
    }
    if (OnKeyDown) {
        OnKeyDown(key, modifiers);
        if (key == 0) {
            m_keyConsumed = true;
            return;
        }
    }
    if (!m_dataLink->Active() || !ds || !CanGridAcceptKey(key, modifiers))
        return;
    if (layoutDirection() == Qt::RightToLeft) {
        if (key == Qt::Key_Left)
            key = Qt::Key_Right;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Left;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool rowSelect = (m_options & dgRowSelect) || m_baseRowSelect;
    bool handled = true;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            ClearSelection();
            MoveBy(-m_dataLink->ActiveRecord(), false);
            break;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            ClearSelection();
            MoveBy(m_dataLink->RecordCount() - 1 - m_dataLink->ActiveRecord(), false);
            break;
        case Qt::Key_Home:
            ClearSelection();
            ds->first();
            break;
        case Qt::Key_End:
            ClearSelection();
            ds->last();
            break;
        case Qt::Key_Left:
            MoveCol(m_indicatorOffset, 1);
            break;
        case Qt::Key_Right:
            MoveCol(ColCount() - 1, -1);
            break;
        case Qt::Key_Delete:
            DeleteRecords();
            break;
        default:
            handled = false;
            break;
        }
    } else {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!(modifiers & Qt::AltModifier))
                tab(key == Qt::Key_Tab && !shift);
            else
                handled = false;
            break;
        case Qt::Key_Escape:
            // the character that would follow ends the search; this key is consumed here
            if (OnCloseSearchWindow)
                OnCloseSearchWindow();
            m_dataLink->Reset();
            ClearSelection();
            if (!(m_options & dgAlwaysShowEditor))
                HideEditor();
            else
                invalidateEditor();
            break;
        case Qt::Key_PageUp:
            ClearSelection();
            MoveBy(-std::max(1, VisibleRowCount()), false);
            break;
        case Qt::Key_PageDown:
            ClearSelection();
            MoveBy(std::max(1, VisibleRowCount()), false);
            break;
        case Qt::Key_Home:
            if (m_columns->Count() == 1 || rowSelect) {
                ClearSelection();
                ds->first();
            } else {
                MoveCol(m_indicatorOffset, 1);
            }
            break;
        case Qt::Key_End:
            if (m_columns->Count() == 1 || rowSelect) {
                ClearSelection();
                ds->last();
            } else {
                MoveCol(ColCount() - 1, -1);
            }
            break;
        case Qt::Key_Left:
            if (rowSelect)
                PriorRow(false);
            else
                MoveCol(Col() - 1, -1);
            break;
        case Qt::Key_Right:
            if (rowSelect)
                NextRow(false);
            else
                MoveCol(Col() + 1, 1);
            break;
        case Qt::Key_Up:
            PriorRow(true);
            break;
        case Qt::Key_Down:
            NextRow(true);
            break;
        case Qt::Key_Insert:
            if (canModifyDataSet() && !m_readOnly && (m_options & dgEditing)) {
                ClearSelection();
                ds->insert();
            }
            break;
        case Qt::Key_F2:
            ShowEditor();
            break;
        default:
            handled = false;
            break;
        }
    }
    m_keyConsumed = handled;
    if (m_rubberHandler)
        m_rubberHandler->KeyDown(*this, key, modifiers);
}

void TI_CustomDBGrid::GridKeyPress(char key)
{
    if (!HasData())
        return;
    if (!(m_options & dgAlwaysShowEditor) && key == '\r')
        UpdateData();
    if (!(GridOptionsOfLibrary() & goAlwaysShowEditor) && key == '\r') {
        if (EditorMode())
            HideEditor();
        else
            ShowEditor();
        return;
    }
    if (static_cast<unsigned char>(key) >= 32 && (GridOptionsOfLibrary() & goEditing)
        && !EditorMode() && EditorAcceptsKey(key) && EditorMayShow()) {
        showEditorChar(key);
        return;
    }
    // every character goes to the search: Backspace shortens it, Esc ends it
    if (AutoSearch && OnAutoSearchKey)
        OnAutoSearchKey(key, Qt::NoModifier);
}

bool TI_CustomDBGrid::TabKeyForGrid(const QKeyEvent &event) const
{
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    return tab && (m_options & dgTabs)
           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

void TI_CustomDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (DragState() != 0) {
        TI_CustomGrid::keyPressEvent(event);
        return;
    }
    try {
        GridKeyDown(event->key(), event->modifiers());
        if (m_keyConsumed)
            return;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (ctrl && event->key() == Qt::Key_C)
            return;
        if (AutoSearch && ctrl && OnAutoSearchKey && event->key() >= Qt::Key_A
            && event->key() <= Qt::Key_Z) {
            OnAutoSearchKey(static_cast<char>(event->key()), event->modifiers());
            return;
        }
        const std::string text = platform::Cp1252::fromQString(event->text());
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            GridKeyPress('\r');
        else if (text.size() == 1 && !ctrl)
            GridKeyPress(text[0]);
    } catch (const std::exception &e) {
        // A refused value or a failed move is reported; the grid stays usable.
        qCWarning(lcWidgets) << "Key" << event->key() << "in grid" << objectName()
                             << "failed:" << platform::exceptionText(e);
        core::ShowInfoBox(e.what());
    }
}

} // namespace widgets
