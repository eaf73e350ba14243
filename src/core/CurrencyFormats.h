#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

// The suite's money formats: the process-wide German number formats, adjusted by
// "ALTEURO.INI" next to the program (euro or Swiss conventions, the currency sign, three or four
// decimals, rounding to 5 Rappen), the number masks and the rounding and percent arithmetic.
// Nothing here depends on LANG, LC_* or std::locale.

struct TCurrencyGlobals
{
    std::string CurrencySignText = " \x80";
    // Appended to number masks by the output formatters; begins with a blank and may hold
    // quoted literals.
    std::string CurrencyMaskSign = " \x80";
    bool SwissFormat = false;   // Swiss conventions, also switches the 5-Rappen rounding on
    int AmountDecimalsMode = 0; // 0 two decimals, 1 three, 4 four
};
TCurrencyGlobals &CurrencyGlobals();

// The second currency of the settings.
struct TAlterCurrencyInfo
{
    bool FlagA = false; // amounts in the second currency are rounded to 5 Rappen
    bool FlagB = false;
    double Rate = 0;
    std::string Caption;
};

// Rates and the second currency of the settings, for the places that convert and round.
struct TQZCurrencySetup
{
    double Rate2 = 0; // setting 950
    double Rate1 = 0; // setting 949
    bool Setting216Flag = false;
    TAlterCurrencyInfo AltCurrency;
    bool SingleAmountFiveRappen = false; // [COUNTRY] EINZELNOT5RAPPEN
    bool Setting10000Flag = true;
};
TQZCurrencySetup &CurrencySetup();

// The values for number output to the clipboard; filled by the settings object.
struct TQZClipBrdSetup
{
    double Rate2 = 0;
    double Rate1 = 0;
    std::string Setting1Text;
    std::string NumberMask;
    std::array<std::string, 3> FieldNames;
};
TQZClipBrdSetup &ClipBrdSetup();

// The start-up step: German formats, then "ALTEURO.INI" from `folder` (the program folder when
// empty). Every failure to read the file is ignored; what was reached stays.
void InitCurrencySetup(const std::string &folder = {});
void ReadCurrencySign(const std::string &folder = {});
void ReadCountrySetup(const std::string &folder = {});

const std::string &CurrencySignText();
// "#############0.000" for three decimals, "#############0.0000" for four, else two.
std::string AmountFormatMask();
std::string TwoDecimalFormatMask();
// Put in front of a mask to get thousands separators.
std::string ThousandsFormatPrefix();

// Half away from zero to a multiple of 0.05, when Swiss conventions are in force or (unless
// skipAltCurrency) the second currency asks for it; otherwise unchanged.
void RoundToFiveRappen(double &value, bool skipAltCurrency);
double ToSecondCurrency(double value);
// value - percent% (or + percent%), then RoundToFiveRappen.
double SubtractPercent(bool skipAltCurrency, double value, double percent);
double AddPercent(bool skipAltCurrency, double value, double percent);

} // namespace core
