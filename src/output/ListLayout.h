#pragma once

#include "output/ListJob.h"

#include <QFont>
#include <QString>

#include <string_view>
#include <vector>

class QPaintDevice;

namespace output {

// Heads are set smaller before anything is cut, down to this size (or the job font's, when
// that is smaller); a list that is still too wide then becomes smaller as a whole.
inline constexpr double MinHeadPointSize = 7.0;

// A cell's text as the page shows it: line breaks become blanks, so a row keeps one line.
QString ListCellString(std::string_view text);

// Where a list's columns stand on the page and in which fonts its rows and heads are set.
struct ListLayout
{
    QFont body;
    QFont head;
    // The column edges in device pixels, from 0; one more than there are columns.
    std::vector<double> edges;
    // Room left free on either side of a cell's text, in device pixels.
    double padding = 0;
};

// Lays a list out on a text width of `width` device pixels of `device`: each column as wide as
// the grid showed it, grown with the job font, and never narrower than its head or its widest
// amount. When the page is too narrow the text columns give up room, scaled down together; when
// heads and amounts alone do not fit, the heads are set smaller, down to MinHeadPointSize, and
// after that the whole list. Heads and amounts are thus never cut; a text cell may still be.
ListLayout LayOutList(const ListJob &job, QPaintDevice &device, double width);

} // namespace output
