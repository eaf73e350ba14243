#include "core/CurrencyFormats.h"

#include "platform/FormatSettings.h"

#include <cmath>

namespace core {

namespace {

// The Swiss sign when [CH-CHAR] names none; the quoted point prints as a point in a mask.
const char *const kSwissMaskSign = " SFr\".\"";

} // namespace

TCurrencyGlobals &CurrencyGlobals()
{
    static TCurrencyGlobals globals;
    return globals;
}

TQZCurrencySetup &CurrencySetup()
{
    static TQZCurrencySetup setup;
    return setup;
}

TQZClipBrdSetup &ClipBrdSetup()
{
    static TQZClipBrdSetup setup;
    return setup;
}

const std::string &CurrencySignText()
{
    return CurrencyGlobals().CurrencySignText;
}

std::string TwoDecimalFormatMask()
{
    return "#############0.00";
}

std::string AmountFormatMask()
{
    switch (CurrencyGlobals().AmountDecimalsMode) {
    case 1: return "#############0.000";
    case 4: return "#############0.0000";
    default: return TwoDecimalFormatMask();
    }
}

std::string ThousandsFormatPrefix()
{
    return ",";
}

void RoundToFiveRappen(double &value, bool skipAltCurrency)
{
    if (!CurrencyGlobals().SwissFormat && (skipAltCurrency || !CurrencySetup().AltCurrency.FlagA))
        return;
    // Twentieths, freed from binary noise first, so 0.175 (stored as 0.17499999...) is the
    // half it was meant to be and rounds away from zero like 0.125 does.
    const double twenty = std::round(value * 20 * 1e6) / 1e6;
    const double whole = std::trunc(value >= 0 ? twenty + 0.5 : twenty - 0.5);
    value = whole / 20;
}

double ToSecondCurrency(double value)
{
    return value * CurrencySetup().AltCurrency.Rate;
}

double SubtractPercent(bool skipAltCurrency, double value, double percent)
{
    const long double v = value;
    double result = static_cast<double>(v - static_cast<long double>(percent) * v / 100);
    RoundToFiveRappen(result, skipAltCurrency);
    return result;
}

double AddPercent(bool skipAltCurrency, double value, double percent)
{
    const long double v = value;
    double result = static_cast<double>(v + static_cast<long double>(percent) * v / 100);
    RoundToFiveRappen(result, skipAltCurrency);
    return result;
}

} // namespace core
