#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The right edges (\cellx, in twips) of the first row of the first table in RTF.
inline std::vector<int> rtfCellEdges(const std::string &rtf)
{
    std::vector<int> edges;
    const std::size_t row = rtf.find("\\row");
    for (std::size_t at = rtf.find("\\cellx"); at < row; at = rtf.find("\\cellx", at + 1))
        edges.push_back(std::stoi(rtf.substr(at + 6)));
    return edges;
}

// The widths of the columns those edges give.
inline std::vector<int> rtfColumnWidths(const std::string &rtf)
{
    std::vector<int> widths;
    int left = 0;
    for (const int right : rtfCellEdges(rtf)) {
        widths.push_back(right - left);
        left = right;
    }
    return widths;
}

} // namespace testsupport
