#include "controls/dbgrid/AbstractRubberHandler.h"

#include "controls/dbgrid/TI_CustomDBGrid.h"

namespace widgets {

TAbstractRubberHandler::TAbstractRubberHandler(QObject *owner, TI_CustomDBGrid &grid, int)
    : QObject(owner)
    , m_grid(&grid)
{
    grid.setRubberHandler(this);
}

TAbstractRubberHandler::~TAbstractRubberHandler()
{
    // The grid must not call a handler that is gone.
    if (m_grid && m_grid->RubberHandler() == this)
        m_grid->setRubberHandler(nullptr);
}

} // namespace widgets
