#pragma once

#include <string>
#include <string_view>

namespace records {

// Without leading and trailing blanks and control characters.
std::string TrimText(std::string_view text);

} // namespace records
