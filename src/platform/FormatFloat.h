#pragma once

#include "platform/FormatSettings.h"

#include <string>
#include <string_view>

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
// half away from zero to the fraction placeholders. An empty mask, or a value of 1E18 or more,
// gives FloatToStr's text.
std::string FormatFloat(std::string_view mask, double value);
// The same with the given formats instead of the process-wide ones (a script run's own copy).
std::string FormatFloat(std::string_view mask, double value, const FormatSettings &fs);

} // namespace platform
