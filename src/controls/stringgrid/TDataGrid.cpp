#include "controls/stringgrid/TDataGrid.h"

#include "controls/grid/GridFontScaling.h"
#include "platform/Cp1252.h"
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
    setOptions(TGridOption::goFixedVertLine | TGridOption::goFixedHorzLine | TGridOption::goVertLine
               | TGridOption::goHorzLine | TGridOption::goColSizing | TGridOption::goEditing);
    m_columns = createColumns ? createColumns(*this) : std::make_unique<TDataGridColumns>(this);
    syncColumns();
    m_columns->setReady(true);
    HideEditor();
}

TDataGrid::~TDataGrid()
{
    // Freeing the columns must not shrink the grid any more.
    m_destroying = true;
    ++m_syncLevel;
    m_columns.reset();
}

std::unique_ptr<TDataGrid> TDataGrid::CreateHeadless()
{
    auto grid = std::make_unique<TDataGrid>();
    grid->setFitting(true);
    grid->setWindowless(true);
    grid->m_paintingOff = true;
    return grid;
}

void TDataGrid::syncColumns()
{
    if (!m_columns || m_syncLevel > 0)
        return;
    ++m_syncLevel;
    try {
        while (m_columns->Count() > ColCount())
            m_columns->Delete(ColCount());
        while (m_columns->Count() < ColCount())
            m_columns->Add();
    } catch (...) {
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
    if (m_rowCountMin > RowCount())
        SetRowCount(m_rowCountMin);
}

void TDataGrid::setMaxSecondHeight(int height)
{
    m_maxSecondHeight = std::clamp(height, 50, 100);
}

void TDataGrid::setAdjustGrid(const std::string &text)
{
    m_adjustGrid = text;
    try {
        const auto value = ParseAdjustGrid(text);
        if (!value)
            return;
        const int scaled = GridScaledSize(value->size, value->factor);
        TDataGridColumns &columns = Columns();
        if (columns.Count() > 0)
            setDefaultRowHeight(GridRowHeightFor(columns.GetColumn(0).GetFont(), value->size));
        for (int i = 0; i < columns.Count(); ++i) {
            columns.GetColumn(i).Title().GetFont().setSize(scaled);
            columns.GetColumn(i).GetFont().setSize(scaled);
        }
        SecondFont().setSize(scaled);
        double second = std::floor(m_maxSecondHeight * value->factor);
        if (GridScreenPixelsPerInch() > 96)
            second *= 2;
        setMaxSecondHeight(static_cast<int>(std::clamp(second, 0.0, 1000.0)));
    } catch (...) {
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
    if (!m_adjustGrid.empty())
        setAdjustGrid(m_adjustGrid);
}

void TDataGrid::BeginUpdate()
{
    setUpdating(true);
    HideEditor();
    m_dataGridUpdating = true;
}

void TDataGrid::EndUpdate(bool recalc)
{
    if (!m_dataGridUpdating)
        return;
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
        MoveCurrentCell(0, 1, 1, true, true);
        HideEditor();
        for (int row = FixedRows(); row < RowCount(); ++row)
            RowStrings(row).Clear();
        for (int row = FixedRows(); row < RowCount(); ++row)
            core().setRowHeight(row, DefaultRowHeight());
        SetRowCount(FixedRows() + 1);
        // The emptied rows beyond the count keep no cell lists.
        ReleaseEmptyRowsFrom(RowCount());
        RowHeightsChanged();
        MoveCurrentCell(0, 1, 1, true, true);
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
}

int TDataGrid::IndexOfField(const std::string &name)
{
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

void TDataGrid::BeforeSetCell(int col, int row, std::string &value)
{
    if (!OnBeforeSetcell || col < 0 || col >= Columns().Count())
        return;
    DataGrid::TColumn &column = Columns().GetColumn(col);
    if (column.NumericKind() == deFloat || column.NumericKind() == deCurrency)
        OnBeforeSetcell(*this, col, row, value, column.FieldName());
}

std::string TDataGrid::eventFieldName(int col, const std::string &given)
{
    if (col == 0 || m_dataGridUpdating || col < 0 || col >= Columns().Count())
        return given;
    return Columns().GetColumn(col).FieldName();
}

void TDataGrid::DoAfterCellEdit(int col, int row, bool equal, const std::string &fieldName)
{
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
    if (OnGetEditMask)
        OnGetEditMask(*this, col, row, mask);
    return mask;
}

} // namespace widgets
