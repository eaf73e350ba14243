/*
 * Turns raw field values of data set rows into the German text shown in grid cells. A cell enters
 * through `GetCellText`, which remembers upper-cased column names per field, or through
 * `FormatGridCellText`, which takes currency and cut options instead. Both end in
 * `formatCellText`, where the grid kind picks a rule function and the column name picks a branch
 * in it. The rules edit the text in place and may read other fields of the same row, so the data
 * set must stand on the row being shown. A separate process-wide manager owns draw items, and a
 * layout removes the item bearing its name when it is destroyed.
 */
#include "shipping/GridTextLayout.h"

#include "core/CurrencyFormats.h"
#include "core/TextUtils.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/FormatSettings.h"
#include "records/AccountStack.h"
#include "records/DocumentTypes.h"
#include "records/Macros.h"
#include "records/TrimText.h"
#include "records/Weights.h"
#include "settings/Settings.h"
#include "shipping/Logging.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <span>

namespace shipping {

namespace {

using namespace std::string_view_literals;

// Indexed by dunning level; levels 5 to 9 share one wording, so each level from 0 to 9 has an
// entry and a range check is enough before indexing.
constexpr const char *DunningLevels[10] = {"--",
                                           "Stufe1",
                                           "Stufe2",
                                           "Stufe3",
                                           "3.wiederholt",
                                           "Nicht Mahnen",
                                           "Nicht Mahnen",
                                           "Nicht Mahnen",
                                           "Nicht Mahnen",
                                           "Nicht Mahnen"};
// Indexed by the booking direction, 0 to 7. `BookedAccount` and `PaymentAccount` key on the same
// numbers, so the order here must match them.
constexpr const char *BookingDirections[8]
    = {"Eingang", "Ausgang", "storniert", "umgebucht", "", "Einzahlung", "", "Konto"};

// Reads the settings on each call, so a changed caption shows up the next time a cell is
// formatted.
std::string secondCurrencyCaption()
{
    std::string caption = settings::Settings().AlterCurrencyInfo.GetCaption();
    if (caption.empty())
        caption = settings::TAlterCurrencyInfo::DefaultCaption;
    return caption;
}

// The rules take a 0 from here as "nothing to show" and mostly replace it with a dash.
double numberOf(std::string_view text)
{
    return core::StrToFloatOrZero(text);
}

// Raises the data set's error when the row has no such field, as the rules expect.
platform::DataSetField &fieldOf(platform::DataSet *dataSet, std::string_view name)
{
    if (!dataSet)
        throw platform::DataSetError("Keine Datenmenge");
    return dataSet->fieldByName(name);
}

double fieldNumber(platform::DataSet *dataSet, std::string_view name)
{
    return numberOf(fieldOf(dataSet, name).asString());
}

int fieldInteger(platform::DataSet *dataSet, std::string_view name)
{
    return static_cast<int>(fieldOf(dataSet, name).asInteger());
}

// A date or number field's value; an empty field is 0.
double valueOf(const platform::DataSetField &field)
{
    if (field.isNull())
        return 0;
    if (field.kind() == platform::FieldKind::Date || field.kind() == platform::FieldKind::DateTime)
        return field.asDateTime();
    if (field.isNumeric())
        return field.asFloat();
    return numberOf(field.asString());
}

// The suffix of a money text: the second-currency caption when the row's flag field is set
// (or when forced to the second currency), else the currency sign.
std::string moneySuffix(platform::DataSet *dataSet, const char *flagField, bool force, bool second)
{
    if (force)
        return second ? secondCurrencyCaption() : core::CurrencySignText();
    return fieldOf(dataSet, flagField).asBoolean() ? secondCurrencyCaption()
                                                   : core::CurrencySignText();
}

// Only a forced second currency converts the value. When the row's own flag selects the second
// currency, the number is printed as stored and just the suffix changes.
std::string
moneyText(platform::DataSet *dataSet, double value, const char *flagField, bool force, bool second)
{
    const std::string suffix = moneySuffix(dataSet, flagField, force, second);
    if (force && second)
        value = core::ToSecondCurrency(value);
    return platform::FormatFloat(AmountMask(false), value) + suffix;
}

std::string plainMoneyText(double value)
{
    return platform::FormatFloat(AmountMask(false), value) + core::CurrencySignText();
}

// A "\r\n" pair becomes one space, while a lone '\r' or '\n' becomes one each: "a\r\nb" gives "a
// b", but "a\n\nb" gives two spaces. The result is never longer than the input, so the reserved
// size suffices.
void replaceLineBreaks(std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    text = std::move(out);
}

// In status 4 the open amount moves into the STATUS column: with 25 open, STATUS shows 25 plus
// suffix and the OPEN_ cell is emptied. An amount up to 0.01 counts as settled and shows a dash.
// In other statuses STATUS is a dash and OPEN_ keeps its text. The WW_ columns pass through
// unchanged.
void statusAmountText(
    std::string &text, int status, std::string_view name, const std::string &suffix, double open)
{
    if (status == 4) {
        if (name == "STATUS"sv)
            text = open <= 0.01 ? std::string("-")
                                : platform::FormatFloat(AmountMask(false), open) + suffix;
        else if (name == "OPEN_"sv)
            text.clear();
    } else if (name == "STATUS"sv) {
        text = "-";
    }
}

// Gives `otherwise` for text that is no integer or lies outside 0 to 9, which lets each grid kind
// have its own placeholder. The range check must come before the array access.
std::string dunningText(std::string_view text, const char *otherwise)
{
    const std::optional<std::int64_t> level = platform::TryStrToInt(records::TrimText(text));
    if (level && *level >= 0 && *level <= 9)
        return DunningLevels[*level];
    return otherwise;
}

bool isDay(double value, double day)
{
    return std::floor(value) == day;
}

// The fraction of a date value is its time of day, so 45000.5 appends " 12:00". A value without a
// fraction counts as a date only, so midnight is not printed.
std::string withTime(std::string text, double value)
{
    if (value - std::floor(value) != 0)
        text += " " + platform::FormatDateTime("hh:nn", value);
    return text;
}

// The names kindOrders has a rule for, besides the info fields: every other column of an
// order list keeps its text, which the providers tell once per column.
constexpr std::array<std::string_view, 13> kOrderRuleNames = {"CAPTION",
                                                              "PARENTNAME",
                                                              "PARENTTYPE",
                                                              "ZZD",
                                                              "STATUSTEXT",
                                                              "GZS",
                                                              "MS",
                                                              "LEVEL",
                                                              "MD",
                                                              "WW_NETTO",
                                                              "WW_BRUTTO",
                                                              "OPEN_",
                                                              "STATUS"};

// `field` is dereferenced without a check in the date branches. `FormatGridCellText` pairs a null
// field with an empty name, which matches no branch, so keep any new use of `field` behind a name
// test.
void kindOrders(platform::DataSet *ds,
                platform::DataSetField *field,
                std::string_view name,
                std::string &text,
                bool force,
                bool second,
                bool cut)
{
    if (IsInfoField(name)) {
        replaceLineBreaks(text);
        return;
    }
    if (name == "CAPTION"sv) {
        text = records::FormatWeightKg(text);
    } else if (name == "PARENTNAME"sv) {
        text = core::StampToDisplayText(text, "Unbekannt");
    } else if (name == "PARENTTYPE"sv) {
        text = records::KontoDisplayText(text, 1, false);
    } else if (name == "ZZD"sv) {
        // Only rows with POT 1 or 5 show a due date, left blank when it is 0; rows of other types
        // show a dash.
        const int type = fieldInteger(ds, "POT");
        if (type == 1 || type == 5) {
            const double due = valueOf(*field);
            text = due == 0 ? std::string() : platform::FormatDateTime("dd.mm.yy", due);
        } else {
            text = "-";
        }
    } else if (name == "STATUSTEXT"sv) {
        text = records::StatusText(fieldInteger(ds, "POT"), fieldInteger(ds, "status"), text);
    } else if (name == "GZS"sv) {
        text = NotesText(*ds, true, cut);
    } else if (name == "MS"sv || name == "LEVEL"sv) {
        text = dunningText(text, "???");
    } else if (name == "MD"sv) {
        // A date that is set keeps its text. For a date of 0 the outcome depends on the row: POT 1
        // with status 1 or 2 shows "Noch nicht", POT 1 with another status shows "--", and other
        // types show nothing.
        if (valueOf(*field) == 0) {
            text = "Noch nicht";
            const int type = fieldInteger(ds, "POT");
            if (type == 1) {
                const int status = fieldInteger(ds, "status");
                if (status != 1 && status != 2)
                    text = "--";
            } else {
                text.clear();
            }
        }
    } else if (name == "WW_NETTO"sv || name == "WW_BRUTTO"sv || name == "OPEN_"sv
               || name == "STATUS"sv) {
        // The status is read before the amount because it can settle the cell alone: in status 7
        // both WW_ columns show a dash whatever they hold.
        const int status = fieldInteger(ds, "status");
        const bool money = name.rfind("WW_", 0) == 0;
        if (status == 7 && money) {
            text = "-";
            return;
        }
        // For the STATUS column, the text built from this number is only interim, as
        // `statusAmountText` overwrites it further down.
        const double value = numberOf(text);
        if (value == 0) {
            text = "-";
        } else {
            text = moneyText(ds, value, "DataGrid_DM", force, second);
            // Catches amounts that are not exactly 0 but below one hundredth, so 0.004 shows as a
            // dash. The test uses the absolute value, so small negative amounts are treated alike.
            if (std::fabs(value) < 0.01)
                text = "-";
        }
        statusAmountText(text,
                         status,
                         name,
                         moneySuffix(ds, "DataGrid_DM", force, second),
                         fieldNumber(ds, "OPEN_"));
    }
}

// The word for the type is set first and the status may then replace it: POT 2 with status 1 ends
// as "Gedruckt", POT 3 with status 0 stays "Eingang". If neither matches, the original text
// remains.
void kindNotes(platform::DataSet *ds, std::string_view name, std::string &text, bool cut)
{
    if (name == "STATUSTEXT"sv) {
        const int type = fieldInteger(ds, "POT");
        if (type == 2)
            text = "Notiz";
        else if (type == 3)
            text = "Eingang";
        const int status = fieldInteger(ds, "status");
        if (status == 1)
            text = "Gedruckt";
        else if (status == 2)
            text = "Fertig";
    } else if (name == "GZS"sv) {
        text = NotesText(*ds, true, cut);
    }
}

// How a booking direction shows an account column: the account kind looked up and whether the
// text stays empty. A direction without an entry shows nothing.
struct DirectionAccount
{
    int direction;
    std::uint8_t kind;
    bool empty;
};

// The booked account ("DEZ").
constexpr DirectionAccount BookedAccount[] = {
    {0, records::akExpense, false},
    {1, records::akIncome, true},
    {5, records::akIncome, false},
    {7, records::akMoney, false},
};

// The money account paid through ("ZA").
constexpr DirectionAccount PaymentAccount[] = {
    {0, records::akMoney, false},
    {1, records::akMoney, true},
    {5, records::akMoney, false},
    {7, records::akMoney, false},
};

// The account number in `text` as the booking direction shows it.
void accountOfDirection(std::string &text,
                        int direction,
                        std::span<const DirectionAccount> accounts)
{
    for (const DirectionAccount &a : accounts)
        if (a.direction == direction) {
            text = records::KontoDisplayText(text, a.kind, a.empty);
            return;
        }
    text.clear();
}

void kindOrderLines(
    platform::DataSet *ds, std::string_view name, std::string &text, bool force, bool second)
{
    if (name == "EU_"sv) {
        // The cell holds the net amount and the tax comes from the row's STEUER field: net 100
        // with tax 19 shows 100 and 119, each with its own currency suffix.
        const double net = numberOf(text);
        const double gross = net + fieldNumber(ds, "STEUER");
        text = moneyText(ds, net, "DM", force, second) + " / "
               + moneyText(ds, gross, "DM", force, second);
    } else if (name == "EKEU"sv || name == "VKEU"sv || name == "STEUER"sv) {
        // `MarkSpecialCode` gets the finished money text, so the number has to be parsed and
        // formatted before that call.
        text = moneyText(ds, numberOf(text), "DM", force, second);
        records::MarkSpecialCode(name, text, false);
    } else if (name == "DEZ"sv) {
        accountOfDirection(text, fieldInteger(ds, "WIN"), BookedAccount);
    } else if (name == "GRUP"sv) {
        // Text that is no integer is looked up as group 0.
        const int group = static_cast<int>(platform::StrToIntDef(records::TrimText(text), 0));
        text = settings::Settings().PartsGroup.NameOfIndex(group);
    } else if (name == "WIN"sv) {
        // Direction 2 paid through account 6 is a case of its own and must be tested before the
        // table, which would otherwise supply the normal word for direction 2.
        if (numberOf(text) == 2 && fieldInteger(ds, "ZA") == 6) {
            text = "Verrechnung";
        } else {
            // Unreadable text falls back to direction 6, while a readable number outside 0 to 7
            // leaves the cell text as it was.
            const std::int64_t direction = platform::StrToIntDef(records::TrimText(text), 6);
            if (direction >= 0 && direction <= 7)
                text = BookingDirections[direction];
        }
    } else if (name == "STK"sv || name == "EINH"sv) {
        // Lines with direction 5 show a dot instead of a quantity or unit; other directions keep
        // the text.
        if (fieldInteger(ds, "WIN") == 5)
            text = ".";
    } else if (name == "ZA"sv) {
        accountOfDirection(text, fieldInteger(ds, "WIN"), PaymentAccount);
    }
}

// Unlike in `kindOrders`, dates other than 0 keep their text whatever the row's type or status,
// and only an amount of exactly 0 becomes a dash.
void kindReminders(platform::DataSet *ds,
                   platform::DataSetField *field,
                   std::string_view name,
                   std::string &text,
                   bool force,
                   bool second)
{
    if (name == "GZS"sv) {
        std::string line15, line16;
        records::ReadGzsLines(*ds, line15, line16);
        // Trimming after the join removes the separating space when one of the two lines is empty,
        // and leaves an empty text when both are, which the next test relies on.
        text = records::TrimText(line15 + " " + line16);
        if (text.empty())
            text = "Druck";
    } else if (name == "ZZD"sv) {
        if (valueOf(*field) == 0)
            text = "Kein";
    } else if (name == "MD"sv) {
        if (valueOf(*field) == 0)
            text = "Noch nicht";
    } else if (name == "MS"sv || name == "LEVEL"sv) {
        text = dunningText(text, "?");
    } else if (name == "WW_NETTO"sv || name == "WW_BRUTTO"sv || name == "OPEN_"sv) {
        const double value = numberOf(text);
        text = value == 0 ? std::string("-") : moneyText(ds, value, "DataGrid_DM", force, second);
    }
}

void kindTasks(platform::DataSet *ds,
               platform::DataSetField *field,
               std::string_view name,
               std::string &text)
{
    if (name == "ID_ORDER"sv) {
        // Each position in the string is a separate flag, and the length is checked before each
        // access, so short strings are allowed. "TTY" gives "- Kontakt Erledigt"; "FTN" on order
        // 1042 gives "1042 Kontakt". The dash has to come first because it replaces the text,
        // while the others append to it.
        const std::string flags = fieldOf(ds, "ADRESS").asString();
        if (flags.size() > 0 && flags[0] == 'T')
            text = "-";
        if (flags.size() > 1 && flags[1] == 'T')
            text += " Kontakt";
        if (flags.size() > 2 && flags[2] == 'Y')
            text += " Erledigt";
    } else if (name == "PRIO"sv) {
        const std::vector<std::string> &names = settings::Settings().PriorityNames;
        if (names.empty()) {
            text.clear();
        } else {
            // Unreadable, negative or too large priorities all take the last name: with three
            // names, "7" shows the third. The empty list is handled above because `back()` needs
            // at least one element.
            const std::int64_t prio = platform::StrToIntDef(records::TrimText(text), -1);
            text = prio >= 0 && prio < static_cast<std::int64_t>(names.size())
                       ? names[static_cast<std::size_t>(prio)]
                       : names.back();
        }
    } else if (name == "DT"sv) {
        // 0 stands for no date and is tested before the day comparisons. A value of tomorrow plus
        // 0.5 shows "Morgen 12:00"; days other than today and tomorrow are written out as a date.
        const double value = valueOf(*field);
        const double today = platform::Clock::today();
        if (value == 0)
            text = "Leer";
        else if (isDay(value, today))
            text = withTime("Heute", value);
        else if (isDay(value, today + 1))
            text = withTime("Morgen", value);
        else
            text = withTime(platform::FormatDateTime("dd.mm.yy", value), value);
    }
}

void kindBookings(platform::DataSet *ds,
                  platform::DataSetField *field,
                  std::string_view name,
                  std::string &text)
{
    // A column without a field is the computed total: net 100 and tax 19 show 119. This test must
    // stay first, since the later branches dereference `field`.
    if (!field) {
        text = plainMoneyText(fieldNumber(ds, "EU_") + fieldNumber(ds, "STEUER"));
    } else if (name == "ZA"sv) {
        text = records::KontoDisplayText(text, 0, false);
    } else if (name == "DEZ"sv) {
        text = records::KontoDisplayText(text, 2, false);
    } else if (name == "EU_"sv || name == "STEUER"sv) {
        text = plainMoneyText(numberOf(text));
    } else if (name == "OK00001"sv) {
        // The flag text follows the date, or "Nein" when the date is 0. Trimming keeps an empty
        // flag from leaving a space after the date.
        const double date = valueOf(*field);
        const std::string flag = fieldOf(ds, "FLAGSTR").asString();
        if (date == 0)
            text = "Nein " + flag;
        else
            text = records::TrimText(platform::DateToStr(date) + " " + flag);
    }
}

// Expects `name` in upper case, as the rules compare it exactly. Because `text` is edited by
// reference, whatever a rule assigned before failing stays visible, so the order of assignments
// and field reads inside the rules matters. An unknown kind leaves the text untouched.
void formatCellText(platform::DataSet *dataSet,
                    platform::DataSetField *field,
                    std::string_view name,
                    std::string &text,
                    int kind,
                    bool forceCurrency,
                    bool secondCurrency,
                    bool cut)
{
    // A rule that cannot read what it needs leaves the text as far as it got.
    try {
        switch (kind) {
        case GridKindNotes:
            kindNotes(dataSet, name, text, cut);
            break;
        case GridKindOrders:
            kindOrders(dataSet, field, name, text, forceCurrency, secondCurrency, cut);
            break;
        case GridKindOrderLines:
            kindOrderLines(dataSet, name, text, forceCurrency, secondCurrency);
            break;
        case GridKindReminders:
            kindReminders(dataSet, field, name, text, forceCurrency, secondCurrency);
            break;
        case GridKindTasks:
            kindTasks(dataSet, field, name, text);
            break;
        case GridKindBookings:
            kindBookings(dataSet, field, name, text);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcShipping) << "The cell text of field" << platform::Cp1252::toQString(name)
                              << "in a grid of kind" << kind
                              << "stays as far as it got:" << platform::exceptionText(e);
    }
}

} // namespace

// The manager may hold no item of this name; `Remove` then does nothing. Since this calls into the
// manager, layouts must be gone before the manager is destroyed at program end.
TGridTextLayoutMethode::~TGridTextLayoutMethode()
{
    DrawManager().Remove(Name);
}

// The base version draws nothing and returns 0.
int TGridTextLayoutMethode::DrawCell(const platform::Rect &, int, int)
{
    return 0;
}

void TGridTextLayoutMethode::GetName(std::string &name) const
{
    name = Name;
}

TSimpleGridTextLayoutMethode::TSimpleGridTextLayoutMethode(platform::DataSet *dataSet, int kind)
    : DataSet(dataSet)
    , Kind(kind)
{}

// The rules read the row from the data set given to the constructor, not from the one passed in
// here. Currency is never forced on this path, so each row's own flag decides the suffix.
void TSimpleGridTextLayoutMethode::GetCellText(platform::DataSet *,
                                               platform::DataSetField *field,
                                               std::string &text)
{
    // Asked once per cell: the upper-cased names, and whether the kind's rules leave the
    // column's text alone, are kept per field.
    if (!field) {
        if (!KindKeepsText(Kind, m_noName))
            formatCellText(DataSet, field, m_noName, text, Kind, false, false, false);
        return;
    }
    // Pointer and name must both match: if a field is renamed, or another field turns up at the
    // same address, a new entry is made rather than reusing the wrong name.
    auto it = std::find_if(m_names.begin(), m_names.end(), [&](const CachedName &c) {
        return c.field == field && c.name == field->fieldName();
    });
    if (it == m_names.end()) {
        m_names.push_back({field, field->fieldName(), platform::Cp1252::upper(field->fieldName())});
        it = std::prev(m_names.end());
    }
    // The stored decision holds for one kind only, so it is worked out again when `Kind` has
    // changed since the last cell of this column.
    if (it->kind != Kind) {
        it->kind = Kind;
        it->keeps = KindKeepsText(Kind, it->upperName);
    }
    if (!it->keeps)
        formatCellText(DataSet, field, it->upperName, text, Kind, false, false, false);
}

// May answer true only where `formatCellText` would leave the text alone, since the caller then
// skips formatting altogether. False is the cautious answer: it costs a call but loses no rule. A
// new grid kind needs a case both here and in `formatCellText`, or its rules are skipped.
bool KindKeepsText(int kind, std::string_view upperName)
{
    switch (kind) {
    case GridKindNotes:
    case GridKindOrderLines:
    case GridKindReminders:
    case GridKindTasks:
    case GridKindBookings:
        return false;
    case GridKindOrders:
        return !IsInfoField(upperName)
               && std::find(kOrderRuleNames.begin(), kOrderRuleNames.end(), upperName)
                      == kOrderRuleNames.end();
    default:
        return true;
    }
}

// Works out the upper-cased name on every call and keeps nothing between calls. `secondCurrency`
// matters only together with `forceCurrency`, and `cut` only for the GZS column of the notes and
// order kinds.
void FormatGridCellText(platform::DataSet *dataSet,
                        platform::DataSetField *field,
                        std::string &text,
                        int kind,
                        bool forceCurrency,
                        bool secondCurrency,
                        bool cut)
{
    const std::string name = field ? platform::Cp1252::upper(field->fieldName()) : std::string();
    formatCellText(dataSet, field, name, text, kind, forceCurrency, secondCurrency, cut);
}

// The money texts built here all pass false and so use the two-decimal mask.
std::string AmountMask(bool manyDecimals)
{
    return "," + (manyDecimals ? core::AmountFormatMask() : core::TwoDecimalFormatMask());
}

bool IsInfoField(std::string_view name)
{
    static constexpr std::string_view infoFields
        = "INFO1-INFO2-INFO3-INFO4-INFO5-INFO6-INFO7-INFO8-INFO9-INFO10";
    // Asked for every cell: a name with a character no info field has is no part of them.
    if (name.empty() || name.find_first_not_of("INFO0123456789-") != std::string_view::npos)
        return false;
    return infoFields.find(name) != std::string_view::npos;
}

// Uses at most the first ten lines of GZS. "Keine" appears only when there are no lines at all;
// otherwise the first line is returned, even if blank. The joined form skips empty lines and ends
// each remaining one with a line break.
std::string NotesText(platform::DataSet &dataSet, bool firstLineOnly, bool cut)
{
    std::vector<std::string> lines = core::TextToLines(dataSet.fieldByName("GZS").asString());
    if (lines.size() > 10)
        lines.resize(10);
    if (cut) {
        // A cut line has at most 402 characters: 400 of text and the two dots.
        for (std::string &line : lines)
            line = line.substr(0, 400) + "..";
    }
    if (firstLineOnly)
        return lines.empty() ? std::string("Keine") : lines.front();
    std::string text;
    for (const std::string &line : lines) {
        if (!line.empty())
            text += line + "\r\n";
    }
    return text;
}

// Takes a level as a number and gives an empty text outside 0 to 9, where the grid rules show
// question marks. The returned pointer refers to constant text and must not be freed.
const char *DunningLevelText(int level)
{
    return level >= 0 && level <= 9 ? DunningLevels[level] : "";
}

const char *BookingDirectionText(int direction)
{
    return direction >= 0 && direction <= 7 ? BookingDirections[direction] : "";
}

// Takes ownership of the item. Null is dropped here, which is why `Remove` can dereference every
// entry without a check. Names are not compared, so two items may share one.
void TDrawManager::Add(std::unique_ptr<TDrawItem> item)
{
    if (item)
        m_items.push_back(std::move(item));
}

// Destroys the first item with this name and reports whether there was one; a later duplicate
// stays. Returning right after the erase matters, because the iterator is no longer valid then.
bool TDrawManager::Remove(std::string_view name)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->Name == name) {
            m_items.erase(it);
            return true;
        }
    }
    return false;
}

// Created on first use and shared by the whole program, so items added anywhere can be removed by
// any layout's destructor.
TDrawManager &DrawManager()
{
    static TDrawManager manager;
    return manager;
}

} // namespace shipping
