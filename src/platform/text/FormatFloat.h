#pragma once

#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Formats a number by a mask in the suite's mask language, with the process-wide decimal and
// thousands separators of formatSettings():
//   up to three sections "positive;negative;zero" (an empty or missing negative section uses
//   the positive one with a leading "-"; a value that rounds to zero uses the zero section when
//   there is one, else the positive one, and never carries a sign);
//   "0" a digit that is always shown, "#" a digit shown only when significant;
//   the first "." places the decimal separator (shown only when fraction digits follow);
//   a "," anywhere turns on thousands separators in the integer part;
//   "E+" / "E-" (or "e+" / "e-") followed by up to four "0" gives scientific notation;
//   text in '...' or "..." and every other character are copied as they are.
// Integer digits beyond the placeholders are put in front of the first one; the value is rounded
// half away from zero on its decimal value to the fraction placeholders (RoundDecimal). An empty
// mask, or a value of 1E18 or more, gives FloatToStr's text.
std::string FormatFloat(std::string_view mask, double value);
// The same with the given formats instead of the process-wide ones (a script run's own copy).
std::string FormatFloat(std::string_view mask, double value, const FormatSettings &fs);

// One argument of Format: an integer or a text.
using FormatArg = std::variant<std::int64_t, std::string>;

// The Pascal-style Format for texts built by the program: "%d" an integer, "%s" a text, "%%" a
// percent sign; "%N:d" and "%N:s" take argument N, and the next plain directive goes on after
// it. A missing argument, one of the wrong type or an unknown directive throws
// std::invalid_argument naming the format.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace platform
