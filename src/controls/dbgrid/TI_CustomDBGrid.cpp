/*
 * Ties a grid widget to a data set through a data link, a column model and a bookmark list.
 * Changes to options, fonts or the data source end in LayoutChanged, which runs the layout unless
 * a layout or update lock is held; data changes and record movement instead bring rows, scroll bar
 * and drawn cells into step. Column widths travel both ways between the grid cells and the column
 * model, and flags stop one direction from setting off the other. m_constructed holds back layout
 * requests until link and columns exist, and again during destruction.
 */
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/BookmarkList.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/GridSearch.h"
#include "controls/dbgrid/TDataSource.h"
#include "platform/FlagScope.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"

#include <QScrollBar>

namespace widgets {

using platform::Rect;

TI_CustomDBGrid::TI_CustomDBGrid(QWidget *parent)
    : TI_CustomGrid(parent)
    , m_glyphs(10, 10)
{
    VclGridWidget::setDefaultDrawing(false); // the grid draws itself
    for (const char *name : {"I_DBGARROW",
                             "I_DBEDIT",
                             "I_DBINSERT",
                             "I_DBMULTIDOT",
                             "I_DBMULTIARROW",
                             "I_DBCHECK",
                             "I_DBMAIN",
                             "I_DBINDEXASC",
                             "I_DBINDEXDESC",
                             "I_DBINDEXNONE",
                             "I_HDCHECK"})
        m_glyphs.AddResource(name, platform::clWhite);
    m_titleFont.Assign(Font());
    // Connected after the Assign above, so that copying the initial font does not call
    // titleFontChanged.
    m_titleFont.OnChange = [this] { titleFontChanged(); };
    m_bookmarks = std::make_unique<TBookmarkList>(*this);
    m_dataLink = std::make_unique<TGridDataLink>(*this);
    m_columns = CreateColumns();
    setColCount(2);
    setRowCount(2);
    setFixedCols(1);
    setFixedRows(1);
    VclGridWidget::setColor(platform::clWindow);
    setScrollBars(ScrollStyle::Horizontal);
    m_slideRowHeight = DefaultRowHeight();
    applyLibraryOptions();
    // From here on layout requests are carried out; the setters above could only ask for a layout
    // of a half-built grid, so one is run now for all of them.
    m_constructed = true;
    LayoutChanged();
    // search by typing, title clicks and the customize dialog follow the grid's events
    TDBGridSearch::Of(*this);
}

TI_CustomDBGrid::~TI_CustomDBGrid()
{
    // Cleared first, so that a LayoutChanged caused by the teardown below returns at once.
    m_constructed = false;
    // The handler is not deleted here and may outlive the grid, so its back pointer is cleared.
    if (m_rubberHandler)
        m_rubberHandler->m_grid = nullptr;
    delete m_editor;
    m_editor = nullptr;
    m_columns.reset();
    m_dataLink.reset();
    m_bookmarks.reset();
}

std::unique_ptr<TDBGridColumns> TI_CustomDBGrid::CreateColumns()
{
    return std::make_unique<TDBGridColumns>(this);
}

TDataSource *TI_CustomDBGrid::DataSource() const
{
    return m_dataLink->DataSource();
}

// The active state is reported even when old and new source are both active, because bookmarks,
// layout and scroll bar must follow the new data set.
void TI_CustomDBGrid::setDataSource(TDataSource *source)
{
    if (source == m_dataLink->DataSource())
        return;
    m_dataLink->setDataSource(source);
    DataLinkActiveChanged(m_dataLink->Active());
}

platform::DataSet *TI_CustomDBGrid::DataSet() const
{
    // The link is null while it is being constructed and once its reset has begun, and this can be
    // called in both phases.
    return m_dataLink ? m_dataLink->DataSet() : nullptr;
}

platform::DataSetField *TI_CustomDBGrid::SelectedField()
{
    TColumn *column = m_columns->Items(SelectedIndex());
    return column ? column->Field() : nullptr;
}

// Moves to the first column showing the field and keeps the row; when no column shows it, the
// selection stays.
void TI_CustomDBGrid::setSelectedField(platform::DataSetField *field)
{
    for (int i = 0; i < m_columns->Count(); ++i) {
        if (m_columns->Items(i)->Field() == field) {
            MoveColRow(DataToGridColumn(i), Row());
            return;
        }
    }
}

// ---- options and look ------------------------------------------------------------------

void TI_CustomDBGrid::applyLibraryOptions()
{
    // Rebuilds the whole set of base grid flags from m_options, so a flag whose option was
    // switched off disappears without being cleared.
    unsigned lib = 0;
    const TDBGridOptions v = m_options;
    if (v & dgColLines)
        lib |= goFixedVertLine | goVertLine;
    if (v & dgRowLines)
        lib |= goFixedHorzLine | goHorzLine;
    if (v & dgColumnResize)
        lib |= goColSizing | goColMoving;
    if (v & dgTabs)
        lib |= goTabs;
    // Taken from m_baseRowSelect and not from dgRowSelect, because setOptions removes that option
    // when dgHighlightRow is set, yet the base must still select rows.
    if (m_baseRowSelect)
        lib |= goRowSelect;
    if (v & dgEditing)
        lib |= goEditing;
    if (v & dgAlwaysShowEditor)
        lib |= goAlwaysShowEditor;
    if (v & dgRowSizing)
        lib |= goRowSizing;
    // Has to follow the line options above, since it takes away the fixed-cell lines they may have
    // added.
    if (v & dgFlatButtons)
        lib &= ~(goFixedVertLine | goFixedHorzLine);
    setLibraryOptions(lib);
    // The frame shape tells whether the flat look is already in place, so frame and margins are
    // touched only on a real switch. The one-pixel margin takes the place of the frame.
    if ((v & dgFlatButtons) && frameShape() != QFrame::NoFrame) {
        setFrameShape(QFrame::NoFrame);
        setViewportMargins(1, 1, 1, 1);
    } else if (!(v & dgFlatButtons) && frameShape() == QFrame::NoFrame) {
        setViewportMargins(0, 0, 0, 0);
        setFrameShape(QFrame::StyledPanel);
    }
}

// Resolves conflicting options before storing them, then refreshes only what the changed bits
// affect. For example dgRowSelect with dgHighlightRow and dgEditing is stored as dgHighlightRow
// alone, with m_baseRowSelect true.
void TI_CustomDBGrid::setOptions(TDBGridOptions value)
{
    if (value == m_options)
        return;
    // Tested before dgHighlightRow removes dgRowSelect below, so editing is switched off in that
    // combination too.
    if (value & dgRowSelect)
        value &= ~(dgEditing | dgAlwaysShowEditor);
    // Highlighting a row replaces row selection; the base keeps selecting whole rows.
    const bool rowSelectAsked = value & dgRowSelect;
    if (value & dgHighlightRow)
        value &= ~dgRowSelect;
    if (value & dgRowSizing)
        value |= dgUserRowHeight;
    if (value & dgMultiSelect)
        value &= ~dgMarker;
    const TDBGridOptions old = m_options;
    // Bookmarks belong to multiple selection and would otherwise stay behind when it is switched
    // off.
    if ((old & dgMultiSelect) && !(value & dgMultiSelect))
        m_bookmarks->Clear();
    m_options = value;
    m_baseRowSelect = rowSelectAsked;
    applyLibraryOptions();
    SetGridOptions(0);
    if (value & dgAutoSize)
        SetGridOptions(1);
    const TDBGridOptions layoutOptions = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator
                                         | dgColLines | dgRowLines | dgRowSelect
                                         | dgAlwaysShowSelection | dgMarker | dgTitleClicked
                                         | dgHighlightRow | dgCompleteLines;
    // The exclusive or leaves the bits that differ between old and new, so setting an option that
    // was already on causes no layout.
    if ((old ^ value) & layoutOptions)
        LayoutChanged();
    if ((old ^ value) & (dgFlatButtons | dgAutoSize)) {
        BeginAutoFit();
        if (((old ^ value) & dgAutoSize) && ScrollBarsWanted() == ScrollStyle::Both)
            setScrollBars(ScrollStyle::Both);
        ApplyScrollBarStyles();
        EndAutoFit();
        if ((old ^ value) & dgAutoSize)
            LayoutChanged();
    }
}

void TI_CustomDBGrid::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    LayoutChanged();
}

void TI_CustomDBGrid::setTitleFont(const platform::Font &font)
{
    m_titleFont.Assign(font);
}

// A title font matters to the layout only while titles are shown; setOptions runs a layout itself
// when they are switched on later.
void TI_CustomDBGrid::titleFontChanged()
{
    if ((m_options & dgTitles) && m_constructed)
        LayoutChanged();
}

void TI_CustomDBGrid::setFont(const platform::Font &font)
{
    Font().Assign(font);
    fontChanged();
}

void TI_CustomDBGrid::fontChanged()
{
    // Columns without an assigned font follow at their next read; the layout measures anew.
    BeginLayout();
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->Items(i)->Font();
    EndLayout();
}

void TI_CustomDBGrid::setColor(platform::TColor color)
{
    VclGridWidget::setColor(color);
    InvalidateGrid();
}

void TI_CustomDBGrid::setImages(ImageList *images)
{
    m_images = images;
    // A weak reference does not prolong the life of the list; it is reset together with the raw
    // pointer, so the two always describe the same list.
    m_imagesAlive = images ? images->Alive() : std::weak_ptr<const ImageList *>();
    LayoutChanged();
}

// With an active link the count comes from the fixed columns, which include the indicator columns:
// 3 fixed with an indicator offset of 1 are 2 frozen. Otherwise the stored count is returned.
int TI_CustomDBGrid::FrozenCols() const
{
    return m_dataLink->Active() ? FixedCols() - m_columnLayout.IndicatorOffset()
                                : m_columnLayout.FrozenCols();
}

void TI_CustomDBGrid::setFrozenCols(int count)
{
    // The count is stored in any case, but the fixed columns change only with an active link and
    // after loading; an empty result of Freeze leaves them alone.
    m_columnLayout.setFrozenCols(count);
    if (m_dataLink->Active() && !Loading()) {
        if (const std::optional<int> fixed = m_columnLayout.Freeze(ColCount()))
            setFixedCols(*fixed);
    }
}

// ---- locks -------------------------------------------------------------------------------

void TI_CustomDBGrid::BeginLayout()
{
    ++m_layoutLock;
}

// Only the outermost call runs the layout; a call without a matching BeginLayout is ignored. The
// lock stays at 1 during RunLayout, so a LayoutChanged from inside does not start a second run,
// and it drops to 0 before OnAfterEndLayout, so that handler may ask for a new layout.
void TI_CustomDBGrid::EndLayout()
{
    if (m_layoutLock == 0)
        return;
    if (m_layoutLock == 1) {
        try {
            // Under an update lock the run is skipped, not postponed.
            if (m_updateLock == 0)
                RunLayout();
        } catch (...) {
            // Without this reset an exception would leave the lock held and each later
            // LayoutChanged would do nothing.
            m_layoutLock = 0;
            throw;
        }
        m_layoutLock = 0;
        if (OnAfterEndLayout && m_constructed)
            OnAfterEndLayout(*this);
        return;
    }
    --m_layoutLock;
}

void TI_CustomDBGrid::LayoutChanged()
{
    if (!m_constructed)
        return;
    // A request made under a layout lock is covered by the outermost EndLayout. One made under an
    // update lock is dropped, and EndUpdate does not make up for it, so whoever holds that lock
    // asks for the layout afterwards.
    if (m_layoutLock == 0 && m_updateLock == 0) {
        BeginLayout();
        EndLayout();
    }
}

void TI_CustomDBGrid::Loaded()
{
    TI_CustomGrid::Loaded();
    // Grid columns are the model's columns plus the indicator columns: 5 columns with an offset of
    // 1 need 6.
    if (m_columns->Count() > 0)
        setColCount(m_columns->Count() + m_columnLayout.IndicatorOffset());
    LayoutChanged();
    if (m_columns->Count() >= 2) {
        // Through the column's own notification, so that the cell takes the model's width.
        TColumn *first = m_columns->Items(0);
        const int width = first->Width();
        first->SetWidth(DefaultColumnWidth() - 1);
        first->SetWidth(width);
    }
}

void TI_CustomDBGrid::BeginUpdate()
{
    ++m_updateLock;
}

void TI_CustomDBGrid::EndUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
}

// Asks only whether columns and a data set are there; the set may be closed or have no records.
bool TI_CustomDBGrid::HasData()
{
    return m_columns->Count() > 0 && DataSource() && DataSource()->DataSet();
}

// Takes a change from the column model into the grid: null stands for all columns and leads to a
// full layout, a single column only passes on its width.
void TI_CustomDBGrid::columnsUpdate(TColumn *column)
{
    if (!m_constructed || Loading())
        return;
    if (!column) {
        LayoutChanged();
        return;
    }
    const int cell = DataToGridColumn(column->Index());
    // The model can hold a column for which the grid has no cell yet.
    if (cell < 0 || cell >= ColCount())
        return;
    InvalidateCol(cell);
    core().setColWidth(cell, column->Width());
    RefreshColWidths();
    // A running layout sets the widths itself; fitting here would interfere with it.
    if (m_inRunLayout)
        return;
    // m_inColWidthsChanged marks a width the user dragged, which must not be scaled back to its
    // old proportion.
    if ((m_options & dgAutoSize) && !m_inColWidthsChanged) {
        // A width set in code is a new proportion, not the user's sizing: every column is
        // scaled again from its assigned width, this one included.
        m_lastChangedColumn = -1;
        AutoFitColumns(-1, true);
        return;
    }
    m_lastChangedColumn = cell;
}

// ---- reactions to the data link ----------------------------------------------------------

void TI_CustomDBGrid::DataLinkActiveChanged(bool active)
{
    if (m_bookmarks)
        m_bookmarks->DataLinkActiveChanged(active);
    // The editor goes before the layout is redone, because it has no record to show once the link
    // is inactive.
    if (!active)
        HideEditor();
    LayoutChanged();
    SyncScrollBar();
}

void TI_CustomDBGrid::LayoutChangedByDataSet()
{
    platform::FlagScope fromDataset(m_layoutFromDataset);
    LayoutChanged();
}

void TI_CustomDBGrid::DataChanged()
{
    // The row count is adjusted before the active record, since the row for that record has to
    // exist before it can become current.
    ContentChanged();
    SyncRowCount();
    SyncScrollBar();
    SyncActiveRecord();
    InvalidateGrid();
    invalidateEditor();
}

// Follows the data set by distance records, reusing the pixels of rows that stay in view where it
// can. With 20-pixel rows, a 1-pixel line and distance 2, the step is 21 and the picture moves by
// -42, so the former row 5 is now drawn at row 3.
void TI_CustomDBGrid::Scroll(int distance)
{
    const int oldRow = Row();
    if (distance == 0)
        InvalidateRow(oldRow);
    // With 6 rows of which 1 is the title, the data rows are 0 to 4, so active record 5 needs a
    // new row count first.
    if (m_dataLink->ActiveRecord() >= RowCount() - m_titleOffset)
        SyncRowCount();
    SyncScrollBar();
    SyncActiveRecord();
    if (distance != 0) {
        HideEditor();
        // A move by a whole page or more leaves no row to reuse, and with m_recordNumbers set the
        // grid is likewise drawn anew.
        if (m_recordNumbers || std::abs(distance) >= VisibleRowCount()) {
            InvalidateGrid();
        } else {
            // The rows that stay visible move by pixels; only the rows that come into view,
            // the row that was current (now elsewhere) and the indicator and marker cells
            // are drawn anew.
            const int step = DefaultRowHeight() + ((m_options & dgRowLines) ? GridLineWidth() : 0);
            const platform::Rect first = CellRect(0, TopRow());
            // Starts at the first scrolling row, so the titles stay where they are.
            QRect area(0, first.Top, viewport()->width(), viewport()->height() - first.Top);
            const int dy = -distance * step;
            // The kept picture and the viewport have to move by the same amount, or later repaints
            // from the picture would show rows in the wrong place.
            m_picture.scroll(area, dy);
            viewport()->scroll(0, dy, area);
            // Moving up uncovers a strip at the bottom: for an area from 21 to 420 and dy -42 it
            // starts at 379 and is 42 high. Moving down uncovers one at the top.
            const QRect uncovered = dy < 0 ? QRect(0, area.bottom() + 1 + dy, area.width(), -dy)
                                           : QRect(0, area.top(), area.width(), dy);
            viewport()->update(uncovered);
            const int movedOld = oldRow - distance;
            if (movedOld >= TopRow() && movedOld < RowCount())
                InvalidateRow(movedOld);
            for (int col = 0; col < m_columnLayout.IndicatorOffset(); ++col) {
                InvalidateCell(col, oldRow);
                InvalidateCell(col, movedOld);
            }
        }
        if (m_options & dgAlwaysShowEditor)
            ShowEditor();
    }
    InvalidateRow(Row());
    for (int col = 0; col < m_columnLayout.IndicatorOffset(); ++col)
        InvalidateCell(col, Row());
    invalidateEditor();
}

// A null field stands for the whole record. The loop goes on after a match, because several
// columns may show the same field.
void TI_CustomDBGrid::CurrentRecordChanged(const platform::DataSetField *field)
{
    ContentChanged();
    if (!field) {
        InvalidateGrid();
        return;
    }
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->Field() == field)
            InvalidateCol(DataToGridColumn(i));
}

void TI_CustomDBGrid::EditingChanged()
{
    // A row number of 0 or more in m_selectedIndicatorRow takes precedence over the current row
    // for the indicator cell.
    if (m_options & dgIndicator)
        InvalidateCell(0, m_selectedIndicatorRow >= 0 ? m_selectedIndicatorRow : Row());
    InvalidateRow(Row());
}

// ---- scroll bars ---------------------------------------------------------------------------

void TI_CustomDBGrid::ApplyScrollBarStyles()
{
    // Automatically sized columns are fitted to the grid's width, so a horizontal bar is left out.
    setScrollBars((m_options & dgAutoSize) ? ScrollStyle::Vertical : ScrollStyle::Both);
}

void TI_CustomDBGrid::UpdateVerticalScrollBar()
{
    SyncScrollBar();
}

// Mirrors the data set in the vertical bar, whose values are record numbers from 1. With 100
// records and a buffer of 20 the range is 1 to 100, the page is 20 and the bar is shown; with 20
// records it is hidden.
void TI_CustomDBGrid::SyncScrollBar()
{
    if (!m_dataLink)
        return;
    platform::FlagScope updating(m_updatingScrollBars);
    QScrollBar *bar = verticalScrollBar();
    if (!m_dataLink->Active()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    platform::DataSet *ds = DataSet();
    const int count = ds->recordCount();
    const int page = std::max(1, m_dataLink->BufferCount());
    // A count of 0 or below gives the range 0 to 0.
    bar->setRange(count > 0 ? 1 : 0, std::max(count, 0));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    const platform::DataSetState state = ds->state();
    // In other states, such as Insert, the bar keeps its position.
    if (state == platform::DataSetState::Browse || state == platform::DataSetState::Edit)
        bar->setValue(ds->recNo());
    setVerticalScrollBarPolicy(count > page ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TI_CustomDBGrid::VerticalScrollAction(int action, int position)
{
    platform::DataSet *ds = DataSet();
    if (!ds || !m_dataLink->Active() || !HasData())
        return;
    setFocus(Qt::OtherFocusReason);
    // A new record nobody has typed into is discarded by a single step in either direction, which
    // takes the place of the move.
    const bool unchangedInsert = ds->state() == platform::DataSetState::Insert && !ds->modified();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        if (unchangedInsert)
            ds->cancel();
        else
            ds->prior();
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        if (unchangedInsert)
            ds->cancel();
        else
            ds->next();
        break;
    case QAbstractSlider::SliderPageStepSub:
        ds->moveBy(-std::max(1, VisibleRowCount()));
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ds->moveBy(std::max(1, VisibleRowCount()));
        break;
    case QAbstractSlider::SliderToMinimum:
        ds->first();
        break;
    case QAbstractSlider::SliderToMaximum:
        ds->last();
        break;
    default:
        // A dragged position is held within the data: at or past the record count it goes to the
        // last record, at 1 or below to the first, and in between it is the record number itself.
        if (position >= ds->recordCount())
            ds->last();
        else if (position <= 1)
            ds->first();
        else
            ds->setRecNo(position);
        break;
    }
    // The move can end elsewhere than asked, for instance at either end of the data, so the bar is
    // set from the record actually reached.
    SyncScrollBar();
}

void TI_CustomDBGrid::HorizontalScrollAction(int action, int position)
{
    if (!HasData())
        return;
    TI_CustomGrid::HorizontalScrollAction(action, position);
}

void TI_CustomDBGrid::TopLeftChanged()
{
    TI_CustomGrid::TopLeftChanged();
    InvalidateTitles();
}

void TI_CustomDBGrid::InvalidateTitles()
{
    if (m_titleOffset > 0)
        InvalidateRect(BoxRect(0, 0, ColCount() - 1, m_titleOffset - 1));
}

void TI_CustomDBGrid::GridResized()
{
    // The columns are fitted to the new size before the base class reacts and the row count is
    // taken.
    AutoFitColumns(-1, true);
    // The pass over all columns took every earlier width change into account.
    if (m_options & dgAutoSize)
        m_lastChangedColumn = -1;
    TI_CustomGrid::GridResized();
    if (m_updateLock == 0)
        SyncRowCount();
    InvalidateGrid();
}

// ---- base slots ----------------------------------------------------------------------------

bool TI_CustomDBGrid::IsColumnResizable(int index)
{
    if (!TI_CustomGrid::IsColumnResizable(index))
        return false;
    // Cells without a model column, such as the indicator, give null and cannot be resized.
    TColumn *column = m_columns->Items(GridToDataColumn(index));
    return column && column->Visible() && column->Resize();
}

bool TI_CustomDBGrid::IsColumnFitted(int index)
{
    // With m_fitFirstColumn on, the first column after the fixed ones skips the base class's test
    // and depends only on its own Visible and Resize; the others follow IsColumnResizable.
    if (!m_fitFirstColumn || index != FixedCols())
        return IsColumnResizable(index);
    TColumn *column = m_columns->Items(GridToDataColumn(index));
    return column && column->Visible() && column->Resize();
}

void TI_CustomDBGrid::setFitFirstColumn(bool on)
{
    if (on == m_fitFirstColumn)
        return;
    m_fitFirstColumn = on;
    AutoFitColumns(-1, true);
}

int TI_CustomDBGrid::FitBaseWidth(int index)
{
    // Indicator columns have no entry in the model, so their present width is the base.
    TColumn *column = index >= m_columnLayout.IndicatorOffset()
                          ? m_columns->Items(GridToDataColumn(index))
                          : nullptr;
    return column ? column->FitBaseWidth() : GetColumnWidth(index);
}

bool TI_CustomDBGrid::CanDropColumnAt(int index)
{
    // The first data column has a reserved width and keeps its place; a marker column in front of
    // it shifts its index from 1 to 2.
    if (m_firstColumnWidth > 0 && index == ((m_options & dgMarker) ? 2 : 1))
        return false;
    return TI_CustomGrid::CanDropColumnAt(index);
}

void TI_CustomDBGrid::ColumnMoved(int from, int to)
{
    // Both positions are converted before the model changes, and OnColumnMoved receives data
    // column numbers, not grid cells.
    const int dataFrom = GridToDataColumn(from);
    const int dataTo = GridToDataColumn(to);
    if (TColumn *column = m_columns->Items(dataFrom))
        column->SetIndex(dataTo);
    if (OnColumnMoved)
        OnColumnMoved(dataFrom, dataTo);
}

void TI_CustomDBGrid::ColWidthsChanged()
{
    TI_CustomGrid::ColWidthsChanged();
    // The first flag stops the recursion that SetWidth below could start through columnsUpdate;
    // widths set by a layout are not the user's either.
    if (m_inColWidthsChanged || m_inRunLayout || layoutLocked())
        return;
    if (!(m_dataLink->Active() || m_columns->State() == TDBGridColumnsState::Customized))
        return;
    // The user sized a column: its new width goes into the column model.
    platform::FlagScope changing(m_inColWidthsChanged);
    // The lock gathers the changes of all columns, so that EndLayout runs one layout for them.
    BeginLayout();
    for (int i = m_columnLayout.IndicatorOffset(); i < ColCount(); ++i) {
        TColumn *column = m_columns->Items(i - m_columnLayout.IndicatorOffset());
        if (column && column->Showing() && column->Width() != ColWidths(i)) {
            column->SetWidth(ColWidths(i));
            m_lastChangedColumn = i;
        }
    }
    EndLayout();
}

void TI_CustomDBGrid::AutoFitWidthsChanged()
{
    RefreshColWidths();
    if (m_inRunLayout)
        return;
    // The model keeps the fitted widths (printing and export read them).
    for (int i = m_columnLayout.IndicatorOffset(); i < ColCount(); ++i) {
        TColumn *column = m_columns->Items(i - m_columnLayout.IndicatorOffset());
        if (column && column->Showing() && ColWidths(i) > 0) {
            // Written directly and not through SetWidth, whose notification would reach
            // columnsUpdate and start another fit. A cell width of 0 is not taken over, so the
            // column keeps its own.
            column->m_width = ColWidths(i);
            column->m_assigned |= apWidth;
        }
    }
}

bool TI_CustomDBGrid::SelectCell(int col, int row)
{
    // Both rows are invalidated before the base call, while Row() still gives the row being left.
    if (row != Row()) {
        InvalidateRow(Row());
        InvalidateRow(row);
    }
    return TI_CustomGrid::SelectCell(col, row);
}

} // namespace widgets
