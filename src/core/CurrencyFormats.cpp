/*
 * Fills the process-wide number formats and a few shared settings from an INI file, then offers
 * masks and arithmetic that read those settings. InitCurrencySetup sets the German defaults around
 * the two readers, so its order of calls decides which value wins. The masks follow
 * AmountDecimalsMode, and both percent functions end in RoundToFiveRappen, which obeys SwissFormat
 * and the second currency's FlagA. The shared state is handed out by reference and changed without
 * a lock.
 */
#include "core/CurrencyFormats.h"

#include "core/FastIniFile.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <cmath>
#include <exception>

namespace core {

namespace {

// The Swiss sign when [CH-CHAR] names none; the quoted point prints as a point in a mask.
const char *const kSwissMaskSign = " SFr\".\"";

const char *const kIniName = "ALTEURO.INI";

std::string iniPath(const std::string &folder)
{
    // ProgramFolder() is used as it stands, while a caller's folder first gets its trailing
    // backslash, because the file name is appended directly.
    return (folder.empty() ? ProgramFolder() : AddTrailingBackslash(folder)) + kIniName;
}

void ensureLeadingBlank(std::string &text)
{
    if (text.empty() || text.front() != ' ')
        text.insert(text.begin(), ' ');
}

} // namespace

TCurrencyGlobals &CurrencyGlobals()
{
    // Built on the first call, so code that runs during static initialisation can already use it.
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

void ReadCurrencySign(const std::string &folder)
{
    TCurrencyGlobals &g = CurrencyGlobals();
    std::string &currencyString = platform::formatSettings().currencyString;
    // Copies the current sign to both places that print it; it must run again after each change of
    // CurrencySignText.
    auto takeSign = [&] {
        currencyString = g.CurrencySignText;
        g.CurrencyMaskSign = g.CurrencySignText;
    };
    takeSign();
    try {
        TFastIniFile ini(iniPath(folder));
        const std::string value = ini.ReadString("EUCHAR", "VALUE", "");
        if (!value.empty()) {
            g.CurrencySignText = value;
            takeSign();
        }
        // Read after VALUE, so a set NULL wins over a sign given there.
        if (ini.ReadBool("EUCHAR", "NULL", false)) {
            g.CurrencySignText.clear();
            takeSign();
        }
        const std::string swiss = ini.ReadString("CH-CHAR", "VALUE", "");
        // The Swiss sign goes only to the format and the mask; CurrencySignText keeps the
        // euro-side sign.
        if (!ini.ReadBool("COUNTRY", "EURO", true)) {
            currencyString = swiss.empty() ? kSwissMaskSign : swiss;
            g.CurrencyMaskSign = currencyString;
        } else {
            takeSign();
        }
    } catch (const std::exception &e) {
        // an unreadable file leaves what was reached
        qCWarning(lcCore) << "Reading the currency signs from"
                          << platform::Cp1252::toQString(iniPath(folder))
                          << "failed:" << platform::exceptionText(e);
    }
    // Done after the try block so that it also holds after a failed read; a cleared sign becomes a
    // single blank.
    ensureLeadingBlank(currencyString);
    ensureLeadingBlank(g.CurrencyMaskSign);
}

void ReadCountrySetup(const std::string &folder)
{
    try {
        TFastIniFile ini(iniPath(folder));
        platform::FormatSettings &fs = platform::formatSettings();
        TCurrencyGlobals &g = CurrencyGlobals();
        const bool euro = ini.ReadBool("COUNTRY", "EURO", true);
        fs.decimalSeparator = euro ? ',' : '.';
        fs.thousandSeparator = euro ? '.' : '\'';
        g.SwissFormat = !euro;
        CurrencySetup().SingleAmountFiveRappen = ini.ReadBool("COUNTRY", "EINZELNOT5RAPPEN", false);
        const int mode = ini.ReadInteger("COUNTRY", "NACHKOMMA3", 0);
        // Any other number falls back to two decimals: 3 gives 0, for example.
        g.AmountDecimalsMode = mode == 1 || mode == 4 ? mode : 0;
    } catch (const std::exception &e) {
        // an unreadable file leaves what was reached
        qCWarning(lcCore) << "Reading the country set-up from"
                          << platform::Cp1252::toQString(iniPath(folder))
                          << "failed:" << platform::exceptionText(e);
    }
}

void InitCurrencySetup(const std::string &folder)
{
    TCurrencyGlobals &g = CurrencyGlobals();
    // Reset first, so a repeated call whose read fails does not keep the earlier country's values.
    g.SwissFormat = false;
    g.AmountDecimalsMode = 0;
    CurrencySetup().SingleAmountFiveRappen = false;
    ReadCurrencySign(folder);
    platform::FormatSettings &fs = platform::formatSettings();
    // Replaces what ReadCurrencySign put into currencyString; CurrencyMaskSign keeps its result.
    fs.currencyString = g.CurrencySignText;
    fs.thousandSeparator = '.';
    fs.decimalSeparator = ',';
    fs.currencyDecimals = 2;
    fs.dateSeparator = '.';
    // Must come last: it overwrites the German separators set above when EURO is off.
    ReadCountrySetup(folder);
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
    case 1:
        return "#############0.000";
    case 4:
        return "#############0.0000";
    default:
        return TwoDecimalFormatMask();
    }
}

std::string ThousandsFormatPrefix()
{
    return ",";
}

void RoundToFiveRappen(double &value, bool skipAltCurrency)
{
    // SwissFormat forces rounding whatever skipAltCurrency says; that argument only masks FlagA.
    if (!CurrencyGlobals().SwissFormat && (skipAltCurrency || !CurrencySetup().AltCurrency.FlagA))
        return;
    // Twentieths, freed from binary noise first, so 0.175 (stored as 0.17499999...) is the
    // half it was meant to be and rounds away from zero like 0.125 does.
    const double twenty = std::round(value * 20 * 1e6) / 1e6;
    // Adding half towards the value's own sign and cutting off rounds both signs alike: 1.13 gives
    // 22.6, then 23.1, 23 and 1.15; -1.13 gives -1.15.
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
    // With Swiss rounding, 19.99 less 10 percent is 17.991, which becomes 18.00.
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
