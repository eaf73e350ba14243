/*
 * Supplies the fixed macro tables, computes the texts of the date macros and holds settings shared
 * by the whole program. The tables are handed out as read-only spans, while the long-text macros,
 * free-field names and drawing set-up are returned as references, so a change by one caller is
 * seen by the others. The date functions replace 0 by today, decode the date, shift it where
 * needed and format the result; kDateMacros ties each of them to its macro.
 */
#include "records/Macros.h"

#include "platform/text/Clock.h"
#include "platform/text/FormatSettings.h"

namespace records {

namespace {

constexpr std::array<TSubHolder, 11> kAddressMacros = {{
    {"Anrede", "[Anrede]"},
    {"Anrede2", "[Anrede2]"},
    {"Abt", "[Abt]"},
    {"VName", "[VName]"},
    {"NName", "[NName]"},
    {"Strasse", "[Strasse]"},
    {"ADR_42_", "[PLZ]"},
    {"Ort", "[Ort]"},
    {"ADR_44_", "[Region]"},
    {"KNR", "[KNR]"},
    {"match0", "[Suchbegriff]"},
}};

constexpr std::array<TDeliveryMacro, 9> kDeliveryMacros = {{
    {"[Liefer_Anrede1]", "Liefer Anrede1"},
    {"[Liefer_Anrede2]", "Liefer Anrede2"},
    {"[Liefer_VName]", "Liefer VName"},
    {"[Liefer_NName]", "Liefer NName"},
    {"[Liefer_Firma]", "Liefer Firma"},
    {"[Liefer_Strasse]", "Liefer Strasse"},
    {"[Liefer_PLZ]", "Liefer PLZ"},
    {"[Liefer_Ort]", "Liefer Ort"},
    {"[Liefer_Region]", "Liefer Region/Land"},
}};

// The N\xE4 captions are split into two literals because a hex escape takes in all hex digits that
// follow, and the "c" of "chster" would count as one. The array size is fixed, so a new row needs
// a larger number.
constexpr std::array<TDateHolder, 11> kDateMacros = {{
    {"Aktuelles Datum", "[Datum]", &MacroDate},
    {"Aktueller Monat", "[AMonat]", &MacroMonth},
    {"Letzter Monat", "[LMonat]", &MacroLastMonth},
    {"N\xE4"
     "chster Monat",
     "[NMonat]",
     &MacroNextMonth},
    {"Aktueller Monat+Jahr", "[AMonatJahr]", &MacroMonthYear},
    {"Letzter Monat+Jahr", "[LMonatJahr]", &MacroLastMonthYear},
    {"N\xE4"
     "chster NMonat+Jahr",
     "[NMonatJahr]",
     &MacroNextMonthYear},
    {"Aktuelles Jahr", "[Jahr]", &MacroYear},
    {"Letztes Jahr", "[LJahr]", &MacroLastYear},
    {"N\xE4"
     "chstes Jahr",
     "[NJahr]",
     &MacroNextYear},
    {"Aktuelle Zeit", "[Zeit]", &MacroTime},
}};

constexpr std::array<TTextBlockID, 4> kTextBlocks = {{
    {"", ""},
    {"Auftr\xE4ge", "A59C84DF-AFBE-4A37-A0CF-DE168A9EAD01"},
    {"Nachrichten", "E480607A-2AEF-4435-B2DC-1936503B6602"},
    {"Auftrag: Artikel-Langtexte", "8F74865E-96D7-4358-8717-2CAEBACD3DD0"},
}};

constexpr std::array<const char *, 5> kWorkerNames
    = {"Worker1", "Worker2", "Worker3", "Worker4", "Worker5"};

// Changed only through SetAdressLineOptions; AdressLineOptions returns a copy, so editing its
// result has no effect here.
std::array<std::uint8_t, 3> g_lineOptions = {0, 2, 3};

// Year and month of the date moved by whole months; the day does not change either.
struct MonthOfYear
{
    int year;
    int month;
};

MonthOfYear shiftMonth(double date, int months)
{
    const auto d = platform::DecodeDate(DateOrToday(date));
    // Counting months from year 0 carries over year ends without special cases. January 2024 moved
    // by -1 gives 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and remainder 11, so
    // December 2023.
    const int index = d.year * 12 + (d.month - 1) + months;
    return {index / 12, index % 12 + 1};
}

std::string monthName(MonthOfYear m)
{
    // The first day exists in every month, so a date such as 31 March can be moved to April
    // without giving an invalid day.
    return platform::FormatDateTime("mmmm", platform::EncodeDate(m.year, m.month, 1));
}

std::string monthYear(MonthOfYear m)
{
    return monthName(m) + " " + std::to_string(m.year);
}

int yearOf(double date)
{
    return platform::DecodeDate(DateOrToday(date)).year;
}

} // namespace

std::span<const TSubHolder> AddressMacros()
{
    return kAddressMacros;
}

std::span<const TDeliveryMacro> DeliveryAddressMacros()
{
    return kDeliveryMacros;
}

std::span<const TDateHolder> DateMacros()
{
    return kDateMacros;
}

std::span<const TTextBlockID> TextBlockIDs()
{
    return kTextBlocks;
}

// The list is created on the first call and then lives until the program ends. References to its
// elements become invalid when it grows.
std::vector<TLongTextMacroHolder> &LongTextMacros()
{
    static std::vector<TLongTextMacroHolder> list;
    return list;
}

double DateOrToday(double date)
{
    return date == 0 ? platform::Clock::today() : date;
}

std::string MacroDate(double date)
{
    return platform::DateToStr(DateOrToday(date));
}

std::string MacroMonth(double date)
{
    return monthName(shiftMonth(date, 0));
}

std::string MacroLastMonth(double date)
{
    return monthName(shiftMonth(date, -1));
}

std::string MacroNextMonth(double date)
{
    return monthName(shiftMonth(date, 1));
}

std::string MacroMonthYear(double date)
{
    return monthYear(shiftMonth(date, 0));
}

std::string MacroLastMonthYear(double date)
{
    return monthYear(shiftMonth(date, -1));
}

std::string MacroNextMonthYear(double date)
{
    return monthYear(shiftMonth(date, 1));
}

std::string MacroYear(double date)
{
    return std::to_string(yearOf(date));
}

std::string MacroLastYear(double date)
{
    // Only the year number is reduced, so 29 February needs no correction.
    return std::to_string(yearOf(date) - 1);
}

std::string MacroNextYear(double date)
{
    return std::to_string(yearOf(date) + 1);
}

// The unused parameter keeps the signature that the Value pointer in TDateHolder demands.
std::string MacroTime(double /*date*/)
{
    return platform::TimeToStr(platform::Clock::now());
}

std::array<std::string, 5> &FreeFieldNames()
{
    static std::array<std::string, 5> names
        = {"Freifeld1", "Freifeld2", "Freifeld3", "Freifeld4", "Freifeld5"};
    return names;
}

std::span<const char *const> WorkerFieldNames()
{
    return kWorkerNames;
}

void ResetFreeFieldNames()
{
    auto &names = FreeFieldNames();
    // Writes the same names as the initial values in FreeFieldNames, index 0 giving "Freifeld1",
    // so the two places must be changed together.
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "Freifeld" + std::to_string(i + 1);
}

std::array<std::uint8_t, 3> AdressLineOptions()
{
    return g_lineOptions;
}

void SetAdressLineOptions(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    g_lineOptions = {a, b, c};
}

// Works byte by byte and keeps the length, so the text must be in a single-byte encoding; in UTF-8
// these bytes can be parts of other characters.
void ReplaceLineBreakMarks(std::string &text)
{
    for (char &c : text)
        if (c == '\xAC' || c == '\xB6')
            c = ' ';
}

// The PartsGroup pointer in the set-up starts as null and does not own its target, so the group
// list must outlive its use here.
TPartsDataDrawingSetup &PartsDataDrawingSetup()
{
    static TPartsDataDrawingSetup setup;
    return setup;
}

void MarkSpecialCode(std::string_view code, std::string &text, bool force)
{
    if (!force && !PartsDataDrawingSetup().Flag)
        return;
    // The comparison is exact, including case: "EKEU" gives "*", while "ekeu" leaves the text
    // alone.
    if (code == "MIDDEK" || code == "EKEU" || code == "EU_")
        text = "*";
}

} // namespace records
