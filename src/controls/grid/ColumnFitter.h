#pragma once

#include <vector>

namespace widgets {

// The auto-fit pass of the custom grid as a pure computation: given the column widths, which
// columns the user may size, the client width and the grid line width, it scales the
// flexible columns so that all columns fill the client width, none of them narrower than 15
// pixels. ResizedCol (-1: none) is the column the user just sized; with RightSide the
// columns right of it give and take the room, else those left of it.
//
// Needs (optional, one per column; a pass over all columns only) are what a flexible column
// needs to show its title and its texts whole. A column whose share falls below its floor gets the
// floor and the others share the rest in their proportion. The floors, by priority: the texts
// of the columns that show figures (numbers, dates, amounts) whole, the narrowest first, as far
// as the room goes; then the titles whole (when they do not fit together, each is held to one
// common cap, the largest that fits); then, when the titles are whole, the other texts, the
// narrowest first (long names lose the least by an ellipsis).
class ColumnFitter final
{
public:
    static constexpr int MinWidth = 15;

    struct Need
    {
        int title = 0;        // the title whole
        int whole = 0;        // the title and the texts whole (at least Title)
        int text = 0;         // the texts whole; 0: the column shows no text
        bool figures = false; // every text is a figure: a number, a date, an amount
    };

    struct Result
    {
        std::vector<int> widths;   // every column's width after the pass
        std::vector<bool> applied; // the widths the grid must set (changed or flexible)
    };

    // TrimOverflow: when the widths still exceed the client width at the end, the widest
    // column that may change gives up the overflow (the data-aware grid's last step).
    static Result Fit(const std::vector<int> &widths,
                      const std::vector<bool> &resizable,
                      int clientWidth,
                      int lineWidth,
                      int resizedCol,
                      bool rightSide,
                      bool trimOverflow = true,
                      const std::vector<Need> &needs = {});
};

} // namespace widgets
