#pragma once

#include "settings/WorkstationSettings.h"

#include "core/TaxSummary.h"
#include "records/Html.h"
#include "records/PartsGroup.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataSet;
}

namespace settings {

// The eight sum-line labels of one document kind: goods value, subtotal, tax line and total
// for net documents (0 to 3), the same for gross documents (4 to 7).
using TSummenText = std::array<std::string, 8>;

// The sum-line labels of the 13 document kinds and the five header captions.
struct TDefaultText
{
    static constexpr int KindCount = 13;

    std::array<TSummenText, KindCount> SumLabels; // [kind - 1][k]
    std::array<std::string, 5> HeaderCaptions;

    // The labels as the settings load starts from them.
    void Reset();
};

// One free address field: its two indexes, the caption and the kind (0, 1 or 2).
struct TFreeField
{
    std::uint8_t FirstIndex = 0;
    std::uint8_t SecondIndex = 0;
    std::string Caption;
    std::uint8_t Kind = 0;
};

// The second currency: rounding flags, rate, caption and its own sum-line labels; the rate
// and caption count only while it is enabled.
class TAlterCurrencyInfo final
{
public:
    static constexpr double DefaultRate = 1.5;
    static constexpr const char *DefaultCaption = " 2.W.";

    std::uint8_t FlagA = 0;
    std::uint8_t FlagB = 0;
    double Rate = DefaultRate;
    std::string Caption = DefaultCaption;
    TDefaultText Texts;
    std::uint8_t Enabled = 0;

    // The rate, 1.5 when not enabled.
    double GetRate() const { return Enabled ? Rate : DefaultRate; }
    // The caption, " 2.W." when not enabled.
    std::string GetCaption() const { return Enabled ? Caption : DefaultCaption; }
};

// A flag and three digits (0 to 2) parsed from a four-character code.
class TUpperLowerPartField final
{
public:
    bool Flag = false;
    std::array<std::uint8_t, 3> Digits{};

    // Blanks fill the code up to four characters; characters 1 to 3 are the digits (no digit
    // or one above 2 gives 0); the flag is set when character 4 is "1".
    void Parse(std::string_view code);
};

// How numbers of a counter are laid out: prefix, digit mask ("0" per digit), suffix and the
// next number.
struct TNumberLayout
{
    std::string Prefix;
    std::string Mask = "0";
    std::string Suffix;
    std::string NextNumber;

    // The mask keeps only the "0" of its first ten characters ("0" when none); prefix and
    // suffix are trimmed and cut to 10, the suffix also to 20 minus mask and prefix; the next
    // number is an integer text without leading zeros (empty for 0) no longer than the mask.
    void Normalize();
};

// The last folder name of the path, cut to 30 characters, with every character that may not
// stand in a name (? ä ü ö # + * ~ ! § $ & ( ) [ ] { } : ; , = < > | \ . / blank ") as "_".
std::string DatabaseShortName(std::string_view path);
// The six-digit number text of setting 15001: empty gives "000001", above 900000 "900000";
// a shorter text is filled up with "0" at its end, a longer one loses leading characters.
std::string NormalizeSixDigitNumber(std::string_view text);
// The number mask of a number format mode: 0 "0.###", 1 "0.0##", 2 "0.00#", 3 "0.000",
// any other "######.###".
std::string NumberFormatMaskOf(std::int32_t mode);

// The settings that every load starts again from their presets: the values given here are
// both the state before the first load and what each load resets them to.
struct TSettingsPresets
{
    double Rate1AsRead = 0; // settings 949 and 950 exactly as stored
    double Rate2AsRead = 0;
    std::vector<std::string> AdressFieldCaptions;
    std::vector<std::string> Salutations;
    std::vector<std::string> AdressGroups;
    TAlterCurrencyInfo AlterCurrencyInfo;
    records::TAutoActionItems AutoActionItems; // 1511, at least 14 items
    records::THTML Html;                       // 14500, 14501
    TUpperLowerPartField UpperLowerPartField;  // 666
    std::array<std::string, 3> Streams;        // 8101 to 8103, inflated

    // --- kept for the other modules of the suite, by setting number
    std::array<bool, 6> Flags1530{};
    std::vector<std::string> List1500, List1502, List1505, List1509;
    std::vector<std::string> List1507; // discount texts, at least 5 lines
    std::vector<std::string> List1508; // payment texts, padded to 69 lines
    std::vector<std::string> List12019;
    std::vector<std::string> List16001, List16002, List16010, List16046;
    std::vector<std::string> Codes920; // first character of each line of 920
    std::vector<std::string> Texts920; // characters 2 to 51
    std::string Setting8201, Setting8202, Setting8203, Setting16000;
    std::uint8_t Setting903 = 0;
    std::uint8_t Setting10000 = 0;
    std::uint8_t Setting12000 = 2;
    std::uint8_t Setting12010 = 0;
    std::uint8_t AdressLineFlags = 3; // 12011: bits 0 and 1
    std::uint8_t Setting12013 = 2;    // address-line option
    std::string Setting212;
    std::uint8_t Setting12014 = 2;
    std::uint8_t Setting213 = 0;
    std::string Setting51003;
    std::int32_t Setting51004 = -1;
    std::int32_t DefaultZZDays = 14;   // 51004 memo "Default_ZZDays"
    std::int32_t DefaultSkontoDay = 5; // "Default_SkontoDay"
    double DefaultSkontoProz = 2.0;    // "Default_SkontoProz"
    std::int32_t Setting51008 = 0;
    std::uint8_t Setting51009 = 0;
    std::int32_t RichTextFontSwitch = 1; // 4521
    std::string Setting51000, Setting51001, Setting51002;
    std::uint8_t Setting214 = 1;
    std::uint8_t Setting9214 = 1;
    std::uint8_t Setting218 = 0; // address-line option
    std::uint8_t Setting215 = 0;
    std::uint8_t Setting216 = 0;
    bool Setting301 = true;
    std::uint8_t Setting302 = 1;
    std::uint8_t Setting13031 = 3;
    std::int16_t Setting13030First = 0;
    std::uint8_t Setting13030Second = 0;
    std::string Setting15004;
    std::int32_t Setting15000 = 0;
    std::string SixDigitNumber = "000001"; // 15001
    TNumberLayout NumberLayout;            // 16009
    std::uint8_t Setting23001 = 1;
    std::uint8_t Setting23002 = 0;
    std::uint8_t Setting23003 = 0;
    std::uint8_t Setting250 = 0;
    std::int32_t Setting76 = 1;
    bool Setting951 = true;
    bool Setting4000 = false;
    std::uint8_t Setting1400 = 0;
    std::uint8_t Setting1401 = 1;
    std::uint8_t Setting1402 = 1;
    std::uint8_t Setting16003 = 0;
    // payment reminders
    std::string ReminderText; // 4997
    double ReminderDate = 0;  // 5024
    std::int16_t Setting4998 = 30;
    std::int16_t Setting4999 = 0;
    std::int16_t Setting5000 = 10;
    std::int16_t Setting5001 = 30;
    std::int16_t Setting5002 = 50;
    double Setting5021 = 20.0;
    std::uint8_t Setting4996 = 0;
    std::uint8_t Setting5022 = 0;
    std::uint8_t Setting5023 = 1;
    std::uint8_t Setting5025 = 0;
    std::uint8_t Setting5026 = 0;
};

// The suite's program-wide settings: the in-memory copy of the settings table "setup.ADT"
// (one record per setting number) with the records it loads and the workstation file. One
// per process behind Settings(); nothing here writes the table.
class TSettings final : public TSettingsPresets
{
public:
    static constexpr int FreeFieldCount = 10;
    static constexpr int AdressFieldCaptionCount = 81;

    TSettings();
    TSettings(const TSettings &) = delete;
    TSettings &operator=(const TSettings &) = delete;

    // Loads every setting from the open table (kept for later reads); settings without a
    // record take their presets. A table whose index cannot be set loads nothing; a failure
    // of the database is reported and leaves the rest at the presets. Never raises.
    void LoadFromTable(platform::DataSet &table);
    // The table of the last load; null before.
    platform::DataSet *Table() const { return m_table; }

    void SetDatabasePath(std::string_view path);
    void SetFirstRecordText(std::string_view text);
    void SetRate1(double value);
    void SetRate2(double value);
    void SetNumberFormatMode(std::int32_t mode);
    std::string NumberFormatMask() const { return NumberFormatMaskOf(NumberFormatMode); }
    // Without keepExisting: "Nicht ändern", "LIEFERSCHEIN", "AUFTRAGSBESTÄTIGUNG". With it an
    // empty list gets these, and a list whose first line does not begin with "Nicht ändern"
    // gets that line on top.
    void ResetDocumentKinds(bool keepExisting);

    // --- read by other parts
    std::string DatabasePath;
    std::string DatabaseShortName;
    std::string FirstRecordText;
    double Rate1 = 0;
    double Rate2 = 0;
    std::int32_t NumberFormatMode = 0;
    std::vector<std::string> DocumentKinds;
    std::array<std::string, 5> FreeTypeNames;
    TDefaultText DefaultText; // SumLabels (21002...) and HeaderCaptions (21009...)
    std::array<TFreeField, FreeFieldCount> FreeFields;
    std::vector<std::string> PriorityNames;
    std::array<std::string, 3> ClipboardFieldNames;
    TUserPrinterDef UserPrinterDef;
    records::TPartsGroup PartsGroup;
    core::TVSOBJ TaxSummary; // 20, open
    // Kept for the other modules; each load starts it from two lines of its own.
    std::vector<std::string> List12018;

private:
    // The resets every load starts from.
    void resetForLoad();
    // The load table in its order; every single read is guarded on its own.
    void readSettings(platform::DataSet &table);
    // What always runs after a load.
    void finishLoad();

    platform::DataSet *m_table = nullptr;
};

// The process-wide settings object, created on first use.
TSettings &Settings();

} // namespace settings
