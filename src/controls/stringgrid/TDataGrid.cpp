/*
 * Gives a string grid typed columns, picks a cell editor by column format and row mark, and turns
 * keys into cell moves and row changes. The column collection follows the grid's column count:
 * size changes arrive in SizeChanged and end in syncColumns, which m_syncLevel guards against
 * re-entry. Editing starts in SelectEditor, which refuses until the columns are ready. A lookup
 * click is posted back to the grid and reaches its handler in event(). Clearing the rows runs
 * between BeginUpdate and EndUpdate, while inserting a row switches the grid's events off for its
 * duration.
 */
#include "controls/stringgrid/TDataGrid.h"

#include "controls/grid/GridFontScaling.h"
#include "controls/paint/GlyphResources.h"
#include "controls/stringgrid/RowMarks.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/text/Cp1252.h"
#include "ui/Logging.h"

#include <algorithm>
#include <cmath>

namespace widgets {

TDataGrid::TDataGrid(QWidget *parent)
    : TDataGrid(parent, {})
{}

TDataGrid::TDataGrid(QWidget *parent, const ColumnsFactory &createColumns)
    : T_StringGrid(parent)
{
    setDefaultRowHeight(kDefaultRowHeight);
    m_clipGlyph = LoadGlyphResource("CLIP_G");
    setOptions(TGridOption::goFixedVertLine | TGridOption::goFixedHorzLine | TGridOption::goVertLine
               | TGridOption::goHorzLine | TGridOption::goColSizing | TGridOption::goEditing);
    m_columns = createColumns ? createColumns(*this) : std::make_unique<TDataGridColumns>(this);
    // Size changes raised before m_columns was assigned found no collection and were ignored, so
    // the collection is brought to the grid's column count here, before it is declared ready.
    syncColumns();
    m_columns->setReady(true);
    HideActiveEditor();
}

TDataGrid::~TDataGrid()
{
    // Freeing the columns must not shrink the grid any more.
    m_destroying = true;
    // syncColumns returns at once while the level is above zero, so a size change raised during
    // the freeing cannot add or delete items in the collection being destroyed.
    ++m_syncLevel;
    m_columns.reset();
}

std::unique_ptr<TDataGrid> TDataGrid::CreateHeadless()
{
    auto grid = std::make_unique<TDataGrid>();
    grid->setFitting(true);
    grid->setWindowless(true);
    // This also makes SelectEditor refuse, so a headless grid gets no cell editor from it.
    grid->m_paintingOff = true;
    return grid;
}

void TDataGrid::syncColumns()
{
    if (!m_columns || m_syncLevel > 0)
        return;
    // A size change raised by Add or Delete below comes back here through SizeChanged; the raised
    // level makes that inner call return instead of starting a second adjustment.
    ++m_syncLevel;
    try {
        // Surplus items are removed from index ColCount() on, so the leading columns keep their
        // settings.
        while (m_columns->Count() > ColCount())
            m_columns->Delete(ColCount());
        while (m_columns->Count() < ColCount())
            m_columns->Add();
    } catch (...) {
        // Without this a single failure would leave the level raised and switch the matching off
        // for good.
        --m_syncLevel;
        throw;
    }
    --m_syncLevel;
}

void TDataGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    T_StringGrid::SizeChanged(oldColCount, oldRowCount);
    syncColumns();
}

void TDataGrid::ColumnMoved(int from, int to)
{
    // The column item goes first, so the cells move under their column.
    if (m_columns)
        m_columns->Move(from, to);
    T_StringGrid::ColumnMoved(from, to);
}

void TDataGrid::paintEvent(QPaintEvent *event)
{
    if (m_paintingOff)
        return;
    T_StringGrid::paintEvent(event);
}

void TDataGrid::setRowCountMin(int count)
{
    m_rowCountMin = std::max(count, 0);
    // A higher minimum adds rows at once, while a lower one removes none; deleteCurrentRow
    // consults the same minimum later.
    if (m_rowCountMin > RowCount())
        SetRowCount(m_rowCountMin);
}

void TDataGrid::setMaxSecondHeight(int height)
{
    m_maxSecondHeight = std::clamp(height, 50, 100);
}

void TDataGrid::setAdjustGrid(const std::string &text)
{
    // Stored before parsing, so setGlobalFontName can apply it again; a text that gives no value
    // is kept too but changes no size.
    m_adjustGrid = text;
    try {
        const auto value = ParseAdjustGrid(text);
        if (!value)
            return;
        const int scaled = GridScaledSize(value->size, value->factor);
        TDataGridColumns &columns = Columns();
        // Column 0 stands for the whole grid here, and its font is read before the loop below
        // resizes it.
        if (columns.Count() > 0)
            setDefaultRowHeight(GridRowHeightFor(columns.GetColumn(0).GetFont(), value->size));
        for (int i = 0; i < columns.Count(); ++i) {
            columns.GetColumn(i).Title().GetFont().setSize(scaled);
            columns.GetColumn(i).GetFont().setSize(scaled);
        }
        SecondFont().setSize(scaled);
        // With a height of 60 and a factor of 1.5 this gives 90, and 180 on a screen above 96
        // pixels per inch; setMaxSecondHeight then limits that to 100. The clamp to 0..1000 below
        // only keeps the conversion to int in range.
        double second = std::floor(m_maxSecondHeight * value->factor);
        if (GridScreenPixelsPerInch() > 96)
            second *= 2;
        setMaxSecondHeight(static_cast<int>(std::clamp(second, 0.0, 1000.0)));
    } catch (...) {
        // A failure is logged and goes no further; sizes set before it stay set.
        qCWarning(lcWidgets) << "Applying the size text" << platform::Cp1252::toQString(text)
                             << "to grid" << objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

void TDataGrid::setGlobalFontName(const std::string &name)
{
    if (name == m_globalFontName)
        return;
    m_globalFontName = name;
    TDataGridColumns &columns = Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        columns.GetColumn(i).Title().GetFont().setName(name);
        columns.GetColumn(i).GetFont().setName(name);
    }
    SecondFont().setName(name);
    // The default row height is worked out from column 0's font, so after a change of name the
    // stored size text has to be applied again.
    if (!m_adjustGrid.empty())
        setAdjustGrid(m_adjustGrid);
}

void TDataGrid::BeginUpdate()
{
    setUpdating(true);
    HideActiveEditor();
    // A flag, not a count: the first EndUpdate ends the update however many BeginUpdate calls came
    // before. While it is set, eventFieldName passes field names through unchanged.
    m_dataGridUpdating = true;
}

void TDataGrid::EndUpdate(bool recalc)
{
    if (!m_dataGridUpdating)
        return;
    // The current cell goes to column 1, row 1 while the update is still on, so this must stay
    // ahead of the two resets below.
    if (recalc)
        MoveCurrentCell(CurrentLine(), 1, 1, true, true);
    setUpdating(false);
    m_dataGridUpdating = false;
    InvalidateGrid();
}

void TDataGrid::ClearRows()
{
    BeginUpdate();
    try {
        m_bookmarks.clear();
        // The current cell leaves the rows about to be emptied and cut off before they change.
        MoveCurrentCell(0, 1, 1, true, true);
        HideActiveEditor();
        for (int row = FixedRows(); row < RowCount(); ++row)
            RowStrings(row).Clear();
        for (int row = FixedRows(); row < RowCount(); ++row)
            core().setRowHeight(row, DefaultRowHeight());
        // One empty data row stays: with one fixed row the grid ends at two rows, and the current
        // cell at row 1 still exists.
        SetRowCount(FixedRows() + 1);
        // The emptied rows beyond the count keep no cell lists.
        ReleaseEmptyRowsFrom(RowCount());
        RowHeightsChanged();
        MoveCurrentCell(0, 1, 1, true, true);
    } catch (...) {
        // The update is ended before the exception goes on, otherwise the grid would stay in its
        // updating state.
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
}

int TDataGrid::IndexOfField(const std::string &name)
{
    // Comparing upper-case forms makes the search ignore case; of two columns with the same name
    // the lower index wins.
    const std::string key = platform::Cp1252::upper(name);
    TDataGridColumns &columns = Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.GetColumn(i).UpperFieldName() == key)
            return i;
    return -1;
}

void TDataGrid::GetActiveEditMask(std::string &mask)
{
    const int col = CurrentCol();
    mask
        = col >= 0 && col < Columns().Count() ? Columns().GetColumn(col).EditMask() : std::string();
}

namespace {

using rowmarks::kCode129;
constexpr platform::TColor kEditorBackground = 0xD5D5D5;

} // namespace

void TDataGrid::setUpCellEditor(TI_CustomChoiceEdit &editor,
                                DataGrid::TColumn &column,
                                char mark,
                                const char *hint,
                                bool marked)
{
    // The mark's weight and colour go on a copy, so they do not stick to the column's own font and
    // show up in unmarked rows.
    platform::Font font;
    font.Assign(column.GetFont());
    rowmarks::applyWeight(font, mark);
    rowmarks::applyColour(font, mark);
    editor.setFont(font.toQFont());
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Text, platform::toQColor(font.Color()));
    editor.setPalette(palette);
    // In a read-only column a row marked "-" can be edited and one marked "t" cannot;
    // GridReadOnly() locks both.
    const bool readOnly
        = (column.ReadOnly() && !rowmarks::editableInReadOnlyColumn(mark)) || GridReadOnly();
    editor.setReadOnly(readOnly);
    editor.SetColor(kEditorBackground);
    editor.SetAlignment(column.Alignment());
    editor.setToolTip(readOnly ? QString()
                               : platform::Cp1252::toQString(marked ? "Beliebige Daten" : hint));
}

void TDataGrid::SelectEditor(bool secondLine, QWidget *&editor, bool &accepted)
{
    // The results start as a refusal, so the early returns below mean "no editor" without further
    // work.
    editor = nullptr;
    accepted = false;
    if (m_destroying || m_paintingOff || !m_columns || !m_columns->Ready())
        return;
    const int col = CurrentCol();
    const int row = CurrentRow();
    if (col < 0 || col >= m_columns->Count())
        return;
    try {
        if (ActiveEditor() && !EditorActive())
            ActiveEditor()->hide();
        if (secondLine) {
            TI_InplaceSecondEdit &memo = InplaceSecondEdit();
            memo.setReadOnly(SecondReadOnly() || GridReadOnly());
            memo.setFont(SecondFont().toQFont());
            QPalette palette = memo.palette();
            palette.setColor(QPalette::Base, Qt::white);
            memo.setPalette(palette);
            memo.setToolTip(platform::Cp1252::toQString("F8, F2/F4 bearbeiten"));
            // Loading the stored text must not pass for typing, so the memo's signals are blocked
            // around it.
            memo.blockSignals(true);
            memo.SetText(GetEditText(1, col, row));
            memo.blockSignals(false);
            memo.moveCursor(QTextCursor::Start);
            editor = &memo;
            accepted = true;
            return;
        }
        DataGrid::TColumn &column = m_columns->GetColumn(col);
        const std::string first = GetCellText(0, row);
        // An empty first cell gives a zero character, which matches none of the marks.
        const char mark = first.empty() ? '\0' : first[0];
        const bool marked = mark == '-' || mark == 't' || mark == 'a' || mark == kCode129;
        std::string text = GetEditText(0, col, row);
        TI_CustomChoiceEdit *cell = nullptr;
        // A marked row takes the plain text editor even in a number, lookup or list column, so its
        // text is not forced through a number format or a pick list.
        if (marked
            || (column.Format() != cfNumber && column.Format() != cfdblocate
                && column.Format() != cfcombo)) {
            TI_InplaceChoiceEdit &edit = InplaceChoiceEdit();
            edit.SetButtonExist(false);
            setUpCellEditor(edit, column, mark, "Beliebige Daten", marked);
            cell = &edit;
        } else if (column.Format() == cfNumber) {
            TI_InplaceFloatEdit &edit = InplaceFloatEdit();
            TFloatDataType_ type;
            type.SetKind(column.NumericKind());
            type.SetPrecision(column.NumericPrecision());
            type.SetDigits(column.NumericDigits());
            edit.SetDataType(type);
            edit.SetButtonExist(column.ButtonExists());
            // limits typing only: a stored amount or the calculator's result is shown whole
            edit.TypingLimit = column.NumericKind() == deInteger ? 4 : 9;
            setUpCellEditor(edit, column, mark, "Numerische Daten", false);
            cell = &edit;
            // A float or currency number shows with the column's mask.
            edit.ChangeLock++;
            edit.ShowCellText(text);
            edit.ChangeLock--;
            // The edit now holds the number in its shown form. Reading it back keeps the common
            // SetText at the end from replacing that with the raw cell text.
            text = edit.Text();
        } else if (column.Format() == cfdblocate) {
            TI_InplaceGridEdit &edit = InplaceGridEdit();
            edit.SetButtonExist(true);
            edit.OnLookupClick = [this](TI_InplaceGridEdit *) { lookupClicked(); };
            setUpCellEditor(edit, column, mark, "F2 F3", false);
            cell = &edit;
        } else {
            TI_InplaceComboEdit &edit = InplaceComboEdit();
            edit.Items = column.PickList();
            edit.Editable = !column.ButtonExists();
            setUpCellEditor(edit, column, mark, "F2", false);
            // Called after the general set-up and before the text goes in. Items and Editable are
            // set anew on each selection, so what the handler changes there holds for this cell
            // only.
            if (OnBeforeComboEditorSettings)
                OnBeforeComboEditorSettings(*this, edit, col, row);
            cell = &edit;
        }
        cell->ChangeLock++;
        cell->SetText(text);
        cell->ChangeLock--;
        editor = cell;
        accepted = true;
    } catch (...) {
        // The caller sees a refusal instead of an exception, so a cell whose editor cannot be
        // built is simply not edited.
        qCWarning(lcWidgets) << "No editor for cell" << col << row << "of grid" << objectName()
                             << ":" << platform::currentExceptionText();
        editor = nullptr;
        accepted = false;
    }
}

bool TDataGrid::IsEditableColumn(int col, int row)
{
    // GridReadOnly() is not asked here: HandleGridKey tests it before it searches for columns, and
    // setUpCellEditor applies it to the editor.
    if (!m_columns || col < FixedCols() || col >= m_columns->Count() || row < 0
        || row >= RowCount())
        return false;
    // Very narrow columns count as not editable whatever their mark, so the key movement passes
    // over them.
    if (ColWidths(col) < kMinEditableWidth)
        return false;
    const std::string first = GetCellText(0, row);
    const char mark = first.empty() ? '\0' : first[0];
    return !m_columns->GetColumn(col).ReadOnly() || rowmarks::editableInReadOnlyColumn(mark);
}

int TDataGrid::editableColumn(int col, int row, int step)
{
    // The start column itself is tested first, so callers looking for a neighbour pass col + 1 or
    // col - 1. If only columns 1 and 4 are editable, a search from 2 finds 4 with step 1 and 1
    // with step -1. The step must not be 0, or the loop would not end on a column that is not
    // editable.
    for (int c = col; c >= FixedCols() && c < ColCount(); c += step)
        if (IsEditableColumn(c, row))
            return c;
    return -1;
}

void TDataGrid::InsertRowAt(int row)
{
    // RowCount() itself is allowed and means "after the last row"; positions inside the fixed rows
    // are raised to the first data row.
    row = std::clamp(row, FixedRows(), RowCount());
    HideActiveEditor();
    // The earlier setting is put back at the end, not simply false, so a caller that had events
    // off keeps them off.
    const bool eventsWere = EventsOff();
    setEventsOff(true);
    try {
        // The new row is made at the end and then moved into place. Inserting at 2 in a grid of 5
        // rows creates row 5 and moves it to 2, and the old rows 2 to 4 become 3 to 5.
        SetRowCount(RowCount() + 1);
        const int last = RowCount() - 1;
        if (row != last) {
            MoveRowExtent(last, row);
            RowMoved(last, row);
        }
    } catch (...) {
        setEventsOff(eventsWere);
        throw;
    }
    setEventsOff(eventsWere);
    InvalidateGrid();
}

void TDataGrid::appendRow()
{
    if (BeforeInsert)
        BeforeInsert(*this);
    InsertRowAt(RowCount());
    // The first editable column of the new row is chosen; when there is none, the current column
    // is kept.
    const int col = editableColumn(FixedCols(), RowCount() - 1, 1);
    GoToCell(0, col < 0 ? CurrentCol() : col, true, RowCount() - 1);
    if (AfterInsert)
        AfterInsert(*this);
}

void TDataGrid::deleteCurrentRow()
{
    const int row = CurrentRow();
    if (row < FixedRows())
        return;
    if (BeforeDelete)
        BeforeDelete(*this);
    HideActiveEditor();
    const int dataRows = RowCount() - FixedRows();
    // With a minimum of 3, a grid of 4 rows loses the row, while one of 3 rows only has it
    // emptied. BeforeDelete has run in both cases.
    if (dataRows <= 1 || RowCount() - 1 < m_rowCountMin) {
        // The last data row, or one the minimum keeps: emptied, not removed.
        RowStrings(row).Clear();
        setRowHeights(row, DefaultRowHeight());
    } else {
        DeleteRow(row);
        // After the last row was deleted the current row would lie past the end, so it moves up to
        // the new last row.
        if (CurrentRow() >= RowCount())
            MoveCurrentCell(0, CurrentCol(), RowCount() - 1, true, true);
    }
    InvalidateGrid();
    ShowActiveEditor();
}

bool TDataGrid::HandleGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (GridReadOnly() || !m_columns)
        return T_StringGrid::HandleGridKey(key, modifiers);
    const bool append = m_dataGridOptions & dgoAppendRow;
    // Inserting needs both options: dgoInsertRow has no effect without dgoAppendRow, while
    // deleting depends on its own option alone.
    const bool insert = append && (m_dataGridOptions & dgoInsertRow);
    const int row = CurrentRow();
    const int col = CurrentCol();
    const bool lastRow = row == RowCount() - 1;
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_Insert && insert) {
            if (BeforeInsert)
                BeforeInsert(*this);
            // The new row takes the current row's place and pushes that one down, so the cell to
            // go to has the same row number as before.
            InsertRowAt(row);
            GoToCell(0, col, true, row);
            if (AfterInsert)
                AfterInsert(*this);
            return true;
        }
        if (key == Qt::Key_Delete && (m_dataGridOptions & dgoDeleteRow)) {
            deleteCurrentRow();
            return true;
        }
        return T_StringGrid::HandleGridKey(key, modifiers);
    }
    // Qt reports keys of the numeric keypad with KeypadModifier, so that one is let through like a
    // plain key.
    if (modifiers != Qt::NoModifier && modifiers != Qt::KeypadModifier)
        return T_StringGrid::HandleGridKey(key, modifiers);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter || key == Qt::Key_Right) {
        const int next = editableColumn(col + 1, row, 1);
        if (next >= 0) {
            GoToCell(0, next, true, row);
            return true;
        }
        // Enter with no editable column left to the right adds a row: at the end when in the last
        // row, otherwise directly below when inserting is allowed. Right never adds one.
        if (enter && lastRow && append) {
            appendRow();
            return true;
        }
        if (enter && !lastRow && insert) {
            if (BeforeInsert)
                BeforeInsert(*this);
            InsertRowAt(row + 1);
            const int first = editableColumn(FixedCols(), row + 1, 1);
            GoToCell(0, first < 0 ? col : first, true, row + 1);
            if (AfterInsert)
                AfterInsert(*this);
            return true;
        }
        // Nowhere to go and no row to add: the key still counts as handled, so the base grid does
        // not move the cell itself.
        return true;
    }
    if (key == Qt::Key_Left) {
        const int previous = editableColumn(col - 1, row, -1);
        if (previous >= 0)
            GoToCell(0, previous, true, row);
        return true;
    }
    if (key == Qt::Key_End) {
        const int last = editableColumn(ColCount() - 1, row, -1);
        if (last >= 0)
            GoToCell(0, last, true, row);
        return true;
    }
    // Down appends in the last row only; in other rows it falls through to the base grid.
    if (key == Qt::Key_Down && lastRow && append) {
        appendRow();
        return true;
    }
    return T_StringGrid::HandleGridKey(key, modifiers);
}

void TDataGrid::lookupClicked()
{
    if (!OnExternalDBGridEditor)
        return;
    // The text and the point below the cell are kept for the handler; posted, so it runs
    // after the button's own click handling.
    m_lookupText = InplaceGridEdit().Text();
    const platform::Rect cell = CellRect(CurrentCol(), CurrentRow());
    m_lookupPoint = viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom));
    // Column and row travel in the message, so moving the current cell before delivery does not
    // change which cell the lookup is for.
    platform::postMessage(this, kLookupMessage, CurrentCol(), CurrentRow());
}

bool TDataGrid::event(QEvent *event)
{
    if (event->type() == platform::MessageEvent::eventType()) {
        auto &m = static_cast<platform::MessageEvent *>(event)->message();
        if (m.msg == kLookupMessage) {
            const int col = static_cast<int>(m.wParam);
            const int row = static_cast<int>(m.lParam);
            // Checked again because the handler or the columns may have changed between the click
            // and the delivery.
            if (OnExternalDBGridEditor && col >= 0 && col < Columns().Count()) {
                try {
                    OnExternalDBGridEditor(m_lookupText,
                                           Columns().GetColumn(col).FieldName(),
                                           col,
                                           row,
                                           m_lookupPoint,
                                           [this, col, row](const std::string &text) {
                                               // The callback reaches the grid by pointer, so it
                                               // may be called only while the grid exists. It
                                               // reports the cell of the click, not the current
                                               // one.
                                               if (OnAppendRecord)
                                                   OnAppendRecord(*this, col, row, text);
                                           });
                } catch (...) {
                    // Qt does not support exceptions leaving an event handler, so a failing lookup
                    // ends here with a log entry.
                    qCWarning(lcWidgets) << "The lookup of grid" << objectName() << "at" << col
                                         << row << "failed:" << platform::currentExceptionText();
                }
            }
            return true;
        }
    }
    return T_StringGrid::event(event);
}

void TDataGrid::BeforeSetCell(int col, int row, std::string &value)
{
    if (!OnBeforeSetcell || col < 0 || col >= Columns().Count())
        return;
    DataGrid::TColumn &column = Columns().GetColumn(col);
    // The numeric kind alone decides, not Format(): a column of another format whose kind is
    // deFloat is passed to the handler too, and an integer column is not.
    if (column.NumericKind() == deFloat || column.NumericKind() == deCurrency)
        OnBeforeSetcell(*this, col, row, value, column.FieldName());
}

std::string TDataGrid::eventFieldName(int col, const std::string &given)
{
    // Column 0, a running update and a column out of range keep the caller's name; otherwise the
    // column's own field name replaces it.
    if (col == 0 || m_dataGridUpdating || col < 0 || col >= Columns().Count())
        return given;
    return Columns().GetColumn(col).FieldName();
}

void TDataGrid::DoAfterCellEdit(int col, int row, bool equal, const std::string &fieldName)
{
    // A failing handler is logged and does not break off the edit that called it.
    try {
        T_StringGrid::DoAfterCellEdit(col, row, equal, eventFieldName(col, fieldName));
    } catch (...) {
        qCWarning(lcWidgets) << "The edit handler of grid" << objectName() << "failed at" << col
                             << row << ":" << platform::currentExceptionText();
    }
}

void TDataGrid::DoAfterCellWrite(int col, int row, const std::string &fieldName)
{
    try {
        T_StringGrid::DoAfterCellWrite(col, row, eventFieldName(col, fieldName));
    } catch (...) {
        qCWarning(lcWidgets) << "The write handler of grid" << objectName() << "failed at" << col
                             << row << ":" << platform::currentExceptionText();
    }
}

std::string TDataGrid::GetEditMask(int col, int row)
{
    std::string mask
        = col >= 0 && col < Columns().Count() ? Columns().GetColumn(col).EditMask() : std::string();
    // The handler runs for a column out of range as well and then starts from an empty mask;
    // GetActiveEditMask does not ask it.
    if (OnGetEditMask)
        OnGetEditMask(*this, col, row, mask);
    return mask;
}

} // namespace widgets
