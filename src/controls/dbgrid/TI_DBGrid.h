#pragma once

#include "controls/dbgrid/TI_CustomDBGrid.h"

namespace widgets {

// The data-aware grid as forms place it; all behaviour lives in TI_CustomDBGrid.
class TI_DBGrid final : public TI_CustomDBGrid
{
    Q_OBJECT

public:
    using TI_CustomDBGrid::TI_CustomDBGrid;
};

} // namespace widgets
