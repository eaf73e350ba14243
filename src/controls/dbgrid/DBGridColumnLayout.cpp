/*
 * Works out cell widths, tab stops and the number of fixed cells from plain column data, without
 * touching a widget. Arrange rebuilds the tab stops that TabStop reads, and Freeze clears some of
 * them again, so Freeze has to follow Arrange. Both count from the indicator and marker cells, so
 * setLeadingCells has to come before them.
 */
#include "controls/dbgrid/DBGridColumnLayout.h"

#include <algorithm>

namespace widgets {

void DBGridColumnLayout::setLeadingCells(bool indicator, bool marker)
{
    m_indicator = indicator;
    m_marker = marker;
}

std::vector<int> DBGridColumnLayout::Arrange(const std::vector<Column> &columns, int cellCount)
{
    const auto cells = static_cast<std::size_t>(std::max(cellCount, 0));
    std::vector<int> widths(cells, -1);
    m_tabStops.assign(cells, false);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto cell = static_cast<std::size_t>(DataToCell(static_cast<int>(i)));
        // Cells rise with the column index, so once one lies past the end the remaining columns
        // have no cell either.
        if (cell >= cells)
            break;
        widths[cell] = columns[i].width;
        m_tabStops[cell] = columns[i].tabStop;
    }
    // The indicator comes first, the marker after it.
    if (m_indicator && cells > 0)
        widths[0] = IndicatorWidth;
    const std::size_t marker = m_indicator ? 1 : 0;
    if (m_marker && cells > marker)
        widths[marker] = MarkerWidth;
    return widths;
}

bool DBGridColumnLayout::TabStop(int cell) const
{
    return cell >= 0 && cell < static_cast<int>(m_tabStops.size())
           && m_tabStops[static_cast<std::size_t>(cell)];
}

void DBGridColumnLayout::setFrozenCols(int count)
{
    m_frozenCols = std::max(count, 0);
}

std::optional<int> DBGridColumnLayout::Freeze(int cellCount)
{
    if (cellCount - IndicatorOffset() <= 1)
        return std::nullopt;
    // With an indicator, 3 columns asked for and 3 cells, min(3 + 1, 3 - 1) fixes 2 cells and
    // m_frozenCols drops to 1.
    const int fixed = std::min(m_frozenCols + IndicatorOffset(), cellCount - 1);
    for (int i = 1; i < fixed && i < static_cast<int>(m_tabStops.size()); ++i)
        m_tabStops[static_cast<std::size_t>(i)] = false;
    // The reduced count replaces the requested one, so a later pass over more cells does not bring
    // the larger number back.
    m_frozenCols = fixed - IndicatorOffset();
    return fixed;
}

std::vector<int> DBGridColumnLayout::FittedColumnWidths(const std::vector<int> &cellWidths,
                                                        int columnCount) const
{
    std::vector<int> widths;
    for (int i = 0; i < columnCount; ++i) {
        const int cell = DataToCell(i);
        if (cell >= static_cast<int>(cellWidths.size()))
            break;
        widths.push_back(cellWidths[static_cast<std::size_t>(cell)]);
    }
    return widths;
}

} // namespace widgets
