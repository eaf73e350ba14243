#pragma once

#include "platform/paint/CanvasColors.h"

#include <optional>

namespace widgets {

// The colours of a record cell of the data-aware grid: the selection of the current row or a
// highlighted cell, focused or not, the marked current row, and a disabled grid; decided
// without the widget, so that the painter only applies them.
class DBGridCellColours final
{
public:
    // The cell and the grid as far as its colours depend on them.
    struct Cell
    {
        bool highlightRow = false; // the current row is shown whole (and selections are shown)
        bool activeRow = false;    // the cell is in the row of the current record
        bool dataColumn = true;    // not one of the fixed columns
        bool highlighted = false;  // the grid says the cell is highlighted
        bool multiSelect = false;
        bool alwaysShowSelection = false;
        bool focused = false; // the grid or its editor has the focus
        bool listLook = false;
        bool enabled = true;
    };
    // What changes: the brush and the font colour where set; `selected` for the draw state;
    // `focused` as the rest of the drawing takes it (a marked current row counts as focused).
    struct Colours
    {
        bool selected = false;
        bool focused = false;
        std::optional<platform::TColor> brush;
        std::optional<platform::TColor> font;
    };

    static Colours of(const Cell &cell);
    // The brush of the current row's selection (also for the lines after the last column).
    static platform::TColor selectionBrush(bool focused, bool alwaysShowSelection, bool listLook);

    static constexpr platform::TColor kListLookHighlight = 0xCBA392;
    static constexpr platform::TColor kUnfocusedSelection = 0x79E1FF;
    static constexpr platform::TColor kMarkedCurrentRow = 0x7BFFFF;
};

} // namespace widgets
