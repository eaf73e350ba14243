#pragma once

#include "platform/paint/CanvasRect.h"

#include <vector>

namespace widgets {

// Options of the cell grid (the class library's grid options).
enum GridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};

// A cell position; (-1, -1) is "no cell".
struct GridCoord
{
    int X = -1;
    int Y = -1;
    friend bool operator==(const GridCoord &, const GridCoord &) = default;
};

// Where the cells of one axis lie in the client area for the current scroll position.
struct GridAxisInfo
{
    int EffectiveLineWidth = 0;  // line after each cell (0 without lines)
    int FixedBoundary = 0;       // end of the fixed cells
    int GridBoundary = 0;        // end of the last (partly) shown cell
    int GridExtent = 0;          // the client extent
    int LastFullVisibleCell = 0; // last cell shown whole
    int FullVisBoundary = 0;     // end of that cell
    int FixedCellCount = 0;
    int FirstGridCell = 0; // first scrollable cell shown (left column or top row)
    int GridCellCount = 0;
};

// A column or row edge under the pointer that the user may drag to size it.
struct SizingHit
{
    enum Kind { None, Column, Row };
    Kind kind = None;
    int index = -1; // the column or row being sized
    int pos = 0;    // the edge's client coordinate
    int offset = 0; // edge minus pointer
};

// The geometry of a cell grid without any window: counts, fixed rows and columns, sizes, the
// first shown scrollable cell and the current cell, and from them cell rectangles, hit tests
// and scrolling by whole cells. Every query walks only the cells that are on screen, so a grid
// of many rows costs no more than one of a screenful.
class CellGridCore final
{
public:
    CellGridCore();

    int ColCount() const { return static_cast<int>(m_colWidths.size()); }
    int RowCount() const { return static_cast<int>(m_rowHeights.size()); }
    void setColCount(int count);
    void setRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    // Clamped below the count, so at least one scrollable cell remains.
    void setFixedCols(int count);
    void setFixedRows(int count);

    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Resets every column width (row height) to the new default.
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void setColWidth(int col, int width);
    void setRowHeight(int row, int height);
    const std::vector<int> &ColWidths() const { return m_colWidths; }

    int GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int width) { m_gridLineWidth = width < 0 ? 0 : width; }
    unsigned Options() const { return m_options; }
    void setOptions(unsigned options) { m_options = options; }
    bool hasOption(GridOption option) const { return (m_options & option) != 0; }

    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    void setClientSize(int width, int height);

    // Scrolling: the first shown scrollable column and row, clamped to what can be shown.
    int LeftCol() const { return m_leftCol; }
    int TopRow() const { return m_topRow; }
    bool setLeftCol(int col);
    bool setTopRow(int row);
    GridCoord MaxTopLeft() const;
    // Moves by whole cells; returns whether anything moved.
    bool ScrollBy(int cols, int rows);

    // The current cell; moving it scrolls it into view (whole cells).
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    bool MoveCurrent(int col, int row);
    // Scrolls so that the cell is shown whole (as far as it can be).
    bool ClampInView(int col, int row);

    GridAxisInfo HorzInfo() const;
    GridAxisInfo VertInfo() const;
    int VisibleColCount() const;
    int VisibleRowCount() const;
    int LastFullVisibleCol() const { return HorzInfo().LastFullVisibleCell; }
    int LastFullVisibleRow() const { return VertInfo().LastFullVisibleCell; }

    // Client rectangle of a cell (without its lines); empty when it is not shown.
    platform::Rect CellRect(int col, int row) const;
    platform::Rect BoxRect(int left, int top, int right, int bottom) const;
    // The cell at a client point; (-1, -1) past the cells.
    GridCoord MouseCoord(int x, int y) const;
    // A column edge in the fixed rows (goColSizing) or a row edge in the fixed columns
    // (goRowSizing) within a few pixels of the pointer.
    SizingHit SizingAt(int x, int y) const;

    // Moves a column's width (and the current column) from one index to another.
    void MoveColumn(int from, int to);

private:
    int extentCol(int i) const { return m_colWidths[static_cast<std::size_t>(i)]; }
    int extentRow(int i) const { return m_rowHeights[static_cast<std::size_t>(i)]; }
    GridAxisInfo axisInfo(bool horizontal, int firstCell) const;
    int maxCell(const GridAxisInfo &axis, bool horizontal, int start) const;
    // Client start and end of the shown part of cells minCell..maxCell on one axis.
    bool span(bool horizontal, int minCell, int maxCell, int &start, int &end) const;
    void clampScroll();

    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    unsigned m_options
        = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_leftCol = 1;
    int m_topRow = 1;
    int m_col = 1;
    int m_row = 1;
};

} // namespace widgets
