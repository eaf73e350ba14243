// Layout of the data-aware grid: field map, column binding, cell columns, title and record
// rows, and the row window of the data link.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/paint/FormattedText.h"
#include "platform/FlagScope.h"
#include "platform/Logging.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"
#include "ui/Logging.h"

#include <QTimer>

#include <algorithm>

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
            if (ds->fieldAtPosition(i).visible())
                link.AddMapping(ds->fieldAtPosition(i).fieldName());
    }
}

void TI_CustomDBGrid::RunLayout()
{
    if (!m_constructed || Loading())
        return;
    platform::FlagScope inLayout(m_inRunLayout);
    m_layoutPending = false;
    // Other columns, fonts or data: the widths the texts need are measured again.
    m_contentWidthsValid = false;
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

    m_columnLayout.setLeadingCells(m_options & dgIndicator, m_options & dgMarker);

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

    setColCount(columns.Count() + m_columnLayout.IndicatorOffset());
    setFixedCols(m_columnLayout.IndicatorOffset());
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
        std::vector<int> cellWidths;
        for (int cell = 0; cell < ColCount(); ++cell)
            cellWidths.push_back(ColWidths(cell));
        const std::vector<int> fitted
            = m_columnLayout.FittedColumnWidths(cellWidths, columns.Count());
        for (int i = 0; i < static_cast<int>(fitted.size()); ++i)
            columns.Items(i)->SetWidth(fitted[static_cast<std::size_t>(i)]);
        m_storingFittedWidths = wasStoring;
        m_lastChangedColumn = -1;
    }
    UpdateScrollRange();
}

namespace {

// Records measured for the widths the texts need: enough for any list a user reads through,
// few enough that a change of a large table is measured at once. Always the first ones, so
// the widths do not depend on where the list stands.
constexpr int kMeasuredRecords = 1000;
// The measured version of widths that wait for a change of the data.
constexpr unsigned long kNoVersion = static_cast<unsigned long>(-1);
// Room around a cell's text: the painter writes it from 2 pixels in to 1 pixel before the
// right edge, and one pixel keeps it off the grid line.
constexpr int kCellTextRoom = 4;

int widestLine(platform::Canvas &canvas, std::string_view text)
{
    int widest = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        widest = std::max(widest, canvas.TextWidth(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return widest;
}

// A number, a date or an amount as the grid shows it: digits with their separators, signs,
// blanks and the euro sign.
bool isFigure(std::string_view text)
{
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (std::string_view(" .,:;/+-%\x80").find(c) == std::string_view::npos)
            return false;
    }
    return digit;
}

} // namespace

ColumnFitter::Need TI_CustomDBGrid::FitNeed(int index)
{
    if (!(m_options & dgAutoSize) || index < m_columnLayout.IndicatorOffset())
        return {};
    const int dataColumn = GridToDataColumn(index);
    TColumn *column = m_columns->Items(dataColumn);
    if (!column || !column->Showing())
        return {};
    if (!m_contentWidthsValid)
        MeasureContentWidths();
    return dataColumn < static_cast<int>(m_contentWidths.size())
               ? m_contentWidths[static_cast<std::size_t>(dataColumn)]
               : ColumnFitter::Need{};
}

void TI_CustomDBGrid::MeasureContentWidths()
{
    const int count = m_columns->Count();
    platform::DataSet *ds = DataSet();
    const bool records = m_dataLink->Active() && ds && ds->active() && ds->recordCount() > 0;
    // While code walks the data set with its controls held, or a record is edited, the texts
    // wait for the next notice of a change (the version no data set has makes it measure
    // again); till then the widths measured before stay, or the titles alone count.
    const bool readable
        = records && !ds->controlsDisabled() && ds->state() == platform::DataSetState::Browse;
    m_contentWidthsValid = true;
    m_measuredDataSet = ds;
    m_measuredVersion = ds ? ds->contentVersion() : 0;
    if (records && !readable) {
        m_measuredVersion = kNoVersion;
        if (static_cast<int>(m_contentWidths.size()) == count)
            return;
    }

    std::vector<ColumnFitter::Need> widths(static_cast<std::size_t>(count));
    platform::Canvas canvas;
    if (m_titleOffset > 0) {
        // The title as the painter lays it out, with its image and sort arrow.
        const Rect room(0, 0, 10000, std::max(1, RowHeights(0)));
        for (int i = 0; i < count; ++i) {
            if (!m_columns->Items(i)->Showing())
                continue;
            QPoint extent;
            m_painter.drawTitleCell(canvas, i, room, false, false, false, extent);
            widths[static_cast<std::size_t>(i)] = {extent.x(), extent.x(), 0, false};
        }
    }
    if (readable) {
        // Each text in the font the drawing event gives its row (bold rows are wider).
        try {
            platform::DataSet::DisplayWindow window(*ds);
            const int last = std::min(ds->recordCount(), kMeasuredRecords);
            for (int recNo = 1; recNo <= last; ++recNo) {
                if (!window.show(recNo))
                    continue;
                for (int i = 0; i < count; ++i) {
                    TColumn *column = m_columns->Items(i);
                    if (!column->Showing() || !column->Field())
                        continue;
                    canvas.font().Assign(column->Font());
                    if (OnDrawColumn)
                        OnDrawColumn(*ds, canvas, *column);
                    std::string text = CellText(*column);
                    if (OnDrawTextFormat)
                        OnDrawTextFormat(column->Field(), text);
                    // an empty text gives the column no claim before the titles
                    if (text.empty())
                        continue;
                    ColumnFitter::Need &need = widths[static_cast<std::size_t>(i)];
                    need.figures = (need.text == 0 || need.figures) && isFigure(text);
                    const int width = widestLine(canvas, text) + kCellTextRoom;
                    need.text = std::max(need.text, width);
                    need.whole = std::max(need.whole, width);
                }
            }
            window.home();
        } catch (...) {
            // Widths as far as measured; the grid stays usable and is measured again at the
            // next change.
            m_measuredVersion = kNoVersion;
            qCWarning(lcWidgets) << "Measuring the texts of grid" << objectName()
                                 << "failed:" << platform::currentExceptionText();
        }
    }
    m_contentWidths = std::move(widths);
}

void TI_CustomDBGrid::ContentChanged()
{
    platform::DataSet *ds = DataSet();
    if (m_contentWidthsValid && ds == m_measuredDataSet
        && (!ds || ds->contentVersion() == m_measuredVersion))
        return; // a move to another record: the texts are the same
    m_contentWidthsValid = false;
    if (!(m_options & dgAutoSize) || m_refitQueued)
        return;
    // Once for all the changes of this turn of the event loop (a list filled row by row).
    m_refitQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refitQueued = false;
        if (m_contentWidthsValid || !(m_options & dgAutoSize))
            return; // a layout measured and fitted meanwhile
        const std::vector<ColumnFitter::Need> before = m_contentWidths;
        MeasureContentWidths();
        const bool same = std::equal(before.begin(),
                                     before.end(),
                                     m_contentWidths.begin(),
                                     m_contentWidths.end(),
                                     [](const ColumnFitter::Need &a, const ColumnFitter::Need &b) {
                                         return a.title == b.title && a.whole == b.whole
                                                && a.text == b.text && a.figures == b.figures;
                                     });
        if (same)
            return;
        AutoFitColumns(-1, true);
        m_lastChangedColumn = -1;
        InvalidateGrid();
    });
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
            platform::FlagScope changing(m_inRowHeightsChanged);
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
    std::vector<DBGridColumnLayout::Column> columns;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TColumn *column = m_columns->Items(i);
        columns.push_back({column->Width(),
                           column->Showing() && !column->ReadOnly() && active && column->Field()
                               && !column->Field()->readOnly()});
    }
    const std::vector<int> widths = m_columnLayout.Arrange(columns, ColCount());
    for (int cell = 0; cell < static_cast<int>(widths.size()); ++cell)
        if (widths[static_cast<std::size_t>(cell)] >= 0)
            core().setColWidth(cell, widths[static_cast<std::size_t>(cell)]);
    setFrozenCols(m_columnLayout.FrozenCols());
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
