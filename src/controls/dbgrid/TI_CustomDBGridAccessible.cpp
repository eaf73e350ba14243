// The data-aware grid as a table for screen readers: every record of the data set is a row,
// read by its record number without painting it.
#include "controls/dbgrid/DBGridColumn.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TI_CustomDBGrid.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace widgets {

namespace {

// The row's record shown by number while the data set is browsed and its controls follow it:
// a data set whose controls are held still belongs to the code walking it.
bool readable(platform::DataSet *ds)
{
    return ds && ds->active() && !ds->controlsDisabled();
}

} // namespace

int TI_CustomDBGrid::AccessibleRowCount()
{
    platform::DataSet *ds = DataSet();
    if (!m_dataLink->Active() || !ds)
        m_accessibleRows = 0;
    else if (readable(ds))
        m_accessibleRows = std::max(0, ds->recordCount());
    return m_accessibleRows;
}

int TI_CustomDBGrid::AccessibleColumnCount()
{
    return static_cast<int>(m_visibleColumns.size());
}

QString TI_CustomDBGrid::AccessibleColumnTitle(int column)
{
    if (column < 0 || column >= AccessibleColumnCount())
        return QString();
    std::string caption = m_visibleColumns[static_cast<std::size_t>(column)]->Title().Caption();
    // "#/" breaks a title into lines on the screen.
    for (std::size_t at = caption.find("#/"); at != std::string::npos; at = caption.find("#/"))
        caption.replace(at, 2, " ");
    return platform::Cp1252::toQString(caption).simplified();
}

QString TI_CustomDBGrid::AccessibleCellText(int row, int column)
{
    platform::DataSet *ds = DataSet();
    if (column < 0 || column >= AccessibleColumnCount() || row < 0 || !m_dataLink->Active()
        || !readable(ds) || row >= ds->recordCount())
        return QString();
    TColumn &shown = *m_visibleColumns[static_cast<std::size_t>(column)];
    auto text = [&] {
        std::string value = CellText(shown);
        if (OnDrawTextFormat)
            OnDrawTextFormat(shown.Field(), value);
        return platform::Cp1252::toQString(value);
    };
    // The record being edited shows its edit buffer; the others are shown silently.
    if (ds->state() != platform::DataSetState::Browse)
        return row + 1 == ds->recNo() ? text() : QString();
    const platform::DataSet::DisplayRecord record(*ds, row + 1);
    return record.valid() ? text() : QString();
}

QRect TI_CustomDBGrid::AccessibleCellScreenRect(int row, int column)
{
    if (column < 0 || column >= AccessibleColumnCount())
        return QRect();
    const int col = DataToGridColumn(m_visibleColumns[static_cast<std::size_t>(column)]->Index());
    if (row < 0)
        return m_titleOffset > 0 ? ScreenRectOfCell(col, 0) : QRect();
    const TGridDataLink &link = *m_dataLink;
    const int bufferRow = row + 1 - link.RecNoOfRow(0);
    if (!link.Active() || bufferRow < 0 || bufferRow >= link.RecordCount())
        return QRect();
    return ScreenRectOfCell(col, bufferRow + m_titleOffset);
}

QPoint TI_CustomDBGrid::AccessibleCurrentCell()
{
    platform::DataSet *ds = DataSet();
    if (!m_dataLink->Active() || !ds || ds->recNo() <= 0)
        return QPoint(-1, -1);
    const int index = SelectedIndex();
    int column = -1;
    if (index >= 0 && index < m_columns->Count()) {
        const auto found
            = std::find(m_visibleColumns.begin(), m_visibleColumns.end(), m_columns->Items(index));
        if (found != m_visibleColumns.end())
            column = static_cast<int>(found - m_visibleColumns.begin());
    }
    // A row-selecting grid has its first shown column current.
    if (column < 0 && !m_visibleColumns.empty())
        column = 0;
    return column < 0 ? QPoint(-1, -1) : QPoint(column, ds->recNo() - 1);
}

} // namespace widgets
