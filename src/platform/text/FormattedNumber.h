#pragma once

#include <optional>
#include <string_view>

namespace platform {

// A number as another program may show it, read only where that is unambiguous in the process
// formats: blanks around it, the thousands separator in its places (groups of three before the
// decimal separator) and the currency text of the formats, "EUR" or the euro sign before or
// after it. "12.5" with "," as decimal separator is no number: no thousands separator stands
// there.
std::optional<double> TryStrToFormattedFloat(std::string_view text);

} // namespace platform
