// Loading the settings object from the settings table, setting by setting.
#include "settings/Settings.h"

#include "settings/Logging.h"
#include "settings/PartsDrawingSetup.h"
#include "settings/QZHelperSetup.h"
#include "settings/SettingsText.h"

#include "core/BlobCompression.h"
#include "core/CurrencyFormats.h"
#include "core/SetupReaders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/Stream.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/AccountStack.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "records/DocumentTypes.h"
#include "records/Macros.h"
#include "records/TrimText.h"

#include <algorithm>
#include <optional>

namespace settings {

namespace {

using Lines = std::vector<std::string>;

// The reads of the load table: each conversion gives nothing when the setting has no record,
// so the caller keeps its preset.
class SetupLoader final
{
public:
    explicit SetupLoader(platform::DataSet &table)
        : m_table(table)
    {}

    // Runs one read; a setting whose record cannot be converted keeps its preset. A failure
    // of the database itself ends the load.
    template<typename F>
    void guarded(F read)
    {
        // Cleared first, so a read that does not look up its setting through this loader is logged
        // as 0 and not under the previous read's number.
        m_ident = 0;
        try {
            read();
        } catch (const platform::DatabaseError &) {
            // This handler has to stand before the general one: a database failure must leave
            // guarded() and end readSettings, while any other exception is logged and the load
            // goes on with the next setting. What a read assigned before it threw stays assigned,
            // so reads convert first and store last.
            throw;
        } catch (const std::exception &e) {
            // The log names the setting the read looked up last (0: none through this loader).
            qCWarning(lcSettings) << "Reading setting" << m_ident
                                  << "failed, it keeps its preset:" << platform::exceptionText(e);
        }
    }

    // Besides answering, this leaves the table on the record found; inflatedMemo() and number()
    // then read from that current record.
    bool exists(int ident)
    {
        m_ident = ident;
        return core::FindSetupRecord(m_table, ident);
    }

    // A stored empty text is a value and comes back as an empty string; callers that want a preset
    // for it test for empty themselves.
    std::optional<std::string> text(int ident)
    {
        m_ident = ident;
        std::string value;
        if (!core::ReadSetupString(m_table, ident, value, {}))
            return std::nullopt;
        return value;
    }

    // Two defaults are at work: without a record the result is empty and the caller's preset
    // stays, while the fallback goes to IntOrDefault for a record whose text does not convert.
    std::optional<std::int32_t> integer(int ident, std::int32_t fallback)
    {
        const std::optional<std::string> value = text(ident);
        if (!value)
            return std::nullopt;
        return IntOrDefault(*value, fallback);
    }

    // The integer, cut to the target's width, into the target.
    template<typename T>
    void integerInto(int ident, std::int32_t fallback, T &target)
    {
        guarded([&] {
            // The cast wraps silently: 300 into a std::uint8_t target is stored as 44, and -1 as
            // 255. Use integerInRange() where such a value must not get in.
            if (const auto value = integer(ident, fallback))
                target = static_cast<T>(*value);
        });
    }

    // The integer into the target only when it lies in low .. high.
    template<typename T>
    void
    integerInRange(int ident, std::int32_t fallback, std::int32_t low, std::int32_t high, T &target)
    {
        guarded([&] {
            const auto value = integer(ident, fallback);
            // A value outside the range is dropped, not clamped: setting 13031 with "4" leaves its
            // target as it was. The fallback passes the same test, so it has to lie in the range
            // to have an effect.
            if (value && *value >= low && *value <= high)
                target = static_cast<T>(*value);
        });
    }

    void textInto(int ident, std::string &target)
    {
        guarded([&] {
            if (auto value = text(ident))
                target = std::move(*value);
        });
    }

    std::optional<Lines> lines(int ident)
    {
        m_ident = ident;
        Lines value;
        if (!core::ReadSetupLines(m_table, ident, value, false))
            return std::nullopt;
        return value;
    }

    // The memo's lines replace the list; without a record the list keeps its preset.
    bool linesInto(int ident, Lines &target, bool sorted = false)
    {
        // Becomes true once lines() has given a value, even an empty list. Callers that put in
        // their own default on false therefore do so for a missing record or a failed read, but
        // not for a list stored empty.
        bool found = false;
        guarded([&] {
            if (auto value = lines(ident)) {
                target = std::move(*value);
                if (sorted && target.size() >= 2)
                    core::SortTextList(target);
                found = true;
            }
        });
        return found;
    }

    std::optional<std::string> memo(int ident)
    {
        m_ident = ident;
        std::string bytes;
        if (!core::ReadSetupMemo(m_table, ident, bytes))
            return std::nullopt;
        return bytes;
    }

    // The memo inflated when it is compressed, else as stored.
    std::optional<std::string> inflatedMemo(int ident)
    {
        // Must come first, because LoadCompressedBlob is given no setting number and reads the
        // "MemoItem" field of the record the table stands on.
        if (!exists(ident))
            return std::nullopt;
        platform::MemoryStream stream;
        core::LoadCompressedBlob(m_table, "MemoItem", stream);
        return stream.bytes();
    }

    std::optional<double> number(int ident)
    {
        // ReadSetupNumber takes the current record as well, so the lookup has to succeed before it
        // is called.
        if (!exists(ident))
            return std::nullopt;
        return core::ReadSetupNumber(m_table);
    }

    platform::DataSet &table() { return m_table; }

private:
    platform::DataSet &m_table;
    int m_ident = 0; // the setting looked up last, for the log
};

// The value after "name=" in the first line of that name (without regard to case).
std::optional<std::string> valueOf(const Lines &lines, std::string_view name)
{
    for (const std::string &line : lines) {
        // The text is split at the first "=", so the value may hold further ones: "a=b=c" gives
        // "b=c" for the name "a". Blanks before the "=" count as part of the name.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos
            && platform::Cp1252::sameText(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return std::nullopt;
}

// A number with "." or "," as its decimal separator.
std::optional<double> decimalNumber(std::string text)
{
    // Both characters are turned into the separator TryStrToFloat is set up for, so a memo reads
    // the same under any regional format: with "," in force, "2.5" becomes "2,5".
    const char separator = platform::formatSettings().decimalSeparator;
    std::replace(text.begin(), text.end(), '.', separator);
    std::replace(text.begin(), text.end(), ',', separator);
    return platform::TryStrToFloat(records::TrimText(text));
}

// One group of sum-line labels: a non-empty text replaces the label of kind 1, memo lines 0
// to 11 replace those of kinds 2 to 13.
void readLabels(SetupLoader &r, int ident, TDefaultText &target, int k)
{
    r.guarded([&] {
        const std::optional<std::string> text = r.text(ident);
        if (!text)
            return;
        // The record's text and its memo are two sources under one number. An empty text leaves
        // the label of kind 1 alone, whereas an empty memo line does overwrite its label.
        if (!text->empty())
            target.SumLabels[0][static_cast<std::size_t>(k)] = *text;
        const std::optional<Lines> lines = r.lines(ident);
        // Limited to 12 because line i goes to SumLabels[i + 1] and the array ends at index 12. A
        // shorter memo leaves the labels of the remaining kinds as they were.
        const std::size_t count = lines ? std::min<std::size_t>(lines->size(), 12) : 0;
        for (std::size_t i = 0; i < count; ++i)
            target.SumLabels[i + 1][static_cast<std::size_t>(k)] = (*lines)[i];
    });
}

// Setting 1512: clipboard field names, the info fields and the free-field macro names.
void readInfoFields(SetupLoader &r, std::array<std::string, 3> &clipboardNames)
{
    // Stands outside the guarded read, so the order is reset even when setting 1512 has no record
    // or fails to convert.
    records::ResetUserFieldsOrder();
    r.guarded([&] {
        std::optional<Lines> found = r.lines(1512);
        if (!found)
            return;
        Lines lines = std::move(*found);
        PadLines(lines, 23);
        for (std::size_t i = 0; i < 3; ++i)
            if (!lines[i].empty())
                clipboardNames[i] = lines[i];
        records::TUserFieldsOrder &order = records::UserFieldsOrder();
        for (std::size_t i = 0; i < 10; ++i) {
            const std::string &line = lines[3 + i];
            const std::size_t eq = line.find('=');
            // A line without "=" leaves this field's name and caption as the reset set them.
            if (eq == std::string::npos)
                continue;
            order.Names[i] = line.substr(0, eq);
            order.Captions[i] = LeftText(std::string_view(line).substr(eq + 1), 200);
        }
        if (std::optional<std::string> direct = valueOf(lines, "TUserCaptionOrders.Direct")) {
            // Filled up with blanks so ten characters can be read; a blank, like any other
            // character that is no digit, counts as 1. Digits 3 to 9 leave the entry untouched.
            // "02x5" thus gives 0, 2, 1, no change, and 1 for the six fields after it.
            direct->resize(std::max<std::size_t>(direct->size(), 10), ' ');
            for (std::size_t i = 0; i < 10; ++i) {
                const char c = (*direct)[i];
                const int digit = c >= '0' && c <= '9' ? c - '0' : 1;
                if (digit <= 2)
                    order.Direct[i] = static_cast<std::uint8_t>(digit);
            }
        }
        std::array<std::string, 5> &macroNames = records::FreeFieldNames();
        for (std::size_t i = 0; i < macroNames.size(); ++i)
            if (30 + i < lines.size() && !lines[30 + i].empty())
                macroNames[i] = lines[30 + i];
        for (std::size_t kind = 0; kind < order.Flags.size() && 60 + kind < lines.size(); ++kind) {
            std::string flags = lines[60 + kind];
            flags.resize(std::max<std::size_t>(flags.size(), 10), ' ');
            for (std::size_t i = 0; i < 10; ++i) {
                const char c = flags[i];
                // Only a digit other than 1 clears a flag, so a short line switches its missing
                // fields on: "01 5" gives 0, 1, 1, 0 and then six times 1.
                order.Flags[kind][i] = (c >= '0' && c <= '9' && c != '1') ? 0 : 1;
            }
        }
    });
}

} // namespace

// Runs in a fixed order: select the index, reset to the presets, read, restore the decimals mode,
// finish. If the index cannot be set it returns before the reset, so the values of an earlier load
// stay in place, although Table() already gives the new table.
void TSettings::LoadFromTable(platform::DataSet &table)
{
    m_table = &table;
    if (!core::SelectSetupIndex(table))
        return;
    resetForLoad();
    // A reference to the global mode, which is held at 0 while the settings are read. The handler
    // below does not rethrow, so the line that puts the saved mode back is reached after a stopped
    // load too.
    int &decimalsMode = core::CurrencyGlobals().AmountDecimalsMode;
    const int savedDecimals = decimalsMode;
    decimalsMode = 0;
    try {
        readSettings(table);
    } catch (const std::exception &e) {
        qCWarning(lcSettings) << "Loading the settings stopped, the rest keeps its presets:"
                              << platform::exceptionText(e);
        core::ShowInfoBox(std::string("<B>M\xF6glicher Fehler in der Datenbank:<BR></B>") + e.what()
                          + "<BR>F\xFChren Sie das Datenbankdienstprogramm aus.");
    }
    decimalsMode = savedDecimals;
    // Also runs after a stopped load, when part of the settings are read and the rest stand at
    // their presets.
    finishLoad();
}

// The order of the reads matters where one value builds on another: the main labels come before
// those of the second currency, and a default assigned here comes before the read that may replace
// it. All reads share one loader and so one current record of the table.
void TSettings::readSettings(platform::DataSet &table)
{
    SetupLoader r(table);

    r.guarded([&] {
        // With a record, all six flags are set anew and a missing line means false; without one
        // they keep their presets.
        if (const std::optional<Lines> lines = r.lines(1530))
            for (std::size_t i = 0; i < Flags1530.size(); ++i)
                Flags1530[i] = i < lines->size() && (*lines)[i] == "1";
    });

    // Sum-line labels and header captions, of the main and of the second currency.
    static constexpr int mainLabels[8] = {21002, 29002, 21003, 21004, 21005, 29005, 21006, 21007};
    for (int k = 0; k < 8; ++k)
        readLabels(r, mainLabels[k], DefaultText, k);
    for (int i = 0; i < 5; ++i)
        r.guarded([&] {
            const std::optional<std::string> text = r.text(21009 + i);
            if (text && !text->empty())
                DefaultText.HeaderCaptions[static_cast<std::size_t>(i)] = *text;
        });
    TAlterCurrencyInfo &alt = AlterCurrencyInfo;
    // Has to follow the main reads and precede the second currency's own, which then overwrite
    // single entries of this copy.
    alt.Texts = DefaultText; // an empty label or caption of the second currency takes the main one
    static constexpr int altLabels[8] = {20004, 29004, 20005, 20006, 20007, 29007, 20008, 20009};
    for (int k = 0; k < 8; ++k)
        readLabels(r, altLabels[k], alt.Texts, k);
    // Numbers 31009 to 31012 cover four of the five captions; the fifth stays the copy of the main
    // one.
    for (int i = 0; i < 4; ++i)
        r.guarded([&] {
            const std::optional<std::string> text = r.text(31009 + i);
            if (text && !text->empty())
                alt.Texts.HeaderCaptions[static_cast<std::size_t>(i)] = *text;
        });
    // A missing record gives 0, which the range test below turns into the default rate, just as it
    // does with 150 or 0.005.
    r.guarded([&] { alt.Rate = r.number(20010).value_or(0); });
    if (alt.Rate == 0 || alt.Rate < 0.01 || alt.Rate > 100)
        alt.Rate = TAlterCurrencyInfo::DefaultRate;
    r.textInto(200011, alt.Caption);
    if (alt.Caption.empty())
        alt.Caption = TAlterCurrencyInfo::DefaultCaption;
    r.integerInto(20012, 0, alt.Enabled);
    if (alt.Enabled) {
        r.integerInto(200030, 0, alt.FlagA);
        r.integerInto(200031, 0, alt.FlagB);
    } else {
        // A currency that is not enabled loses what was just read, so code using the fields
        // directly sees the same rate and caption as through GetRate() and GetCaption().
        alt.Caption = TAlterCurrencyInfo::DefaultCaption;
        alt.Rate = TAlterCurrencyInfo::DefaultRate;
        alt.Texts = DefaultText;
    }
    // The currency module holds its own copy, so it is filled after the values above are final.
    core::TAlterCurrencyInfo &currency = core::CurrencySetup().AltCurrency;
    currency.FlagA = alt.FlagA != 0;
    currency.FlagB = alt.FlagB != 0;
    currency.Rate = alt.Rate;
    currency.Caption = alt.Caption;
    // Called at three points of the load, here, after the workstation file and after the parts
    // group, each time with the settings as they stand by then.
    UpdatePartsDrawingSetup(*this);

    for (int i = 0; i < 3; ++i)
        r.guarded([&] {
            if (const std::optional<std::string> bytes = r.inflatedMemo(8101 + i))
                Streams[static_cast<std::size_t>(i)] = *bytes;
        });
    r.guarded([&] {
        // Without a record the table is emptied, so rows of an earlier load do not remain.
        if (r.exists(20))
            TaxSummary.LoadFromTable(table);
        else if (TaxSummary.Table().active())
            TaxSummary.Table().emptyTable();
    });
    // The names used when setting 16045, read near the end, has no record.
    PriorityNames = {"Normal", "Wichtig", "Sehr Wichtig"};
    List16046.clear();
    // This read works on the table directly and not through the loader, so a failure here is
    // logged with setting 0.
    r.guarded([&] { Html.LoadFromTable(table, 14500, 14501); });

    r.textInto(8201, Setting8201);
    r.textInto(8202, Setting8202);
    r.textInto(8203, Setting8203);
    r.textInto(16000, Setting16000);
    r.integerInto(903, 0, Setting903);
    r.integerInto(10000, 0, Setting10000);
    // A copy for the currency module; it must follow the read of setting 10000.
    core::CurrencySetup().Setting10000Flag = Setting10000 != 0;
    r.integerInto(12000, 2, Setting12000);
    r.integerInto(12010, 0, Setting12010);
    r.guarded([&] {
        if (std::optional<std::string> text = r.text(12011)) {
            // Missing characters count as "1", so a short text switches its missing bits on: "0"
            // becomes "01" and gives 2, an empty text gives 3, while "10" gives 1.
            text->resize(std::max<std::size_t>(text->size(), 2), '1');
            AdressLineFlags = static_cast<std::uint8_t>(((*text)[0] == '1' ? 1 : 0)
                                                        | ((*text)[1] == '1' ? 2 : 0));
        }
    });
    r.integerInto(12013, 2, Setting12013);
    r.guarded([&] {
        if (const std::optional<std::string> text = r.text(212))
            Setting212 = records::TrimText(*text);
    });
    r.integerInto(12014, 2, Setting12014);
    r.integerInto(213, 0, Setting213);
    r.textInto(51003, Setting51003);
    r.integerInto(51004, -1, Setting51004);
    r.guarded([&] {
        // The same record again: its text was the integer above, its memo holds the "name=value"
        // lines.
        const std::optional<Lines> lines = r.lines(51004);
        if (!lines)
            return;
        DefaultZZDays = IntOrDefault(valueOf(*lines, "Default_ZZDays").value_or(""), 14);
        DefaultSkontoDay = IntOrDefault(valueOf(*lines, "Default_SkontoDay").value_or(""), 5);
        // A missing name or a text that is no number leaves the percentage as it is, whereas the
        // two day counts above fall back to the numbers given there.
        if (const std::optional<std::string> percent = valueOf(*lines, "Default_SkontoProz"))
            DefaultSkontoProz = decimalNumber(*percent).value_or(DefaultSkontoProz);
    });
    r.integerInto(51008, 0, Setting51008);
    r.integerInto(51009, 0, Setting51009);
    r.integerInto(4521, 1, RichTextFontSwitch);
    r.textInto(51000, Setting51000);
    r.textInto(51002, Setting51002);
    r.textInto(51001, Setting51001);
    r.integerInto(214, 1, Setting214);
    r.integerInto(9214, 1, Setting9214);
    // Set before the read so that a missing or failing record ends at mode 0, with the clipboard's
    // number mask set to match by the setter.
    SetNumberFormatMode(0);
    r.guarded([&] {
        if (const auto mode = r.integer(9215, 0))
            SetNumberFormatMode(*mode);
    });
    r.integerInto(218, 0, Setting218);
    r.integerInto(215, 0, Setting215);
    r.integerInto(216, 0, Setting216);
    core::CurrencySetup().Setting216Flag = Setting216 != 0;
    r.guarded([&] {
        if (const std::optional<std::string> text = r.text(301))
            Setting301 = *text == "1";
    });
    r.integerInto(302, 1, Setting302);
    r.guarded([&] {
        if (const std::optional<std::string> text = r.text(666))
            UpperLowerPartField.Parse(*text);
    });
    r.integerInRange(13031, 3, 0, 3, Setting13031);
    r.guarded([&] {
        if (std::optional<std::string> text = r.text(13030)) {
            // Filled up so both characters exist; whatever is no digit counts as 0. "7" gives 7
            // and 0.
            text->resize(std::max<std::size_t>(text->size(), 2), ' ');
            auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
            Setting13030First = static_cast<std::int16_t>(digit((*text)[0]));
            Setting13030Second = static_cast<std::uint8_t>(digit((*text)[1]));
        }
    });
    r.textInto(15004, Setting15004);
    r.integerInto(15000, 0, Setting15000);
    r.guarded([&] {
        if (const std::optional<std::string> text = r.text(15001))
            SixDigitNumber = NormalizeSixDigitNumber(*text);
    });
    r.guarded([&] {
        if (const std::optional<std::string> prefix = r.text(16009)) {
            NumberLayout.Prefix = *prefix;
            Lines lines = r.lines(16009).value_or(Lines{});
            if (lines.size() > 0)
                NumberLayout.Mask = lines[0];
            if (lines.size() > 1)
                NumberLayout.Suffix = lines[1];
            if (lines.size() > 2)
                NumberLayout.NextNumber = lines[2];
        }
    });
    // Outside the guard, so the layout is brought into its limits after a failed or partial read
    // as well.
    NumberLayout.Normalize();
    r.guarded([&] {
        if (const std::optional<Lines> lines = r.lines(16012))
            records::DIKontoStack().LoadFromLines(*lines);
    });
    // Preset and fallback differ here: without a record Setting23001 stays 1, while 0 is the
    // fallback for a text that does not convert. The same holds for 5000, 5001, 5002 and 5023
    // below.
    r.integerInto(23001, 0, Setting23001);
    r.integerInto(23002, 0, Setting23002);
    r.integerInto(23003, 0, Setting23003);
    r.integerInto(250, 0, Setting250);
    r.integerInto(76, 1, Setting76);
    r.linesInto(202, DocumentKinds);
    // Runs whether or not setting 202 has a record: an empty list gets the built-in kinds, and
    // {"RECHNUNG"} gets the "Nicht \xE4ndern" line put in front.
    r.guarded([&] { ResetDocumentKinds(true); });
    r.guarded([&] {
        const std::optional<std::string> text = r.text(201);
        if (!text)
            return;
        const Lines lines = r.lines(201).value_or(Lines{});
        for (std::size_t i = 0; i < FreeTypeNames.size(); ++i) {
            const std::string name
                = i == 0 ? *text : (i - 1 < lines.size() ? lines[i - 1] : std::string());
            FreeTypeNames[i] = name.empty() ? "FREIER TYP " + std::to_string(i + 1) : name;
        }
    });
    r.guarded([&] {
        if (const auto value = r.integer(951, 1))
            Setting951 = *value == 1;
    });
    r.guarded([&] {
        if (const auto value = r.integer(4000, 0))
            Setting4000 = *value == 1;
    });
    r.integerInto(1400, 0, Setting1400);
    r.integerInto(1401, 1, Setting1401);
    r.integerInto(1402, 1, Setting1402);
    r.integerInRange(16003, 0, 0, 2, Setting16003);
    r.guarded([&] {
        if (const std::optional<std::string> text = r.text(5024))
            ReminderDate = platform::TryStrToDate(records::TrimText(*text)).value_or(0);
    });
    r.integerInto(4999, 0, Setting4999);
    r.integerInto(5000, 0, Setting5000);
    r.integerInto(4998, 30, Setting4998);
    r.textInto(4997, ReminderText);
    // Covers both a missing record and a text stored empty, as the preset is empty too.
    if (ReminderText.empty())
        ReminderText = "Erinnerung an den Zahlungsstatus";
    r.integerInto(4996, 0, Setting4996);
    r.integerInto(5001, 0, Setting5001);
    r.integerInto(5002, 0, Setting5002);
    r.integerInto(5023, 0, Setting5023);
    r.guarded([&] {
        if (const auto value = r.number(5021))
            Setting5021 = *value;
    });
    r.integerInto(5022, 0, Setting5022);
    r.integerInto(5025, 0, Setting5025);
    r.integerInto(5026, 0, Setting5026);
    r.integerInto(5022, 0, Setting5022);

    // The workstation file; it never raises.
    UserPrinterDef.Load(WorkstationIniFileName());
    UpdatePartsDrawingSetup(*this);

    for (int n = 0; n < FreeFieldCount; ++n)
        r.textInto(2001 + n, FreeFields[static_cast<std::size_t>(n)].Caption);
    for (int n = 0; n < FreeFieldCount; ++n)
        r.guarded([&] {
            if (const std::optional<std::string> text = r.text(3001 + n))
                FreeFields[static_cast<std::size_t>(n)].Kind = *text == "1"   ? 1
                                                               : *text == "2" ? 2
                                                                              : 0;
        });
    // Index 21 holds unless a free field has kind 2; the first such field then sets its own index,
    // 0 to 9, and later ones are ignored.
    records::SetAdressExObjectIndex(21);
    for (int n = 0; n < FreeFieldCount; ++n)
        if (FreeFields[static_cast<std::size_t>(n)].Kind == 2) {
            records::SetAdressExObjectIndex(n);
            break;
        }

    r.guarded([&] {
        if (const std::optional<Lines> lines = r.lines(920)) {
            for (const std::string &line : *lines) {
                // Both lists grow together, so the same index belongs to one line: "ABC" gives "A"
                // and "BC". They are appended to and must be empty here. An empty line adds two
                // empty entries; the size test keeps substr(1) from throwing on it.
                Codes920.push_back(line.substr(0, 1));
                Texts920.push_back(line.size() > 1 ? line.substr(1, 50) : std::string());
            }
        }
    });
    r.guarded([&] {
        if (const auto value = r.number(949)) {
            // Goes through the setter so the clipboard and currency copies follow; Rate1AsRead is
            // kept beside it as the value read.
            SetRate1(*value);
            Rate1AsRead = *value;
        }
    });
    r.guarded([&] {
        if (const auto value = r.number(950)) {
            SetRate2(*value);
            Rate2AsRead = *value;
        }
    });
    r.linesInto(1500, List1500);
    r.linesInto(1510, AdressFieldCaptions);
    // Guarantees that captions 0 to 80 can be indexed, whatever number of lines the memo had.
    PadLines(AdressFieldCaptions, AdressFieldCaptionCount);
    r.linesInto(1502, List1502, true);
    if (!r.linesInto(1501, Salutations, true))
        Salutations = {"Sehr geehrte Frau,", "Sehr geehrter Herr,"};
    r.linesInto(1506, AdressGroups, true);
    r.linesInto(1505, List1505, true);
    r.linesInto(1509, List1509);
    r.guarded([&] {
        if (const std::optional<std::string> bytes = r.memo(1511))
            AutoActionItems.LoadFromStream(*bytes);
    });
    // Outside the guard, so a missing record, a short stream and a failed read all end with at
    // least 14 items.
    while (AutoActionItems.Count() < 14)
        AutoActionItems.Add();
    if (!r.linesInto(1507, List1507))
        List1507 = {"bei Zahlung bis zum ",
                    " erhalten Sie 3% Skonto, das entspricht: ",
                    "bei Zahlung bis zum ",
                    " erhalten Sie 3% Skonto, das entspricht: ",
                    "5"};
    readInfoFields(r, ClipboardFieldNames);
    r.linesInto(12019, List12019);
    // Tests for empty and not for the result of linesInto(), so a list stored empty gets these
    // values as well.
    if (List12019.empty())
        List12019 = {"5", "10", "15", "20", "25", "30"};
    r.linesInto(12018, List12018);
    if (!r.linesInto(1508, List1508))
        List1508 = {"Der Betrag ist bis zum ",
                    " zu bezahlen.",
                    "Der Betrag ist bis zum ",
                    " zu bezahlen.",
                    "14"};
    r.linesInto(16002, List16002);
    r.linesInto(16001, List16001);
    r.linesInto(16010, List16010);
    r.linesInto(16045, PriorityNames);
    r.linesInto(16046, List16046);

    r.guarded([&] { PartsGroup.LoadFromSetup(table); });
    UpdatePartsDrawingSetup(*this);
    // Reset before the read, so a missing record leaves the default layouts and not those of an
    // earlier load.
    ResetHelperLayout(QZHelperSetup());
    r.guarded([&] {
        if (const std::optional<std::string> layout = r.memo(652))
            LoadHelperLayout(QZHelperSetup(), *layout);
    });
    r.guarded([&] {
        std::string text;
        // Unlike most settings, a missing record is not skipped: memo and text are then empty, and
        // LoadFromSetup is still called with them.
        const std::string memo = r.memo(752).value_or(std::string());
        core::ReadSetupString(table, 752, text, {});
        records::AdressExtraSetup().LoadFromSetup(memo, text);
    });
}

} // namespace settings
