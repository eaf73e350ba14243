/*
 * Brings telephone numbers into one form, using six strings from the workstation's INI file and
 * the country code of the user's locale. Canonical() reads the file on its first call and shares
 * the result, so later changes to the file show only after a restart. The two-argument
 * CanonicalPhoneNumber passes these shared values to the four-argument one, which does the work
 * from its arguments alone.
 */
#include "core/Telephone.h"

#include "core/FastIniFile.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/text/Cp1252.h"

#include "platform/text/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

namespace core {

TCanonical::TCanonical(std::string workstationIniFile)
    : m_fileName(std::move(workstationIniFile))
{}

std::string TCanonical::GetSetting(int kind, int part) const
{
    if (kind < 0 || kind > 1 || part < 0 || part > 2)
        return {};
    return m_settings[kind][part];
}

void TCanonical::ReadWrite(bool save)
{
    TFastIniFile ini(m_fileName);
    for (int kind = 0; kind < 2; ++kind) {
        const std::string section = "Canonical." + platform::IntToStr(kind);
        for (int part = 0; part < 3; ++part) {
            const std::string key = platform::IntToStr(part);
            if (save)
                ini.WriteString(section, key, m_settings[kind][part]);
            else
                m_settings[kind][part] = ini.ReadString(section, key, "");
        }
    }
    ini.UpdateFile();
}

const TCanonical &Canonical()
{
    // The initialiser runs once, even when several threads arrive together. Catching everything
    // inside it matters: an exception leaving it would keep the object uninitialised, and the next
    // call would read the file again.
    static const TCanonical settings = [] {
        const std::string file = ProgramFolder() + "KORVA.INI";
        TCanonical s(file);
        try {
            s.Load();
        } catch (...) {
            // Without the workstation's prefixes numbers keep just their digits.
            qCWarning(lcCore) << "Reading the telephone prefixes from"
                              << platform::Cp1252::toQString(file)
                              << "failed:" << platform::currentExceptionText();
        }
        return s;
    }();
    return settings;
}

int UserCountryCode()
{
    // A locale object of its own, so the process-wide locale stays untouched.
    const locale_t loc = ::newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return 49;
    // Copied into a string because the returned pointer belongs to the locale object, which is
    // freed next.
    const std::string code = ::nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, loc);
    ::freelocale(loc);
    const auto value = platform::TryStrToInt(code);
    return value && *value > 0 && *value < 10000 ? static_cast<int>(*value) : 49;
}

std::string CountryPrefixText()
{
    return "+" + platform::IntToStr(UserCountryCode()) + " ";
}

std::string CanonicalPhoneNumber(std::string_view number, int kind)
{
    return CanonicalPhoneNumber(number, kind, Canonical(), CountryPrefixText());
}

std::string CanonicalPhoneNumber(std::string_view number,
                                 int kind,
                                 const TCanonical &settings,
                                 std::string_view countryPrefix)
{
    std::string result;
    for (const char c : number) {
        if ((c >= '0' && c <= '9') || c == '+')
            result += c;
    }
    const auto local
        = [&result] { return !result.empty() && result.front() != '0' && result.front() != '+'; };
    if (local()) {
        const std::string area = settings.GetSetting(kind, TCanonical::AreaPrefix);
        // An empty area prefix is found at position 0, so an unset one adds nothing.
        if (result.find(area) == std::string::npos)
            result = area + result;
    }
    if (settings.GetSetting(kind, TCanonical::Form) != "1") {
        if (local())
            result = "0" + result;
        else if (!result.empty() && result.front() == '+')
            result = "00" + result.substr(1);
    } else {
        // The "00" test has to come before the single "0" is dropped, or "0049301" would lose its
        // international mark. With country prefix "+49 ", "0301" becomes "301" and then "+49 301",
        // while "0049301" becomes "+49301" and skips the other two steps.
        if (result.size() >= 2 && result.compare(0, 2, "00") == 0)
            result = "+" + result.substr(2);
        if (!result.empty() && result.front() == '0')
            result.erase(0, 1);
        if (!result.empty() && result.front() != '+')
            result = std::string(countryPrefix) + result;
    }
    result = settings.GetSetting(kind, TCanonical::DialPrefix) + result;

    // Runs after all prefixes are in place, because they may bring separators of their own, such
    // as the blank in "+49 ".
    for (const char *separator : {"/", "\\", "(", ")"})
        result = core::ReplaceAll(std::move(result), separator, " ");
    result = core::ReplaceAll(std::move(result), "()", "");
    result = core::ReplaceAll(std::move(result), "-", " ");
    return core::ReplaceAll(std::move(result), " ", "");
}

} // namespace core
