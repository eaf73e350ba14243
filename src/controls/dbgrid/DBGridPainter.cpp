/*
 * Draws title, record and indicator cells, asking the paint source for fonts, colours and glyphs
 * and taking the state of each cell from the caller. The painter keeps nothing between calls
 * except its reference to the source, which must outlive it. Font and brush changes are left on
 * the canvas, so a later call starts from whatever the previous one set. Title drawing doubles as
 * measuring, which is why positions are worked out even when nothing is painted.
 */
#include "controls/dbgrid/DBGridPainter.h"

#include "controls/grid/TI_CustomGrid.h"
#include "controls/paint/FormattedText.h"
#include "controls/paint/ImageList.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>

namespace widgets {

using platform::Rect;
using platform::TColor;

namespace {

// Glyphs of the grid's list.
enum Glyph : int {
    // The values are image indexes handed to ImageList::Draw, so they must follow the order of the
    // pictures in the list that paintGlyphs returns.
    kCurrent = 0,
    kEditing = 1,
    kInserting = 2,
    kMarked = 3,
    kMarkedCurrent = 4,
    kCheck = 5,
    kColumnChooser = 6,
    kAscending = 7,
    kDescending = 8,
    kMarkerTitle = 10,
};

} // namespace

void DBGridPainter::writeText(platform::Canvas &canvas,
                              const Rect &rect,
                              int dx,
                              int dy,
                              std::string_view text,
                              TAlignment alignment,
                              bool rightToLeft)
{
    // Uses the brush already on the canvas, so the caller sets the cell's colour before the call.
    canvas.FillRect(rect);
    unsigned flags = platform::DT_NOPREFIX | platform::DT_EXPANDTABS | platform::DT_WORDBREAK
                     | platform::DT_END_ELLIPSIS | platform::DT_EDITCONTROL;
    // Right-to-left layout mirrors the sides: a right-justified column is written at the left and
    // a left-justified one at the right, while centred text stays centred.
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

// Works from left to right: picture, caption, arrow. The variable left moves past the picture, and
// the caption's measured size in caps then decides both the arrow's place and the extent.
void DBGridPainter::drawTitleCell(platform::Canvas &canvas,
                                  int dataColumn,
                                  const Rect &rect,
                                  bool draw,
                                  bool fill,
                                  bool pressed,
                                  QPoint &extent) const
{
    // The extent keeps the caller's value here, so it should be initialised before the call.
    if (rect.IsEmpty())
        return;
    DBGridTitleLook title;
    if (!m_source.titleLook(dataColumn, title)) {
        if (draw && fill) {
            canvas.brush().Color = m_source.fixedColour();
            canvas.brush().Style = platform::BrushStyle::Solid;
            canvas.FillRect(rect);
        }
        extent = QPoint(rect.Width(), rect.Height());
        return;
    }
    if (title.font)
        canvas.font().Assign(*title.font);
    canvas.font().setColor(static_cast<TColor>(platform::ColorToRGB(canvas.font().Color())));
    canvas.brush().Color = title.color;
    canvas.brush().Style = platform::BrushStyle::Solid;
    if (fill && draw)
        canvas.FillRect(rect);
    // A pressed title shifts its picture and caption one pixel right and down.
    int left = rect.Left + (pressed ? 3 : 2);
    const int top = rect.Top + 2 + (pressed ? 1 : 0);
    const ImageList *images = m_source.titleImages();
    // A picture that would reach the right edge is skipped whole, and the caption takes its room.
    if (images && title.imageIndex != -1 && left + images->Width() < rect.Right) {
        if (draw)
            images->Draw(canvas, left, top, title.imageIndex);
        // Advances when only measuring too, so that the extent includes the picture.
        left += images->Width() + 2;
    }
    const bool arrow = title.indexed && title.indexStyle != idxNone;
    QPoint caps(0, 0);
    int captionRight = left; // where the caption ends: the arrow follows it
    if (left < rect.Right) {
        Rect box(left, top, rect.Right - 2, rect.Bottom);
        if (title.alignment == taLeftJustify) {
            const QPoint end = DrawFormattedText(canvas,
                                                 title.caption,
                                                 box,
                                                 draw,
                                                 platform::DT_NOPREFIX | platform::DT_END_ELLIPSIS);
            // The returned point is an absolute x position, so the box's left edge is taken off to
            // get a width.
            caps = QPoint(end.x() - box.Left, end.y());
            captionRight = left + caps.x();
        } else {
            // A centred or right-aligned caption leaves the arrow its room at the right.
            if (arrow && box.Width() > kIndexArrowRoom)
                box.Right -= kIndexArrowRoom;
            TI_CustomGrid::DrawTitleLines(
                canvas, box, title.caption, title.alignment, draw, true, caps);
            // Works out where the caption starts, since DrawTitleLines gives only its size. With a
            // box from 2 to 87 and a caption 30 wide, a centred one starts at 29 and ends at 59, a
            // right-aligned one ends at 87. The max below keeps a caption wider than the box from
            // starting before its left edge.
            const int lineLeft = title.alignment == taCenter ? (box.Left + box.Right - caps.x()) / 2
                                                             : box.Right - caps.x();
            captionRight = std::max(box.Left, lineLeft) + caps.x();
        }
    }
    extent = QPoint(left + caps.x() - rect.Left + 2, caps.y());
    const int room = rect.Right - left;
    // Measuring reserves the arrow's room for each indexed title, even one without a current
    // arrow, so the measured width does not change when the arrow appears. Drawing needs the room
    // to be there: a caption of 40 in a room of 98 passes, as 51 is less than 98. With left at 2
    // from the cell's edge, that caption gives an extent of 44 + 11 = 55.
    if (title.indexed && ((arrow && caps.x() + kIndexArrowRoom < room) || !draw)) {
        if (draw && arrow) {
            const ImageList &glyphs = m_source.paintGlyphs();
            glyphs.Draw(canvas,
                        captionRight + 1,
                        rect.Top + (rect.Height() - glyphs.Height()) / 2,
                        title.indexStyle == idxAscending ? kAscending : kDescending);
        }
        extent.setX(extent.x() + kIndexArrowRoom);
    } else {
        extent.setX(extent.x() + 2);
    }
}

// Colours are applied in layers: the column's look first, then the cell's colour decision over it,
// then whatever beforeText changes. The text is passed by value, so the event edits a copy that
// writeText then uses.
void DBGridPainter::drawRecordCell(platform::Canvas &canvas,
                                   const RecordCell &cell,
                                   const Rect &rect,
                                   GridDrawState state,
                                   std::string text,
                                   CellEvents &events) const
{
    const DBGridCellLook look = m_source.cellLook(cell.dataColumn, cell.fixedColumn);
    if (look.font)
        canvas.font().Assign(*look.font);
    canvas.brush().Color = look.color;
    const DBGridCellColours::Colours colours = DBGridCellColours::of(cell.colours);
    if (colours.brush)
        canvas.brush().Color = *colours.brush;
    if (colours.font)
        canvas.font().setColor(*colours.font);
    GridDrawState cellState = state;
    // Selection is only ever added; a gdSelected flag passed in by the caller stays set.
    if (colours.selected)
        cellState |= gdSelected;
    if (cell.defaultDrawing && rect.Width() > 0) {
        if (!events.beforeText(canvas, rect, text, cellState, colours.selected, colours.focused))
            writeText(canvas, rect, 2, 2, text, look.alignment, m_source.rightToLeft());
    }
    // Called for a cell of zero width as well. The focus frame comes after it, so that the event's
    // own drawing cannot cover the frame.
    events.afterCell(canvas, rect, cellState);
    if (cell.defaultDrawing && colours.selected && cell.cellFocusFrame && colours.focused
        && cell.colours.focused)
        canvas.DrawFocusRect(rect);
}

bool DBGridPainter::drawIndicator(platform::Canvas &canvas,
                                  const Indicator &indicator,
                                  const Rect &rect,
                                  int inset) const
{
    if (!indicator.active && !indicator.marked)
        return false;
    // An edit or insert state replaces this choice, but only on the active row; a marked row
    // elsewhere keeps its mark whatever the state is.
    int glyph = indicator.marked ? (indicator.active ? kMarkedCurrent : kMarked) : kCurrent;
    if (indicator.active && indicator.state == platform::DataSetState::Edit)
        glyph = kEditing;
    else if (indicator.active && indicator.state == platform::DataSetState::Insert)
        glyph = kInserting;
    const ImageList &glyphs = m_source.paintGlyphs();
    glyphs.Draw(canvas,
                rect.Right - glyphs.Width() - inset,
                rect.Top + (rect.Height() - glyphs.Height()) / 2,
                glyph);
    return true;
}

void DBGridPainter::drawRecordNumber(platform::Canvas &canvas,
                                     const RecordNumber &number,
                                     const Rect &rect) const
{
    canvas.font().setStyle(0);
    canvas.font().setColor(platform::clBlack);
    canvas.font().setSize(8);
    const std::string digits = platform::IntToStr(number.recNo);
    // Narrow cells show the last digit; the first and last rows mark more records beyond.
    std::string text = digits.substr(digits.size() - 1);
    // The last row's index equals the number of record rows when there is one title row. With 11
    // rows it is 10, and a record count of exactly 10 means that the records fill the view and no
    // plus sign is needed.
    const int lastRow = number.rowCount - 1;
    if (number.recordCount != lastRow) {
        // Drops the leading digit of numbers longer than two digits to save width: 123 becomes 23,
        // 1234 becomes 234, and 12 stays.
        auto shorten = [](const std::string &n) { return n.size() > 2 ? n.substr(1) : n; };
        // The first record row shows a plus above its number unless it holds record 1; record 123
        // there reads as a plus over 23.
        if (number.row == number.titleRows && number.recNo != 1) {
            canvas.font().setColor(platform::clRed);
            text = "+\r\n" + shorten(digits);
        } else if (number.row == lastRow && number.recNo != number.recordCount
                   && number.recordCount > number.row) {
            // Reached on the bottom row while later records exist, with the plus below the number.
            canvas.font().setColor(platform::clRed);
            text = shorten(digits) + "\r\n+";
        } else if (number.wholeNumber) {
            text = digits;
        }
    } else if (number.wholeNumber) {
        text = digits;
    }
    Rect box(rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom);
    canvas.DrawText(
        text, box, platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS | platform::DT_EDITCONTROL);
}

void DBGridPainter::drawIndicatorTitle(platform::Canvas &canvas, const Rect &rect, int shift) const
{
    const ImageList &glyphs = m_source.paintGlyphs();
    // The shift is added to both axes, so the glyph moves diagonally.
    glyphs.Draw(canvas,
                rect.Left + (rect.Width() - glyphs.Width()) / 2 + shift,
                rect.Top + (rect.Height() - glyphs.Height()) / 2 + shift,
                kColumnChooser);
}

void DBGridPainter::drawMarkerTitle(platform::Canvas &canvas, const Rect &rect) const
{
    const ImageList &glyphs = m_source.paintGlyphs();
    glyphs.Draw(canvas,
                rect.Left + (rect.Width() - glyphs.Width()) / 2,
                rect.Top + (rect.Height() - glyphs.Height()) / 2 - 1,
                kMarkerTitle);
}

void DBGridPainter::drawMarkerCheck(platform::Canvas &canvas, const Rect &rect) const
{
    const ImageList &glyphs = m_source.paintGlyphs();
    // Placed at a fixed 11 pixels from the right edge, and centred only vertically.
    glyphs.Draw(canvas, rect.Right - 11, rect.Top + (rect.Height() - glyphs.Height()) / 2, kCheck);
}

} // namespace widgets
