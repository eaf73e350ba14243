// Drawing of the data-aware grid: cells, titles, indicator and marker, complete lines, the
// empty-grid message and the kept picture used while the data set's controls are disabled.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/DBGridCellColours.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphEffects.h"
#include "platform/paint/Canvas.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/DataSetField.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "ui/Logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <optional>

namespace widgets {

using platform::Rect;
using platform::TColor;

namespace {

// Used by DrawSlideText for the enlarged upper text of unselected cells; a selected cell keeps the
// font colour already on the canvas.
constexpr TColor kSlideTextColor = 0xFF6633;

} // namespace

bool TI_CustomDBGrid::GridFocused() const
{
    // The in-place editor has the focus on the grid's behalf.
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

// While the focus is outside both the grid and its editor, the selection shows only with
// dgAlwaysShowSelection.
bool TI_CustomDBGrid::ShowsSelection() const
{
    return (m_options & dgAlwaysShowSelection) || GridFocused();
}

// With dgFlatButtons the lines take the colour of the fixed cells and so do not stand out from
// them.
TColor TI_CustomDBGrid::FixedLineColor() const
{
    return (m_options & dgFlatButtons) ? FixedColor() : platform::clBlack;
}

// Chooses the edge that DrawCell and PaintCompleteLines put around titles and fixed cells. fsNone
// makes both skip the frame altogether.
TControlStyle TI_CustomDBGrid::TitleEdgeStyle()
{
    const bool bothLines = (m_options & dgColLines) && (m_options & dgRowLines);
    const bool flat = m_options & dgFlatButtons;
    // The colours are compared as RGB, because a system colour and a plain colour can look the
    // same while their values differ. With both line options, a white grid and grey fixed cells
    // the result is fcsNormal, or fsFlat with dgFlatButtons; with equal colours it is fsNone or
    // fsSingle.
    if (bothLines && platform::ColorToRGB(Color()) != platform::ColorToRGB(FixedColor()))
        return flat ? fsFlat : fcsNormal;
    return flat ? fsSingle : fsNone;
}

// Needs the data set to stand on the record of the cell's row, because recordMarked takes no row.
// DrawCell sees to that by calling ShowRecordOfRow first.
bool TI_CustomDBGrid::IsCellHighlighted(int, int, GridDrawState state, const std::string &)
{
    // With multiple selection the marks alone decide, so an unmarked record is not highlighted
    // even under the cursor.
    if (m_options & dgMultiSelect)
        return recordMarked();
    if (!(state & gdSelected))
        return false;
    // During an update lock a single selected cell loses its highlight, while a selected row keeps
    // it.
    return ShowsSelection() && (m_updateLock == 0 || (m_options & dgRowSelect) || m_baseRowSelect);
}

// Reads the field of the record the data set shows at the moment, so the row has to be positioned
// before the call. A column without a field gives an empty text.
std::string TI_CustomDBGrid::CellText(TColumn &column)
{
    platform::DataSetField *field = column.Field();
    if (!field)
        return std::string();
    const std::string &format = column.DisplayFormat();
    if (format.empty())
        return field->displayText();
    // A format with one argument: numbers as numbers, everything else as text.
    try {
        if (field->kind() == platform::FieldKind::Float
            || field->kind() == platform::FieldKind::Currency) {
            const std::size_t at = format.find('%');
            // A second percent sign anywhere rules out the number branch, and the format is then
            // only searched for %s.
            if (at != std::string::npos && format.find('%', at + 1) == std::string::npos) {
                std::size_t end = at + 1;
                int decimals = -1;
                // Only digits after the point count as decimals. For "%8.3f" the 8 is skipped
                // because decimals is still -1, the point sets it to 0 and the 3 makes it 0 * 10 +
                // 3 = 3.
                while (end < format.size()
                       && (std::isdigit(static_cast<unsigned char>(format[end]))
                           || format[end] == '.')) {
                    if (format[end] == '.')
                        decimals = 0;
                    else if (decimals >= 0)
                        decimals = decimals * 10 + (format[end] - '0');
                    ++end;
                }
                if (end < format.size()
                    && (format[end] == 'f' || format[end] == 'n' || format[end] == 'm')) {
                    // Without a point in the format decimals is still -1 and two places are used;
                    // "%.f" has a point and gives none. The text around the placeholder is kept,
                    // so "%.1f kg" turns 2.5 into the number followed by " kg".
                    const std::string number = platform::FloatToStrF(
                        field->asFloat(), decimals < 0 ? 2 : decimals, format[end] != 'f');
                    return format.substr(0, at) + number + format.substr(end + 1);
                }
            }
        }
        // Serves the other field kinds, and number fields whose format did not match above. Only
        // the first %s is replaced: "No. %s" with the display text 17 gives "No. 17".
        const std::size_t at = format.find("%s");
        if (at != std::string::npos)
            return format.substr(0, at) + field->displayText() + format.substr(at + 2);
    } catch (...) {
        // An unusable format shows the plain text.
        qCWarning(lcWidgets) << "Display format" << platform::Cp1252::toQString(format)
                             << "of field" << platform::Cp1252::toQString(field->fieldName())
                             << "failed:" << platform::currentExceptionText();
    }
    // Reached when the format holds no placeholder handled above, and after a failure in the try
    // block.
    return field->displayText();
}

void TI_CustomDBGrid::WriteText(platform::Canvas &canvas,
                                const Rect &rect,
                                int dx,
                                int dy,
                                std::string_view text,
                                TAlignment alignment,
                                bool rightToLeft,
                                bool)
{
    DBGridPainter::writeText(canvas, rect, dx, dy, text, alignment, rightToLeft);
}

// Leaves look untouched and returns false when there is no such column. look.font points at the
// title's own font, so a look must not be used after its column is gone.
bool TI_CustomDBGrid::titleLook(int dataColumn, DBGridTitleLook &look) const
{
    TColumn *column = m_columns->Items(dataColumn);
    if (!column)
        return false;
    TColumnTitle &title = column->Title();
    look.caption = title.Caption();
    look.alignment = title.Alignment();
    look.font = &title.Font();
    look.color = title.Color();
    look.imageIndex = column->ItemIndex();
    look.indexed = column->Indexed();
    look.indexStyle = column->IndexStyle();
    return true;
}

// An unknown column gives a default look. As with titleLook, the font is a pointer into the column
// and not a copy.
DBGridCellLook TI_CustomDBGrid::cellLook(int dataColumn, bool fixedColumn) const
{
    DBGridCellLook look;
    TColumn *column = m_columns->Items(dataColumn);
    if (!column)
        return look;
    // The fixed columns' cells look like titles.
    if (fixedColumn) {
        look.font = &column->Title().Font();
        look.color = column->Title().Color();
    } else {
        look.font = &column->Font();
        look.color = column->Color();
    }
    look.alignment = column->Alignment();
    look.wordBreak = column->WordBreak();
    return look;
}

void TI_CustomDBGrid::DrawTitleCell(platform::Canvas &canvas,
                                    int dataColumn,
                                    QPoint &extent,
                                    bool draw,
                                    bool fill,
                                    bool pressed,
                                    const Rect &rect,
                                    int)
{
    m_painter.drawTitleCell(canvas, dataColumn, rect, draw, fill, pressed, extent);
}

void TI_CustomDBGrid::DrawIndicatorCell(platform::Canvas &canvas,
                                        int row,
                                        const Rect &rect,
                                        int inset)
{
    // Record numbers replace the indicator completely, so m_selectedIndicatorRow is not updated in
    // this mode.
    if (m_recordNumbers) {
        DrawRecordNumber(canvas, row, rect);
        return;
    }
    DBGridPainter::Indicator indicator;
    // row counts the title rows and ActiveRecord does not. With one title row, grid row 3 is
    // buffer row 2 and is active when ActiveRecord returns 2.
    indicator.active = row - m_titleOffset == m_dataLink->ActiveRecord();
    // recordMarked refers to the record DrawCell has just positioned on.
    indicator.marked = (m_options & dgMultiSelect) && recordMarked();
    indicator.state = DataSet()->state();
    if (m_painter.drawIndicator(canvas, indicator, rect, inset))
        m_selectedIndicatorRow = row;
}

void TI_CustomDBGrid::DrawRecordNumber(platform::Canvas &canvas, int row, const Rect &rect)
{
    DBGridPainter::RecordNumber number;
    number.row = row;
    number.titleRows = m_titleOffset;
    number.rowCount = RowCount();
    // RecNoOfRow expects a buffer row, so the title rows are taken off, while number.row keeps the
    // grid row.
    number.recNo = m_dataLink->RecNoOfRow(row - m_titleOffset);
    number.recordCount = DataSet()->recordCount();
    number.wholeNumber = m_slideFontIncrease > 0;
    m_painter.drawRecordNumber(canvas, number, rect);
}

// Splits the cell into a strip at the bottom for the normal text and the space above it for an
// enlarged text, and calls OnDrawSlideText once for each. A result of false means that nothing was
// drawn and the caller goes on with its other ways of drawing.
bool TI_CustomDBGrid::DrawSlideText(platform::Canvas &canvas,
                                    TColumn &column,
                                    const Rect &rect,
                                    const std::string &text,
                                    GridDrawState state)
{
    if (!OnDrawSlideText || m_slideFontIncrease <= 0 || m_slideRowHeight <= 0)
        return false;
    canvas.FillRect(rect);
    // With a cell from 0 to 60, a slide row height of 20 and a margin of 2, the strip runs from 40
    // to 60 and the upper area from 2 to 38.
    Rect bottom(rect.Left + m_slideMargin,
                rect.Bottom - m_slideRowHeight,
                rect.Right - m_slideMargin,
                rect.Bottom);
    OnDrawSlideText(*this, canvas, column.Field(), bottom, text, state, false, rect);
    // The upper text is laid out across the grid's width and not within the cell. It starts behind
    // the indicator, the marker and the fixed columns: with both options on, left is 12 + 14 = 26
    // before any column is added. Negative column widths count as 0.
    int left = (m_options & dgIndicator) ? 12 : 0;
    left += (m_options & dgMarker) ? 14 : 0;
    for (int c = m_columnLayout.IndicatorOffset(); c < FixedCols(); ++c)
        left += std::max(0, ColWidths(c));
    left += 1 + m_slideMargin;
    if (m_firstColumnWidth > 0)
        left += std::max(0, ColWidths(m_columnLayout.IndicatorOffset()));
    const int right
        = viewport()->width() + frameWidth() * 2 - TI_CustomGrid::scrollArrowSize() - m_slideMargin;
    Rect top(left, rect.Top + m_slideMargin, right, bottom.Top - m_slideMargin);
    // The canvas is shared with the cells drawn after this one, so its font is copied here and put
    // back after the second event.
    const platform::Font saved = canvas.font();
    // The font may take up 80 percent of the upper area: a height of 36 allows 28.8, rounded to
    // 29.
    const int maxHeight = static_cast<int>(std::lround(top.Height() * 0.8));
    int size = canvas.font().Size() + m_slideFontIncrease - 1;
    platform::Font probe = canvas.font();
    probe.setSize(size);
    // Height is negated to get a pixel height to compare. The size is tried out on a separate font
    // and goes down one step at a time, stopping at 1 however low the area is.
    while (size > 1 && -probe.Height() > maxHeight) {
        --size;
        probe.setSize(size);
    }
    canvas.font().setSize(size);
    canvas.font().setStyle(canvas.font().Style() | platform::fsBold);
    if (!(state & gdSelected))
        canvas.font().setColor(kSlideTextColor);
    OnDrawSlideText(*this, canvas, column.Field(), top, std::string(), state, true, rect);
    canvas.font().Assign(saved);
    // On a cell filled with another colour the two lowest pixel rows get the grid's colour again,
    // which leaves a gap to the next row. The brush is restored because later drawing goes on with
    // it.
    if (platform::ColorToRGB(canvas.brush().Color) != platform::ColorToRGB(Color())) {
        const TColor brush = canvas.brush().Color;
        canvas.brush().Color = Color();
        canvas.FillRect(Rect(rect.Left, rect.Bottom - 2, rect.Right, rect.Bottom));
        canvas.brush().Color = brush;
    }
    return true;
}

// The suite's drawing events of a record cell, in the order the grid has always given them.
class TI_CustomDBGrid::CellEvents final : public DBGridPainter::CellEvents
{
public:
    CellEvents(TI_CustomDBGrid &grid, TColumn &column, int dataColumn)
        : m_grid(grid)
        , m_column(column)
        , m_dataColumn(dataColumn)
    {}

    // Colours are settled first and the text next, because the drawing events at the end receive
    // both. The result tells whether one of those events has drawn the text itself.
    bool beforeText(platform::Canvas &canvas,
                    const Rect &rect,
                    std::string &text,
                    GridDrawState state,
                    bool selected,
                    bool focused) override
    {
        platform::DataSet *ds = m_grid.DataSet();
        // The colour events get the data set by reference, so they are skipped without an active
        // one. The text events further down do not depend on it.
        const bool open = ds && ds->active();
        if (open && m_grid.OnDrawColumn) {
            const TColor fontColor = canvas.font().Color();
            const TColor brushColor = canvas.brush().Color;
            m_grid.OnDrawColumn(*ds, canvas, m_column);
            // Selection colours win over the event's; its font style stays.
            if (selected) {
                canvas.font().setColor(fontColor);
                canvas.brush().Color = brushColor;
            }
        }
        // This runs after the selection colours were put back, so what the rubber handler sets is
        // not undone here, and neither is what OnDrawColumn2 sets after it.
        if (open && m_grid.m_rubberHandler)
            m_grid.m_rubberHandler->PrepareCellColors(
                m_grid, m_column, focused, selected, *ds, canvas);
        if (open && m_grid.OnDrawColumn2)
            m_grid.OnDrawColumn2(*ds, canvas, m_column, rect, state);
        // The handler gets the text by reference and can replace it; the slide and rich text
        // events then receive the changed text.
        if (m_grid.OnDrawTextFormat)
            m_grid.OnDrawTextFormat(m_column.Field(), text);
        bool drawn = m_grid.DrawSlideText(canvas, m_column, rect, text, state);
        // Asked only when the slide text did not draw the cell. The handler reports through drawn
        // whether it has done so.
        if (!drawn && m_grid.OnDrawRichText)
            m_grid.OnDrawRichText(canvas, m_column.Field(), rect, text, drawn, state);
        return drawn;
    }

    void afterCell(platform::Canvas &, const Rect &rect, GridDrawState state) override
    {
        // OnDrawDataCell is limited to columns that are not stored, whereas OnDrawColumnCell
        // follows for stored columns as well.
        if (!m_column.IsStored() && m_grid.OnDrawDataCell)
            m_grid.OnDrawDataCell(m_grid, rect, m_column.Field(), state);
        if (m_grid.OnDrawColumnCell)
            m_grid.OnDrawColumnCell(m_grid, rect, m_dataColumn, m_column, state);
    }

private:
    // Both references are borrowed. The object lives on DrawCell's stack for a single
    // drawRecordCell call and must not be kept longer.
    TI_CustomDBGrid &m_grid;
    TColumn &m_column;
    int m_dataColumn;
};

// Sorts a cell into one of four cases: indicator or marker, title, empty row below the records, or
// record cell. Each case returns once its part is drawn. An exception ends only this one cell,
// because the catch at the end logs it and does not pass it on.
void TI_CustomDBGrid::DrawCell(
    platform::Canvas &canvas, int col, int row, const Rect &rect, GridDrawState state)
{
    try {
        // Event handlers of earlier cells had the same canvas in hand, so the brush style is set
        // anew for each cell.
        canvas.brush().Style = platform::BrushStyle::Solid;
        if (Loading()) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        const TControlStyle style = TitleEdgeStyle();
        // PressedTitle is -1 while no title is pressed, which matches no column.
        const bool pressed = row < m_titleOffset && col == PressedTitle();
        // A negative data column means the indicator or marker cell, and a negative buffer row
        // means a title row. The branches below rest on these two signs.
        const int dataCol = GridToDataColumn(col);
        const int bufferRow = row - m_titleOffset;
        const bool bothLines = (m_options & dgColLines) && (m_options & dgRowLines);
        const bool fixed = state & gdFixed;
        Rect inner = rect;
        int inset = 2;
        // With both lines on, a fixed cell leaves its outermost pixel to the frame. The inset
        // drops from 2 to 1 in return, so the contents start two pixels in either way.
        if (fixed && bothLines) {
            inner = rect.Inflated(-1, -1);
            inset = 1;
        }
        // Called after the contents in each branch, since a fill of the whole cell would cover a
        // frame drawn earlier.
        auto frame = [&](bool down) {
            if (style != fsNone && (bothLines || (m_options & dgFlatButtons)))
                DrawEditFrame(canvas, rect, style, down ? 1 : 0, FixedColor());
        };
        TGridDataLink &link = *m_dataLink;

        if (dataCol < 0) {
            canvas.brush().Color = FixedColor();
            canvas.FillRect(rect);
            const bool indicator = (m_options & dgIndicator) && col == 0;
            if (indicator && bufferRow >= 0) {
                // Rows below the last record, and all rows of an inactive link, get just the
                // background and the frame.
                if (link.Active() && bufferRow < link.RecordCount()) {
                    // shown stays in scope until the indicator is drawn, because DrawIndicatorCell
                    // still reads the record positioned here.
                    std::optional<platform::DataSet::DisplayRecord> shown;
                    ShowRecordOfRow(bufferRow, shown);
                    DrawIndicatorCell(canvas, row, inner, inset);
                }
                frame(false);
            } else if (indicator) {
                // The title of the indicator column looks pressed while the clip popup is open,
                // but its glyph moves only if both lines are on.
                if (m_headerGlyph)
                    m_painter.drawIndicatorTitle(
                        canvas, inner, (m_clipPopupOpen && bothLines) ? 1 : 0);
                frame(m_clipPopupOpen);
            } else if (bufferRow < 0) {
                m_painter.drawMarkerTitle(canvas, inner);
                frame(false);
            } else {
                // The marker cell of a record row: a check mark for a marked record.
                if (link.Active() && bufferRow < link.RecordCount()) {
                    std::optional<platform::DataSet::DisplayRecord> shown;
                    // The order matters: recordMarked means this row's record only after
                    // ShowRecordOfRow has succeeded.
                    if (ShowRecordOfRow(bufferRow, shown) && recordMarked())
                        m_painter.drawMarkerCheck(canvas, inner);
                }
                frame(pressed);
            }
            return;
        }

        TColumn *column = m_columns->Items(dataCol);
        if (!column)
            return;
        if (bufferRow < 0) {
            // The cell of a column that is not showing is left untouched.
            if (!column->Showing())
                return;
            QPoint extent;
            DrawTitleCell(canvas, dataCol, extent, true, true, pressed, rect, row);
            frame(pressed);
            return;
        }
        // The grid can have more rows than the link has records; those rows are blanked with the
        // grid's colour so that nothing old stays visible.
        if (!link.Active() || bufferRow >= link.RecordCount()) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        std::optional<platform::DataSet::DisplayRecord> shown;
        // A row that cannot be positioned is blanked too, because its fields would otherwise show
        // the values of another record.
        if (!ShowRecordOfRow(bufferRow, shown)) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        if (!column->Showing())
            return;

        // From here to the end of the drawing the data set has to stay on this row's record: the
        // text, the highlight and the events all read from it.
        std::string text = CellText(*column);
        DBGridPainter::RecordCell cell;
        cell.dataColumn = dataCol;
        // Data columns within the fixed ones take the look of titles in cellLook, and the colour
        // rules do not treat them as data columns.
        cell.fixedColumn = col < FixedCols();
        cell.colours.highlightRow = (m_options & dgHighlightRow) && ShowsSelection();
        cell.colours.activeRow = bufferRow == link.ActiveRecord();
        cell.colours.dataColumn = !cell.fixedColumn;
        cell.colours.highlighted = IsCellHighlighted(col, row, state, text);
        cell.colours.multiSelect = m_options & dgMultiSelect;
        cell.colours.alwaysShowSelection = m_options & dgAlwaysShowSelection;
        cell.colours.focused = GridFocused();
        cell.colours.listLook = m_listLook;
        cell.colours.enabled = isEnabled();
        cell.defaultDrawing = m_cellDefaultDrawing;
        // The painter frames only a focused grid's cell, which also shows the selection.
        cell.cellFocusFrame = !(m_options & dgRowSelect) && !m_baseRowSelect && m_updateLock == 0
                              && !(m_options & dgHighlightRow);
        CellEvents events(*this, *column, dataCol);
        // text is moved into the painter, so its last reader, IsCellHighlighted, has to come
        // before this call.
        m_painter.drawRecordCell(canvas, cell, rect, state, std::move(text), events);
    } catch (...) {
        // A cell that cannot be drawn stays as it is; the rest of the grid is drawn.
        qCWarning(lcWidgets) << "Drawing cell" << col << row << "of grid" << objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

// Continues the rows from the end of the last column to the edge of the grid. y adds up the
// heights from the top, so the strips line up with the cells only as long as row heights and line
// widths are counted as here.
void TI_CustomDBGrid::PaintCompleteLines(platform::Canvas &canvas)
{
    const GridAxisInfo h = core().HorzInfo();
    const GridAxisInfo v = core().VertInfo();
    const int right = h.GridExtent;
    if (h.GridBoundary >= right)
        return;
    const TControlStyle style = TitleEdgeStyle();
    // On a grid of colour 0xC0C0C0 the usual line would not be seen, so the darker grey is used
    // there.
    const TColor rowLine = platform::ColorToRGB(Color()) == 0xC0C0C0 ? 0x808080 : 0xC0C0C0;
    const bool rowLines = m_options & dgRowLines;
    const int lw = v.EffectiveLineWidth;
    TColumn *last = m_columns->Count() > 0 ? m_columns->Items(m_columns->Count() - 1) : nullptr;
    int y = 0;
    for (int row = 0; row < RowCount() && y < v.GridExtent; ++row) {
        // Rows scrolled out above TopRow are passed over without moving y. With one title row and
        // TopRow 5, row 0 is drawn first and row 5 directly below it.
        if (row >= m_titleOffset && row < TopRow()) {
            continue;
        }
        const int height = RowHeights(row);
        Rect area(h.GridBoundary, y, right, y + height);
        canvas.brush().Style = platform::BrushStyle::Solid;
        if (row < m_titleOffset) {
            // The strip beside the titles takes the title colour of the last column; a grid
            // without columns uses the fixed colour.
            canvas.brush().Color = last ? last->Title().Color() : FixedColor();
            canvas.FillRect(area);
            if (style != fsNone)
                DrawEditFrame(canvas, area, style, 0, FixedColor());
            if (rowLines) {
                canvas.brush().Color
                    = (m_options & dgFlatButtons) ? FixedColor() : platform::clBlack;
                canvas.FillRect(Rect(area.Left, area.Bottom, area.Right, area.Bottom + lw));
            }
        } else {
            const bool current
                = row - m_titleOffset == m_dataLink->ActiveRecord() && m_dataLink->Active();
            // Only the modes that mark a whole row carry the selection past the last column. A
            // single selected cell ends at its own edge.
            const bool showsRow
                = ((m_options & dgRowSelect) || m_baseRowSelect || (m_options & dgHighlightRow))
                  && ShowsSelection();
            canvas.brush().Color = Color();
            if (current && showsRow)
                canvas.brush().Color = DBGridCellColours::selectionBrush(
                    GridFocused(), m_options & dgAlwaysShowSelection, m_listLook);
            // A handler that clears defaultDrawing has to fill the area itself. The row line is
            // drawn in either case.
            bool defaultDrawing = true;
            if (OnDrawCompleteLine)
                OnDrawCompleteLine(
                    *this, canvas, area, GridFocused(), row - m_titleOffset, defaultDrawing);
            if (defaultDrawing)
                canvas.FillRect(area);
            if (rowLines) {
                canvas.brush().Color = rowLine;
                canvas.FillRect(Rect(area.Left, area.Bottom, area.Right, area.Bottom + lw));
            }
        }
        // A row of height 20 with a line of 1 puts the next one 21 pixels further down.
        y += height + lw;
    }
    // Whatever is left under the last row is filled with the grid's colour.
    if (y < v.GridExtent) {
        canvas.brush().Color = Color();
        canvas.FillRect(Rect(h.GridBoundary, y, right, v.GridExtent));
    }
}

// Brush and font are set up before the event, so a handler starts with the same settings as the
// built-in message. The background is not filled for it; a handler has to do that itself.
void TI_CustomDBGrid::PaintEmptyGrid(platform::Canvas &canvas, const Rect &client)
{
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.brush().Color = Color();
    canvas.font().setName(platform::DefaultFontName);
    canvas.font().setSize(10);
    canvas.font().setStyle(platform::fsBold);
    canvas.font().setColor(0x808080);
    if (OnPaintEmptyMessage) {
        OnPaintEmptyMessage(*this, canvas, client, EmptyText);
        return;
    }
    canvas.FillRect(client);
    DrawFormattedText(canvas,
                      EmptyText,
                      client.Inflated(-5, -5),
                      true,
                      platform::DT_CENTER | platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS);
}

// Puts the data set on the record of a buffer row, so that fields and marks read afterwards belong
// to that row. The row window gets the record number of the first row and the active row as its
// bearings. The result has to be checked where another record's values must not appear.
bool TI_CustomDBGrid::ShowRecordOfRow(int bufferRow,
                                      std::optional<platform::DataSet::DisplayRecord> &single)
{
    const TGridDataLink &link = *m_dataLink;
    return m_rowWindow.show(
        *DataSet(), {link.RecNoOfRow(0), link.ActiveRecord()}, bufferRow, single);
}

void TI_CustomDBGrid::Paint(platform::Canvas &canvas, const Rect &update)
{
    // Without data no cells are drawn at all; the message takes the whole viewport, whatever part
    // was to be updated.
    if (!HasData()) {
        PaintEmptyGrid(canvas, Rect(0, 0, viewport()->width(), viewport()->height()));
        return;
    }
    // One positioning per painted row: the cells of a row share it, and the data set goes
    // back to its current record once, at the end.
    const DBGridRowWindow::Paint rows(m_rowWindow, m_dataLink->Active() ? DataSet() : nullptr);
    TI_CustomGrid::Paint(canvas, update);
    // Comes after the cells and still within the life of rows, which ends with this method.
    if ((m_options & dgCompleteLines) && !(m_options & dgAutoSize))
        PaintCompleteLines(canvas);
}

// Draws into m_picture first and then copies it to the viewport. The picture is kept, so there is
// something to show while the data set must not be moved for drawing.
void TI_CustomDBGrid::paintViewport(const QRect &update)
{
    QPainter target(viewport());
    // The picture has the pixels of the device painted on (a scaled screen, or an image of
    // another ratio that the widget is rendered into), so the text keeps its full resolution.
    const QPaintDevice *device
        = target.paintEngine() ? target.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = device ? device->devicePixelRatio() : viewport()->devicePixelRatioF();
    const QSize size = viewport()->size();
    platform::DataSet *ds = DataSet();
    // The kept picture is usable only for the same size and pixel ratio. After a resize the grid
    // is drawn anew even with the controls disabled.
    if (ds && ds->controlsDisabled() && m_picture.fits(size, ratio)) {
        // The data set is busy with its controls disabled: show what was drawn last.
        m_picture.show(target, update);
        paintRubberOverlay(target);
        return;
    }
    m_picture.prepare(size, ratio);
    {
        // The inner block ends this painter before the picture is shown, since the image should
        // not be read while a painter is still active on it.
        QPainter painter(&m_picture.image());
        // The clip keeps a partial repaint from touching the rest of the kept picture.
        painter.setClipRect(update);
        platform::Canvas canvas(&painter);
        canvas.font().Assign(Font());
        Paint(canvas, Rect::fromQRect(update));
    }
    m_picture.show(target, update);
    // The overlay goes onto the viewport and not into the picture, so showing the picture again
    // does not bring back an outdated overlay.
    paintRubberOverlay(target);
}

void TI_CustomDBGrid::paintRubberOverlay(QPainter &target)
{
    if (!m_rubberHandler)
        return;
    platform::Canvas canvas(&target);
    canvas.font().Assign(Font());
    m_rubberHandler->PaintOverlay(*this, canvas);
}

bool TI_CustomDBGrid::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress && TabKeyForGrid(*static_cast<QKeyEvent *>(e))) {
        // With dgTabs the grid wants Tab itself, before the form's focus chain takes it.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        return true;
    }
    // Paint events of the viewport arrive through viewportEvent, so this one concerns only the
    // frame around it. Returning true keeps the base class from drawing its own frame over these
    // edges.
    if (e->type() == QEvent::Paint && (m_options & dgFlatButtons)) {
        // The flat frame: sunken outer edge left and top, raised inner edge right and bottom.
        QPainter painter(this);
        platform::Canvas canvas(&painter);
        Rect r(0, 0, width(), height());
        canvas.DrawEdge(r, platform::BDR_SUNKENOUTER, platform::BF_TOPLEFT);
        r = Rect(0, 0, width(), height());
        canvas.DrawEdge(r, platform::BDR_RAISEDINNER, platform::BF_BOTTOMRIGHT);
        return true;
    }
    return TI_CustomGrid::event(e);
}

} // namespace widgets
