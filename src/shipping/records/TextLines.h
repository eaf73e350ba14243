#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace records {

// The line rules of the suite's text lists: CR LF, a lone CR or a lone LF each end a line, and
// a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string LinesText(const std::vector<std::string> &lines);
// Without leading and trailing blanks and control characters.
std::string TrimText(std::string_view text);

} // namespace records
