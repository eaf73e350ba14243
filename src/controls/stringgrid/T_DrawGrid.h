/*
 * Declares the grid layer that pairs the custom grid's virtual hooks with assignable callbacks.
 * T_StringGrid derives from it: its drawing and move overrides do their own work and then call the
 * versions declared here, while its GetEditText and SetEditText call the two editor-text events
 * themselves.
 */
#pragma once

#include "controls/stringgrid/T_CustomGrid.h"

namespace widgets {

using TSelectCellEvent
    = std::function<void(T_CustomGrid &sender, int col, int row, bool &canSelect)>;
using TDrawCellEvent = std::function<void(
    T_CustomGrid &sender, int col, int row, const platform::Rect &rect, GridDrawState state)>;
using TGetEditEvent
    = std::function<void(T_CustomGrid &sender, int col, int row, std::string &value)>;
using TSetEditEvent
    = std::function<void(T_CustomGrid &sender, int col, int row, const std::string &value)>;
using TMovedEvent = std::function<void(T_CustomGrid &sender, int fromIndex, int toIndex)>;

// The string grid's cell grid as a component: its hooks turned into events (drawing, cell
// choice, editor texts, moves, scrolling).
class T_DrawGrid : public T_CustomGrid
{
    Q_OBJECT

public:
    explicit T_DrawGrid(QWidget *parent = nullptr);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    // The string grid fills value with the cell's text before the call, and what the handler
    // leaves in it goes to the caller.
    TGetEditEvent OnGetEditText;
    // The string grid calls it even when the new text equals the stored one and nothing was
    // written.
    TSetEditEvent OnSetEditText;
    TGetEditEvent OnGetEditMask;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyGridEvent OnTopLeftChanged;

    void GetActiveEditMask(std::string &mask) override;
    using T_CustomGrid::SelectCell;
    bool SelectCell(std::uint8_t line, int col, int row) override;
    std::string GetEditText(std::uint8_t line, int col, int row) override;
    bool SetEditText(std::uint8_t line, int col, int row, const std::string &value) override;
    std::string GetEditMask(int col, int row) override;
    void RowMoved(int from, int to) override;

protected:
    void DrawCell(platform::Canvas &canvas,
                  int col,
                  int row,
                  const platform::Rect &rect,
                  GridDrawState state) override;
    void ColumnMoved(int from, int to) override;
    void TopLeftChanged() override;
    // Set while a descendant has drawn a cell's background already.
    bool m_cellBackgroundDone = false;
};

} // namespace widgets
