// Keyboard navigation of the data-aware grid: cursor keys, pages, Home/End, Tab, Insert and
// Ctrl+Del, the row and column moves they use, and characters.
#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/DBGridKeyMap.h"
#include "controls/dbgrid/DBGridUpdateScope.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "core/UiServices.h"
#include "platform/FlagScope.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <QKeyEvent>

namespace widgets {

// Turns key presses into moves, edits and deletions on the data set behind the grid. keyPressEvent
// hands a key first to GridKeyDown, which maps it to a command and runs it through the row, column
// and tab moves. m_keyConsumed carries the outcome back, and a key left unconsumed can go on as a
// character to GridKeyPress, which opens the editor or feeds the search. Rows change by moving the
// data set's record, columns by moving the grid's current cell.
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
    // With multiple selection, a move by rows drops the marks first, even when the record then
    // cannot move.
    if ((m_options & dgMultiSelect) && m_dataLink->Active())
        m_bookmarks->Clear();
    ds->moveBy(distance);
}

// Moving down past the last record opens a new one: moveBy(1) sets eof, and the check at the end
// then appends if the grid may be edited.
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
    // An untouched new record at the end is only cancelled, with no further step up. A modified
    // one, or one elsewhere, takes the ordinary move.
    if (ds->state() == platform::DataSetState::Insert && !ds->modified() && ds->eof())
        ds->cancel();
    else
        MoveBy(-1, select);
}

// A direction of 1 or -1 skips columns of width 0 that way; 0 takes the clamped column as it is.
// If the skip runs off the grid, the current cell stays and the out-of-range index is returned:
// with 5 columns and column 4 hidden, MoveCol(4, 1) returns 5.
int TI_CustomDBGrid::MoveCol(int rawCol, int direction)
{
    // Pending input is written while its own cell is still current; an exception here prevents the
    // move.
    UpdateData();
    int col = std::min(rawCol, ColCount() - 1);
    col = std::max(col, FixedCols());
    if (direction != 0) {
        while (col < ColCount() && col >= m_columnLayout.IndicatorOffset() && ColWidths(col) <= 0)
            col += direction;
        if (col >= ColCount() || col < m_columnLayout.IndicatorOffset())
            return col;
    }
    if (col != Col()) {
        // The exit handler may itself call MoveCol. The flag keeps that inner call from raising
        // the exit event again, and if the handler has changed the column, its choice stands and
        // the outer move ends.
        if (!m_inColExit) {
            platform::FlagScope exiting(m_inColExit);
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
    // Past either edge the search goes on in the neighbouring row: with 4 columns and an indicator
    // offset of 1, forward from column 3 gives 4, so NextRow runs and column 1 is tried. The step
    // limit ends the loop even if the starting column is never met again.
    for (int steps = 0; steps <= ColCount() + 1; ++steps) {
        col += forward ? 1 : -1;
        if (col >= ColCount()) {
            NextRow(false);
            col = m_columnLayout.IndicatorOffset();
        } else if (col < m_columnLayout.IndicatorOffset()) {
            PriorRow(false);
            col = ColCount() - 1;
        }
        // Back at the starting column there is no other tab stop; the column stays, but a row
        // change made on the way remains.
        if (col == original)
            return;
        if (m_columnLayout.TabStop(col)) {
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
        // One mark gets the singular question, like none. The escapes are the single Cp1252 bytes
        // of the umlauts.
        const std::string question
            = marks < 2 ? "Datensatz l\xF6schen?" : "Alle markierten Datens\xE4tze l\xF6schen?";
        if (!core::ShowQuestionBox(question))
            return;
    }
    // Without marks the current record goes; from one mark on, the bookmark list decides what is
    // deleted, not the current record.
    if (marks == 0)
        ds->deleteRecord();
    else
        m_bookmarks->Delete();
}

void TI_CustomDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Cleared before the early returns below, so that a key they leave alone can still reach
    // GridKeyPress.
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
        // A key of 0 after the handler means it has been used up; neither a command nor a
        // character follows.
        if (key == 0) {
            m_keyConsumed = true;
            return;
        }
    }
    if (!m_dataLink->Active() || !ds || !CanGridAcceptKey(key, modifiers))
        return;
    using Command = DBGridKeyMap::Command;
    // The mapped key replaces the original, so the select tests below and the rubber band handler
    // see the logical direction too.
    key = DBGridKeyMap::logicalKey(key, layoutDirection() == Qt::RightToLeft);
    DBGridKeyMap::Context context;
    context.rowSelect = (m_options & dgRowSelect) || m_baseRowSelect;
    context.singleColumn = m_columns->Count() == 1;
    context.mayInsert = canModifyDataSet() && !m_readOnly && (m_options & dgEditing);
    const Command command = DBGridKeyMap::commandFor(key, modifiers, context);
    if (DBGridKeyMap::clearsSelection(command))
        ClearSelection();
    bool handled = true;
    switch (command) {
    case Command::None:
        handled = false;
        break;
    case Command::Consumed:
        break;
    case Command::FirstRowInView:
        // ActiveRecord counts from 0 within the rows of the data link's window, so going back by
        // it reaches the first of them.
        MoveBy(-m_dataLink->ActiveRecord(), false);
        break;
    case Command::LastRowInView:
        // With 10 rows in the window and row 3 active, this moves 10 - 1 - 3 = 6 rows, to row 9.
        MoveBy(m_dataLink->RecordCount() - 1 - m_dataLink->ActiveRecord(), false);
        break;
    case Command::FirstRecord:
        ds->first();
        break;
    case Command::LastRecord:
        ds->last();
        break;
    case Command::FirstColumn:
        // Direction 1 searches inwards from the edge when the first columns are hidden; LastColumn
        // does the same with -1.
        MoveCol(m_columnLayout.IndicatorOffset(), 1);
        break;
    case Command::LastColumn:
        MoveCol(ColCount() - 1, -1);
        break;
    case Command::PriorColumn:
        MoveCol(Col() - 1, -1);
        break;
    case Command::NextColumn:
        MoveCol(Col() + 1, 1);
        break;
    case Command::PriorRow:
        // Up selects (the rubber band follows); Left with whole rows selected does not.
        PriorRow(key == Qt::Key_Up);
        break;
    case Command::NextRow:
        NextRow(key == Qt::Key_Down);
        break;
    case Command::PageUp:
        // At least one row, so that the key still moves when no row counts as visible.
        MoveBy(-std::max(1, VisibleRowCount()), false);
        break;
    case Command::PageDown:
        MoveBy(std::max(1, VisibleRowCount()), false);
        break;
    case Command::TabForward:
    case Command::TabBackward:
        tab(command == Command::TabForward);
        break;
    case Command::Cancel:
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
    case Command::InsertRecord:
        ds->insert();
        break;
    case Command::ShowEditor:
        ShowEditor();
        break;
    case Command::DeleteRecords:
        DeleteRecords();
        break;
    }
    // Only Command::None leaves the key unconsumed; a command that could not move anything still
    // uses it up.
    m_keyConsumed = handled;
    // Called after the command has run, so the handler finds the grid at its new position; it is
    // told of unmapped keys as well.
    if (m_rubberHandler)
        m_rubberHandler->KeyDown(*this, key, modifiers);
}

void TI_CustomDBGrid::GridKeyPress(char key)
{
    if (!HasData())
        return;
    if (!(m_options & dgAlwaysShowEditor) && key == '\r')
        UpdateData();
    // Enter toggles the editor and returns, so it does not reach the search unless the library
    // options keep the editor always shown.
    if (!(GridOptionsOfLibrary() & goAlwaysShowEditor) && key == '\r') {
        if (EditorMode())
            HideEditor();
        else
            ShowEditor();
        return;
    }
    // The cast matters where char is signed: byte 0xF6 would be -10 and fail the test, but as
    // unsigned it is 246 and counts as a printable character.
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
    return DBGridKeyMap::takesTab(event.key(), event.modifiers(), m_options & dgTabs);
}

void TI_CustomDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (DragState() != 0) {
        TI_CustomGrid::keyPressEvent(event);
        return;
    }
    // Qt does not support exceptions passing through its event loop, so errors from the data set
    // or a handler must be caught here.
    try {
        GridKeyDown(event->key(), event->modifiers());
        if (m_keyConsumed)
            return;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (ctrl && event->key() == Qt::Key_C)
            return;
        // With Ctrl held, the event text is not the plain letter, so it is taken from the key
        // code: Qt::Key_A to Qt::Key_Z equal the ASCII capitals 65 to 90.
        if (AutoSearch && ctrl && OnAutoSearchKey && event->key() >= Qt::Key_A
            && event->key() <= Qt::Key_Z) {
            OnAutoSearchKey(static_cast<char>(event->key()), event->modifiers());
            return;
        }
        const std::string text = platform::Cp1252::fromQString(event->text());
        // Both Enter keys are recognised by code and passed as a carriage return, with or without
        // Ctrl. Other keys need a text of exactly one Cp1252 byte, so keys without text end here.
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
