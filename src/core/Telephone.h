#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {

// The workstation's settings for canonical telephone numbers, per kind of number (0 or 1):
// the area prefix put in front of local numbers, the dial prefix put in front of every
// number, and the form ("1" international, else national). They live in sections
// "Canonical.<kind>" of the workstation file, keys "0", "1" and "2".
class TCanonical final
{
public:
    enum Part { AreaPrefix = 0, DialPrefix = 1, Form = 2 };

    // No file access yet.
    explicit TCanonical(std::string workstationIniFile);

    // One of the six strings; "" for a kind or part out of range.
    std::string GetSetting(int kind, int part) const;
    // Reads all six strings from the file, or with `save` writes them. Raises the INI
    // file's errors.
    void ReadWrite(bool save);
    void Load() { ReadWrite(false); }

private:
    std::string m_fileName;
    std::array<std::array<std::string, 3>, 2> m_settings;
};

// The process-wide settings from "KORVA.INI" next to the program, read on first use; a file
// that cannot be read leaves them empty.
const TCanonical &Canonical();

// The telephone country code of the user's locale; 49 when it cannot be read.
int UserCountryCode();
// "+" + UserCountryCode() + " ".
std::string CountryPrefixText();

// The number as digits (and "+") with the area prefix added to local numbers, in national
// or international form, after the dial prefix; separators and blanks that came with the
// prefixes are removed. Uses Canonical() and CountryPrefixText().
std::string CanonicalPhoneNumber(std::string_view number, int kind);
// The same with the settings and country prefix given.
std::string CanonicalPhoneNumber(std::string_view number,
                                 int kind,
                                 const TCanonical &settings,
                                 std::string_view countryPrefix);

} // namespace core
