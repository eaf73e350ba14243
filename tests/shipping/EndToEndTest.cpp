// The real program started as the suite starts it on a suite folder: it searches by number and
// by date through "Finden" and lists every field of each row, then keeps the bounds as shown.
#include "ModuleProcess.h"
#include "OrderFixture.h"
#include "ShippingTestSupport.h"

#include "core/UserMode.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using shippingtest::Delivery;
using shippingtest::DeliveryExtb;
using shippingtest::ExtraMemo;
using testsupport::Cell;
using testsupport::TempDir;

using Row = std::map<std::string, std::string>;

// The suite folder: settings with the extra-field captions, three customers (one with a
// delivery address), invoices in November and December 2026 and their delivery notes.
void writeSuiteFolder(const std::string &folder)
{
    std::string captions;
    for (int i = 0; i < 81; ++i)
        captions += (i == 20 ? "Telefon" : i == 23 ? "eMail" : "") + std::string("\r\n");
    testsupport::SuiteTable("setup")
        .autoInc("ID")
        .integer("Ident")
        .memo("MemoItem")
        .text("StringItem", 100)
        .blob("Logo")
        .index("IDENT", "Ident")
        .row({{"Ident", 1}, {"StringItem", "Versand Test"}})
        .row({{"Ident", 1510}, {"MemoItem", Cell::bytes(captions)}})
        .create(folder);
    // The rows carry no number of their own. The orders refer to them as AdressID 1, 2 and 3 in
    // the order written here, so a new customer belongs at the end. Texts are single-byte (0xFC
    // for ü), while the expected rows further down are UTF-8. The country comes in differing forms
    // on purpose: "D", "A", "Schweiz" in another column and the name in capitals inside a delivery
    // address have to end as DE, AT and CH. The third customer has neither company nor MEMO, which
    // gives the empty company, phone and mail of invoice 1004.
    shippingtest::AddressesTable()
        .row({{"Abt", "Brauerei Huber GmbH"},
              {"Strasse", "Hauptstr. 12"},
              {"VName", "Anna"},
              {"NName", "Huber"},
              {"ADR_42_", "80331"},
              {"Ort", "M\xFCnchen"},
              {"ADR_43_", "D"},
              {"KNR", "10001"},
              {"MEMO", Cell::bytes(ExtraMemo({"089 1234560", "", "", "versand@huber.example"}))}})
        .row({{"Abt", "Tischlerei Gruber"},
              {"Strasse", "Lindengasse 5"},
              {"VName", "Josef"},
              {"NName", "Gruber"},
              {"ADR_42_", "1070"},
              {"Ort", "Wien"},
              {"ADR_43_", "A"},
              {"KNR", "10002"},
              {"EXTB",
               Cell::bytes(DeliveryExtb(Delivery("Gruber Lager\xACHalle 3",
                                                 "Josef",
                                                 "Gruber",
                                                 "Industriestr. 8",
                                                 "2351",
                                                 "Wiener Neudorf",
                                                 "\xD6STERREICH")))},
              {"MEMO", Cell::bytes(ExtraMemo({"+43 1 5236655", "", "", "office@gruber.example"}))}})
        .row({{"Strasse", "Am Markt 7"},
              {"VName", "Petra"},
              {"NName", "Schmidt"},
              {"ADR_42_", "20095"},
              {"Ort", "Hamburg"},
              {"ADR_44_", "Schweiz"},
              {"KNR", "10003"}})
        .create(folder);
    // Row order matters here too: the expected ID values are positions in this table, and
    // EndTextComponent({1}) links invoice 1002 to the first row, the delivery note 5002. Three
    // invoices are there to be left out: 1003 has status 3, 1005 lies exactly on the exclusive end
    // of both searches, and 1006 names address 99, which does not exist. Invoice 1004 at 23:59 on
    // 30 November checks the other side of the date bound.
    shippingtest::OrdersTable()
        // 1: the delivery note of invoice 1002, sent to a site of its own
        .row({{"ID_ORDER", 5002},
              {"POT", 6},
              {"STATUS", 1},
              {"AdressID", 2},
              {"DATE", "09.11.2026 10:00"},
              {"Caption", "4,5 4,25"},
              {"INFO1", "Lieferung"},
              {"EXTB",
               Cell::bytes(DeliveryExtb(Delivery(
                   "Baustelle Nord", "", "Gruber", "Feldweg 9", "8001", "Z\xFCrich", "Schweiz")))}})
        .row({{"ID_ORDER", 1000},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 1},
              {"DATE", "02.11.2026 09:30"},
              {"OPEN_", 119.0},
              {"Caption", "12,5 11,8"},
              {"INFO1", "Bestellung 4711"},
              {"INFO10", "Rampe 3"}})
        .row({{"ID_ORDER", 1001},
              {"POT", 1},
              {"STATUS", 4},
              {"AdressID", 2},
              {"DATE", "05.11.2026"},
              {"OPEN_", 50.0},
              {"Caption", "3,2"}})
        .row({{"ID_ORDER", 1002},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 2},
              {"DATE", "10.11.2026"},
              {"OPEN_", 0.5},
              {"Caption", "1"},
              {"Endtext", Cell::bytes(shippingtest::EndTextComponent({1}))}})
        .row({{"ID_ORDER", 1003},
              {"POT", 1},
              {"STATUS", 3},
              {"AdressID", 1},
              {"DATE", "11.11.2026"}})
        .row({{"ID_ORDER", 1004},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 3},
              {"DATE", "30.11.2026 23:59"},
              {"OPEN_", 1234.5}})
        .row({{"ID_ORDER", 1005},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 1},
              {"DATE", "01.12.2026"},
              {"OPEN_", 10.0}})
        .row({{"ID_ORDER", 1006},
              {"POT", 1},
              {"STATUS", 2},
              {"AdressID", 99},
              {"DATE", "12.11.2026"}})
        .create(folder);
    // Position 3 is where the ExtraMemo lists above hold the mail address. No position is written
    // for the phone, yet the expected rows contain it.
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_mail", 3, folder);
}

// Adds the parsed rows to what the process run already gives, so a test can check exit code, error
// text and rows on one object.
struct SearchRun : shippingtest::ModuleProcessRun
{
    std::vector<Row> rows;
};

// The bounds are one text, "from;to", with numbers or dates on either side; a lone ";" leaves both
// sides empty.
SearchRun
runSearch(const std::string &folder, const std::string &programDir, const std::string &bounds)
{
    SearchRun run;
    // The helper returns the base type, so just the base part of run is assigned and rows stays
    // empty until the loop below fills it. The "1" after the folder is the server type, here the
    // local table files.
    static_cast<shippingtest::ModuleProcessRun &>(run) = shippingtest::runModuleProcess(
        {folder, "1", "12413", "0", "0", "0"}, programDir, {{"TARVO_SEARCH_AFTER_START", bounds}});
    // "[row] FIELD=value|FIELD=value..." in UTF-8.
    for (const std::string &line : run.lines("[row] ")) {
        Row row;
        std::size_t start = 0;
        // The "<=" lets a line that ends in "|" give one last empty cell instead of dropping it
        // silently. With "A=1|B=" (length 6) the first cell ends at 3, the second starts at 4 and
        // ends at 6, and start becomes 7, which ends the loop.
        while (start <= line.size()) {
            std::size_t end = line.find('|', start);
            if (end == std::string::npos)
                end = line.size();
            const std::string cell = line.substr(start, end - start);
            const std::size_t eq = cell.find('=');
            // Splits at the first "=", so a value may contain further ones. A cell without "=" is
            // stored with its whole text as both name and value, because npos + 1 wraps to 0; the
            // comparison with the expected row then fails visibly.
            row[cell.substr(0, eq)] = cell.substr(eq + 1);
            start = end + 1;
        }
        run.rows.push_back(std::move(row));
    }
    return run;
}

// A row as the program writes it: every field, INFO fields empty unless given.
Row row(std::initializer_list<std::pair<const std::string, std::string>> fields)
{
    // Rows are compared as whole maps, so a field that the program adds or drops fails the test
    // just as a wrong value does. A new field in the program's output therefore needs an entry
    // here or in each expected row.
    Row r = {{"UPSANZAHL", "1"}, {"OUTLAND_BESCHREIBUNG", "Warensendung"}, {"ORGID", ""}};
    for (int i = 1; i <= 10; ++i)
        r["INFO" + std::to_string(i)] = "";
    // Assignment rather than insertion, so a given field replaces its default: INFO1 of invoice
    // 1000 becomes "Bestellung 4711" instead of staying empty.
    for (const auto &[name, value] : fields)
        r[name] = value;
    return r;
}

// The plain case, with the customer's own address. The weight is the second number of the caption
// "12,5 11,8", written with three decimals, and the date loses its time of day.
const Row Invoice1000 = row({{"ID", "2"},
                             {"ADRESSID", "1"},
                             {"ADRESSFIRMA", "Brauerei Huber GmbH"},
                             {"ADRESSSTRASSE", "Hauptstr. 12"},
                             {"ADRESSVNAME", "Anna"},
                             {"ADRESSNNAME", "Huber"},
                             {"ADRESSSPLZ", "80331"},
                             {"ADRESSORT", "M\xC3\xBCnchen"},
                             {"ADRESSLAND", "DE"},
                             {"UPSGEWICHT", "11,800"},
                             {"BETRAG", "119,00"},
                             {"OUTLAND_KONTAKTNAME", "Huber Anna"},
                             {"OUTLAND_TELEFON", "089 1234560"},
                             {"ID_ORDER", "1000"},
                             {"DATE", "02.11.2026"},
                             {"ADRESSEMAIL", "versand@huber.example"},
                             {"ADRESSKNR", "10001"},
                             {"INFO1", "Bestellung 4711"},
                             {"INFO10", "Rampe 3"}});
// The address is the delivery address from the customer's EXTB, whose 0xAC byte shows as a space
// in the company name; phone, mail and customer number remain the customer's. The amount is empty
// although OPEN_ is 50: this is the one listed invoice with status 4.
const Row Invoice1001 = row({{"ID", "3"},
                             {"ADRESSID", "2"},
                             {"ADRESSFIRMA", "Gruber Lager Halle 3"},
                             {"ADRESSSTRASSE", "Industriestr. 8"},
                             {"ADRESSVNAME", "Josef"},
                             {"ADRESSNNAME", "Gruber"},
                             {"ADRESSSPLZ", "2351"},
                             {"ADRESSORT", "Wiener Neudorf"},
                             {"ADRESSLAND", "AT"},
                             {"UPSGEWICHT", "3,200"},
                             {"BETRAG", ""},
                             {"OUTLAND_KONTAKTNAME", "Gruber Josef"},
                             {"OUTLAND_TELEFON", "+43 1 5236655"},
                             {"ID_ORDER", "1001"},
                             {"DATE", "05.11.2026"},
                             {"ADRESSEMAIL", "office@gruber.example"},
                             {"ADRESSKNR", "10002"}});
// Invoice and delivery note merged into one row. ID, date, weight, INFO1 and address come from
// note 5002, whose own address wins over the customer's delivery address; the amount comes from
// the invoice, 0.5 being written ",50" without a leading zero. The contact is last name, space,
// first name, so the missing first name leaves a trailing space that must stay.
const Row Invoice1002 = row({{"ID", "1"},
                             {"ADRESSID", "2"},
                             {"ADRESSFIRMA", "Baustelle Nord"},
                             {"ADRESSSTRASSE", "Feldweg 9"},
                             {"ADRESSVNAME", ""},
                             {"ADRESSNNAME", "Gruber"},
                             {"ADRESSSPLZ", "8001"},
                             {"ADRESSORT", "Z\xC3\xBCrich"},
                             {"ADRESSLAND", "CH"},
                             {"UPSGEWICHT", "4,250"},
                             {"BETRAG", ",50"},
                             {"OUTLAND_KONTAKTNAME", "Gruber "},
                             {"OUTLAND_TELEFON", "+43 1 5236655"},
                             {"ID_ORDER", "5002 1002"},
                             {"DATE", "09.11.2026"},
                             {"ADRESSEMAIL", "office@gruber.example"},
                             {"ADRESSKNR", "10002"},
                             {"INFO1", "Lieferung"}});
// No caption gives the weight "0,000", not an empty field.
const Row Invoice1004 = row({{"ID", "6"},
                             {"ADRESSID", "3"},
                             {"ADRESSFIRMA", ""},
                             {"ADRESSSTRASSE", "Am Markt 7"},
                             {"ADRESSVNAME", "Petra"},
                             {"ADRESSNNAME", "Schmidt"},
                             {"ADRESSSPLZ", "20095"},
                             {"ADRESSORT", "Hamburg"},
                             {"ADRESSLAND", "CH"},
                             {"UPSGEWICHT", "0,000"},
                             {"BETRAG", "1234,50"},
                             {"OUTLAND_KONTAKTNAME", "Schmidt Petra"},
                             {"OUTLAND_TELEFON", ""},
                             {"ID_ORDER", "1004"},
                             {"DATE", "30.11.2026"},
                             {"ADRESSEMAIL", ""},
                             {"ADRESSKNR", "10003"}});

class EndToEnd : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture object, so the bounds that one search stores in the
    // suite folder cannot reach the next test.
    void SetUp() override
    {
        writeSuiteFolder(suite.path());
        shippingtest::createSpoolDatabase(programDir.path());
    }

    TempDir suite;
    TempDir programDir;
};

TEST_F(EndToEnd, SearchByNumberListsEveryField)
{
    // Of the six invoices 1000 to 1005, status 3 drops 1003 and the exclusive end drops 1005,
    // which leaves four.
    const SearchRun run = runSearch(suite.path(), programDir.path(), "1000;1005");
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("[start] connected=1 started=1"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[box]"), std::string::npos) << run.err;
    // Has to stop the test on a wrong count, since the lines below index the rows unchecked.
    ASSERT_EQ(run.rows.size(), 4u) << run.err;
    EXPECT_EQ(run.rows[0], Invoice1000);
    EXPECT_EQ(run.rows[1], Invoice1001);
    EXPECT_EQ(run.rows[2], Invoice1002);
    EXPECT_EQ(run.rows[3], Invoice1004);
    // The default "?" tells a key that was never written from one stored with another value.
    EXPECT_EQ(core::UserModeReadString("LPK.FirstOrderID", "?", suite.path()), "1000");
    EXPECT_EQ(core::UserModeReadString("LPK.LastOrderID", "?", suite.path()), "1005");
}

TEST_F(EndToEnd, SearchByDateListsNovemberWithTheEndExclusive)
{
    // Invoice 1006 lies inside these dates but not inside the number range of the test above, so
    // here its missing address is what keeps it out.
    const SearchRun run = runSearch(suite.path(), programDir.path(), "1.11.2026;1.12.2026");
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.rows.size(), 4u) << run.err;
    EXPECT_EQ(run.rows[0], Invoice1000);
    EXPECT_EQ(run.rows[1], Invoice1001);
    EXPECT_EQ(run.rows[2], Invoice1002);
    EXPECT_EQ(run.rows[3], Invoice1004);
    // The edits show the bounds as read, and the keys keep them.
    EXPECT_EQ(core::UserModeReadString("LPK.FirstOrderID", "?", suite.path()), "01.11.2026");
    EXPECT_EQ(core::UserModeReadString("LPK.LastOrderID", "?", suite.path()), "01.12.2026");
}

TEST_F(EndToEnd, DemoDatabaseGivesRowsAfterFinden)
{
    TempDir demo;
    // The test does not create this subfolder; that is left to the generator. The closing slash is
    // needed because file names are appended to folder texts directly.
    const std::string folder = demo.path() + "demo/";
    QProcess generator;
    generator.start(QStringLiteral(TARVO_DEMO_PATH), {QString::fromStdString(folder)});
    // Also false when the program cannot be started, so the exit code is read only after a real
    // end.
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0);
    const SearchRun run = runSearch(folder, programDir.path(), ";");
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The same 16 rows that the demo database test gets by calling the search directly.
    EXPECT_EQ(run.rows.size(), 16u) << run.err;
}

} // namespace
