/*
 * Classifies a mouse release from the button, the cell and the state of the press, and decides
 * when a held title turns into a drag. A left release that fails its conditions drops through to
 * the button test and gives None.
 */
#include "controls/dbgrid/DBGridMouseMap.h"

#include <cstdlib>

namespace widgets {

DBGridMouseMap::Release
DBGridMouseMap::release(Qt::MouseButton button, QPoint cell, const Context &context)
{
    const bool onTitles = cell.y() >= 0 && cell.y() < context.titleRows;
    if (button == Qt::LeftButton && !context.wasMoving && !context.wasSelecting
        && cell.x() >= context.firstDataCell && cell.y() >= 0) {
        if (onTitles)
            return context.pressedTitle >= 0 && cell.x() == context.pressedTitle
                       ? Release::TitleClick
                       : Release::None;
        return Release::CellClick;
    }
    if (button != Qt::RightButton || cell.y() < 0)
        return Release::None;
    // Tested before the title popup, so customizing wins when both are enabled.
    if (onTitles && cell.x() >= context.firstDataCell && context.customizeFromTitle)
        return Release::Customize;
    // Not over the first cell column's title, which keeps the control's own menu.
    if (onTitles && cell.x() > context.firstDataCell && context.hasTitlePopup)
        return Release::TitlePopup;
    if (!onTitles && context.columnHasPopup)
        return Release::ColumnPopup;
    return Release::None;
}

bool DBGridMouseMap::startsTitleDrag(QPoint pressedAt, QPoint now, bool overPressedTitle)
{
    // Each axis is compared alone and strictly: a move of (5, 5) is still a click, (6, 0) starts
    // the drag.
    return overPressedTitle
           && (std::abs(now.x() - pressedAt.x()) > kTitleDragDistance
               || std::abs(now.y() - pressedAt.y()) > kTitleDragDistance);
}

} // namespace widgets
