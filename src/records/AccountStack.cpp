/*
 * Keeps a list of booking accounts in number order and turns an account number into display text.
 * Construction fills the list with built-in money, income and expense accounts; setting lines then
 * change the accounts they match by number but add none. Lookups are binary searches, so the order
 * by number must hold, and Add keeps it. KontoDisplayText looks in the one shared list and picks
 * its form by a process-wide mode.
 */
#include "records/AccountStack.h"

#include "core/TextUtils.h"
#include "platform/text/FormatSettings.h"
#include "records/TrimText.h"

#include <algorithm>

namespace records {

namespace {

// Values other than 1 and 2 act like 0 in KontoDisplayText.
std::uint8_t g_displayMode = 0;

struct AccountOverride
{
    const char *name;
    std::array<const char *, 3> numbers;
    std::uint8_t tax;
};

// Entry i describes account 100 + i, so the order matters: the entry with "2650" at index 3
// becomes number 103.
constexpr std::array<AccountOverride, 4> kIncome = {{
    {"Erl\xF6se steuerpflichtig", {"8400", "8300", "8100"}, tkFull},
    {"Erl\xF6se 13b-EU", {"8337", "8337", "8337"}, tkNone},
    {"Erl\xF6se steuerfrei", {"8100", "8100", "8100"}, tkNone},
    {"Zinsertr\xE4ge", {"", "", "2650"}, tkNone},
}};

// Entry i describes account 200 + i: "Telefon Porto.." at index 4 becomes 204. An entry inserted
// in the middle would move all later ones to other numbers.
constexpr std::array<AccountOverride, 17> kExpense = {{
    {"Wareneinkauf", {"3400", "3300", "3582"}, tkFull},
    {"Innergemeinschaftlich", {"", "", "3435"}, tkNone},
    {"Ohne Steuer", {"", "", "3600"}, tkNone},
    {"13b", {"", "", "3436"}, tkNone},
    {"Telefon Porto..", {"4920", "4920", "4920"}, tkFull},
    {"Reparaturen", {"4800", "4800", "4800"}, tkFull},
    {"Reisekosten", {"4670", "4670", "4670"}, tkFull},
    {"Werbekosten", {"4600", "4600", "4600"}, tkFull},
    {"KFZ-Kosten", {"4530", "4530", "4530"}, tkFull},
    {"Versicherungbeitr\xE4ge", {"4360", "4360", "4360"}, tkFull},
    {"Raumkosten", {"4280", "4280", "4280"}, tkFull},
    {"Personalkosten", {"4185", "4185", "4185"}, tkFull},
    {"Beratungskosten", {"4950", "4950", "4950"}, tkFull},
    {"Verschiedene Kosten", {"4909", "4909", "4909"}, tkFull},
    {"Umsatzsteuer", {"", "", "1570"}, tkNone},
    {"Zinsaufwand", {"", "", "2100"}, tkNone},
    {"zins\xE4hnl. Aufwendungen", {"", "", "2140"}, tkNone},
}};

// The numbers have gaps, so position and number differ: index 4 holds 6. They must stay below 100,
// where the income accounts begin, because Add refuses a number that is already present.
constexpr std::array<std::int16_t, 25> kMoneyNumbers
    = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

// Number and Description stay as the caller set them: account 200 is named "Wareneinkauf" but
// still described as "Ausgabe-Konto 1".
void applyOverride(TKontoStack &k, const AccountOverride &o)
{
    k.Name = o.name;
    for (std::size_t i = 0; i < 3; ++i)
        k.AccountNumbers[i] = o.numbers[i];
    k.TaxKind = o.tax;
    k.Active = true;
}

// An account number of setting 16012: empty for 0 or no number, else at most four digits.
std::string accountNumberText(std::string_view field)
{
    const auto v = platform::TryStrToInt(TrimText(field));
    if (!v || *v == 0)
        return {};
    // Cut from the parsed number, not from the field: "84001" gives "8400".
    return platform::IntToStr(*v).substr(0, 4);
}

int intOr(std::string_view text, int fallback)
{
    const auto v = platform::TryStrToInt(TrimText(text));
    // The range is checked before the cast, so "5000000000" gives the fallback and not a wrapped
    // number.
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : fallback;
}

} // namespace

TDIKontoStack::TDIKontoStack()
{
    LoadDefaults();
}

void TDIKontoStack::Clear()
{
    m_items.clear();
}

void TDIKontoStack::Reset()
{
    Clear();
    LoadDefaults();
}

void TDIKontoStack::LoadDefaults()
{
    // 100 and 200 are the first numbers of the two loops below; they have to change together.
    m_defaults = {kMoneyNumbers[0], 100, 200};
    for (std::size_t i = 0; i < kMoneyNumbers.size(); ++i) {
        TKontoStack k;
        k.Number = kMoneyNumbers[i];
        k.Name = "Geld-Konto " + std::to_string(i + 1);
        k.Description = k.Name;
        if (k.Number == 3)
            k.Name = "Vordef. Bar 4";
        else if (k.Number == 6)
            k.Name = "Vordef. Gutschrift 5";
        // Counts positions, not numbers: the accounts 0 to 3 and 6 to 10 become active.
        if (i < 9) {
            k.Active = true;
            k.AccountNumbers[0] = k.Number == 3 ? "1000" : "1200";
        }
        Add(k, akMoney);
    }
    for (int i = 0; i < 50; ++i) {
        TKontoStack k;
        k.Number = static_cast<std::int16_t>(100 + i);
        k.Name = "Erl\xF6se " + std::to_string(i + 1);
        k.Description = k.Name;
        // The table then activates its own entries too, so 100 to 103 end up active and 104 to 149
        // inactive.
        k.Active = i < 3;
        if (i < static_cast<int>(kIncome.size()))
            applyOverride(k, kIncome[static_cast<std::size_t>(i)]);
        Add(k, akIncome);
    }
    for (int i = 0; i < 100; ++i) {
        TKontoStack k;
        k.Number = static_cast<std::int16_t>(200 + i);
        k.Name = "Ausgabe " + std::to_string(i + 1);
        k.Description = "Ausgabe-Konto " + std::to_string(i + 1);
        if (i < static_cast<int>(kExpense.size()))
            applyOverride(k, kExpense[static_cast<std::size_t>(i)]);
        Add(k, akExpense);
    }
    Sort();
}

void TDIKontoStack::Sort()
{
    std::stable_sort(
        m_items.begin(), m_items.end(), [](const TKontoStack &a, const TKontoStack &b) {
            return a.Number < b.Number;
        });
}

bool TDIKontoStack::Add(const TKontoStack &record, std::uint8_t kind)
{
    int index = -1;
    // A number is unique across all kinds; the kind passed here has no effect without checkKind.
    if (Find(record.Number, index, kind, false))
        return false;
    TKontoStack copy = record;
    copy.Kind = kind;
    // ";" separates the fields of the lines that LoadFromLines reads.
    std::erase(copy.Name, ';');
    // Kept in number order, so the binary search of Find holds after every add.
    const auto pos = std::upper_bound(m_items.begin(),
                                      m_items.end(),
                                      copy.Number,
                                      [](int n, const TKontoStack &k) { return n < k.Number; });
    m_items.insert(pos, std::move(copy));
    return true;
}

bool TDIKontoStack::Find(int number, int &index, std::uint8_t kind, bool checkKind) const
{
    auto search = [this](int n) {
        const auto it
            = std::lower_bound(m_items.begin(), m_items.end(), n, [](const TKontoStack &k, int v) {
                  return k.Number < v;
              });
        return it != m_items.end() && it->Number == n ? static_cast<int>(it - m_items.begin()) : -1;
    };
    index = search(number);
    // The second search does not check the kind again. Number 207 asked for as akIncome finds an
    // expense account and so ends at account 100; index is -1 when the default is missing too.
    if (checkKind && (index < 0 || m_items[static_cast<std::size_t>(index)].Kind != kind))
        index = search(DefaultNumber(kind));
    return index >= 0;
}

int TDIKontoStack::DefaultNumber(std::uint8_t kind) const
{
    return kind < m_defaults.size() ? m_defaults[kind] : -1;
}

const TKontoStack *TDIKontoStack::DefaultOfKind(std::uint8_t kind) const
{
    int index = -1;
    if (!Find(DefaultNumber(kind), index, kind, false))
        return nullptr;
    // Points into the vector, so it holds only until accounts are added or cleared.
    return &m_items[static_cast<std::size_t>(index)];
}

void TDIKontoStack::LoadFromLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        std::vector<std::string> f = core::SplitText(";", line);
        // Missing fields count as empty: "7;Bank" renames account 7, but also makes it inactive
        // and empties its account numbers.
        if (f.size() < 9)
            f.resize(9);
        const auto number = platform::TryStrToInt(TrimText(f[0]));
        int index = -1;
        if (!number || *number < INT16_MIN || *number > INT16_MAX
            || !Find(static_cast<int>(*number), index, 0, false))
            continue;
        // Number is left alone, which keeps the list sorted while it is edited in place.
        TKontoStack &k = m_items[static_cast<std::size_t>(index)];
        k.Name = f[1];
        k.Active = f[2] == "1";
        for (std::size_t i = 0; i < 3; ++i)
            k.AccountNumbers[i] = accountNumberText(f[3 + i]);
        const int tax = intOr(f[6], 0);
        k.TaxKind = tax >= 0 && tax <= 3 ? static_cast<std::uint8_t>(tax) : 0;
        const int option = intOr(f[7], 0);
        k.Option = option == 0 || option == 1 ? static_cast<std::uint8_t>(option) : 0;
        // Keeps bits 1 and 2 only: 7 becomes 6, and 1 becomes 0.
        k.Flags = static_cast<std::uint8_t>(intOr(f[8], 0) & 0x06);
    }
}

TDIKontoStack &DIKontoStack()
{
    static TDIKontoStack stack;
    return stack;
}

std::uint8_t KontoDisplayMode()
{
    return g_displayMode;
}

void SetKontoDisplayMode(std::uint8_t mode)
{
    g_displayMode = mode;
}

std::string KontoDisplayText(std::string_view numberText, std::uint8_t kind, bool empty)
{
    // Unreadable text counts as 0, a money account; asked for as akExpense it therefore shows
    // account 200.
    const int number = intOr(numberText, 0);
    // Decided before the lookup and before `empty`, so this number has a text even when `empty` is
    // set.
    if (number == 10000) {
        switch (g_displayMode) {
        case 1:
            return "-";
        case 2:
            return "10000";
        default:
            return "Konto-Ausgleich";
        }
    }
    const TDIKontoStack &stack = DIKontoStack();
    int index = -1;
    const bool found = stack.Find(number, index, kind, true);
    if (empty)
        return {};
    if (!found)
        return "Unbekannt";
    const TKontoStack &k = stack.Items(index);
    switch (g_displayMode) {
    case 1:
        if (k.Kind == akMoney)
            return k.AccountNumbers[0];
        // The trim removes the blanks that empty numbers leave at the ends: "", "" and "2650" give
        // "2650".
        return TrimText(k.AccountNumbers[0] + " " + k.AccountNumbers[1] + " "
                        + k.AccountNumbers[2]);
    case 2:
        return platform::IntToStr(k.Number);
    default:
        return k.Name;
    }
}

} // namespace records
