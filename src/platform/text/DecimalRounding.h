#pragma once

#include <string>

namespace platform {

// A number as decimal digits after commercial rounding: its magnitude is 0.digits x
// 10^exponent, without trailing zeros; no digits means it rounds to zero.
struct RoundedDecimal
{
    std::string digits;
    int exponent = 0;
};

// |value| rounded half away from zero to at most `significant` significant digits and at most
// `fraction` digits after the decimal point. The half is judged on the decimal value the
// program shows (15 significant digits, as FloatToStr), not on the binary one: 1.005 is stored
// a little below 1,005 and still rounds to 1,01, as a German office expects. Where more than
// 15 digits are kept, the 17 digits that tell every double apart are rounded instead.
RoundedDecimal RoundDecimal(double value, int significant, int fraction);

} // namespace platform
