/*
 * Turns the hooks of T_CustomGrid into optional callbacks. A query hook sets a default, lets the
 * handler change it and returns the result, so without handlers each cell can be selected and has
 * empty text and mask. The cell texts are not kept here: they come from and go to the handlers.
 */
#include "controls/stringgrid/T_DrawGrid.h"

namespace widgets {

T_DrawGrid::T_DrawGrid(QWidget *parent)
    : T_CustomGrid(parent)
{}

void T_DrawGrid::GetActiveEditMask(std::string &mask)
{
    mask = GetEditMask(CurrentCol(), CurrentRow());
}

// The line number is dropped, so both lines of a cell get the same answer.
bool T_DrawGrid::SelectCell(std::uint8_t, int col, int row)
{
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(*this, col, row, canSelect);
    return canSelect;
}

std::string T_DrawGrid::GetEditText(std::uint8_t, int col, int row)
{
    std::string value;
    if (OnGetEditText)
        OnGetEditText(*this, col, row, value);
    return value;
}

bool T_DrawGrid::SetEditText(std::uint8_t, int col, int row, const std::string &value)
{
    if (OnSetEditText)
        OnSetEditText(*this, col, row, value);
    return false;
}

std::string T_DrawGrid::GetEditMask(int col, int row)
{
    std::string mask;
    if (OnGetEditMask)
        OnGetEditMask(*this, col, row, mask);
    return mask;
}

void T_DrawGrid::RowMoved(int from, int to)
{
    if (OnRowMoved)
        OnRowMoved(*this, from, to);
}

void T_DrawGrid::ColumnMoved(int from, int to)
{
    if (OnColumnMoved)
        OnColumnMoved(*this, from, to);
}

void T_DrawGrid::TopLeftChanged()
{
    // The base class goes first, so the handler runs after its update.
    T_CustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(*this);
}

void T_DrawGrid::DrawCell(
    platform::Canvas &canvas, int col, int row, const platform::Rect &rect, GridDrawState state)
{
    // Skipped if the background is already done; the handler then draws on top.
    if (DefaultDrawing() && !m_cellBackgroundDone)
        PaintCellBackground(canvas, rect, state);
    if (!OnDrawCell)
        return;
    OnDrawCell(*this, col, row, rect, state);
}

} // namespace widgets
