/*
 * Loads a settings table with TSettings::LoadFromTable and compares the result with what the rows
 * say. The helpers at the top build the memo contents that have a format of their own,
 * fullSetupTable puts them into rows by setting number, and the tests load that table or one that
 * fails halfway. Loading also fills setups shared by the whole process, such as the currency,
 * clipboard and user field setups, so these are checked next to the members of TSettings.
 */
#include "settings/QZHelperSetup.h"
#include "settings/Settings.h"

#include "core/CurrencyFormats.h"
#include "core/UiServices.h"
#include "platform/text/FormatSettings.h"
#include "records/AccountStack.h"
#include "records/AdressExtra.h"
#include "records/AdressExtraSetup.h"
#include "records/DocumentTypes.h"
#include "records/Macros.h"
#include "support/RecordingUi.h"

#include "FailingSetupTable.h"
#include "SetupFixture.h"
#include "WorkstationEnv.h"

#include <gtest/gtest.h>

using settings::TSettings;
using settingstest::lines;
using settingstest::row;
using settingstest::zlibCompressed;
using testsupport::Cell;
using testsupport::SuiteTable;
using Lines = std::vector<std::string>;

namespace {

// Two automatic actions as the suite streams them: the first with a blind copy.
std::string autoActionStream()
{
    std::string s = "TPF0";
    // Names and texts are written as one length byte and the characters, which limits them to 255
    // bytes.
    auto text = [&s](const std::string &t) {
        s += static_cast<char>(t.size());
        s += t;
    };
    text("TAutoActionItemsWrapper");
    // The length byte of an empty component name.
    s += '\0';
    text("AutoActionItems");
    s += '\x0E';
    // This byte opens an item and a zero byte after its last property closes it. The second item
    // is opened and closed at once, so it has no properties.
    s += '\x01';
    text("BCC");
    s += '\x06';
    text("chef@example.de");
    s += '\0';
    s += '\x01';
    s += '\0';
    // The three zero bytes end the collection, the property list and the list of child components.
    s += std::string(3, '\0');
    return s;
}

// The rows are written by the same class and in the same format that the loader uses, so the test
// does not repeat the layout by hand. The second row has no Value.
std::string taxSummaryStream()
{
    core::TVSOBJ tax;
    platform::MemTable &t = tax.Table();
    t.open();
    t.append();
    t.fieldByName("Text").setAsString("enthaltene MwSt 19%");
    t.fieldByName("Steuer").setAsInteger(19);
    t.fieldByName("Value").setAsFloat(19.5);
    t.post();
    t.append();
    t.fieldByName("Text").setAsString("enthaltene MwSt 7%");
    t.fieldByName("Steuer").setAsInteger(7);
    t.post();
    return t.saveToCsv(tax.DefaultFormat());
}

// Setting 1512: clipboard names, info fields, the direct flags, macro names and kind flags.
std::string infoFieldMemo()
{
    // A line's position decides its meaning: 0 to 2 are clipboard names, info fields start at 3,
    // the direct flags are at 13, macro names start at 30 and kind flags at 60. Lines not set here
    // stay empty and test the presets.
    Lines memo(62);
    memo[0] = "Artikel";
    memo[2] = "EAN";
    memo[3] = "INFO1=Projekt";
    memo[4] = "INFO2";
    // Longer than the 200 characters that a caption keeps.
    memo[5] = "Feld3=" + std::string(250, 'x');
    memo[13] = "TUserCaptionOrders.Direct=21x05";
    memo[30] = "Kostenstelle";
    memo[32] = "Bereich";
    memo[60] = "1020x";
    memo[61] = "0000000000";
    std::string text;
    for (const std::string &line : memo)
        text += line + "\r\n";
    return text;
}

} // namespace

// A row is a setting number with its text and, where given, its memo. Empty texts are there on
// purpose, because for many settings they must lead to the preset just as a missing row does.
// Other rows hold values with blanks, wrong characters or too many lines, and the test below
// expects the cleaned result.
SuiteTable settingstest::fullSetupTable()
{
    SuiteTable t = settingstest::emptySetupTable();
    const std::vector<std::vector<std::pair<std::string, Cell>>> rows = {
        row(1530, "", lines({"1", "0", "1"})),
        row(21002, "Nettowert:", lines({"K2", "K3"})),
        row(29002, ""),
        row(21003, "+MwSt [ST1]%:"),
        row(21004, "Summe:"),
        row(21005, "Ware brutto:"),
        row(29005, "Zwischen brutto:"),
        row(21006, "inkl. MwSt [ST1]%:"),
        row(21007,
            "Endbetrag:",
            lines({"",
                   "E3",
                   "E4",
                   "E5",
                   "E6",
                   "E7",
                   "E8",
                   "E9",
                   "E10",
                   "E11",
                   "E12",
                   "E13",
                   "zuviel"})),
        row(21009, "Beleg:"),
        row(21010, ""),
        row(21011, "Kd.-Nr. "),
        row(21012, "Vorgang "),
        row(21013, "am "),
        row(20004, "", lines({"Z2"})),
        row(29004, "Zw2:"),
        row(20005, "St2:"),
        row(20006, "Total2:"),
        row(20007, ""),
        row(29007, ""),
        row(20008, ""),
        row(20009, "Ende2:"),
        row(31009, "Nr2:"),
        row(31010, ""),
        row(31011, "Kunde2 "),
        row(31012, ""),
        row(20010, "1.2"),
        row(200011, " CHF"),
        row(20012, "1"),
        row(200030, "1"),
        row(200031, "0"),
        row(8101, "", zlibCompressed("Strom A")),
        row(8102, "", "plain"),
        row(20, "", taxSummaryStream()),
        row(14500, "", "<b>Hallo</b>"),
        row(14501, "", lines({"1,5", "2", "1", "0", "0", "3"})),
        row(8201, "a8201"),
        row(8202, "a8202"),
        row(8203, "a8203"),
        row(16000, "a16000"),
        row(903, "7"),
        row(10000, "1"),
        row(12000, "4"),
        row(12010, "1"),
        row(12011, "0"),
        row(12013, "1"),
        row(212, "  getrimmt  "),
        row(12014, "0"),
        row(213, "1"),
        row(51003, "s51003"),
        row(51004,
            "30",
            lines({"Default_SkontoDay=7", "default_zzdays=21", "Default_SkontoProz=2,5"})),
        row(51008, "123456"),
        row(51009, "1"),
        row(4521, "0"),
        row(51000, "s51000"),
        row(51002, "s51002"),
        row(51001, "s51001"),
        row(214, "0"),
        row(9214, "0"),
        row(9215, "3"),
        row(218, "1"),
        row(215, "1"),
        row(216, "1"),
        row(301, "0"),
        row(302, "0"),
        row(666, "21x1"),
        row(13031, "2"),
        row(13030, "47"),
        row(15004, "s15004"),
        row(15000, "99"),
        row(15001, "12"),
        row(16009, " RE- ", lines({"00x0000", " /2024 ", "0042"})),
        row(16012, "", lines({"100;Erl\xF6se 19%;1;84001;;;0;0;0"})),
        row(23001, "0"),
        row(23002, "1"),
        row(23003, "1"),
        row(250, "2"),
        row(76, "5"),
        row(202, "", lines({"RECHNUNG", "ANGEBOT"})),
        row(201, "Muster", lines({"Typ B", "", "Typ D"})),
        row(951, "0"),
        row(4000, "1"),
        row(1400, "1"),
        row(1401, "0"),
        row(1402, "0"),
        row(16003, "2"),
        row(5024, "24.12.2026"),
        row(4999, "3"),
        row(5000, "12"),
        row(4998, "45"),
        row(4997, ""),
        row(4996, "1"),
        row(5001, "31"),
        row(5002, "51"),
        row(5023, "0"),
        row(5021, "15,5"),
        row(5022, "1"),
        row(5025, "1"),
        row(5026, "1"),
        row(2001, "Telefon"),
        row(2002, "Fax"),
        row(2003, "Mobil"),
        row(2004, ""),
        row(2005, ""),
        row(2006, ""),
        row(2007, ""),
        row(2008, ""),
        row(2009, ""),
        row(2010, "Web"),
        row(3001, "1"),
        row(3002, "x"),
        row(3003, "2"),
        row(3004, "2"),
        row(3005, ""),
        row(3006, ""),
        row(3007, ""),
        row(3008, ""),
        row(3009, ""),
        row(3010, "1"),
        row(920, "", lines({"AErste Zeile", "B"})),
        row(949, "1,95583"),
        row(950, "0.5"),
        row(1500, "", lines({"z", "a"})),
        row(1510, "", lines({"Name", "Vorname"})),
        row(1502, "", lines({"b", "A"})),
        row(1501, "", lines({"Sehr geehrter Herr,", "Hallo"})),
        row(1506, "", lines({"Kunden", "Archiv"})),
        row(1505, "", lines({"y", "x"})),
        row(1509, "", lines({"l1509"})),
        row(1511, "", autoActionStream()),
        row(1507, "", lines({"a", "b"})),
        row(1512, "", infoFieldMemo()),
        row(12019, "", lines({"7", "14"})),
        row(12018, "", lines({"ab Lager"})),
        row(1508, "", lines({"Zahlbar bis "})),
        row(16002, "", lines({"l16002"})),
        row(16001, "", lines({"l16001"})),
        row(16010, "", lines({"l16010"})),
        row(16045, "", lines({"Niedrig", "Hoch"})),
        row(16046, "", lines({"l16046"})),
        row(964, "3"),
        row(650, "", lines({"Werkzeug"})),
        row(651, "", lines({"12.5-"})),
        row(661, "80"),
        row(652, "", lines({"5", "6", "7", "Courier", "9", "255"})),
        row(752, "1<br>Name<br>1", lines({"Telefon,80,1,,2"})),
    };
    for (const auto &cells : rows)
        t.row(cells);
    return t;
}

namespace {

using settingstest::fullSetupTable;
using settingstest::SettingsLoad;

TEST_F(SettingsLoad, EverySettingOfAFullTableIsLoaded)
{
    // The database object has to outlive the settings, which keep a pointer to the table they were
    // loaded from.
    settingstest::SetupDatabase db(fullSetupTable());
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(s.Table(), &db.table());

    // The memo has three lines for six flags; those without a line are off.
    EXPECT_EQ(s.Flags1530, (std::array<bool, 6>{true, false, true, false, false, false}));
    // Sum-line labels: [kind - 1][k].
    EXPECT_EQ(s.DefaultText.SumLabels[0][0], "Nettowert:");
    // The text of setting 21002 is the label of kind 1, and its memo lines continue with kind 2.
    // Kind 4 has no line left and keeps its preset.
    EXPECT_EQ(s.DefaultText.SumLabels[1][0], "K2");
    EXPECT_EQ(s.DefaultText.SumLabels[2][0], "K3");
    EXPECT_EQ(s.DefaultText.SumLabels[3][0], "Warenwert:");
    // Setting 29002 is present but empty, so the preset stays.
    EXPECT_EQ(s.DefaultText.SumLabels[0][1], "Zwischensumme:");
    EXPECT_EQ(s.DefaultText.SumLabels[0][2], "+MwSt [ST1]%:");
    EXPECT_EQ(s.DefaultText.SumLabels[5][2], "+Steuer [ST1]%:");
    EXPECT_EQ(s.DefaultText.SumLabels[0][7], "Endbetrag:");
    // An empty memo line gives an empty label. "E13" belongs to kind 13, and the memo has one more
    // line after it that must do no harm.
    EXPECT_EQ(s.DefaultText.SumLabels[1][7], "");
    EXPECT_EQ(s.DefaultText.SumLabels[12][7], "E13");
    EXPECT_EQ(s.DefaultText.HeaderCaptions,
              (std::array<std::string, 5>{"Beleg:", "Datum ", "Kd.-Nr. ", "Vorgang ", "am "}));

    const settings::TAlterCurrencyInfo &alt = s.AlterCurrencyInfo;
    EXPECT_EQ(alt.Enabled, 1);
    EXPECT_DOUBLE_EQ(alt.Rate, 1.2);
    EXPECT_DOUBLE_EQ(alt.GetRate(), 1.2);
    EXPECT_EQ(alt.Caption, " CHF");
    EXPECT_EQ(alt.FlagA, 1);
    EXPECT_EQ(alt.FlagB, 0);
    EXPECT_EQ(alt.Texts.SumLabels[0][0], "Nettowert:"); // empty text: the main label
    EXPECT_EQ(alt.Texts.SumLabels[1][0], "Z2");
    // Labels of the second currency that have no text of their own follow the main ones: setting
    // 20004 has a single memo line, so kind 3 takes "K3" from there.
    EXPECT_EQ(alt.Texts.SumLabels[2][0], "K3");
    EXPECT_EQ(alt.Texts.SumLabels[0][1], "Zw2:");
    EXPECT_EQ(alt.Texts.SumLabels[0][3], "Total2:");
    EXPECT_EQ(alt.Texts.SumLabels[0][5], "Zwischen brutto:");
    EXPECT_EQ(alt.Texts.SumLabels[0][7], "Ende2:");
    // The captions are replaced one by one. "Nr2:" and "Kunde2 " are its own, the others come from
    // the main captions, where "Datum " is itself a preset.
    EXPECT_EQ(alt.Texts.HeaderCaptions,
              (std::array<std::string, 5>{"Nr2:", "Datum ", "Kunde2 ", "Vorgang ", "am "}));
    // The currency is also handed to the shared setups, which have to agree with the settings
    // after a load.
    EXPECT_DOUBLE_EQ(core::CurrencySetup().AltCurrency.Rate, 1.2);
    EXPECT_EQ(core::CurrencySetup().AltCurrency.Caption, " CHF");
    EXPECT_TRUE(core::CurrencySetup().AltCurrency.FlagA);
    EXPECT_EQ(records::PartsDataDrawingSetup().CurrencyInfo.Caption1, " CHF");
    EXPECT_EQ(records::PartsDataDrawingSetup().CurrencyInfo.Caption2, " CHF");

    // A compressed memo is inflated, a plain one is taken as it is, and the third has no row.
    EXPECT_EQ(s.Streams[0], "Strom A");
    EXPECT_EQ(s.Streams[1], "plain");
    EXPECT_EQ(s.Streams[2], "");
    platform::MemTable &tax = s.TaxSummary.Table();
    ASSERT_EQ(tax.recordCount(), 2);
    tax.first();
    EXPECT_EQ(tax.fieldByName("Text").asString(), "enthaltene MwSt 19%");
    EXPECT_DOUBLE_EQ(tax.fieldByName("Value").asFloat(), 19.5);
    EXPECT_EQ(s.Html.Text, "<b>Hallo</b>");
    EXPECT_DOUBLE_EQ(s.Html.Scale1, 1.5);
    EXPECT_EQ(s.Html.Mode, 3);

    // Joining the four texts checks them in one comparison and would also show two of them
    // swapped.
    EXPECT_EQ(s.Setting8201 + s.Setting8202 + s.Setting8203 + s.Setting16000,
              "a8201a8202a8203a16000");
    EXPECT_EQ(s.Setting903, 7);
    EXPECT_EQ(s.Setting10000, 1);
    EXPECT_TRUE(core::CurrencySetup().Setting10000Flag);
    EXPECT_EQ(s.Setting12000, 4);
    EXPECT_EQ(s.Setting12010, 1);
    EXPECT_EQ(s.AdressLineFlags, 2); // "0" filled up to "01"
    EXPECT_EQ(s.Setting12013, 1);
    EXPECT_EQ(s.Setting212, "getrimmt");
    EXPECT_EQ(s.Setting12014, 0);
    EXPECT_EQ(s.Setting213, 1);
    EXPECT_EQ(s.Setting51003, "s51003");
    // The text of setting 51004 is a number of its own, while its memo holds the defaults as
    // name=value lines. The names are found in spite of the different case, as "default_zzdays=21"
    // shows.
    EXPECT_EQ(s.Setting51004, 30);
    EXPECT_EQ(s.DefaultZZDays, 21);
    EXPECT_EQ(s.DefaultSkontoDay, 7);
    EXPECT_DOUBLE_EQ(s.DefaultSkontoProz, 2.5);
    EXPECT_EQ(s.Setting51008, 123456);
    EXPECT_EQ(s.Setting51009, 1);
    EXPECT_EQ(s.RichTextFontSwitch, 0);
    EXPECT_EQ(s.Setting51000 + s.Setting51001 + s.Setting51002, "s51000s51001s51002");
    EXPECT_EQ(s.Setting214, 0);
    EXPECT_EQ(s.Setting9214, 0);
    EXPECT_EQ(s.NumberFormatMode, 3);
    // Number format mode 3 also sets the clipboard's mask to three decimals.
    EXPECT_EQ(core::ClipBrdSetup().NumberMask, "0.000");
    EXPECT_EQ(s.Setting218, 1);
    EXPECT_EQ(s.Setting215, 1);
    EXPECT_EQ(s.Setting216, 1);
    EXPECT_TRUE(core::CurrencySetup().Setting216Flag);
    EXPECT_FALSE(s.Setting301);
    EXPECT_EQ(s.Setting302, 0);
    // From "21x1" the first three characters are the digits, with "x" read as 0, and the fourth is
    // the flag.
    EXPECT_EQ(s.UpperLowerPartField.Digits, (std::array<std::uint8_t, 3>{2, 1, 0}));
    EXPECT_TRUE(s.UpperLowerPartField.Flag);
    EXPECT_EQ(s.Setting13031, 2);
    // The text "47" holds two values, one per digit.
    EXPECT_EQ(s.Setting13030First, 4);
    EXPECT_EQ(s.Setting13030Second, 7);
    EXPECT_EQ(s.Setting15004, "s15004");
    EXPECT_EQ(s.Setting15000, 99);
    // "12" is filled up with zeros on the right to six digits.
    EXPECT_EQ(s.SixDigitNumber, "120000");
    // Prefix and suffix lose their outer blanks, the mask "00x0000" loses the "x" and keeps six
    // zeros, and "0042" loses its leading zeros.
    EXPECT_EQ(s.NumberLayout.Prefix, "RE-");
    EXPECT_EQ(s.NumberLayout.Mask, "000000");
    EXPECT_EQ(s.NumberLayout.Suffix, "/2024");
    EXPECT_EQ(s.NumberLayout.NextNumber, "42");
    int index = -1;
    // Find puts the position into index, which is needed for the lines below, so a failed search
    // has to end the test here. The stored number "84001" is cut to "8400".
    ASSERT_TRUE(records::DIKontoStack().Find(100, index, records::akIncome, false));
    EXPECT_EQ(records::DIKontoStack().Items(index).Name, "Erl\xF6se 19%");
    EXPECT_EQ(records::DIKontoStack().Items(index).AccountNumbers[0], "8400");
    EXPECT_EQ(s.Setting23001, 0);
    EXPECT_EQ(s.Setting23002 + s.Setting23003, 2);
    EXPECT_EQ(s.Setting250, 2);
    EXPECT_EQ(s.Setting76, 5);
    // The entry for leaving the kind unchanged is put in front, so the stored kinds start at 1.
    EXPECT_EQ(s.DocumentKinds, (Lines{"Nicht \xE4ndern", "RECHNUNG", "ANGEBOT"}));
    // The setting's text is the first name and its memo lines follow. An empty or missing line
    // gets a preset with its number, so the second memo line leaves "FREIER TYP 3".
    EXPECT_EQ(
        s.FreeTypeNames,
        (std::array<std::string, 5>{"Muster", "Typ B", "FREIER TYP 3", "Typ D", "FREIER TYP 5"}));
    EXPECT_FALSE(s.Setting951);
    EXPECT_TRUE(s.Setting4000);
    EXPECT_EQ(s.Setting1400, 1);
    EXPECT_EQ(s.Setting1401 + s.Setting1402, 0);
    EXPECT_EQ(s.Setting16003, 2);
    EXPECT_DOUBLE_EQ(s.ReminderDate, platform::EncodeDate(2026, 12, 24));
    EXPECT_EQ(s.Setting4999, 3);
    EXPECT_EQ(s.Setting5000, 12);
    EXPECT_EQ(s.Setting4998, 45);
    // Setting 4997 is empty, so the preset text is used.
    EXPECT_EQ(s.ReminderText, "Erinnerung an den Zahlungsstatus");
    EXPECT_EQ(s.Setting4996, 1);
    EXPECT_EQ(s.Setting5001, 31);
    EXPECT_EQ(s.Setting5002, 51);
    EXPECT_EQ(s.Setting5023, 0);
    EXPECT_DOUBLE_EQ(s.Setting5021, 15.5);
    EXPECT_EQ(s.Setting5022 + s.Setting5025 + s.Setting5026, 3);

    EXPECT_EQ(s.FreeFields[0].Caption, "Telefon");
    EXPECT_EQ(s.FreeFields[9].Caption, "Web");
    EXPECT_EQ(s.FreeFields[0].Kind, 1);
    // The "x" in setting 3002 is no number and gives kind 0.
    EXPECT_EQ(s.FreeFields[1].Kind, 0);
    EXPECT_EQ(s.FreeFields[2].Kind, 2);
    EXPECT_EQ(s.FreeFields[9].FirstIndex, 19);
    EXPECT_EQ(s.FreeFields[9].SecondIndex, 9);
    EXPECT_EQ(records::AdressExObjectIndex(), 2); // the first field of kind 2

    // The first character of a line is the code and the rest its text, so "B" alone has an empty
    // text.
    EXPECT_EQ(s.Codes920, (Lines{"A", "B"}));
    EXPECT_EQ(s.Texts920, (Lines{"Erste Zeile", ""}));
    // The first rate is stored with a comma and the second with a point; both must be understood.
    EXPECT_DOUBLE_EQ(s.Rate1, 1.95583);
    EXPECT_DOUBLE_EQ(s.Rate2, 0.5);
    EXPECT_DOUBLE_EQ(s.Rate1AsRead, 1.95583);
    EXPECT_DOUBLE_EQ(core::CurrencySetup().Rate1, 1.95583);
    EXPECT_DOUBLE_EQ(core::ClipBrdSetup().Rate2, 0.5);
    // This list keeps its stored order, since z comes before a. List 1502, the salutations, the
    // address groups and list 1505 come out sorted.
    EXPECT_EQ(s.List1500, (Lines{"z", "a"}));
    // Two captions are stored, but the list is filled up to 81 entries, so its size has to be
    // checked before an entry is read.
    ASSERT_EQ(s.AdressFieldCaptions.size(), 81u);
    EXPECT_EQ(s.AdressFieldCaptions[1], "Vorname");
    EXPECT_EQ(s.List1502, (Lines{"A", "b"}));
    EXPECT_EQ(s.Salutations, (Lines{"Hallo", "Sehr geehrter Herr,"}));
    EXPECT_EQ(s.AdressGroups, (Lines{"Archiv", "Kunden"}));
    EXPECT_EQ(s.List1505, (Lines{"x", "y"}));
    EXPECT_EQ(s.List1509, (Lines{"l1509"}));
    // The stream holds two actions, and the list is filled up to 14.
    ASSERT_EQ(s.AutoActionItems.Count(), 14);
    EXPECT_EQ(s.AutoActionItems.GetItem(0).BCC, "chef@example.de");
    // Filled up with empty entries to five.
    EXPECT_EQ(s.List1507, (Lines{"a", "b", "", "", ""}));

    // The empty second line gives the preset name with its number.
    EXPECT_EQ(s.ClipboardFieldNames,
              (std::array<std::string, 3>{"Artikel", "Bezeichnung2", "EAN"}));
    EXPECT_EQ(core::ClipBrdSetup().FieldNames, s.ClipboardFieldNames);
    const records::TUserFieldsOrder &order = records::UserFieldsOrder();
    EXPECT_EQ(order.Names[0], "INFO1");
    EXPECT_EQ(order.Captions[0], "Projekt");
    EXPECT_EQ(order.Names[1], "INFO2"); // a line without "=" leaves the field
    EXPECT_EQ(order.Captions[1], "");
    EXPECT_EQ(order.Names[2], "Feld3");
    EXPECT_EQ(order.Captions[2], std::string(200, 'x'));
    // From "21x05" the digits 2, 1 and 0 are taken as they are, "x" gives 1 and 5 gives 0. The
    // five flags without a character stay at 1.
    EXPECT_EQ(order.Direct, (std::array<std::uint8_t, 10>{2, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(records::FreeFieldNames()[0], "Kostenstelle");
    EXPECT_EQ(records::FreeFieldNames()[1], "Freifeld2");
    EXPECT_EQ(records::FreeFieldNames()[2], "Bereich");
    // From "1020x" the 2 gives 0 and the "x" gives 1; the flags after the end of the line stay at
    // 1.
    EXPECT_EQ(order.Flags[0], (std::array<std::uint8_t, 10>{1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(order.Flags[1], (std::array<std::uint8_t, 10>{}));
    EXPECT_EQ(order.Flags[2][0], 1); // missing lines keep the reset

    EXPECT_EQ(s.List12019, (Lines{"7", "14"}));
    EXPECT_EQ(s.List12018, (Lines{"ab Lager"}));
    // Filled up to 69 entries. The blank at the end of the stored text must survive, unlike in the
    // trimmed settings.
    ASSERT_EQ(s.List1508.size(), 69u);
    EXPECT_EQ(s.List1508[0], "Zahlbar bis ");
    EXPECT_EQ(s.List16001, (Lines{"l16001"}));
    EXPECT_EQ(s.List16002, (Lines{"l16002"}));
    EXPECT_EQ(s.List16010, (Lines{"l16010"}));
    EXPECT_EQ(s.PriorityNames, (Lines{"Niedrig", "Hoch"}));
    EXPECT_EQ(s.List16046, (Lines{"l16046"}));

    ASSERT_EQ(s.PartsGroup.Count(), 1);
    EXPECT_EQ(s.PartsGroup.Items(0).Name, "Werkzeug");
    EXPECT_EQ(s.PartsGroup.Percentage, 80);
    // The shared setup points into s and holds no copy, so the pointer is good only while s lives.
    EXPECT_EQ(records::PartsDataDrawingSetup().PartsGroup, &s.PartsGroup);
    // Six lines describe one layout entry, with the font name in the fourth and the colour in the
    // sixth. The second entry has no lines and keeps its preset size of 8.
    EXPECT_EQ(settings::QZHelperSetup().Layout[0].FontName, "Courier");
    EXPECT_EQ(settings::QZHelperSetup().Layout[0].Color, 255);
    EXPECT_EQ(settings::QZHelperSetup().Layout[1].FontSize, 8);
    ASSERT_EQ(records::AdressExtraSetup().Count(), 1);
    records::TColProp column;
    ASSERT_TRUE(records::AdressExtraSetup().GetColProp(0, column));
    EXPECT_EQ(column.Caption, "Telefon");
    // The column line "Telefon,80,1,,2" is split at its commas, with the caption first and the
    // width second.
    EXPECT_EQ(column.Width, 80);
    EXPECT_TRUE(records::AdressExtraSetup().Flag);
    EXPECT_EQ(records::AdressLineOptions(), (std::array<std::uint8_t, 3>{1, 1, 2}));

    // The workstation file was read along (it is missing here: its defaults).
    EXPECT_EQ(s.UserPrinterDef.DatagridHeigth, 600);
    EXPECT_EQ(s.UserPrinterDef.PdfBackupDir, env.pdfFallback());
}

TEST_F(SettingsLoad, DatabaseFailureIsReportedAndTheRestKeepsThePresets)
{
    // What counts is the order in which the load asks for settings, not the order of the rows: 903
    // and 5001 come before 5021, while 5022 and 2001 come after it and are not read although their
    // rows exist.
    settingstest::FailingSetupTable table(5021);
    table.addRow(903, "7");
    table.addRow(5001, "31");
    table.addRow(5022, "1");
    table.addRow(2001, "Telefon");
    table.open();
    TSettings s;
    s.LoadFromTable(table);
    // One message for the whole load: it stops at the first database failure and does not report
    // each remaining setting.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "<B>M\xF6glicher Fehler in der Datenbank:<BR></B>Die Tabelle ist besch\xE4"
              "digt.<BR>F\xFChren Sie das Datenbankdienstprogramm aus.");
    EXPECT_EQ(s.Setting903, 7); // read before the failure
    EXPECT_EQ(s.Setting5001, 31);
    EXPECT_EQ(s.Setting5022, 0); // after it: presets
    EXPECT_EQ(s.FreeFields[0].Caption, "");
    EXPECT_EQ(s.AdressGroups, (Lines{"Interessenten", "Kunden"})); // the closing step ran
    EXPECT_EQ(s.List1508.size(), 69u);
    // The decimals switch is back at its value from before the load, even though the load was
    // broken off.
    EXPECT_EQ(core::CurrencyGlobals().AmountDecimalsMode, 0);
}

TEST_F(SettingsLoad, DecimalsSwitchIsRestoredAfterTheLoad)
{
    settingstest::SetupDatabase db(fullSetupTable());
    // A value other than the usual 0, so that a load which merely resets the switch would be
    // noticed.
    core::CurrencyGlobals().AmountDecimalsMode = 4;
    TSettings s;
    s.LoadFromTable(db.table());
    EXPECT_EQ(core::CurrencyGlobals().AmountDecimalsMode, 4);
    // The switch is shared by the whole process, so it goes back to 0 for the tests that follow.
    core::CurrencyGlobals().AmountDecimalsMode = 0;
}

} // namespace
