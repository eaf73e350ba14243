/*
 * Checks how grid cells get their shown text: a one-row in-memory table is built, a provider is
 * created on it for a list kind, and GetCellText rewrites a text in place according to kind,
 * column and the other fields of the row. Expectations per kind sit in one parameterised table;
 * the single tests after it cover absent fields, the answers of KindKeepsText, note lists and the
 * release of a draw item. The rules also read process-wide state (clock, priority names, account
 * stack), so tests that change the clock or the names put them back. Expected texts are Cp1252
 * bytes, where \x80 is the euro sign.
 */
#include "shipping/GridTextLayout.h"

#include "platform/tables/MemTable.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/AccountStack.h"
#include "settings/Settings.h"
#include "support/CaseNames.h"
#include "support/SuiteTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Cell;
using Cells = std::vector<std::pair<std::string, Cell>>;

const double Today = platform::EncodeDate(2026, 11, 20);

// One row of a list with every field a rule reads.
std::unique_ptr<platform::MemTable> rowTable(const Cells &cells)
{
    testsupport::SuiteTable table("KM");
    // A case fills only the columns it needs, but the rules read neighbouring fields too, so a
    // column that a new rule reads has to be declared here as well. Cases ask for "STATUS" while
    // the column is "status": the lookup by name has to ignore case.
    table.integer("POT")
        .integer("status")
        .memo("info3")
        .text("NAME", 40)
        .floating("OPEN_")
        .floating("WW_NETTO")
        .floating("WW_BRUTTO")
        .boolean("DataGrid_DM")
        .date("ZZD")
        .date("MD")
        .integer("MS")
        .integer("LEVEL")
        .memo("GZS")
        .text("STATUSTEXT", 40)
        .dateTime("DT")
        .text("ADRESS", 10)
        .integer("PRIO")
        .text("ID_ORDER", 10)
        .floating("EU_")
        .floating("STEUER")
        .date("OK00001")
        .text("FLAGSTR", 20)
        .integer("WIN")
        .integer("ZA")
        .text("DEZ", 10)
        .floating("STK")
        .boolean("DM")
        .text("CAPTION", 40)
        .floating("VKEU");
    table.row(cells);
    auto mem = table.memTable();
    // The rules read the current row, so the cursor is put on the single row before the table goes
    // to the caller, who owns it.
    mem->first();
    return mem;
}

// One call of GetCellText: the row it runs on, the column and text it gets, and the text it must
// leave behind. An empty input cannot be told apart from one left out, so a bound column then
// starts from its display text.
struct CellCase
{
    const char *what;
    int kind;
    Cells row;
    const char *field; // nullptr: a column without field
    std::string input; // "" takes the field's display text
    std::string expected;
};

// Pins the process-wide values that the rules read, so that results depend neither on the day of
// the run nor on what an earlier test left behind.
class GridCellText : public ::testing::TestWithParam<CellCase>
{
protected:
    void SetUp() override
    {
        // 06:00 rather than midnight: cells holding Today and Today + 0.6 must both give "Heute",
        // so the comparison has to go by day and ignore the time.
        platform::Clock::setFixed(Today + 0.25);
        // Priorities index this list from 0: 1 gives "normal", and 7, past the end, gives the last
        // name, "hoch".
        settings::Settings().PriorityNames = {"niedrig", "normal", "hoch"};
        records::DIKontoStack().Reset(); // the built-in accounts
    }
    void TearDown() override
    {
        // Clock and names are put back here; the account stack is instead brought to its built-in
        // state by each SetUp.
        platform::Clock::reset();
        settings::Settings().PriorityNames.clear();
    }
};

TEST_P(GridCellText, GivesTheOutputText)
{
    const CellCase &c = GetParam();
    auto table = rowTable(c.row);
    platform::DataSetField *field = c.field ? &table->fieldByName(c.field) : nullptr;
    // An explicit input wins over the field, which lets "abc" reach the rule of the integer column
    // WIN. A null column without input starts from an empty text, and kind 9 still has to build
    // its sum.
    std::string text = !c.input.empty() ? c.input : field ? field->displayText() : std::string();
    shipping::TSimpleGridTextLayoutMethode provider(table.get(), c.kind);
    // The first argument is null, so the row has to come from the table given to the constructor.
    // The case without a column shows it: EU_ 100 and STEUER 19 still give "119,00" with the euro
    // sign.
    provider.GetCellText(nullptr, field, text);
    EXPECT_EQ(text, c.expected) << c.what;
}

// 34 days after Today, so neither "Heute" nor "Morgen" applies and the date itself is shown.
const double Due = platform::EncodeDate(2026, 12, 24);

// The row steers the text, not just the column. With status 4, OPEN_ is blank and STATUS carries
// the open amount instead, where 0.01 already counts as nothing and gives "-". With status 2, a
// net amount of 1234.5 becomes "1.234,50" with the euro sign, and DataGrid_DM swaps that sign for
// "2.W.". In kind 4, EU_ 10.0 and STEUER 1.9 give net and gross, 10,00 and 11,90. The same column
// can differ by kind: an empty ZZD stays blank in kind 2 but reads "Kein" in kind 5.
INSTANTIATE_TEST_SUITE_P(
    Kinds,
    GridCellText,
    ::testing::Values(
        CellCase{"info field lines joined",
                 2,
                 {{"info3", Cell::bytes("Haus A\r\nTor 3\nRampe\rOst")}},
                 "info3",
                 "",
                 "Haus A Tor 3 Rampe Ost"},
        CellCase{"other column keeps its breaks",
                 2,
                 {{"NAME", "M\xFCller"}},
                 "NAME",
                 "M\xFCller\r\nGmbH",
                 "M\xFCller\r\nGmbH"},
        CellCase{"unbound column is no info field", 2, {}, nullptr, "a\r\nb", "a\r\nb"},
        CellCase{
            "kinds without rules", 3, {{"info3", Cell::bytes("a\r\nb")}}, "info3", "", "a\r\nb"},
        CellCase{
            "open amount of a paid invoice", 2, {{"status", 4}, {"OPEN_", 12.5}}, "OPEN_", "", ""},
        CellCase{"open amount zero of a paid invoice", 2, {{"status", 4}}, "OPEN_", "0", ""},
        CellCase{"status shows the open amount",
                 2,
                 {{"status", 4}, {"OPEN_", 1234.5}},
                 "STATUS",
                 "",
                 "1.234,50 \x80"},
        CellCase{
            "status with nothing open", 2, {{"status", 4}, {"OPEN_", 0.01}}, "STATUS", "", "-"},
        CellCase{"status of an unpaid invoice", 2, {{"status", 2}}, "STATUS", "", "-"},
        CellCase{"net amount",
                 2,
                 {{"status", 2}, {"WW_NETTO", 1234.5}},
                 "WW_NETTO",
                 "",
                 "1.234,50 \x80"},
        CellCase{"net amount in the second currency",
                 2,
                 {{"status", 2}, {"WW_NETTO", 99.0}, {"DataGrid_DM", true}},
                 "WW_NETTO",
                 "",
                 "99,00 2.W."},
        CellCase{"tiny amount", 2, {{"status", 2}, {"WW_BRUTTO", 0.004}}, "WW_BRUTTO", "", "-"},
        CellCase{"zero amount", 2, {{"status", 2}}, "WW_BRUTTO", "0", "-"},
        CellCase{"cancelled document", 2, {{"status", 7}, {"WW_NETTO", 50.0}}, "WW_NETTO", "", "-"},
        CellCase{"due date of an invoice", 2, {{"POT", 1}, {"ZZD", Due}}, "ZZD", "", "24.12.26"},
        CellCase{"no due date", 2, {{"POT", 5}}, "ZZD", "", ""},
        CellCase{"due date of a delivery note", 2, {{"POT", 6}, {"ZZD", Due}}, "ZZD", "", "-"},
        CellCase{"dunning level", 2, {{"MS", 3}}, "MS", "", "Stufe3"},
        CellCase{"dunning level off the table", 2, {{"LEVEL", 12}}, "LEVEL", "", "???"},
        CellCase{"no reminder yet, open invoice",
                 2,
                 {{"POT", 1}, {"status", 2}},
                 "MD",
                 "",
                 "Noch nicht"},
        CellCase{"no reminder yet, paid invoice", 2, {{"POT", 1}, {"status", 4}}, "MD", "", "--"},
        CellCase{"no reminder yet, credit note", 2, {{"POT", 5}, {"status", 2}}, "MD", "", ""},
        CellCase{"reminder date kept", 2, {{"POT", 1}, {"MD", Due}}, "MD", "", "24.12.2026"},
        CellCase{"first note line",
                 2,
                 {{"GZS", Cell::bytes("erste\r\nzweite\r\n")}},
                 "GZS",
                 "",
                 "erste"},
        CellCase{"no notes", 2, {}, "GZS", "", "Keine"},
        CellCase{"weight caption", 2, {{"CAPTION", "12,5 3"}}, "CAPTION", "", "3,000 kg"},
        CellCase{"note type", 1, {{"POT", 2}}, "STATUSTEXT", "x", "Notiz"},
        CellCase{"printed note", 1, {{"POT", 3}, {"status", 1}}, "STATUSTEXT", "x", "Gedruckt"},
        CellCase{"incoming note", 1, {{"POT", 3}}, "STATUSTEXT", "x", "Eingang"},
        CellCase{"net and gross of a line",
                 4,
                 {{"EU_", 10.0}, {"STEUER", 1.9}},
                 "EU_",
                 "",
                 "10,00 \x80 / 11,90 \x80"},
        CellCase{"booking direction", 4, {{"WIN", 1}}, "WIN", "", "Ausgang"},
        CellCase{"settlement", 4, {{"WIN", 2}, {"ZA", 6}}, "WIN", "", "Verrechnung"},
        CellCase{"unreadable direction", 4, {}, "WIN", "abc", ""},
        CellCase{"direction off the table", 4, {{"WIN", 9}}, "WIN", "", "9"},
        CellCase{"pieces of a payment", 4, {{"WIN", 5}, {"STK", 2.0}}, "STK", "", "."},
        // The account columns show the account of the kind the booking direction books on
        // (150 is an income account; other kinds show their default), or nothing, not even the
        // settlement account 10000.
        CellCase{"expense account of direction 0", 4, {{"WIN", 0}}, "DEZ", "150", "Wareneinkauf"},
        CellCase{"income account left empty for direction 1", 4, {{"WIN", 1}}, "DEZ", "150", ""},
        CellCase{"income account of direction 5",
                 4,
                 {{"WIN", 5}},
                 "DEZ",
                 "150",
                 "Erl\xF6se steuerpflichtig"},
        CellCase{"money account of direction 7", 4, {{"WIN", 7}}, "DEZ", "150", "Geld-Konto 1"},
        CellCase{"no account for direction 3", 4, {{"WIN", 3}}, "DEZ", "10000", ""},
        CellCase{"payment account of direction 5", 4, {{"WIN", 5}}, "ZA", "150", "Geld-Konto 1"},
        CellCase{"payment account left empty for direction 1", 4, {{"WIN", 1}}, "ZA", "150", ""},
        CellCase{"no payment account for direction 6", 4, {{"WIN", 6}}, "ZA", "10000", ""},
        CellCase{"reminder notes", 5, {}, "GZS", "", "Druck"},
        CellCase{"reminder without due date", 5, {}, "ZZD", "", "Kein"},
        CellCase{"reminder level off the table", 5, {{"MS", 10}}, "MS", "", "?"},
        CellCase{"reminder amount", 5, {{"OPEN_", 5.0}}, "OPEN_", "", "5,00 \x80"},
        CellCase{"task marked",
                 8,
                 {{"ADRESS", "TTY"}, {"ID_ORDER", "17"}},
                 "ID_ORDER",
                 "",
                 "- Kontakt Erledigt"},
        CellCase{"task contact",
                 8,
                 {{"ADRESS", "NT"}, {"ID_ORDER", "17"}},
                 "ID_ORDER",
                 "",
                 "17 Kontakt"},
        CellCase{"priority name", 8, {{"PRIO", 1}}, "PRIO", "", "normal"},
        CellCase{"priority off the list", 8, {{"PRIO", 7}}, "PRIO", "", "hoch"},
        CellCase{"today at midnight", 8, {{"DT", Today}}, "DT", "", "Heute"},
        CellCase{"today with time", 8, {{"DT", Today + 0.6}}, "DT", "", "Heute 14:24"},
        CellCase{"tomorrow", 8, {{"DT", Today + 1}}, "DT", "", "Morgen"},
        CellCase{"another day with time", 8, {{"DT", Due + 0.5}}, "DT", "", "24.12.26 12:00"},
        CellCase{"no date", 8, {}, "DT", "", "Leer"},
        CellCase{"booking sum without field",
                 9,
                 {{"EU_", 100.0}, {"STEUER", 19.0}},
                 nullptr,
                 "",
                 "119,00 \x80"},
        CellCase{"booking amount", 9, {{"EU_", 2.5}}, "EU_", "", "2,50 \x80"},
        CellCase{"booking not cleared", 9, {{"FLAGSTR", "offen"}}, "OK00001", "", "Nein offen"},
        CellCase{"booking cleared",
                 9,
                 {{"OK00001", Due}, {"FLAGSTR", "ok"}},
                 "OK00001",
                 "",
                 "24.12.2026 ok"}),
    testsupport::namedBy(&CellCase::what));

// A rule that lacks a field it reads must hand the text back as it came, neither failing nor
// blanking it.
TEST(GridTextLayout, RuleWithoutItsFieldsKeepsTheText)
{
    // A list without "POT" and "status": the status rule cannot read them.
    testsupport::SuiteTable table("KM");
    table.text("STATUSTEXT", 20)
        .floating("WW_NETTO")
        .row({{"STATUSTEXT", "bezahlt"}, {"WW_NETTO", 5.0}});
    auto mem = table.memTable();
    mem->first();
    shipping::TSimpleGridTextLayoutMethode provider(mem.get(), 2);
    std::string text = "bezahlt";
    provider.GetCellText(nullptr, &mem->fieldByName("STATUSTEXT"), text);
    EXPECT_EQ(text, "bezahlt");
    // In the full table with status 2, an amount of 5.0 would come out as "5,00" with the euro
    // sign; here the plain "5" has to survive.
    text = "5";
    provider.GetCellText(nullptr, &mem->fieldByName("WW_NETTO"), text);
    EXPECT_EQ(text, "5");
}

// The providers skip the rules for a column the kind leaves alone: for every field of the list
// and every kind, a column said to keep its text must keep it on rows of every shape, and the
// provider must give what the rules give.
TEST(GridTextLayout, ColumnsThatKeepTheirTextAreToldRight)
{
    // There is no fixture here, so the test sets and resets the clock itself. The checks in
    // between are EXPECTs, which do not leave the function, so a mismatch still gets to the reset.
    platform::Clock::setFixed(Today);
    // A well-filled row, a sparse one with another status, and an empty one: a column whose text
    // changes on just one of them must not be reported as kept.
    const std::vector<Cells> rows = {
        {{"POT", 1},
         {"status", 2},
         {"info3", "a\r\nb"},
         {"OPEN_", 12.5},
         {"WW_NETTO", 3.0},
         {"ZZD", "01.12.2026"},
         {"MS", 2},
         {"GZS", "Zeile\r\n"},
         {"CAPTION", "2,5 3"},
         {"NAME", "M\xFCller 5 EUR"}},
        {{"POT", 5}, {"status", 7}, {"MD", "02.12.2026"}, {"LEVEL", 1}},
        {},
    };
    // Counts how often KindKeepsText says yes. Without the count, a function that always says no
    // would pass the loop unnoticed.
    int kept = 0;
    for (const Cells &cells : rows) {
        auto mem = rowTable(cells);
        // Includes numbers that have no case above, such as 0 and 10, so unknown kinds are
        // compared too.
        for (int kind = 0; kind <= 10; ++kind) {
            shipping::TSimpleGridTextLayoutMethode provider(mem.get(), kind);
            for (int i = 0; i < mem->fieldCount(); ++i) {
                platform::DataSetField &field = mem->field(i);
                SCOPED_TRACE(field.fieldName() + " kind " + std::to_string(kind));
                std::string byRules = field.displayText();
                // Calls the rules directly, giving the reference that the provider must match.
                // Both calls edit their argument in place, so each needs its own fresh display
                // text.
                shipping::FormatGridCellText(mem.get(), &field, byRules, kind, false, false, false);
                std::string byProvider = field.displayText();
                provider.GetCellText(mem.get(), &field, byProvider);
                EXPECT_EQ(byProvider, byRules);
                // Checked one way only: a reported column must come out unchanged, but one that
                // merely happens to stay unchanged need not be reported. Names go in as upper
                // case, so "info3" is asked as "INFO3".
                if (shipping::KindKeepsText(kind, platform::Cp1252::upper(field.fieldName()))) {
                    EXPECT_EQ(byRules, field.displayText());
                    ++kept;
                }
            }
        }
    }
    platform::Clock::reset();
    EXPECT_GT(kept, 0);
    // Fixed answers are needed because the loop accepts a function that says no too often: that
    // loses the shortcut but leaves the texts right.
    EXPECT_TRUE(shipping::KindKeepsText(shipping::GridKindOrders, "NAME"));
    EXPECT_FALSE(shipping::KindKeepsText(shipping::GridKindOrders, "CAPTION"));
    EXPECT_FALSE(shipping::KindKeepsText(shipping::GridKindOrders, "INFO3"));
    EXPECT_FALSE(shipping::KindKeepsText(shipping::GridKindNotes, "NAME"));
}

TEST(GridTextLayout, InfoFieldsAreTheTenInfoColumns)
{
    EXPECT_TRUE(shipping::IsInfoField("INFO1"));
    EXPECT_TRUE(shipping::IsInfoField("INFO10"));
    EXPECT_FALSE(shipping::IsInfoField(""));
    // Begins with "INFO1", so a check on the prefix alone would wrongly accept it.
    EXPECT_FALSE(shipping::IsInfoField("INFO11"));
    EXPECT_FALSE(shipping::IsInfoField("NAME"));
}

TEST(GridTextLayout, NotesTextListsNonEmptyLinesAndCuts)
{
    std::string many;
    for (int i = 1; i <= 12; ++i)
        many += (i == 2 ? std::string() : "Zeile" + std::to_string(i)) + "\r\n";
    auto table = rowTable({{"GZS", Cell::bytes(many)}});
    const std::string all = shipping::NotesText(*table, false, false);
    EXPECT_EQ(all.rfind("Zeile1\r\nZeile3\r\n", 0), 0u);
    EXPECT_NE(all.find("Zeile10\r\n"), std::string::npos);
    EXPECT_EQ(all.find("Zeile11"), std::string::npos);
    // With both flags set, only the first line is given, and the two dots stand for the lines left
    // out.
    EXPECT_EQ(shipping::NotesText(*table, true, true), "Zeile1..");

    auto longLine = rowTable({{"GZS", Cell::bytes(std::string(500, 'x'))}});
    // A single long line is cut as well: 500 characters become 400 plus two dots, 402 in all.
    EXPECT_EQ(shipping::NotesText(*longLine, true, true), std::string(400, 'x') + "..");
}

TEST(GridTextLayout, ProviderGivesUpItsDrawItem)
{
    auto table = rowTable({});
    auto item = std::make_unique<shipping::TDrawItem>();
    item->Name = "Paketlisten";
    // Read before Add, so the final check holds only if the added item is gone again.
    const int before = shipping::DrawManager().Count();
    shipping::DrawManager().Add(std::move(item));
    {
        // The inner scope ends the provider's life before the count is read, as its destruction is
        // what has to remove the item of the same name.
        shipping::TSimpleGridTextLayoutMethode provider(table.get(), 2);
        provider.Name = "Paketlisten";
        std::string name;
        provider.GetName(name);
        EXPECT_EQ(name, "Paketlisten");
    }
    EXPECT_EQ(shipping::DrawManager().Count(), before);
}

} // namespace
