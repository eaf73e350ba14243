/*
 * Computes where the cells of a grid lie in the client area, and from that the cell rectangles,
 * hit tests and scroll limits. axisInfo measures one axis from the first shown cell, and columns
 * and rows share the same code through a horizontal flag. The results are worked out anew on each
 * call, so there is no cache to invalidate. Changes to the counts, the default sizes or the client
 * size end in clampScroll, which brings the first shown column and row back within their limits.
 */
#include "controls/grid/CellGridCore.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace widgets {

using platform::Rect;

// Five columns and five rows, in the default sizes of the header, so the initial current cell (1,
// 1) exists.
CellGridCore::CellGridCore()
    : m_colWidths(5, 64)
    , m_rowHeights(5, 24)
{}

void CellGridCore::setColCount(int count)
{
    count = std::max(count, 1);
    // Columns that remain keep their widths; added ones get the default.
    m_colWidths.resize(static_cast<std::size_t>(count), m_defaultColWidth);
    // The fixed count is lowered before the current column is clamped, because std::clamp needs a
    // lower bound that is not above the upper. With 3 fixed columns and a new count of 3, 2 stay
    // fixed and the current column becomes 2.
    if (m_fixedCols >= count)
        m_fixedCols = count - 1;
    m_col = std::clamp(m_col, m_fixedCols, count - 1);
    clampScroll();
}

void CellGridCore::setRowCount(int count)
{
    count = std::max(count, 1);
    m_rowHeights.resize(static_cast<std::size_t>(count), m_defaultRowHeight);
    if (m_fixedRows >= count)
        m_fixedRows = count - 1;
    m_row = std::clamp(m_row, m_fixedRows, count - 1);
    clampScroll();
}

void CellGridCore::setFixedCols(int count)
{
    // There is at least one column, so the upper bound is never negative.
    m_fixedCols = std::clamp(count, 0, ColCount() - 1);
    m_col = std::clamp(m_col, m_fixedCols, ColCount() - 1);
    clampScroll();
}

void CellGridCore::setFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, RowCount() - 1);
    m_row = std::clamp(m_row, m_fixedRows, RowCount() - 1);
    clampScroll();
}

void CellGridCore::setDefaultColWidth(int width)
{
    m_defaultColWidth = width;
    std::fill(m_colWidths.begin(), m_colWidths.end(), width);
    clampScroll();
}

void CellGridCore::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), height);
    clampScroll();
}

int CellGridCore::ColWidth(int col) const
{
    // An index outside the grid gets the default width instead of reading past the vector.
    return col >= 0 && col < ColCount() ? extentCol(col) : m_defaultColWidth;
}

int CellGridCore::RowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? extentRow(row) : m_defaultRowHeight;
}

void CellGridCore::setColWidth(int col, int width)
{
    // Does not clamp the scroll position, unlike the default width setter; an index outside the
    // grid is ignored.
    if (col >= 0 && col < ColCount())
        m_colWidths[static_cast<std::size_t>(col)] = width;
}

void CellGridCore::setRowHeight(int row, int height)
{
    if (row >= 0 && row < RowCount())
        m_rowHeights[static_cast<std::size_t>(row)] = height;
}

void CellGridCore::setClientSize(int width, int height)
{
    m_clientWidth = std::max(width, 0);
    m_clientHeight = std::max(height, 0);
    clampScroll();
}

GridAxisInfo CellGridCore::axisInfo(bool horizontal, int firstCell) const
{
    GridAxisInfo a;
    const bool lines = horizontal ? hasOption(goVertLine) : hasOption(goHorzLine);
    a.EffectiveLineWidth = lines ? m_gridLineWidth : 0;
    a.FixedCellCount = horizontal ? m_fixedCols : m_fixedRows;
    a.GridCellCount = horizontal ? ColCount() : RowCount();
    a.GridExtent = horizontal ? m_clientWidth : m_clientHeight;
    // Summed in 64 bits: a few cells near the int range must not wrap into a small or
    // negative boundary (the grid would paint nothing, or everything black).
    const auto extent = [&](int i) -> std::int64_t {
        return std::int64_t{horizontal ? extentCol(i) : extentRow(i)} + a.EffectiveLineWidth;
    };
    std::int64_t fixed = 0;
    for (int i = 0; i < a.FixedCellCount; ++i)
        fixed += extent(i);
    a.FixedBoundary = static_cast<int>(std::min<std::int64_t>(fixed, INT_MAX));
    // These values stand when not even the first cell fits: it then still counts as the last whole
    // one.
    a.FirstGridCell = firstCell;
    a.GridBoundary = a.FixedBoundary;
    a.FullVisBoundary = a.FixedBoundary;
    a.LastFullVisibleCell = firstCell;
    std::int64_t boundary = a.FixedBoundary;
    for (int i = firstCell; i < a.GridCellCount; ++i) {
        boundary += extent(i);
        if (boundary > std::int64_t{a.GridExtent} + a.EffectiveLineWidth) {
            a.GridBoundary = a.GridExtent;
            break;
        }
        a.GridBoundary = static_cast<int>(boundary);
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = a.GridBoundary;
    }
    return a;
}

GridAxisInfo CellGridCore::HorzInfo() const
{
    return axisInfo(true, m_leftCol);
}

GridAxisInfo CellGridCore::VertInfo() const
{
    return axisInfo(false, m_topRow);
}

int CellGridCore::VisibleColCount() const
{
    // At least 1, even when the first shown column is itself cut.
    return HorzInfo().LastFullVisibleCell - m_leftCol + 1;
}

int CellGridCore::VisibleRowCount() const
{
    return VertInfo().LastFullVisibleCell - m_topRow + 1;
}

// The first cell from which the cells up to `start` fill the scrollable extent.
int CellGridCore::maxCell(const GridAxisInfo &axis, bool horizontal, int start) const
{
    std::int64_t line = std::int64_t{axis.GridExtent} + axis.EffectiveLineWidth;
    int result = start;
    for (int i = start; i >= axis.FixedCellCount; --i) {
        line -= std::int64_t{horizontal ? extentCol(i) : extentRow(i)} + axis.EffectiveLineWidth;
        if (line < axis.FixedBoundary) {
            // If nothing but a zero-sized `start` fitted, the cell that did not fit is taken after
            // all, so that the view does not begin at an invisible cell.
            if (result == start && (horizontal ? extentCol(start) : extentRow(start)) <= 0)
                result = i;
            break;
        }
        result = i;
    }
    return result;
}

GridCoord CellGridCore::MaxTopLeft() const
{
    const GridAxisInfo h = HorzInfo();
    const GridAxisInfo v = VertInfo();
    // Starting from the last cell gives the furthest position that still leaves no needless gap
    // after it.
    return GridCoord{maxCell(h, true, ColCount() - 1), maxCell(v, false, RowCount() - 1)};
}

void CellGridCore::clampScroll()
{
    const GridCoord max = MaxTopLeft();
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, max.X));
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, max.Y));
}

bool CellGridCore::setLeftCol(int col)
{
    const int old = m_leftCol;
    m_leftCol = col;
    clampScroll();
    // Compared after clamping, so a request past the end returns false when the grid is already
    // there.
    return m_leftCol != old;
}

bool CellGridCore::setTopRow(int row)
{
    const int old = m_topRow;
    m_topRow = row;
    clampScroll();
    return m_topRow != old;
}

bool CellGridCore::ScrollBy(int cols, int rows)
{
    // Both axes are evaluated before the results are joined; joining the calls directly with ||
    // would skip the rows once the columns had moved.
    const bool a = cols != 0 && setLeftCol(m_leftCol + cols);
    const bool b = rows != 0 && setTopRow(m_topRow + rows);
    return a || b;
}

bool CellGridCore::ClampInView(int col, int row)
{
    bool moved = false;
    const GridAxisInfo h = HorzInfo();
    // Fixed cells do not scroll, so they and indexes outside the grid leave this axis alone.
    if (col >= m_fixedCols && col < ColCount()) {
        if (col < m_leftCol)
            moved |= setLeftCol(col);
        else if (col > h.LastFullVisibleCell)
            moved |= setLeftCol(maxCell(h, true, col));
    }
    const GridAxisInfo v = VertInfo();
    if (row >= m_fixedRows && row < RowCount()) {
        if (row < m_topRow)
            moved |= setTopRow(row);
        else if (row > v.LastFullVisibleCell)
            moved |= setTopRow(maxCell(v, false, row));
    }
    return moved;
}

bool CellGridCore::MoveCurrent(int col, int row)
{
    col = std::clamp(col, m_fixedCols, ColCount() - 1);
    row = std::clamp(row, m_fixedRows, RowCount() - 1);
    const bool changed = col != m_col || row != m_row;
    m_col = col;
    m_row = row;
    // Done even when the cell is unchanged, so a current cell that was scrolled away comes back.
    // The result tells about the current cell, not about scrolling.
    ClampInView(col, row);
    return changed;
}

bool CellGridCore::span(bool horizontal, int minCell, int maxCell, int &start, int &end) const
{
    const GridAxisInfo axis = horizontal ? HorzInfo() : VertInfo();
    // In 64 bits, as the axis sums: a cell near the int range must not wrap the positions.
    auto extent = [&](int i) -> std::int64_t { return horizontal ? extentCol(i) : extentRow(i); };
    if (minCell >= axis.FixedCellCount && minCell < axis.FirstGridCell) {
        if (maxCell < axis.FirstGridCell)
            return false; // scrolled out of view
        // The box begins among cells scrolled away, so it is cut to the first shown one.
        minCell = axis.FirstGridCell;
    }
    // Walk from the start of the fixed or of the scrollable cells, only as far as shown.
    std::int64_t pos = minCell < axis.FixedCellCount ? 0 : axis.FixedBoundary;
    int i = minCell < axis.FixedCellCount ? 0 : axis.FirstGridCell;
    for (; i < minCell; ++i) {
        pos += extent(i) + axis.EffectiveLineWidth;
        if (pos >= axis.GridExtent)
            return false;
    }
    if (pos >= axis.GridExtent)
        return false;
    // The position is below the client extent here, so the cast cannot overflow.
    start = static_cast<int>(pos);
    std::int64_t last = pos;
    for (i = minCell; i <= maxCell; ++i) {
        if (i == axis.FixedCellCount && minCell < axis.FixedCellCount && axis.FirstGridCell > i) {
            // A box across the fixed and scrollable cells continues at the first shown one.
            if (maxCell < axis.FirstGridCell)
                break;
            i = axis.FirstGridCell;
            pos = axis.FixedBoundary;
        }
        // `last` leaves out the line after the cell, while `pos` includes it to reach the next
        // cell.
        last = pos + extent(i);
        pos += extent(i) + axis.EffectiveLineWidth;
        if (pos >= axis.GridExtent)
            break;
    }
    end = static_cast<int>(std::min<std::int64_t>(last, axis.GridExtent));
    // Cells without any extent give false, which BoxRect turns into an empty rectangle.
    return end > start;
}

Rect CellGridCore::BoxRect(int left, int top, int right, int bottom) const
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, ColCount() - 1);
    bottom = std::min(bottom, RowCount() - 1);
    if (left > right || top > bottom)
        return Rect();
    Rect r;
    // A failed span may leave `r` half filled, so a fresh empty rectangle is returned.
    if (!span(true, left, right, r.Left, r.Right) || !span(false, top, bottom, r.Top, r.Bottom))
        return Rect();
    return r;
}

Rect CellGridCore::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return Rect();
    return BoxRect(col, row, col, row);
}

GridCoord CellGridCore::MouseCoord(int x, int y) const
{
    auto find = [this](const GridAxisInfo &axis, bool horizontal, int n) {
        int start = axis.FirstGridCell;
        int stop = axis.GridCellCount - 1;
        std::int64_t line = axis.FixedBoundary;
        // A point before the fixed boundary is searched among the fixed cells from 0, any other
        // from the first shown scrollable cell.
        if (n < axis.FixedBoundary) {
            start = 0;
            stop = axis.FixedCellCount - 1;
            line = 0;
        }
        if (n < 0 || n >= axis.GridExtent)
            return -1;
        for (int i = start; i <= stop; ++i) {
            line
                += std::int64_t{horizontal ? extentCol(i) : extentRow(i)} + axis.EffectiveLineWidth;
            if (n < line)
                return i;
            if (line > axis.GridExtent)
                break;
        }
        return -1;
    };
    const GridCoord c{find(HorzInfo(), true, x), find(VertInfo(), false, y)};
    // A miss on one axis makes the whole result "no cell", never a half valid position.
    if (c.X < 0 || c.Y < 0)
        return GridCoord{};
    return c;
}

SizingHit CellGridCore::SizingAt(int x, int y) const
{
    auto axisState
        = [this](const GridAxisInfo &axis, bool horizontal, int pos, SizingHit::Kind kind) {
              SizingHit hit;
              std::int64_t line = axis.FixedBoundary;
              int range = axis.EffectiveLineWidth;
              int back = 0;
              if (range < 7) {
                  range = 7;
                  back = (range - axis.EffectiveLineWidth) >> 1;
              }
              for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
                  line += horizontal ? extentCol(i) : extentRow(i);
                  if (line > axis.GridBoundary)
                      break;
                  if (pos >= line - back && pos <= line - back + range) {
                      hit.kind = kind;
                      hit.pos = static_cast<int>(line);
                      hit.offset = static_cast<int>(line - pos);
                      hit.index = i;
                      return hit;
                  }
                  line += axis.EffectiveLineWidth;
              }
              // A cell cut by the client edge can be gripped at that edge. With extent 220 and
              // column 2 the last whole one, x from 217 to 220 gives column 3.
              if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - back
                  && pos <= axis.GridExtent) {
                  hit.kind = kind;
                  hit.pos = axis.GridExtent;
                  hit.offset = axis.GridExtent - pos;
                  hit.index = axis.LastFullVisibleCell + 1;
              }
              return hit;
          };
    const GridAxisInfo h = HorzInfo();
    const GridAxisInfo v = VertInfo();
    if (hasOption(goColSizing) && y >= 0 && y < v.FixedBoundary && x >= h.FixedBoundary) {
        SizingHit hit = axisState(h, true, x, SizingHit::Column);
        // The client edge case can yield an index one past the last column, when that last column
        // is the first shown and is cut itself; such a hit is dropped.
        if (hit.kind != SizingHit::None && hit.index < ColCount())
            return hit;
    }
    if (hasOption(goRowSizing) && x >= 0 && x < h.FixedBoundary && y >= v.FixedBoundary) {
        SizingHit hit = axisState(v, false, y, SizingHit::Row);
        if (hit.kind != SizingHit::None && hit.index < RowCount())
            return hit;
    }
    return SizingHit{};
}

void CellGridCore::MoveColumn(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount())
        return;
    const int width = m_colWidths[static_cast<std::size_t>(from)];
    m_colWidths.erase(m_colWidths.begin() + from);
    // `to` is the index after the removal, so the column ends up exactly there: moving 1 to 3
    // turns 0, 1, 2, 3 into 0, 2, 3, 1, and a current column 2 becomes 1.
    m_colWidths.insert(m_colWidths.begin() + to, width);
    // The current column follows the moved column, or shifts with it.
    if (m_col == from)
        m_col = to;
    else if (from < m_col && to >= m_col)
        --m_col;
    else if (from > m_col && to <= m_col)
        ++m_col;
    // The new order of widths can change how many of the last columns fit, and with it the scroll
    // limit.
    clampScroll();
}

} // namespace widgets
