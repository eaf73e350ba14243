// Layout of the data-aware grid: field map, column binding, cell columns, title and record
// rows, and the row window of the data link.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/grid/FlagScope.h"
#include "controls/paint/FormattedText.h"
#include "platform/DataSet.h"
#include "platform/DataSetField.h"

namespace widgets {

using platform::Rect;

void TI_CustomDBGrid::BuildFieldMap()
{
    TGridDataLink &link = *m_dataLink;
    link.ClearMapping();
    if (m_columns->State() == TDBGridColumnsState::Customized) {
        link.setSparseMap(true);
        for (int i = 0; i < m_columns->Count(); ++i)
            link.AddMapping(m_columns->Items(i)->FieldName());
    } else {
        link.setSparseMap(false);
        platform::DataSet *ds = DataSet();
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i).visible())
                link.AddMapping(ds->field(i).fieldName());
    }
}

void TI_CustomDBGrid::RunLayout()
{
    if (!m_constructed || Loading())
        return;
    FlagScope inLayout(m_inRunLayout);
    m_layoutPending = false;
    TDBGridColumns &columns = *m_columns;

    // Default columns before a customized one: the default ones go.
    bool sawDefault = false;
    bool mixed = false;
    for (int i = 0; i < columns.Count(); ++i) {
        if (!columns.Items(i)->IsStored())
            sawDefault = true;
        else if (sawDefault)
            mixed = true;
    }
    if (mixed) {
        columns.BeginUpdate();
        for (int i = columns.Count() - 1; i >= 0; --i)
            if (!columns.Items(i)->IsStored())
                columns.Delete(i);
        columns.EndUpdate();
    }

    m_indicatorOffset = ((m_options & dgIndicator) ? 1 : 0) + ((m_options & dgMarker) ? 1 : 0);

    TGridDataLink &link = *m_dataLink;
    link.ClearMapping();
    if (link.Active())
        BuildFieldMap();

    columns.BeginUpdate();
    if (columns.State() == TDBGridColumnsState::Customized) {
        // Customized columns are bound again by name at their next read.
        for (int i = 0; i < columns.Count(); ++i)
            columns.Items(i)->m_field = nullptr;
    } else {
        if (link.Active() || !link.DefaultFields()) {
            for (int i = columns.Count() - 1; i >= 0; --i) {
                platform::DataSetField *field = columns.Items(i)->m_field;
                bool mapped = false;
                for (int m = 0; m < link.MapCount() && !mapped; ++m)
                    mapped = link.Fields(m) == field;
                if (!field || !mapped)
                    columns.Delete(i);
            }
        } else {
            columns.Clear();
        }
        const int entries = std::max(link.MapCount(), columns.Count() == 0 ? 1 : 0);
        for (int i = 0; i < entries; ++i) {
            platform::DataSetField *field = link.Fields(i);
            int found = -1;
            if (field) {
                for (int j = i; j < columns.Count() && found < 0; ++j)
                    if (columns.Items(j)->m_field == field)
                        found = j;
            }
            if (found < 0) {
                TColumn *column = columns.InternalAdd();
                if (field) {
                    column->SetField(field);
                    if (field->tag() == -1)
                        column->m_visible = false;
                }
                found = columns.Count() - 1;
            }
            columns.Move(found, i);
        }
    }
    columns.EndUpdate();

    m_visibleColumns.clear();
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.Items(i)->Showing())
            m_visibleColumns.push_back(columns.Items(i));

    setColCount(columns.Count() + m_indicatorOffset);
    setFixedCols(m_indicatorOffset);
    m_titleOffset = (m_options & dgTitles) ? 1 : 0;

    MeasureRowHeights();
    ApplyColumnAttributes();
    SyncRowCount();
    SyncActiveRecord();
    InvalidateGrid();

    if (m_options & dgAutoSize) {
        // After a pass over all columns the assigned widths stay what later passes scale
        // from; after a column was sized, the fitted widths are the new arrangement.
        const bool wasStoring = m_storingFittedWidths;
        m_storingFittedWidths = m_lastChangedColumn == -1;
        if (m_lastChangedColumn != -1) {
            const int changed = m_lastChangedColumn;
            m_lastChangedColumn = -1;
            AutoFitColumns(changed, changed != ColCount() - 1);
        } else {
            AutoFitColumns(-1, true);
        }
        // The column model holds the fitted widths.
        for (int i = 0; i < columns.Count(); ++i) {
            const int cell = DataToGridColumn(i);
            if (cell < ColCount())
                columns.Items(i)->SetWidth(ColWidths(cell));
        }
        m_storingFittedWidths = wasStoring;
        m_lastChangedColumn = -1;
    }
    UpdateScrollRange();
}

void TI_CustomDBGrid::MeasureRowHeights()
{
    platform::Canvas canvas;
    canvas.font().Assign(Font());
    int height = canvas.TextHeight("Wg") + 3;
    if (m_options & dgRowLines)
        height += GridLineWidth();
    if (!(m_options & dgUserRowHeight))
        setDefaultRowHeight(height);
    MeasureTitleHeights();
}

void TI_CustomDBGrid::MeasureTitleHeights()
{
    if (!(m_options & dgTitles) || RowCount() == 0)
        return;
    platform::Canvas canvas;
    int title = 0;
    for (TColumn *column : m_visibleColumns) {
        canvas.font().Assign(column->Title().Font());
        const std::string caption = column->Title().Caption();
        int h = 0;
        if (!caption.empty())
            h = DrawFormattedText(canvas,
                                  caption,
                                  Rect(0, 0, 500, 0),
                                  false,
                                  platform::DT_NOPREFIX | platform::DT_WORDBREAK)
                    .y()
                + 4;
        if (Images() && column->ItemIndex() != -1)
            h = std::max(h, Images()->Height() + 3);
        title = std::max(title, h);
    }
    if (title == 0) {
        canvas.font().Assign(m_titleFont);
        title = canvas.TextHeight("Wg") + 4;
    }
    core().setRowHeight(0, title);
    RowHeightsChanged();
}

void TI_CustomDBGrid::RowHeightsChanged()
{
    // The first record row of another height (the user sized it) sets the height of all.
    if (m_constructed && !m_inRowHeightsChanged && !m_inRunLayout) {
        for (int r = m_titleOffset; r < RowCount(); ++r) {
            const int height = RowHeights(r);
            if (height == DefaultRowHeight())
                continue;
            FlagScope changing(m_inRowHeightsChanged);
            setDefaultRowHeight(height);
            LayoutChanged();
            MeasureTitleHeights();
            break;
        }
    }
    TI_CustomGrid::RowHeightsChanged();
}

void TI_CustomDBGrid::ApplyColumnAttributes()
{
    const bool active = m_dataLink->Active();
    m_tabStops.assign(static_cast<std::size_t>(ColCount()), false);
    for (int i = 0; i < m_columns->Count(); ++i) {
        TColumn *column = m_columns->Items(i);
        const int cell = DataToGridColumn(i);
        if (cell >= ColCount())
            break;
        m_tabStops[static_cast<std::size_t>(cell)] = column->Showing() && !column->ReadOnly()
                                                     && active && column->Field()
                                                     && !column->Field()->readOnly();
        core().setColWidth(cell, column->Width());
    }
    if (m_options & dgIndicator)
        core().setColWidth(0, 12);
    if (m_options & dgMarker)
        core().setColWidth((m_options & dgIndicator) ? 1 : 0, 14);
    setFrozenCols(m_frozenCols);
    RefreshColWidths();
}

void TI_CustomDBGrid::SyncRowCount()
{
    if (RowCount() < m_titleOffset + 1)
        setRowCount(m_titleOffset + 1);
    setFixedRows(m_titleOffset);
    const int old = RowCount();
    TGridDataLink &link = *m_dataLink;
    if (link.Active() && DataSet()->recordCount() > 0) {
        // How many record rows fit, measured on a grid of many rows.
        const int titleHeight = m_titleOffset > 0 ? RowHeights(0) : 0;
        core().setRowCount(1000);
        for (int r = 0; r < m_titleOffset; ++r)
            core().setRowHeight(r, titleHeight);
        core().setTopRow(m_titleOffset);
        link.setBufferCount(std::max(1, core().VisibleRowCount()));
        core().setRowCount(link.RecordCount() + m_titleOffset);
        if (m_options & dgRowSelect)
            core().setTopRow(m_titleOffset);
        SyncActiveRecord();
    } else {
        if (link.Active())
            link.SyncWindow();
        core().setRowCount(m_titleOffset + 1);
    }
    if (RowCount() != old)
        InvalidateGrid();
    UpdateScrollRange();
}

void TI_CustomDBGrid::SyncActiveRecord()
{
    TGridDataLink &link = *m_dataLink;
    if (!link.Active() || Loading())
        return;
    const int row = link.ActiveRecord() + m_titleOffset;
    if (link.ActiveRecord() >= 0 && row != Row() && row < RowCount()) {
        InvalidateRow(Row());
        core().MoveCurrent(Col(), row);
        InvalidateRow(Row());
    }
}

} // namespace widgets
