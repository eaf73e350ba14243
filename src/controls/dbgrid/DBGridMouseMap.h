#pragma once

#include <QPoint>
#include <Qt>

namespace widgets {

// What a mouse release and a drag over a title mean in the data-aware grid, decided without
// the widget: the grid passes the cell and the state of the press and carries out the answer.
class DBGridMouseMap final
{
public:
    enum class Release {
        None,
        TitleClick, // index arrows and the title's event
        CellClick,
        Customize,   // the customize dialog from a title
        TitlePopup,  // the grid's popup menu of titles
        ColumnPopup, // the popup menu of the cell's column
    };

    // Where and how the button went up.
    struct Context
    {
        int titleRows = 1;      // rows of titles above the records
        int firstDataCell = 1;  // cells before it are the indicator and the marker
        int pressedTitle = -1;  // the title cell pressed at the press, -1 none
        bool wasMoving = false; // a column was dragged
        bool wasSelecting = false;
        bool customizeFromTitle = false;
        bool hasTitlePopup = false;
        bool columnHasPopup = false; // the column of the cell has a popup menu
    };

    static Release release(Qt::MouseButton button, QPoint cell, const Context &context);
    // A pressed title starts moving its column once the mouse, still over it, went further
    // than five pixels from where it was pressed.
    static bool startsTitleDrag(QPoint pressedAt, QPoint now, bool overPressedTitle);
    static constexpr int kTitleDragDistance = 5;
};

} // namespace widgets
