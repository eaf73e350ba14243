// The typed grid's painting: data cells by row mark, title cells and row codes on the gradient,
// the second line with its marker and clip marker, and the two drag pictures.
#include "controls/grid/GridFontScaling.h"
#include "controls/paint/GlyphEffects.h"
#include "controls/stringgrid/RowMarks.h"
#include "controls/stringgrid/TDataGrid.h"
#include "core/TextUtils.h"
#include "platform/FlagScope.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>

namespace widgets {

using platform::Rect;

namespace {

using rowmarks::kCode129;
// Colours hold blue in the high byte and red in the low one, so 0x00FFFF is green plus red, a
// yellow.
constexpr platform::TColor kGreen = 0x00FF00;
constexpr platform::TColor kYellow = 0x00FFFF;
// A line on a row ends in an arrowhead when its cell ends this close to the grid's right edge.
constexpr int kArrowZone = 25;

// A position past the end reads as '\0', so a short mark string such as "t" simply has no second,
// third or fourth mark and callers need no length check.
char charAt(const std::string &text, std::size_t index)
{
    return index < text.size() ? text[index] : '\0';
}

unsigned alignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return platform::DT_RIGHT;
    case taCenter:
        return platform::DT_CENTER;
    default:
        return platform::DT_LEFT;
    }
}

// find_first_not_of gives npos for an empty string too, so empty counts as blank.
bool blank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Texts written by users may hold "&": they are shown as they are, never as accelerators.
constexpr unsigned kCellText = platform::DT_WORDBREAK | platform::DT_END_ELLIPSIS
                               | platform::DT_EXPANDTABS | platform::DT_NOPREFIX;

} // namespace

// Starts from the stored text and returns it unchanged unless the column has a mask and the row's
// mark allows formatting. The stored cell is not altered, so painting and accessibility can ask
// for this text at any time.
std::string TDataGrid::DisplayText(int col, int row)
{
    std::string text = GetCellText(col, row);
    // Blank cells leave here, before the number branch, which would otherwise turn them into a
    // formatted 0.
    if (!m_columns || col < 0 || col >= m_columns->Count() || blank(text))
        return text;
    DataGrid::TColumn &column = m_columns->GetColumn(col);
    const std::string &mask = column.DisplayMask();
    if (mask.empty())
        return text;
    // Column 0 holds the row's marks; the first character decides about formatting.
    const std::string first = GetCellText(0, row);
    const char mark = charAt(first, 0);
    // Rows without a mark and rows marked 'd' or '*' are formatted. For 't' the handler decides,
    // and any other mark shows the stored text.
    bool format = mark == '\0' || mark == 'd' || mark == '*';
    if (mark == 't' && OnForceFormatThisCell) {
        // Starts as false, so a handler that leaves the flag alone gets the stored text.
        bool force = false;
        OnForceFormatThisCell(col, row, force);
        format = force;
    }
    if (!format)
        return text;
    switch (column.Format()) {
    case cfNumber:
    case cfcombo:
        // Text that does not read as a number is formatted as 0, whereas a date that cannot be
        // read keeps its stored text.
        return platform::FormatFloat(mask, platform::TryStrToFloat(text).value_or(0));
    case cfDate:
        if (const auto when = platform::TryStrToDateTime(text))
            return platform::FormatDateTime(mask, *when);
        return text;
    default:
        return text;
    }
}

// The answer holds for the latest run of fitSecondLineHeights, which rebuilds the list for the
// rows on screen; a row scrolled out of view reports false.
bool TDataGrid::SecondLineClipped(int row) const
{
    return std::find(m_clippedRows.begin(), m_clippedRows.end(), row) != m_clippedRows.end();
}

// ---- row heights from the second lines

int TDataGrid::secondLineWidth() const
{
    // The right end is clamped to no less than the left one, so a reversed range shrinks to a
    // single column: with 5 columns, a left end of 3 and a right end of 1 both become 3.
    const int leftCol = std::clamp(LeftStartSecond(), 0, ColCount() - 1);
    const int rightCol = std::clamp(RightEndSecond(), leftCol, ColCount() - 1);
    int width = 2; // one pixel out on either side
    // Grid lines count between the columns but not after the last. Widths of 50, 60 and 70 with a
    // line of 1 give 2 + 180 + 2 = 184. A negative width counts as 0.
    for (int col = leftCol; col <= rightCol; ++col)
        width += std::max(0, ColWidths(col)) + (col < rightCol ? GridLineWidth() : 0);
    return width;
}

// Measures the long text as DrawRowOverlay will draw it and adds the first line's height. The
// canvas font is left set to the second line's font, so callers must set their own before drawing.
int TDataGrid::secondLineHeight(platform::Canvas &canvas, int row, bool &clipped)
{
    clipped = false;
    const bool mark = RowHasMark(row);
    const std::string text = GetCellText(-2, row);
    if (text.empty() && !mark)
        return 0;
    const int markWidth = mark ? LongTextMarker->Width() : 0;
    const int markHeight = mark ? LongTextMarker->Height() : 0;
    // A mark without text needs room for the marker alone, below the first line.
    if (text.empty())
        return markHeight + DefaultRowHeight();
    canvas.font().Assign(SecondFont());
    // The 4 are the margins of 2 on each side that DrawRowOverlay leaves, and the marker takes its
    // width from the text as well. If the two places differ, the text wraps differently from what
    // was measured. The lower bound of 1 keeps the measuring width positive in very narrow grids.
    Rect measure(0, 0, std::max(1, secondLineWidth() - 4 - markWidth), 0);
    const std::string shown = text.substr(0, kSecondLineChars);
    canvas.DrawText(shown,
                    measure,
                    platform::DT_CALCRECT | platform::DT_WORDBREAK | platform::DT_EXPANDTABS
                        | platform::DT_NOPREFIX);
    // With a default height of 17, a text 40 high needs 40 + 17 + 10 = 67, which passes a limit of
    // 100. A text 90 high needs 117 and is clipped to 100.
    const int needed
        = std::max(measure.Height() + DefaultRowHeight() + 10, markHeight + DefaultRowHeight());
    if (needed <= m_maxSecondHeight)
        return needed;
    clipped = true;
    // The marker is not cut: where it needs more than the limit, the row exceeds the limit.
    return std::max(m_maxSecondHeight, markHeight + DefaultRowHeight());
}

bool TDataGrid::fitSecondLineHeights(platform::Canvas &canvas)
{
    // Cleared before the early return, so that switching the second line off leaves no row listed
    // as clipped.
    m_clippedRows.clear();
    if (!UseSecondLine())
        return false;
    bool changed = false;
    const GridAxisInfo v = core().VertInfo();
    const int bottom = viewport()->height();
    int y = v.FixedBoundary;
    // Walks down from the top row until the client area is full. The step uses the height after
    // the change, so rows pushed out of view by a grown one are not measured.
    for (int row = TopRow(); row < RowCount() && y < bottom; ++row) {
        bool clipped = false;
        int wanted = secondLineHeight(canvas, row, clipped);
        if (clipped)
            m_clippedRows.push_back(row);
        // As the row will store it, so that a height out of range cannot repaint for ever.
        if (wanted > 0)
            wanted = std::clamp(wanted, DefaultRowHeight(), kMaxRowHeight);
        // A row that asks for 0 keeps its height, so one whose long text was emptied is not shrunk
        // here. Equal heights are skipped, because a reported change makes Paint redraw the whole
        // client area.
        if (wanted > 0 && wanted != RowHeights(row)) {
            setRowHeights(row, wanted);
            changed = true;
        }
        y += RowHeights(row) + v.EffectiveLineWidth;
    }
    return changed;
}

// ---- painting

void TDataGrid::Paint(platform::Canvas &canvas, const Rect &update)
{
    // Rows take the height their second lines ask for before anything is drawn; a changed
    // height moves every row below it, so the whole client area is painted then.
    if (fitSecondLineHeights(canvas)) {
        T_StringGrid::Paint(canvas, Rect(0, 0, viewport()->width(), viewport()->height()));
        return;
    }
    T_StringGrid::Paint(canvas, update);
}

QString TDataGrid::AccessibleGridText(int col, int row)
{
    // Columns the collection does not cover have no title or mask, so the base grid's text serves
    // for them.
    if (!m_columns || col >= m_columns->Count())
        return T_StringGrid::AccessibleGridText(col, row);
    if (row < FixedRows()) {
        const std::string caption = m_columns->GetColumn(col).Title().GetCaption();
        return caption.empty() ? T_StringGrid::AccessibleGridText(col, row)
                               : platform::Cp1252::toQString(caption);
    }
    return platform::Cp1252::toQString(DisplayText(col, row));
}

void TDataGrid::DrawCell(
    platform::Canvas &canvas, int col, int row, const Rect &rect, GridDrawState state)
{
    // The title row is tested before column 0, so the corner cell is drawn as a title and not as a
    // row code.
    if (m_columns && col < m_columns->Count()) {
        if (row < FixedRows())
            drawTitleCell(canvas, col, row, rect);
        else if (col == 0)
            drawRowCode(canvas, row, rect);
        else if (col < FixedCols())
            DrawGradient(canvas, GradientStartColor, GradientEndColor, 20, rect, false);
        else
            drawDataCell(canvas, col, row, rect, state);
    } else {
        PaintCellBackground(canvas, rect, state);
    }
    // The drawing is done: the event is all that is left of the string grid's.
    platform::FlagScope done(m_cellBackgroundDone);
    T_DrawGrid::DrawCell(canvas, col, row, rect, state);
}

void TDataGrid::drawTitleCell(platform::Canvas &canvas, int col, int row, const Rect &rect)
{
    DrawGradient(canvas, GradientStartColor, GradientEndColor, 20, rect, false);
    DataGrid::TColumnTitle &title = m_columns->GetColumn(col).Title();
    // A title without a caption shows the text stored in the title row's cell.
    std::string caption = title.GetCaption();
    if (caption.empty())
        caption = GetCellText(col, row);
    canvas.font().Assign(title.GetFont());
    // Text is drawn with a clear brush so that it does not wipe out the gradient; FrameRect needs
    // the solid one again.
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect text(rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2);
    canvas.DrawText(caption, text, kCellText | alignmentFlags(title.Alignment()));
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.brush().Color = kTitleFrameColor;
    canvas.FrameRect(rect);
}

// The text of column 0 is not printed but read by position: character 0 chooses the letter or
// bracket, 1 a green ground, 2 a line, 3 a yellow ground. For "*hp" the cell turns green, gets a
// navy S and a red line across it.
void TDataGrid::drawRowCode(platform::Canvas &canvas, int row, const Rect &rect)
{
    DrawGradient(canvas, GradientStartColor, GradientEndColor, 20, rect, false);
    const std::string first = GetCellText(0, row);
    const char mark = charAt(first, 0);
    canvas.brush().Style = platform::BrushStyle::Solid;
    if (charAt(first, 1) == 'h') {
        canvas.brush().Color = kGreen;
        canvas.FillRect(rect);
    }
    // Painted after the green, so yellow wins in a row that has both marks.
    if (charAt(first, 3) == 'j') {
        canvas.brush().Color = kYellow;
        canvas.FillRect(rect);
    }
    // Letter and line stay level with the cells' first line when a second line makes the row
    // taller; the bracket spans the full height instead.
    const Rect line(
        rect.Left, rect.Top, rect.Right, std::min(rect.Bottom, rect.Top + DefaultRowHeight()));
    if (mark == kCode129) {
        // A bracket open to the right.
        canvas.pen().Color = kNavy;
        canvas.pen().Style = platform::PenStyle::Solid;
        canvas.Polyline({QPoint(rect.Right - 2, rect.Top + 1),
                         QPoint(rect.Left + 1, rect.Top + 1),
                         QPoint(rect.Left + 1, rect.Bottom - 2),
                         QPoint(rect.Right - 2, rect.Bottom - 2)});
    } else {
        const char *letter = mark == '*'   ? "S"
                             : mark == '-' ? "-"
                             : mark == 'a' ? "A"
                             : mark == 'd' ? "D"
                             : mark == 't' ? "Z"
                                           : nullptr;
        if (letter) {
            platform::Font &font = canvas.font();
            font.Assign(platform::Font());
            font.setName(platform::DefaultFontName);
            font.setColor(kNavy);
            // At 96 pixels per inch the size is 8. Otherwise it follows column 0's font, one
            // smaller but at least 8, and drops by one more if a "W" does not fit: font size 11
            // gives 10, or 9 in a narrow column.
            int size = 8;
            if (GridScreenPixelsPerInch() != 96) {
                size = std::max(8, m_columns->GetColumn(0).GetFont().Size() - 1);
                // The size must be set before TextWidth, which measures with the canvas's font.
                font.setSize(size);
                if (canvas.TextWidth("W") > ColWidths(0) - 3)
                    --size;
            }
            font.setSize(mark == '-' ? size + 4 : size);
            canvas.brush().Style = platform::BrushStyle::Clear;
            Rect where = line;
            canvas.DrawText(letter,
                            where,
                            platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE
                                | platform::DT_NOPREFIX);
            canvas.brush().Style = platform::BrushStyle::Solid;
        }
    }
    const char line3 = charAt(first, 2);
    if (line3 == 'p' || line3 == 'g') {
        canvas.pen().Color = line3 == 'p' ? platform::clRed : kGreen;
        canvas.pen().Style = platform::PenStyle::Solid;
        const int y = line.Top + line.Height() / 2;
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(rect.Right, y);
    }
}

void TDataGrid::drawDataCell(
    platform::Canvas &canvas, int col, int row, const Rect &rect, GridDrawState state)
{
    DataGrid::TColumn &column = m_columns->GetColumn(col);
    const std::string first = GetCellText(0, row);
    const char mark = charAt(first, 0);
    // The focused cell of a selection is drawn without highlight unless goDrawFocusSelected or
    // goRowSelect is on. Fixed cells need no test, as DrawCell sends them elsewhere.
    const bool highlighted
        = (state & gdSelected)
          && (!(state & gdFocused) || Options().contains(TGridOption::goDrawFocusSelected)
              || Options().contains(TGridOption::goRowSelect));
    platform::Font &font = canvas.font();
    // Assign replaces the whole font, so the mark's weight and colour have to be applied after it.
    font.Assign(column.GetFont());
    rowmarks::applyWeight(font, mark);
    canvas.brush().Style = platform::BrushStyle::Solid;
    if (highlighted) {
        // The highlight stays on odd rows too: its text colour is unreadable on the odd-row
        // colour.
        canvas.brush().Color = platform::clHighlight;
        font.setColor(platform::clHighlightText);
    } else {
        // The stripe goes by the row index, so the column's own colour shows on even rows.
        canvas.brush().Color = row % 2 == 1 ? kOddRowColor : column.Color();
        rowmarks::applyColour(font, mark);
    }
    canvas.FillRect(rect);
    const Rect firstLine(
        rect.Left, rect.Top, rect.Right, std::min(rect.Bottom, rect.Top + DefaultRowHeight()));
    const std::string text = DisplayText(col, row);
    // Empty cells get neither frame nor text, just the ground.
    if (!text.empty()) {
        canvas.brush().Color = kCellFrameColor;
        canvas.FrameRect(firstLine);
        canvas.brush().Style = platform::BrushStyle::Clear;
        // Wrapped text ends at the first line's bottom, since the space below belongs to the
        // second line.
        Rect where(rect.Left + 2, rect.Top + 2, rect.Right - 2, firstLine.Bottom);
        canvas.DrawText(text, where, kCellText | alignmentFlags(column.Alignment()));
        canvas.brush().Style = platform::BrushStyle::Solid;
    }
    const char line = charAt(first, 2);
    if (line == 'p' || line == 'g') {
        const platform::TColor color = line == 'p' ? platform::clRed : kGreen;
        canvas.pen().Color = color;
        canvas.pen().Style = platform::PenStyle::Solid;
        const int y = rect.Top + 2;
        // In a viewport 600 wide, a cell whose right edge is at 575 or beyond gets the arrowhead.
        // The line then stops 5 short of the edge, under the head, so it does not stick out at the
        // tip.
        const bool arrow = rect.Right >= viewport()->width() - kArrowZone;
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(arrow ? rect.Right - 5 : rect.Right, y);
        if (arrow) {
            canvas.brush().Color = color;
            canvas.Polygon({QPoint(rect.Right - 6, rect.Top),
                            QPoint(rect.Right - 2, y),
                            QPoint(rect.Right - 6, y + 2)});
        }
    }
}

// Draws across several columns, so it works from SecondLineRect and leaves the passed top unused.
void TDataGrid::DrawRowOverlay(platform::Canvas &canvas, int row, int, const Rect &update)
{
    if (!UseSecondLine() || row < FixedRows() || RowHeights(row) <= DefaultRowHeight())
        return;
    const QRect area = SecondLineRect(row, false);
    if (area.isEmpty())
        return;
    // QRect's right() and bottom() are the last pixels inside, while Rect's edges lie one past
    // them.
    const Rect rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    if (rect.Intersected(update).IsEmpty())
        return;
    canvas.brush().Style = platform::BrushStyle::Solid;
    // The strip spans columns that may differ in colour, so even rows take the grid's colour here.
    canvas.brush().Color = row % 2 == 1 ? kOddRowColor : Color();
    canvas.FillRect(rect);
    int textLeft = rect.Left + 2;
    if (RowHasMark(row)) {
        // The marker first; the text starts right of it.
        LongTextMarker->Paint(canvas,
                              rect.Left,
                              rect.Top,
                              rect.Left + LongTextMarker->Width(),
                              rect.Top + LongTextMarker->Height());
        textLeft += LongTextMarker->Width();
    }
    const std::string text = GetCellText(-2, row);
    if (!text.empty()) {
        canvas.font().Assign(SecondFont());
        canvas.brush().Style = platform::BrushStyle::Clear;
        Rect where(textLeft, rect.Top + 2, rect.Right - 2, rect.Bottom);
        // The length cut and the wrapping flags must match secondLineHeight, or the measured
        // height will not fit the drawn text.
        canvas.DrawText(text.substr(0, kSecondLineChars),
                        where,
                        platform::DT_WORDBREAK | platform::DT_EXPANDTABS | platform::DT_NOPREFIX);
        canvas.brush().Style = platform::BrushStyle::Solid;
    }
    if (SecondLineClipped(row)) {
        // A navy frame near the bottom of the row with the clip in its corner: more text.
        const int bottom = rect.Top + RowHeights(row);
        // The bottom is reckoned from the strip's top, which already lies a first line below the
        // row's top, and the offsets make up for it. With a default height of 17, a row from 0 to
        // 100 has its strip at 18, so the bottom is 118 and the frame runs from 90 to 98, inside
        // the row.
        const Rect frame(rect.Left, bottom - 28, rect.Left + 20, bottom - 20);
        canvas.brush().Color = kNavy;
        canvas.FrameRect(frame);
        // Without a glyph the navy frame alone tells that there is more text.
        if (!m_clipGlyph.isNull())
            DrawTransparentBitmap(canvas,
                                  m_clipGlyph,
                                  Rect(frame.Left,
                                       frame.Top,
                                       frame.Left + m_clipGlyph.width(),
                                       frame.Top + m_clipGlyph.height()),
                                  platform::clWhite,
                                  false);
    }
}

// ---- drag pictures

void TDataGrid::DrawColumnDragImage(platform::Canvas &canvas, int col, const Rect &rect)
{
    if (!m_columns || col < 0 || col >= m_columns->Count())
        return;
    DataGrid::TColumnTitle &title = m_columns->GetColumn(col).Title();
    std::string caption = title.GetCaption();
    if (caption.empty())
        caption = GetCellText(col, 0);
    canvas.brush().Style = platform::BrushStyle::Solid;
    canvas.brush().Color = FixedColor();
    canvas.FillRect(rect);
    canvas.font().Assign(title.GetFont());
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect text(rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2);
    canvas.DrawText(caption, text, kCellText | alignmentFlags(title.Alignment()));
    canvas.brush().Style = platform::BrushStyle::Solid;
}

// With "3" in "Pos." and "Rahmen" in "Bezeichnung1" the result is "Pos.3 Rahmen" behind four
// blanks. A field that the grid lacks is left out.
std::string TDataGrid::RowDragText(int row)
{
    std::string text;
    const int pos = IndexOfField("Pos.");
    if (pos >= 0) {
        const std::string value = GetCellText(pos, row);
        if (!value.empty())
            text = "Pos." + value + " ";
    }
    const int description = IndexOfField("Bezeichnung1");
    if (description >= 0)
        text += GetCellText(description, row);
    // Trimmed before the test for empty, so a description of blanks also leads to the default
    // text; the leading blanks are added afterwards and survive.
    text = core::TrimBlanks(text);
    return "    " + (text.empty() ? std::string("Verschieben..") : text);
}

void TDataGrid::DrawRowDragImage(platform::Canvas &canvas, int row, const Rect &rect)
{
    // No ground is filled here, unlike in the column's picture: the text goes over what the canvas
    // already holds.
    canvas.font().Assign(Font());
    canvas.brush().Style = platform::BrushStyle::Clear;
    Rect where = rect;
    canvas.DrawText(RowDragText(row),
                    where,
                    platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE
                        | platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX);
    canvas.brush().Style = platform::BrushStyle::Solid;
}

} // namespace widgets
