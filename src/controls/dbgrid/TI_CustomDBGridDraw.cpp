// Drawing of the data-aware grid: cells, titles, indicator and marker, complete lines, the
// empty-grid message and the kept picture used while the data set's controls are disabled.
#include "controls/dbgrid/TI_CustomDBGrid.h"

#include "controls/dbgrid/AbstractRubberHandler.h"
#include "controls/dbgrid/DBGridCellColours.h"
#include "controls/dbgrid/DBGridInplaceEdit.h"
#include "controls/dbgrid/GridDataLink.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/GlyphEffects.h"
#include "platform/Canvas.h"
#include "platform/Cp1252.h"
#include "platform/DataSet.h"
#include "platform/DataSetField.h"
#include "platform/FormatSettings.h"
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

constexpr TColor kSlideTextColor = 0xFF6633;
constexpr int kIndexArrowRoom = 11; // the index arrow and its gap after the caption

} // namespace

bool TI_CustomDBGrid::GridFocused() const
{
    // The in-place editor has the focus on the grid's behalf.
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

bool TI_CustomDBGrid::ShowsSelection() const
{
    return (m_options & dgAlwaysShowSelection) || GridFocused();
}

TColor TI_CustomDBGrid::FixedLineColor() const
{
    return (m_options & dgFlatButtons) ? FixedColor() : platform::clBlack;
}

TControlStyle TI_CustomDBGrid::TitleEdgeStyle()
{
    const bool bothLines = (m_options & dgColLines) && (m_options & dgRowLines);
    const bool flat = m_options & dgFlatButtons;
    if (bothLines && platform::ColorToRGB(Color()) != platform::ColorToRGB(FixedColor()))
        return flat ? fsFlat : fcsNormal;
    return flat ? fsSingle : fsNone;
}

bool TI_CustomDBGrid::IsCellHighlighted(int, int, GridDrawState state, const std::string &)
{
    if (m_options & dgMultiSelect)
        return recordMarked();
    if (!(state & gdSelected))
        return false;
    return ShowsSelection() && (m_updateLock == 0 || (m_options & dgRowSelect) || m_baseRowSelect);
}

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
            if (at != std::string::npos && format.find('%', at + 1) == std::string::npos) {
                std::size_t end = at + 1;
                int decimals = -1;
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
                    const std::string number = platform::FloatToStrF(
                        field->asFloat(), decimals < 0 ? 2 : decimals, format[end] != 'f');
                    return format.substr(0, at) + number + format.substr(end + 1);
                }
            }
        }
        const std::size_t at = format.find("%s");
        if (at != std::string::npos)
            return format.substr(0, at) + field->displayText() + format.substr(at + 2);
    } catch (...) {
        // An unusable format shows the plain text.
        qCWarning(lcWidgets) << "Display format" << platform::Cp1252::toQString(format)
                             << "of field" << platform::Cp1252::toQString(field->fieldName())
                             << "failed:" << platform::currentExceptionText();
    }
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
    canvas.FillRect(rect);
    unsigned flags = platform::DT_NOPREFIX | platform::DT_EXPANDTABS | platform::DT_WORDBREAK
                     | platform::DT_END_ELLIPSIS | platform::DT_EDITCONTROL;
    if (alignment == taRightJustify)
        flags |= rightToLeft ? platform::DT_LEFT : platform::DT_RIGHT;
    else if (alignment == taCenter)
        flags |= platform::DT_CENTER;
    else if (rightToLeft)
        flags |= platform::DT_RIGHT;
    if (rightToLeft)
        flags |= platform::DT_RTLREADING;
    Rect box(rect.Left + dx, rect.Top + dy, rect.Right - 1, rect.Bottom - 1);
    canvas.DrawText(text, box, flags);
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
    if (rect.IsEmpty())
        return;
    TColumn *column = m_columns->Items(dataColumn);
    if (!column) {
        if (draw && fill) {
            canvas.brush().Color = FixedColor();
            canvas.brush().Style = platform::BrushStyle::Solid;
            canvas.FillRect(rect);
        }
        extent = QPoint(rect.Width(), rect.Height());
        return;
    }
    canvas.font().Assign(column->Title().Font());
    canvas.font().setColor(static_cast<TColor>(platform::ColorToRGB(canvas.font().Color())));
    canvas.brush().Color = column->Title().Color();
    canvas.brush().Style = platform::BrushStyle::Solid;
    if (fill && draw)
        canvas.FillRect(rect);
    int left = rect.Left + (pressed ? 3 : 2);
    const int top = rect.Top + 2 + (pressed ? 1 : 0);
    ImageList *images = Images();
    if (images && column->ItemIndex() != -1 && left + images->Width() < rect.Right) {
        if (draw)
            images->Draw(canvas, left, top, column->ItemIndex());
        left += images->Width() + 2;
    }
    const std::string caption = column->Title().Caption();
    const TAlignment alignment = column->Title().Alignment();
    const bool arrow = column->Indexed() && column->IndexStyle() != idxNone;
    QPoint caps(0, 0);
    int captionRight = left; // where the caption ends: the arrow follows it
    if (left < rect.Right) {
        Rect box(left, top, rect.Right - 2, rect.Bottom);
        if (alignment == taLeftJustify) {
            const QPoint end = DrawFormattedText(
                canvas, caption, box, draw, platform::DT_NOPREFIX | platform::DT_END_ELLIPSIS);
            caps = QPoint(end.x() - box.Left, end.y());
            captionRight = left + caps.x();
        } else {
            // A centred or right-aligned caption leaves the arrow its room at the right.
            if (arrow && box.Width() > kIndexArrowRoom)
                box.Right -= kIndexArrowRoom;
            DrawTitleLines(canvas, box, caption, alignment, draw, true, caps);
            const int lineLeft = alignment == taCenter ? (box.Left + box.Right - caps.x()) / 2
                                                       : box.Right - caps.x();
            captionRight = std::max(box.Left, lineLeft) + caps.x();
        }
    }
    extent = QPoint(left + caps.x() - rect.Left + 2, caps.y());
    const int room = rect.Right - left;
    if (column->Indexed() && ((arrow && caps.x() + kIndexArrowRoom < room) || !draw)) {
        if (draw && arrow) {
            const int glyph = column->IndexStyle() == idxAscending ? 7 : 8;
            m_glyphs.Draw(canvas,
                          captionRight + 1,
                          rect.Top + (rect.Height() - m_glyphs.Height()) / 2,
                          glyph);
        }
        extent.setX(extent.x() + kIndexArrowRoom);
    } else {
        extent.setX(extent.x() + 2);
    }
}

void TI_CustomDBGrid::DrawIndicatorCell(platform::Canvas &canvas,
                                        int row,
                                        const Rect &rect,
                                        int inset)
{
    TGridDataLink &link = *m_dataLink;
    const int bufferRow = row - m_titleOffset;
    if (m_recordNumbers) {
        DrawRecordNumber(canvas, row, rect);
        return;
    }
    const bool active = bufferRow == link.ActiveRecord();
    const bool marked = (m_options & dgMultiSelect) && recordMarked();
    if (!active && !marked)
        return;
    int glyph = marked ? (active ? 4 : 3) : 0;
    if (active && DataSet()->state() == platform::DataSetState::Edit)
        glyph = 1;
    else if (active && DataSet()->state() == platform::DataSetState::Insert)
        glyph = 2;
    const int x = rect.Right - m_glyphs.Width() - inset;
    const int y = rect.Top + (rect.Height() - m_glyphs.Height()) / 2;
    m_glyphs.Draw(canvas, x, y, glyph);
    m_selectedIndicatorRow = row;
}

void TI_CustomDBGrid::DrawRecordNumber(platform::Canvas &canvas, int row, const Rect &rect)
{
    platform::DataSet *ds = DataSet();
    const int recNo = m_dataLink->RecNoOfRow(row - m_titleOffset);
    canvas.font().setStyle(0);
    canvas.font().setColor(platform::clBlack);
    canvas.font().setSize(8);
    std::string number = platform::IntToStr(recNo);
    const std::string shortNumber = number.substr(number.size() - 1);
    std::string text = shortNumber;
    const int count = ds->recordCount();
    if (count != RowCount() - 1) {
        auto shorten = [](const std::string &n) { return n.size() > 2 ? n.substr(1) : n; };
        if (row == m_titleOffset && recNo != 1) {
            canvas.font().setColor(platform::clRed);
            text = "+\r\n" + shorten(number);
        } else if (row == RowCount() - 1 && recNo != count && count > row) {
            canvas.font().setColor(platform::clRed);
            text = shorten(number) + "\r\n+";
        } else if (m_slideFontIncrease > 0) {
            text = number;
        }
    } else if (m_slideFontIncrease > 0) {
        text = number;
    }
    Rect box(rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom);
    canvas.DrawText(
        text, box, platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS | platform::DT_EDITCONTROL);
}

bool TI_CustomDBGrid::DrawSlideText(platform::Canvas &canvas,
                                    TColumn &column,
                                    const Rect &rect,
                                    const std::string &text,
                                    GridDrawState state)
{
    if (!OnDrawSlideText || m_slideFontIncrease <= 0 || m_slideRowHeight <= 0)
        return false;
    canvas.FillRect(rect);
    Rect bottom(rect.Left + m_slideMargin,
                rect.Bottom - m_slideRowHeight,
                rect.Right - m_slideMargin,
                rect.Bottom);
    OnDrawSlideText(*this, canvas, column.Field(), bottom, text, state, false, rect);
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
    const platform::Font saved = canvas.font();
    const int maxHeight = static_cast<int>(std::lround(top.Height() * 0.8));
    int size = canvas.font().Size() + m_slideFontIncrease - 1;
    platform::Font probe = canvas.font();
    probe.setSize(size);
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
    if (platform::ColorToRGB(canvas.brush().Color) != platform::ColorToRGB(Color())) {
        const TColor brush = canvas.brush().Color;
        canvas.brush().Color = Color();
        canvas.FillRect(Rect(rect.Left, rect.Bottom - 2, rect.Right, rect.Bottom));
        canvas.brush().Color = brush;
    }
    return true;
}

void TI_CustomDBGrid::DrawCell(
    platform::Canvas &canvas, int col, int row, const Rect &rect, GridDrawState state)
{
    try {
        canvas.brush().Style = platform::BrushStyle::Solid;
        if (Loading()) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        const TControlStyle style = TitleEdgeStyle();
        const bool pressed = row < m_titleOffset && col == PressedTitle();
        const int dataCol = GridToDataColumn(col);
        const int bufferRow = row - m_titleOffset;
        const bool bothLines = (m_options & dgColLines) && (m_options & dgRowLines);
        const bool fixed = state & gdFixed;
        Rect inner = rect;
        int inset = 2;
        if (fixed && bothLines) {
            inner = rect.Inflated(-1, -1);
            inset = 1;
        }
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
                if (link.Active() && bufferRow < link.RecordCount()) {
                    std::optional<platform::DataSet::DisplayRecord> shown;
                    ShowRecordOfRow(bufferRow, shown);
                    DrawIndicatorCell(canvas, row, inner, inset);
                }
                frame(false);
            } else if (indicator) {
                if (m_headerGlyph) {
                    const int shift = (m_clipPopupOpen && bothLines) ? 1 : 0;
                    m_glyphs.Draw(canvas,
                                  inner.Left + (inner.Width() - m_glyphs.Width()) / 2 + shift,
                                  inner.Top + (inner.Height() - m_glyphs.Height()) / 2 + shift,
                                  6);
                }
                frame(m_clipPopupOpen);
            } else if (bufferRow < 0) {
                m_glyphs.Draw(canvas,
                              inner.Left + (inner.Width() - m_glyphs.Width()) / 2,
                              inner.Top + (inner.Height() - m_glyphs.Height()) / 2 - 1,
                              10);
                frame(false);
            } else {
                // The marker cell of a record row: a check mark for a marked record.
                if (link.Active() && bufferRow < link.RecordCount()) {
                    std::optional<platform::DataSet::DisplayRecord> shown;
                    if (ShowRecordOfRow(bufferRow, shown) && recordMarked())
                        m_glyphs.Draw(canvas,
                                      inner.Right - 11,
                                      inner.Top + (inner.Height() - m_glyphs.Height()) / 2,
                                      5);
                }
                frame(pressed);
            }
            return;
        }

        TColumn *column = m_columns->Items(dataCol);
        if (!column)
            return;
        if (bufferRow < 0) {
            if (!column->Showing())
                return;
            QPoint extent;
            DrawTitleCell(canvas, dataCol, extent, true, true, pressed, rect, row);
            frame(pressed);
            return;
        }
        if (!link.Active() || bufferRow >= link.RecordCount()) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        std::optional<platform::DataSet::DisplayRecord> shown;
        if (!ShowRecordOfRow(bufferRow, shown)) {
            canvas.brush().Color = Color();
            canvas.FillRect(rect);
            return;
        }
        if (!column->Showing())
            return;

        if (col < FixedCols()) {
            canvas.font().Assign(column->Title().Font());
            canvas.brush().Color = column->Title().Color();
        } else {
            canvas.font().Assign(column->Font());
            canvas.brush().Color = column->Color();
        }
        std::string text = CellText(*column);
        const bool highlight = IsCellHighlighted(col, row, state, text);
        DBGridCellColours::Cell look;
        look.highlightRow = (m_options & dgHighlightRow) && ShowsSelection();
        look.activeRow = bufferRow == link.ActiveRecord();
        look.dataColumn = col >= FixedCols();
        look.highlighted = highlight;
        look.multiSelect = m_options & dgMultiSelect;
        look.alwaysShowSelection = m_options & dgAlwaysShowSelection;
        look.focused = GridFocused();
        look.listLook = m_listLook;
        look.enabled = isEnabled();
        const DBGridCellColours::Colours colours = DBGridCellColours::of(look);
        if (colours.brush)
            canvas.brush().Color = *colours.brush;
        if (colours.font)
            canvas.font().setColor(*colours.font);
        const bool selected = colours.selected;
        const bool focused = colours.focused;

        GridDrawState cellState = state;
        if (selected)
            cellState |= gdSelected;
        if (m_cellDefaultDrawing && rect.Width() > 0) {
            platform::DataSet *ds = DataSet();
            if (ds && ds->active() && OnDrawColumn) {
                const TColor fontColor = canvas.font().Color();
                const TColor brushColor = canvas.brush().Color;
                OnDrawColumn(*ds, canvas, *column);
                // Selection colours win over the event's; its font style stays.
                if (selected) {
                    canvas.font().setColor(fontColor);
                    canvas.brush().Color = brushColor;
                }
            }
            if (ds && ds->active() && m_rubberHandler)
                m_rubberHandler->PrepareCellColors(*this, *column, focused, selected, *ds, canvas);
            if (ds && ds->active() && OnDrawColumn2)
                OnDrawColumn2(*ds, canvas, *column, rect, cellState);
            if (OnDrawTextFormat)
                OnDrawTextFormat(column->Field(), text);
            bool drawn = DrawSlideText(canvas, *column, rect, text, cellState);
            if (!drawn && OnDrawRichText)
                OnDrawRichText(canvas, column->Field(), rect, text, drawn, cellState);
            if (!drawn)
                WriteText(canvas,
                          rect,
                          2,
                          2,
                          text,
                          column->Alignment(),
                          layoutDirection() == Qt::RightToLeft,
                          column->WordBreak());
        }
        if (!column->IsStored() && OnDrawDataCell)
            OnDrawDataCell(*this, rect, column->Field(), cellState);
        if (OnDrawColumnCell)
            OnDrawColumnCell(*this, rect, dataCol, *column, cellState);
        shown.reset();
        if (m_cellDefaultDrawing && selected && ShowsSelection() && !(m_options & dgRowSelect)
            && !m_baseRowSelect && m_updateLock == 0 && !(m_options & dgHighlightRow) && focused
            && GridFocused())
            canvas.DrawFocusRect(rect);
    } catch (...) {
        // A cell that cannot be drawn stays as it is; the rest of the grid is drawn.
        qCWarning(lcWidgets) << "Drawing cell" << col << row << "of grid" << objectName()
                             << "failed:" << platform::currentExceptionText();
    }
}

void TI_CustomDBGrid::PaintCompleteLines(platform::Canvas &canvas)
{
    const GridAxisInfo h = core().HorzInfo();
    const GridAxisInfo v = core().VertInfo();
    const int right = h.GridExtent;
    if (h.GridBoundary >= right)
        return;
    const TControlStyle style = TitleEdgeStyle();
    const TColor rowLine = platform::ColorToRGB(Color()) == 0xC0C0C0 ? 0x808080 : 0xC0C0C0;
    const bool rowLines = m_options & dgRowLines;
    const int lw = v.EffectiveLineWidth;
    TColumn *last = m_columns->Count() > 0 ? m_columns->Items(m_columns->Count() - 1) : nullptr;
    int y = 0;
    for (int row = 0; row < RowCount() && y < v.GridExtent; ++row) {
        if (row >= m_titleOffset && row < TopRow()) {
            continue;
        }
        const int height = RowHeights(row);
        Rect area(h.GridBoundary, y, right, y + height);
        canvas.brush().Style = platform::BrushStyle::Solid;
        if (row < m_titleOffset) {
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
            const bool showsRow
                = ((m_options & dgRowSelect) || m_baseRowSelect || (m_options & dgHighlightRow))
                  && ShowsSelection();
            canvas.brush().Color = Color();
            if (current && showsRow)
                canvas.brush().Color = DBGridCellColours::selectionBrush(
                    GridFocused(), m_options & dgAlwaysShowSelection, m_listLook);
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
        y += height + lw;
    }
    if (y < v.GridExtent) {
        canvas.brush().Color = Color();
        canvas.FillRect(Rect(h.GridBoundary, y, right, v.GridExtent));
    }
}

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

bool TI_CustomDBGrid::ShowRecordOfRow(int bufferRow,
                                      std::optional<platform::DataSet::DisplayRecord> &single)
{
    const TGridDataLink &link = *m_dataLink;
    return m_rowWindow.show(
        *DataSet(), {link.RecNoOfRow(0), link.ActiveRecord()}, bufferRow, single);
}

void TI_CustomDBGrid::Paint(platform::Canvas &canvas, const Rect &update)
{
    if (!HasData()) {
        PaintEmptyGrid(canvas, Rect(0, 0, viewport()->width(), viewport()->height()));
        return;
    }
    // One positioning per painted row: the cells of a row share it, and the data set goes
    // back to its current record once, at the end.
    const DBGridRowWindow::Paint rows(m_rowWindow, m_dataLink->Active() ? DataSet() : nullptr);
    TI_CustomGrid::Paint(canvas, update);
    if ((m_options & dgCompleteLines) && !(m_options & dgAutoSize))
        PaintCompleteLines(canvas);
}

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
    if (ds && ds->controlsDisabled() && m_picture.fits(size, ratio)) {
        // The data set is busy with its controls disabled: show what was drawn last.
        m_picture.show(target, update);
        paintRubberOverlay(target);
        return;
    }
    m_picture.prepare(size, ratio);
    {
        QPainter painter(&m_picture.image());
        painter.setClipRect(update);
        platform::Canvas canvas(&painter);
        canvas.font().Assign(Font());
        Paint(canvas, Rect::fromQRect(update));
    }
    m_picture.show(target, update);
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
