/*
 * Reads the weight pair of a caption, picks the weight that counts and formats it with three
 * decimals. FormatWeightKg runs these steps in turn: "12 11" yields 11, while "12 0" falls back to
 * 12.
 */
#include "records/Weights.h"

#include "core/TextUtils.h"
#include "platform/text/FormatSettings.h"

#include <cmath>

namespace records {

namespace {

constexpr double kPoundInKg = 0.45359237;

// The mask ",###0.000": thousands separators, at least one integer digit, three decimals.
std::string groupedThreeDecimals(double value)
{
    return platform::FloatToStrF(value, 3, true);
}

} // namespace

WeightPair ParseWeightPair(std::string_view text)
{
    WeightPair pair;
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) {
        pair.first = core::StrToFloatOrZero(text);
        return pair;
    }
    pair.first = core::StrToFloatOrZero(text.substr(0, blank));
    // A blank at the very end is fine: the start then equals the text length and gives an empty
    // part.
    pair.second = core::StrToFloatOrZero(text.substr(blank + 1, 20));
    return pair;
}

double WeightOfPair(const WeightPair &pair)
{
    return std::fabs(pair.second) > 0.001 ? pair.second : pair.first;
}

void FormatWeight(int unit, std::string &text, double value)
{
    // The value is expected in kilograms; for pounds, 1 kg becomes about 2.205.
    if (unit == 0)
        text = groupedThreeDecimals(value);
    else if (unit == 1)
        text = groupedThreeDecimals(value / kPoundInKg);
}

std::string FormatWeightKg(std::string_view caption)
{
    return groupedThreeDecimals(WeightOfPair(ParseWeightPair(caption))) + " kg";
}

std::string WeightMask(bool grouped)
{
    return grouped ? ",###0.000" : "###0.000";
}

} // namespace records
