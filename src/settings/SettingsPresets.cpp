// The presets every settings load starts from, and the normalisations of single settings.
#include "settings/Settings.h"

#include "settings/QZHelperSetup.h"
#include "settings/SettingsText.h"

#include "core/CurrencyFormats.h"
#include "core/ProgramFolders.h"
#include "platform/files/PathNames.h"
#include "records/AccountStack.h"
#include "records/DocumentTypes.h"
#include "records/Macros.h"
#include "records/TrimText.h"

#include <algorithm>
#include <cstring>

namespace settings {

void TDefaultText::Reset()
{
    for (TSummenText &labels : SumLabels)
        labels = {"Warenwert:",
                  "Zwischensumme:",
                  "+Steuer [ST1]%:",
                  "Rechnungsbetrag:",
                  "Warenwert:",
                  "Zwischensumme:",
                  "enthaltene Steuer [ST1]%:",
                  "Rechnungsbetrag:"};
    HeaderCaptions = {"Nr:", "Datum ", "Kundennummer ", "Auftrag ", "vom "};
}

// A code shorter than four characters is filled with blanks first, so the fixed positions can be
// read; a blank gives 0 or a cleared Flag. "21" thus gives the digits 2 and 1 and nothing else,
// and a character outside 0 to 2 also counts as 0.
void TUpperLowerPartField::Parse(std::string_view code)
{
    std::string text(code);
    if (text.size() < 4)
        text.append(4 - text.size(), ' ');
    for (std::size_t i = 0; i < Digits.size(); ++i) {
        const char c = text[i];
        Digits[i] = c >= '0' && c <= '2' ? static_cast<std::uint8_t>(c - '0') : 0;
    }
    Flag = text[3] == '1';
}

namespace {

// The integer text without leading zeros, empty for 0 and for a text that is no number.
std::string integerText(std::string_view text)
{
    const std::int32_t value = IntOrDefault(text, 0);
    return value == 0 ? std::string() : std::to_string(value);
}

} // namespace

// Mask keeps only the zeros among its first ten characters, at least one: "00-00" becomes "0000".
// Its length is the number of digits and limits NextNumber below.
void TNumberLayout::Normalize()
{
    std::string zeros;
    for (char c : std::string_view(Mask).substr(0, 10))
        if (c == '0')
            zeros += c;
    Mask = zeros.empty() ? std::string("0") : zeros;
    Prefix = LeftText(records::TrimText(Prefix), 10);
    Suffix = LeftText(records::TrimText(Suffix), 10);
    // Mask, Prefix and Suffix share 20 characters, and Suffix gives way first: 10 zeros and a
    // prefix of 8 leave it 2.
    const std::ptrdiff_t room = 20 - static_cast<std::ptrdiff_t>(Mask.size() + Prefix.size());
    Suffix = LeftText(Suffix, static_cast<std::size_t>(std::max<std::ptrdiff_t>(room, 0)));
    std::string next = integerText(NextNumber);
    // The leading digits survive the cut: with Mask "000", "12345" becomes "123". The second
    // integerText pass empties a remainder that is no number, such as a lone minus sign.
    if (next.size() > Mask.size())
        next.resize(Mask.size());
    NextNumber = integerText(next);
}

std::string DatabaseShortName(std::string_view path)
{
    const std::string folder = core::RemoveTrailingDelimiter(core::AddTrailingBackslash(path));
    std::string name = platform::ExtractFileName(folder);
    if (name.size() > 30)
        name.resize(30);
    // Compared byte by byte, so the name has to be in the single-byte code page. The search length
    // leaves out the terminating zero of the literal.
    static const char replacedChars[] = "?\xE4\xFC\xF6#+*~!\xA7$&()[]{}:;,=<>|\\./ \"";
    for (char &c : name)
        if (std::memchr(replacedChars, c, sizeof replacedChars - 1))
            c = '_';
    return name;
}

std::string NormalizeSixDigitNumber(std::string_view text)
{
    if (text.empty())
        return "000001";
    // Tested before the cut to six characters, which would turn "1234567" into "234567". Text that
    // is no number counts as 0 here and goes on.
    if (IntOrDefault(text, 0) > 900000)
        return "900000";
    std::string number(text);
    if (number.size() < 6)
        number.append(6 - number.size(), '0');
    else if (number.size() > 6)
        number.erase(0, number.size() - 6);
    return number;
}

// Modes 0 to 3 give the number of decimals that are always shown, out of three possible.
std::string NumberFormatMaskOf(std::int32_t mode)
{
    switch (mode) {
    case 0:
        return "0.###";
    case 1:
        return "0.0##";
    case 2:
        return "0.00#";
    case 3:
        return "0.000";
    default:
        return "######.###";
    }
}

void TSettings::resetForLoad()
{
    // Has to come first: the assignment replaces the whole TSettingsPresets part and would undo
    // presets made before it.
    static_cast<TSettingsPresets &>(*this) = TSettingsPresets{};

    records::DIKontoStack().Reset();
    PartsGroup.Clear();
    for (std::size_t i = 0; i < FreeTypeNames.size(); ++i)
        FreeTypeNames[i] = "FREIER TYP " + std::to_string(i + 1);
    ResetDocumentKinds(false);
    List12018 = {"lieferbar", "nicht lieferbar"};
    PriorityNames = {"Normal", "Wichtig", "Sehr Wichtig"};
    ClipboardFieldNames = {"Bezeichnung1", "Bezeichnung2", "Bestellnummer"};
    records::ResetUserFieldsOrder();

    SetNumberFormatMode(2);
    SetRate1(0);
    SetRate2(0);
    for (std::string &name : core::ClipBrdSetup().FieldNames)
        name.clear();
    ResetHelperLayout(QZHelperSetup());
    DefaultText.Reset();
    // Copies the texts, so DefaultText must have been reset by now.
    AlterCurrencyInfo.Texts = DefaultText;
}

// Completes what the load left short, without replacing entries that were read, then hands the
// loaded values to the clipboard setup and the address lines.
void TSettings::finishLoad()
{
    PadLines(List1508, 69);
    if (AdressGroups.empty())
        AdressGroups = {"Interessenten", "Kunden"};
    PadLines(List1507, 5);
    core::ClipBrdSetup().FieldNames = ClipboardFieldNames;
    records::SetAdressLineOptions(Setting218, Setting12013, AdressLineFlags);
}

} // namespace settings
