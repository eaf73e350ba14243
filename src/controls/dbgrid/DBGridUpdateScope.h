#pragma once

#include "controls/dbgrid/TI_CustomDBGrid.h"

namespace widgets {

// Holds the data-aware grid's update lock for a scope.
class DBGridUpdateScope final
{
public:
    explicit DBGridUpdateScope(TI_CustomDBGrid &grid)
        : m_grid(grid)
    {
        m_grid.BeginUpdate();
    }
    ~DBGridUpdateScope() { m_grid.EndUpdate(); }
    DBGridUpdateScope(const DBGridUpdateScope &) = delete;
    DBGridUpdateScope &operator=(const DBGridUpdateScope &) = delete;

private:
    TI_CustomDBGrid &m_grid;
};

} // namespace widgets
