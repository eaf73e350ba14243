#pragma once

#include <optional>
#include <vector>

namespace widgets {

// The column side of the data-aware grid's layout pass, without a widget: where the data
// columns stand among the cells after the indicator and marker, the cell widths and tab stops,
// the frozen columns, and the widths an auto-fit hands back to the columns.
class DBGridColumnLayout final
{
public:
    static constexpr int IndicatorWidth = 12;
    static constexpr int MarkerWidth = 14;

    // What the pass needs of a data column.
    struct Column
    {
        int width = 0;
        bool tabStop = false; // shown, writable and bound to a writable field
    };

    // The indicator and the marker cells stand before the data columns.
    void setLeadingCells(bool indicator, bool marker);
    int IndicatorOffset() const { return (m_indicator ? 1 : 0) + (m_marker ? 1 : 0); }
    int DataToCell(int column) const { return column + IndicatorOffset(); }
    int CellToData(int cell) const { return cell - IndicatorOffset(); }

    // The widths of `cellCount` cells (-1: a cell the pass leaves as it is) and, from then on,
    // their tab stops.
    std::vector<int> Arrange(const std::vector<Column> &columns, int cellCount);
    bool TabStop(int cell) const;

    // Frozen data columns as asked for; Freeze keeps them to what fits.
    void setFrozenCols(int count);
    int FrozenCols() const { return m_frozenCols; }
    // The fixed cells that freeze the columns over `cellCount` cells, none when fewer than two
    // data columns leave nothing to scroll. At least the last cell scrolls; frozen cells are
    // no tab stops after the first cell.
    std::optional<int> Freeze(int cellCount);

    // The widths of the data columns after an auto-fit set the cell widths.
    std::vector<int> FittedColumnWidths(const std::vector<int> &cellWidths, int columnCount) const;

private:
    bool m_indicator = true;
    bool m_marker = false;
    int m_frozenCols = 0;
    std::vector<bool> m_tabStops;
};

} // namespace widgets
