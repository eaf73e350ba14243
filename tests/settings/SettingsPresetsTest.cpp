/*
 * Loads TSettings from setup tables that are empty, full, damaged or short of a field or index,
 * and checks the values that result. A test builds its table row by row, wraps it in a
 * SetupDatabase, calls LoadFromTable and compares members; expectPresets holds the checks shared
 * by the empty load and the reload. Loading also changes state outside the TSettings object,
 * reached through accessors in records, settings and core, so some checks read it there. The
 * fixture's ui.messages separates a silent fallback from a reported failure.
 */
#include "settings/QZHelperSetup.h"
#include "settings/Settings.h"

#include "core/CurrencyFormats.h"
#include "platform/text/FormatSettings.h"
#include "records/AccountStack.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "records/DocumentTypes.h"
#include "records/Macros.h"

#include "SetupFixture.h"

#include <gtest/gtest.h>

using settings::TSettings;
using settingstest::lines;
using settingstest::row;
using settingstest::SettingsLoad;
using settingstest::zlibCompressed;
using testsupport::SuiteTable;
using Lines = std::vector<std::string>;

namespace {

// The presets of a load that finds no record at all.
void expectPresets(TSettings &s)
{
    EXPECT_EQ(s.Flags1530, (std::array<bool, 6>{}));
    // The colon follows the percent sign here, while the ConstructorDefaults test expects
    // "+Steuer: [ST1]%" in SumLabels[0][2]. The two spellings are separate expectations and must
    // not be merged.
    EXPECT_EQ(s.DefaultText.SumLabels[12][2], "+Steuer [ST1]%:");
    EXPECT_EQ(s.DefaultText.SumLabels[0][6], "enthaltene Steuer [ST1]%:");
    // The trailing blanks belong to the captions; only "Nr:" has none.
    EXPECT_EQ(s.DefaultText.HeaderCaptions,
              (std::array<std::string, 5>{"Nr:", "Datum ", "Kundennummer ", "Auftrag ", "vom "}));
    EXPECT_EQ(s.AlterCurrencyInfo.Enabled, 0);
    EXPECT_DOUBLE_EQ(s.AlterCurrencyInfo.Rate, 1.5);
    EXPECT_EQ(s.AlterCurrencyInfo.Caption, " 2.W.");
    // With the second currency off, its labels must equal the main ones, so this compares the
    // whole arrays instead of repeating the texts.
    EXPECT_EQ(s.AlterCurrencyInfo.Texts.SumLabels, s.DefaultText.SumLabels);
    EXPECT_EQ(s.Streams, (std::array<std::string, 3>{}));
    EXPECT_EQ(s.TaxSummary.Table().recordCount(), 0);
    EXPECT_EQ(s.Html.Text, "");
    EXPECT_EQ(s.Html.Mode, 0);
    EXPECT_EQ(s.Setting12000, 2);
    EXPECT_EQ(s.AdressLineFlags, 3);
    EXPECT_EQ(s.Setting12013, 2);
    EXPECT_EQ(s.Setting12014, 2);
    EXPECT_EQ(s.Setting51004, -1);
    EXPECT_EQ(s.DefaultZZDays, 14);
    EXPECT_EQ(s.DefaultSkontoDay, 5);
    EXPECT_DOUBLE_EQ(s.DefaultSkontoProz, 2.0);
    EXPECT_EQ(s.RichTextFontSwitch, 1);
    // Three settings are compared through their sum, so a failure here does not tell which one
    // changed.
    EXPECT_EQ(s.Setting214 + s.Setting9214 + s.Setting302, 3);
    EXPECT_EQ(s.NumberFormatMode, 0);
    EXPECT_EQ(s.NumberFormatMask(), "0.###");
    EXPECT_TRUE(s.Setting301);
    EXPECT_EQ(s.Setting13031, 3);
    EXPECT_EQ(s.SixDigitNumber, "000001");
    EXPECT_EQ(s.NumberLayout.Mask, "0");
    EXPECT_EQ(s.NumberLayout.NextNumber, "");
    EXPECT_EQ(s.Setting23001, 1);
    EXPECT_EQ(s.Setting76, 1);
    // The escapes are single Latin-1 bytes, \xE4 for a small and \xC4 for a capital umlaut A. The
    // same words written as UTF-8 literals would compare unequal.
    EXPECT_EQ(s.DocumentKinds,
              (Lines{"Nicht \xE4ndern", "LIEFERSCHEIN", "AUFTRAGSBEST\xC4TIGUNG"}));
    EXPECT_EQ(s.FreeTypeNames[0], "FREIER TYP 1");
    EXPECT_EQ(s.FreeTypeNames[4], "FREIER TYP 5");
    EXPECT_TRUE(s.Setting951);
    EXPECT_FALSE(s.Setting4000);
    EXPECT_EQ(s.Setting1401 + s.Setting1402, 2);
    EXPECT_EQ(s.ReminderText, "Erinnerung an den Zahlungsstatus");
    EXPECT_EQ(s.ReminderDate, 0);
    EXPECT_EQ(s.Setting4998, 30);
    EXPECT_EQ(s.Setting5000, 10);
    EXPECT_EQ(s.Setting5001, 30);
    EXPECT_EQ(s.Setting5002, 50);
    EXPECT_EQ(s.Setting5023, 1);
    EXPECT_DOUBLE_EQ(s.Setting5021, 20.0);
    EXPECT_EQ(s.Rate1, 0);
    EXPECT_EQ(s.Rate2, 0);
    // Lines(81) is a list of 81 empty strings, not an empty list: the captions keep their full
    // length even without a record.
    EXPECT_EQ(s.AdressFieldCaptions, Lines(81));
    EXPECT_EQ(s.Salutations, (Lines{"Sehr geehrte Frau,", "Sehr geehrter Herr,"}));
    EXPECT_EQ(s.AdressGroups, (Lines{"Interessenten", "Kunden"}));
    EXPECT_EQ(s.AutoActionItems.Count(), 14);
    EXPECT_EQ(s.AutoActionItems.GetItem(0), records::TAutoActionItem{});
    EXPECT_EQ(s.List1507,
              (Lines{"bei Zahlung bis zum ",
                     " erhalten Sie 3% Skonto, das entspricht: ",
                     "bei Zahlung bis zum ",
                     " erhalten Sie 3% Skonto, das entspricht: ",
                     "5"}));
    // The size check is fatal because the indexes below would read past the end of a shorter list.
    // It leaves only expectPresets; the calling test goes on with its next line.
    ASSERT_EQ(s.List1508.size(), 69u);
    EXPECT_EQ(s.List1508[1], " zu bezahlen.");
    EXPECT_EQ(s.List1508[4], "14");
    EXPECT_EQ(s.List1508[5], "");
    EXPECT_EQ(s.ClipboardFieldNames,
              (std::array<std::string, 3>{"Bezeichnung1", "Bezeichnung2", "Bestellnummer"}));
    EXPECT_EQ(s.List12019, (Lines{"5", "10", "15", "20", "25", "30"}));
    EXPECT_EQ(s.List12018, (Lines{"lieferbar", "nicht lieferbar"}));
    EXPECT_EQ(s.PriorityNames, (Lines{"Normal", "Wichtig", "Sehr Wichtig"}));
    EXPECT_TRUE(s.List1500.empty() && s.List1502.empty() && s.List1505.empty()
                && s.List1509.empty());
    EXPECT_TRUE(s.Codes920.empty() && s.List16001.empty() && s.List16046.empty());
    ASSERT_EQ(s.PartsGroup.Count(), 1);
    EXPECT_EQ(s.PartsGroup.Items(0).Name, "Alle");
    // These last checks read state that does not live in s. A load has to bring it back to its
    // presets as well, or values from an earlier load would show through.
    EXPECT_EQ(records::AdressExtraSetup().Count(), 5); // the default columns
    EXPECT_EQ(records::AdressLineOptions(), (std::array<std::uint8_t, 3>{0, 2, 3}));
    EXPECT_EQ(records::UserFieldsOrder().Names[0], "INFO1");
    EXPECT_EQ(settings::QZHelperSetup().Layout[0].FontSize, 24);
}

TEST_F(SettingsLoad, EmptyTableGivesEveryPreset)
{
    settingstest::SetupDatabase db(settingstest::emptySetupTable());
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_TRUE(ui.messages.empty());
    expectPresets(s);
    // The free fields and the object index are checked here and not in expectPresets, because a
    // reload from an empty table leaves them as they were. FirstIndex is 10 plus the position, so
    // field 3 has 13.
    EXPECT_EQ(s.FreeFields[3].Caption, "");
    EXPECT_EQ(s.FreeFields[3].FirstIndex, 13);
    EXPECT_EQ(records::AdressExObjectIndex(), 21);
}

// Loads a full table and then an empty one into the same object, so a value that the second load
// fails to reset breaks expectPresets. The free fields and AdressExObjectIndex are the exceptions
// and keep what the first load gave them.
TEST_F(SettingsLoad, ReloadResetsEverythingButTheFreeFields)
{
    settingstest::SetupDatabase full(settingstest::fullSetupTable());
    settingstest::SetupDatabase empty(settingstest::emptySetupTable());
    TSettings s;
    s.LoadFromTable(full.table());
    s.LoadFromTable(empty.table());
    expectPresets(s);
    EXPECT_EQ(s.FreeFields[0].Caption, "Telefon");
    EXPECT_EQ(s.FreeFields[2].Kind, 2);
    EXPECT_EQ(records::AdressExObjectIndex(), 2);
    // Find reports the position through index. The fatal check keeps Items from being called with
    // -1 when account 100 is not found.
    int index = -1;
    ASSERT_TRUE(records::DIKontoStack().Find(100, index, records::akIncome, false));
    EXPECT_NE(records::DIKontoStack().Items(index).Name, "Erl\xF6se 19%");
}

TEST_F(SettingsLoad, SecondCurrencyRateRules)
{
    struct Case
    {
        const char *text;
        double rate;
    };
    // Rates from 0.01 to 100 are accepted, both ends included. A value outside falls back to 1.5
    // and is not moved to the nearer limit: "150" gives 1.5, not 100. Comma and point both work as
    // the decimal sign under either separator setting, and blanks around the number are ignored.
    const Case cases[] = {{"0.005", 1.5},
                          {"150", 1.5},
                          {"0", 1.5},
                          {"x", 1.5},
                          {"nan", 1.5}, // NaN passes every comparison of the clamp
                          {"inf", 1.5},
                          {"1e999", 1.5},
                          {"-2", 1.5},
                          {"1.2", 1.2},
                          {"1,2", 1.2},
                          {" 0,01 ", 0.01},
                          {"100", 100}};
    // The reference changes the shared format settings, so the old separator is put back at the
    // end for later tests. The loop uses EXPECT, which does not leave the function on failure, so
    // a wrong rate still reaches the restoring line.
    platform::FormatSettings &formats = platform::formatSettings();
    const char savedSeparator = formats.decimalSeparator;
    for (char separator : {',', '.'}) {
        formats.decimalSeparator = separator;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.text) + " with separator " + separator);
            settingstest::SetupDatabase db(
                settingstest::emptySetupTable().row(row(20010, c.text)).row(row(20012, "1")));
            // A new object for each case keeps a rate accepted earlier from hiding one that was
            // not set.
            TSettings s;
            s.LoadFromTable(db.table());
            EXPECT_DOUBLE_EQ(s.AlterCurrencyInfo.Rate, c.rate);
        }
    }
    formats.decimalSeparator = savedSeparator;
}

// The second currency has its own label, rate, caption and flag rows, yet 20012 is "0", so none of
// them may get through. The stored values differ from the expected ones, which makes a leak
// visible: the rate is 1.5 although the row says 2.
TEST_F(SettingsLoad, DisabledSecondCurrencyTakesTheMainValues)
{
    settingstest::SetupDatabase db(settingstest::emptySetupTable()
                                       .row(row(21002, "Netto:"))
                                       .row(row(20004, "Netto2:"))
                                       .row(row(20010, "2"))
                                       .row(row(200011, " USD"))
                                       .row(row(200030, "1"))
                                       .row(row(20012, "0")));
    TSettings s;
    s.LoadFromTable(db.table());
    const settings::TAlterCurrencyInfo &alt = s.AlterCurrencyInfo;
    EXPECT_DOUBLE_EQ(alt.Rate, 1.5);
    EXPECT_EQ(alt.Caption, " 2.W.");
    EXPECT_EQ(alt.FlagA, 0); // read only when enabled
    EXPECT_EQ(alt.Texts.SumLabels[0][0], "Netto:");
    EXPECT_FALSE(core::CurrencySetup().AltCurrency.FlagA);
}

TEST_F(SettingsLoad, UnreadableValuesTakeTheirDefaults)
{
    // Each row is unusable in its own way: words where numbers belong, a day that does not exist,
    // a number outside the accepted values, a memo with too few lines. The fallback is not the
    // same for all: Setting12000 returns to its preset 2, while Setting5001 becomes 0 although its
    // preset is 30.
    settingstest::SetupDatabase db(settingstest::emptySetupTable()
                                       .row(row(12000, "viel"))
                                       .row(row(51004, "x", lines({"Default_ZZDays=bald"})))
                                       .row(row(5024, "31.02.2026"))
                                       .row(row(5021, "zwanzig"))
                                       .row(row(13031, "4"))
                                       .row(row(16003, "3"))
                                       .row(row(5001, "?"))
                                       .row(row(951, "x"))
                                       .row(row(4000, "x"))
                                       .row(row(15001, "0000012"))
                                       .row(row(13030, "a"))
                                       .row(row(12011, "1"))
                                       .row(row(3001, "2"))
                                       .row(row(1510, "", lines({"A"}))));
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_EQ(s.Setting12000, 2);
    EXPECT_EQ(s.Setting51004, -1);
    EXPECT_EQ(s.DefaultZZDays, 14);
    EXPECT_DOUBLE_EQ(s.DefaultSkontoProz, 2.0); // its name is missing
    EXPECT_EQ(s.ReminderDate, 0);
    EXPECT_EQ(s.Setting5021, 0); // a record that is no number reads as 0
    EXPECT_EQ(s.Setting13031, 3);
    EXPECT_EQ(s.Setting16003, 0);
    EXPECT_EQ(s.Setting5001, 0);
    EXPECT_TRUE(s.Setting951);
    EXPECT_FALSE(s.Setting4000);
    // The stored text has seven characters, "0000012". The surplus leading zero is dropped and the
    // number kept, instead of falling back to 000001.
    EXPECT_EQ(s.SixDigitNumber, "000012");
    EXPECT_EQ(s.Setting13030First, 0);
    EXPECT_EQ(s.Setting13030Second, 0);
    EXPECT_EQ(s.AdressLineFlags, 3);
    EXPECT_EQ(records::AdressExObjectIndex(), 0);
    // The memo has the single line "A", and the list is still filled up to 81 entries, so code
    // that indexes captions needs no length check of its own after a load.
    ASSERT_EQ(s.AdressFieldCaptions.size(), 81u);
    EXPECT_EQ(s.AdressFieldCaptions[0], "A");
}

TEST_F(SettingsLoad, CorruptMemosAndBlobsGiveThatSettingsDefault)
{
    // The length is passed explicitly because the third byte is zero; built from the pointer
    // alone, the string would end after two bytes.
    const std::string garbage("\x01\xFF\x00\x7F"
                              "TPF0\x05"
                              "zzz\r\n\x02",
                              14);
    // Only the first 20 bytes of the compressed text are kept. Unlike garbage, the data starts out
    // as proper zlib data, so the damage can show up only during unpacking.
    const std::string cutZlib = zlibCompressed(std::string(4000, 'a')).substr(0, 20);
    settingstest::SetupDatabase db(settingstest::emptySetupTable()
                                       .row(row(20, "", garbage))
                                       .row(row(1511, "", garbage))
                                       .row(row(14501, "", garbage))
                                       .row(row(8101, "", cutZlib))
                                       .row(row(652, "", garbage))
                                       .row(row(752, "", garbage))
                                       .row(row(1512, "", garbage))
                                       .row(row(16012, "", garbage))
                                       .row(row(1530, "", garbage))
                                       .row(row(903, "5")));
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(s.TaxSummary.Table().recordCount(), 0);
    EXPECT_EQ(s.AutoActionItems.Count(), 14);
    EXPECT_EQ(s.AutoActionItems.GetItem(0), records::TAutoActionItem{});
    EXPECT_DOUBLE_EQ(s.Html.Scale1, 1.0);
    // An empty table gives Mode 0, so records that are present but unreadable do not lead to quite
    // the same state as missing ones.
    EXPECT_EQ(s.Html.Mode, 2);
    EXPECT_EQ(settings::QZHelperSetup().Layout[0].Value1, 20);
    EXPECT_GE(records::AdressExtraSetup().Count(), 1);
    EXPECT_EQ(s.ClipboardFieldNames[1], "Bezeichnung2");
    EXPECT_EQ(s.Flags1530, (std::array<bool, 6>{}));
    EXPECT_EQ(s.Setting903, 5); // the settings after the damaged ones still load
    EXPECT_EQ(s.AdressGroups, (Lines{"Interessenten", "Kunden"}));
}

// The table has no MemoItem field. That is not treated as an access error: no message appears,
// StringItem values such as "9" for 903 are read, and the lists get their presets.
TEST_F(SettingsLoad, TableWithoutMemoFieldStillLoadsItsTexts)
{
    settingstest::SetupDatabase db(SuiteTable("setup")
                                       .autoInc("ID")
                                       .integer("Ident")
                                       .text("StringItem", 100)
                                       .index("IDENT", "Ident")
                                       .row(row(903, "9"))
                                       .row(row(201, "Eigen")));
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(s.Setting903, 9);
    EXPECT_EQ(s.Salutations, (Lines{"Sehr geehrte Frau,", "Sehr geehrter Herr,"}));
    EXPECT_EQ(s.AutoActionItems.Count(), 14);
}

// The table is built without the IDENT index. The load must then stop before it touches any
// member, so 903 keeps the 42 set beforehand instead of the stored 9, and AdressGroups does not
// even get its presets.
TEST_F(SettingsLoad, IndexThatCannotBeSetLoadsNothing)
{
    settingstest::SetupDatabase db(SuiteTable("setup")
                                       .autoInc("ID")
                                       .integer("Ident")
                                       .text("StringItem", 100)
                                       .memo("MemoItem")
                                       .row(row(903, "9")));
    TSettings s;
    s.Setting903 = 42;
    s.LoadFromTable(db.table());
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(ui.messages[0].rfind("<B>Einstellungen Zugriffsfehler.</B><BR>", 0), 0u);
    EXPECT_EQ(s.Setting903, 42);
    EXPECT_TRUE(s.AdressGroups.empty());
}

} // namespace
