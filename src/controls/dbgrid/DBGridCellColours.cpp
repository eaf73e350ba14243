/*
 * Turns the state of one grid cell into an optional brush and font colour, left unset where
 * nothing changes. Later steps override earlier ones: the selection first, then the marked current
 * row, then the disabled grid.
 */
#include "controls/dbgrid/DBGridCellColours.h"

namespace widgets {

platform::TColor
DBGridCellColours::selectionBrush(bool focused, bool alwaysShowSelection, bool listLook)
{
    if (focused || !alwaysShowSelection)
        return listLook ? kListLookHighlight : platform::clHighlight;
    return kUnfocusedSelection;
}

DBGridCellColours::Colours DBGridCellColours::of(const Cell &cell)
{
    Colours out;
    out.focused = cell.focused;
    const bool selectionActive = cell.focused || !cell.alwaysShowSelection;
    const auto selection = [&] {
        out.brush = selectionBrush(cell.focused, cell.alwaysShowSelection, cell.listLook);
        if (selectionActive)
            out.font = platform::clHighlightText; // unfocused, the text keeps its colour
    };
    if (cell.highlightRow) {
        if (cell.activeRow) {
            out.selected = true;
            if (cell.dataColumn)
                selection();
        }
        // Comes after the selection and replaces its colours: without focus but with
        // alwaysShowSelection, the row gets kMarkedCurrentRow and green text.
        if (cell.highlighted && cell.multiSelect) {
            out.brush = kMarkedCurrentRow;
            out.font = selectionActive ? platform::clRed : platform::clGreen;
            out.focused = true;
        }
    } else if (cell.highlighted) {
        out.selected = true;
        selection();
    }
    // Last, so that grey text wins over the selection's font; the brush stays.
    if (!cell.enabled)
        out.font = platform::clGrayText;
    return out;
}

} // namespace widgets
