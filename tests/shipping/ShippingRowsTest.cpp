// One shipping row from an order and its customer: every field, the delivery address that
// decides, the country chain, weights, amounts, extra values and the bold and red look.
#include "OrderFixture.h"

#include "shipping/ShippingRows.h"
#include "support/CaseNames.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"
#include "support/ZlibBomb.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using shippingtest::AddressesTable;
using shippingtest::Delivery;
using shippingtest::DeliveryExtb;
using shippingtest::ExtraMemo;
using shippingtest::OpenTables;
using shippingtest::OrdersTable;
using testsupport::Cell;
using testsupport::TempDir;

using Row = std::map<std::string, std::string>;

// A fixture text for a test's name: bytes outside ASCII as hex.
std::string ascii(const char *text)
{
    // Upper-case digits, so a byte such as 0xF6 comes out as F6, spelled like the escapes in this
    // file.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char *p = text; *p; ++p) {
        // A plain char may be signed. Without the cast 0xD6 could be negative, pass the test below
        // as ASCII and reach the name as a raw byte.
        const auto ch = static_cast<unsigned char>(*p);
        if (ch < 0x80) {
            out += *p;
        } else {
            // High nibble first, then low: the text "\xD6STERREICH" becomes "xD6STERREICH".
            out += "x";
            out += digits[ch >> 4];
            out += digits[ch & 15];
        }
    }
    return out;
}

// Reads the record the cursor stands on and does not move it. The values are the fields' display
// texts keyed by field name, so two rows can be compared whole and a mismatch shows up by name.
Row currentRow(const platform::DataSet &km)
{
    Row row;
    for (int i = 0; i < km.fieldCount(); ++i)
        row[km.field(i).fieldName()] = km.field(i).asString();
    return row;
}

// A customer 1 and an invoice 7003 (record 1), customised per test; the row is built from
// the invoice (or from the record with id `sourceId`) with the given options.
struct RowCase
{
    // Field name and value pairs laid over the defaults in build(). A name already there replaces
    // the default, a new one adds a field, so a test lists just what it is about.
    std::vector<std::pair<std::string, Cell>> customer;
    std::vector<std::pair<std::string, Cell>> invoice;
    std::vector<std::pair<std::string, Cell>> deliveryNote; // record 2 when not empty
    // Handed to AddShippingRow as they are; a test that sets nothing here runs with the program's
    // default options.
    shipping::ShippingRowOptions options;
};

// What one build() gave. The row stays an empty map when nothing was written, and at() on it
// throws, so tests assert the number of rows before they look at fields.
struct Built
{
    // The return value of AddShippingRow, kept apart from the row count so that a test can check
    // that both agree.
    bool added = false;
    int rows = 0;
    Row row;
};

// Lays `over` on `base`: with base {POT 1, STATUS 2} and over {STATUS 4, EXTB x} the result is
// {POT 1, STATUS 4, EXTB x}. Names are compared exactly, so a name in another case would be
// appended as a second entry instead of replacing the default.
std::vector<std::pair<std::string, Cell>>
merged(std::vector<std::pair<std::string, Cell>> base,
       const std::vector<std::pair<std::string, Cell>> &over)
{
    for (const auto &[name, cell] : over) {
        // Remembers whether any entry matched, because the append must wait until the whole base
        // was searched.
        bool replaced = false;
        for (auto &entry : base) {
            if (entry.first == name) {
                entry.second = cell;
                replaced = true;
            }
        }
        if (!replaced)
            base.emplace_back(name, cell);
    }
    return base;
}

// Writes both tables to a fresh folder, opens them, lets AddShippingRow build one row and copies
// it out. The copy is needed because the tables and the folder are gone when the function returns.
Built build(const RowCase &c)
{
    // Declared before the open tables, so it is destroyed after them: the tables are closed before
    // their folder is removed.
    TempDir dir;
    auto adr = AddressesTable();
    // The defaults fill each customer field the full-row test expects. The memo holds three extra
    // values, so index 0 is "089 1", index 1 "089 2" and index 2 "0171 3".
    adr.row(merged({{"Abt", "Muster GmbH"},
                    {"Strasse", "Hauptstr. 1"},
                    {"VName", "Max"},
                    {"NName", "Muster"},
                    {"ADR_42_", "80331"},
                    {"Ort", "M\xFCnchen"},
                    {"ADR_43_", "D"},
                    {"KNR", "K-100"},
                    {"MEMO", Cell::bytes(ExtraMemo({"089 1", "089 2", "0171 3"}))}},
                   c.customer));
    adr.create(dir.path());
    auto orders = OrdersTable();
    // AdressID 1 points to the one customer written above. The caption carries two weights and the
    // amount is open under status 2, so an unchanged invoice gives weight "3,750" and amount
    // "12,50".
    orders.row(merged({{"ID_ORDER", 7003},
                       {"DATE", "05.11.2026"},
                       {"STATUS", 2},
                       {"POT", 1},
                       {"AdressID", 1},
                       {"OPEN_", 12.5},
                       {"Caption", "2,5 3,75"},
                       {"INFO1", "Info eins"},
                       {"INFO10", "Info zehn"}},
                      c.invoice));
    // A delivery note becomes the second record, after the invoice, with a number of its own and
    // the same customer. It gets no INFO or Caption defaults, so whatever shows up in those
    // columns must come from the test or wrongly from the invoice.
    if (!c.deliveryNote.empty())
        orders.row(merged({{"ID_ORDER", 5012}, {"POT", 6}, {"AdressID", 1}}, c.deliveryNote));
    orders.create(dir.path());

    OpenTables t(dir.path());
    // The orders cursor stays on the invoice for the whole call, since the amount and the second
    // order number are taken from there.
    t.orders.first();
    platform::DataSet *source = &t.orders;
    if (!c.deliveryNote.empty()) {
        // The delivery note is reached through a second data set, because moving the orders cursor
        // would lose the invoice. EXPECT is used since ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(t.link.seek("2"));
        source = &t.link;
    }
    Built b;
    // The first argument is the document that gives the row its id, date, weight and texts, the
    // second the invoice. Without a delivery note both are the same record, seen through the same
    // data set.
    b.added = shipping::AddShippingRow(*source, t.orders, t.adr, t.km, c.options);
    b.rows = t.km.recordCount();
    // With no row there is no current record to read, so the map is left empty.
    if (b.rows > 0) {
        t.km.first();
        b.row = currentRow(t.km);
    }
    return b;
}

// Compares the complete row with a complete map, so a field that is missing, added or renamed in
// the result table fails the test just as a wrong value does.
TEST(ShippingRow, FillsEveryFieldFromInvoiceAndCustomer)
{
    RowCase c;
    // The indexes pick from the default memo: 1 gives the telephone "089 2", 2 gives the mail text
    // "0171 3". Different indexes show that the two columns are not mixed up.
    c.options.telIndex = 1;
    c.options.mailIndex = 2;
    c.options.parcelCount = "3";
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the "c" and "e" of "cher" would become part of the escape.
    c.options.description = "B\xFC"
                            "cher";
    const Built b = build(c);
    ASSERT_TRUE(b.added);
    ASSERT_EQ(b.rows, 1);
    // Derived values are the country "DE" from key "D", the weight from the second number of "2,5
    // 3,75" with three decimals, and the contact with the last name first. Fields without a
    // source, such as INFO2, are expected as empty texts and not left out.
    const Row expected = {
        {"ID", "1"},
        {"ADRESSID", "1"},
        {"ADRESSFIRMA", "Muster GmbH"},
        {"ADRESSSTRASSE", "Hauptstr. 1"},
        {"ADRESSVNAME", "Max"},
        {"ADRESSNNAME", "Muster"},
        {"ADRESSSPLZ", "80331"},
        {"ADRESSORT", "M\xFCnchen"},
        {"ADRESSLAND", "DE"},
        {"UPSANZAHL", "3"},
        {"UPSGEWICHT", "3,750"},
        {"BETRAG", "12,50"},
        {"OUTLAND_BESCHREIBUNG",
         "B\xFC"
         "cher"},
        {"OUTLAND_KONTAKTNAME", "Muster Max"},
        {"OUTLAND_TELEFON", "089 2"},
        {"ID_ORDER", "7003"},
        {"DATE", "05.11.2026"},
        {"ADRESSEMAIL", "0171 3"},
        {"ORGID", ""},
        {"ADRESSKNR", "K-100"},
        {"INFO1", "Info eins"},
        {"INFO2", ""},
        {"INFO3", ""},
        {"INFO4", ""},
        {"INFO5", ""},
        {"INFO6", ""},
        {"INFO7", ""},
        {"INFO8", ""},
        {"INFO9", ""},
        {"INFO10", "Info zehn"},
    };
    EXPECT_EQ(b.row, expected);
}

// The table has one customer, so 99 points nowhere, and an empty cell names no customer at all.
// Both must return false and also leave the result table without a half-filled record.
TEST(ShippingRow, MissingCustomerGivesNoRow)
{
    for (const Cell &id : {Cell(99), Cell()}) {
        RowCase c;
        c.invoice = {{"AdressID", id}};
        const Built b = build(c);
        EXPECT_FALSE(b.added);
        EXPECT_EQ(b.rows, 0);
    }
}

// Source and invoice are different records with different numbers here, which shows for each
// column which of the two it is read from.
TEST(ShippingRow, DeliveryNoteOfAnotherNumberIsNamedFirstAndDrawnRed)
{
    RowCase c;
    c.deliveryNote = {{"DATE", "03.11.2026"}, {"Caption", "1,5"}, {"INFO2", "aus Lieferschein"}};
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    // The document's own number comes first, then the invoice's, with one blank between; with
    // equal numbers the row shows the number once, as in the full-row test.
    EXPECT_EQ(b.row.at("ID_ORDER"), "5012 7003");
    EXPECT_EQ(b.row.at("ID"), "2");
    EXPECT_EQ(b.row.at("DATE"), "03.11.2026");
    EXPECT_EQ(b.row.at("UPSGEWICHT"), "1,500");
    // The invoice has "Info eins" here. An empty text proves that a field missing in the delivery
    // note is not filled up from the invoice.
    EXPECT_EQ(b.row.at("INFO1"), "");
    EXPECT_EQ(b.row.at("INFO2"), "aus Lieferschein");
    // The amount is the invoice's.
    EXPECT_EQ(b.row.at("BETRAG"), "12,50");
    // The look is worked out from the two finished texts alone: two numbers make it red, and the
    // open "12,50" makes it bold.
    const shipping::ShippingRowLook look
        = shipping::ShippingRowLookOf(b.row.at("BETRAG"), b.row.at("ID_ORDER"));
    EXPECT_TRUE(look.red);
    EXPECT_TRUE(look.bold);
}

// Which delivery address fills the row: the document's own extended data (flag and values)
// when it has any, the customer's only when it has none.
struct DeliveryCase
{
    // Becomes part of the test's name through namedBy and is what PrintTo shows.
    const char *name;
    // Raw bytes for the EXTB fields. An empty string means that the test does not set the field at
    // all.
    std::string customerExtb;
    std::string documentExtb;
    // The expected columns. The contact is last name, blank, first name, so an empty first name
    // leaves a trailing blank, as in "Kurz ".
    const char *firm, *street, *first, *last, *postcode, *town, *country, *contact;
};

// googletest finds this by argument type and uses it in failure messages; without it the parameter
// would be printed as a dump of its bytes.
void PrintTo(const DeliveryCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeliveryAddress : public ::testing::TestWithParam<DeliveryCase>
{
};

// The flag and the values must come from the same record. Mixing them, say the document's flag
// with the customer's values, would send a parcel to an address nobody chose for this order.
TEST_P(DeliveryAddress, TakesFlagAndValuesFromOneRecord)
{
    const DeliveryCase &d = GetParam();
    RowCase c;
    // The field is left out instead of being set to an empty value, so the case is a record
    // without the data.
    if (!d.customerExtb.empty())
        c.customer = {{"EXTB", Cell::bytes(d.customerExtb)}};
    if (!d.documentExtb.empty())
        c.invoice = {{"EXTB", Cell::bytes(d.documentExtb)}};
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("ADRESSFIRMA"), d.firm);
    EXPECT_EQ(b.row.at("ADRESSSTRASSE"), d.street);
    EXPECT_EQ(b.row.at("ADRESSVNAME"), d.first);
    EXPECT_EQ(b.row.at("ADRESSNNAME"), d.last);
    EXPECT_EQ(b.row.at("ADRESSSPLZ"), d.postcode);
    EXPECT_EQ(b.row.at("ADRESSORT"), d.town);
    EXPECT_EQ(b.row.at("ADRESSLAND"), d.country);
    EXPECT_EQ(b.row.at("OUTLAND_KONTAKTNAME"), d.contact);
    // The rest of the row does not depend on it.
    EXPECT_EQ(b.row.at("ADRESSKNR"), "K-100");
}

// The byte \xAC in the firm comes out as a blank, and with the blank already after it the row
// shows "Lager  Nord" with two. The country is given by name in capitals and must still become
// "AT".
const std::string CustomerShipTo = DeliveryExtb(
    Delivery("Lager\xAC Nord", "Eva", "Lang", "Ring 2", "1010", "Wien", "\xD6STERREICH"));
// Here \xB6 stands between the words with no blank of its own, so "Baustelle West" gets exactly
// one. The empty first name checks that the customer's "Max" is not used to fill the gap.
const std::string OrderShipTo = DeliveryExtb(Delivery("Baustelle\xB6"
                                                      "West",
                                                      "",
                                                      "Kurz",
                                                      "Feldweg 9",
                                                      "8001",
                                                      "Z\xFCrich",
                                                      "Schweiz"));
// The final false marks the address as not in use. Its values are filled in all the same, so the
// test would notice if any of them reached the row.
const std::string OrderNotInUse
    = DeliveryExtb(Delivery("Alt", "A", "B", "C", "1", "D", "Italien", false));
// A 1 MB blob that unpacks to 1 GiB: damaged data past the cap, so no delivery data.
const std::string Bomb = testsupport::ZeroBomb(1024);
// The same stream not compressed: the suite's tables hold EXTB as zlib only.
const std::string PlainStream = [] {
    // Valid data apart from the missing compression, so this case fails only on the format and not
    // on the content.
    records::TAdressExInfo info;
    info.Lieferanschrift = Delivery("Roh", "R", "S", "T", "2", "U", "Italien");
    return info.SaveToStream();
}();

// Readable document data decides alone, even when it says that no delivery address is in use: the
// row then shows the customer's main address, not the customer's delivery address. Data that
// cannot be unpacked counts as absent, so the customer's delivery address applies, or the main
// address if that is unreadable too. The damaged case is a good stream cut off after 12 bytes.
INSTANTIATE_TEST_SUITE_P(Cases,
                         DeliveryAddress,
                         ::testing::Values(DeliveryCase{"neither",
                                                        "",
                                                        "",
                                                        "Muster GmbH",
                                                        "Hauptstr. 1",
                                                        "Max",
                                                        "Muster",
                                                        "80331",
                                                        "M\xFCnchen",
                                                        "DE",
                                                        "Muster Max"},
                                           DeliveryCase{"customer only",
                                                        CustomerShipTo,
                                                        "",
                                                        "Lager  Nord",
                                                        "Ring 2",
                                                        "Eva",
                                                        "Lang",
                                                        "1010",
                                                        "Wien",
                                                        "AT",
                                                        "Lang Eva"},
                                           DeliveryCase{"document only",
                                                        "",
                                                        OrderShipTo,
                                                        "Baustelle West",
                                                        "Feldweg 9",
                                                        "",
                                                        "Kurz",
                                                        "8001",
                                                        "Z\xFCrich",
                                                        "CH",
                                                        "Kurz "},
                                           DeliveryCase{"document overrides customer",
                                                        CustomerShipTo,
                                                        OrderShipTo,
                                                        "Baustelle West",
                                                        "Feldweg 9",
                                                        "",
                                                        "Kurz",
                                                        "8001",
                                                        "Z\xFCrich",
                                                        "CH",
                                                        "Kurz "},
                                           DeliveryCase{"a customer blob that unpacks past the cap",
                                                        Bomb,
                                                        "",
                                                        "Muster GmbH",
                                                        "Hauptstr. 1",
                                                        "Max",
                                                        "Muster",
                                                        "80331",
                                                        "M\xFCnchen",
                                                        "DE",
                                                        "Muster Max"},
                                           DeliveryCase{"document switched it off",
                                                        CustomerShipTo,
                                                        OrderNotInUse,
                                                        "Muster GmbH",
                                                        "Hauptstr. 1",
                                                        "Max",
                                                        "Muster",
                                                        "80331",
                                                        "M\xFCnchen",
                                                        "DE",
                                                        "Muster Max"},
                                           DeliveryCase{"uncompressed document data is none",
                                                        CustomerShipTo,
                                                        PlainStream,
                                                        "Lager  Nord",
                                                        "Ring 2",
                                                        "Eva",
                                                        "Lang",
                                                        "1010",
                                                        "Wien",
                                                        "AT",
                                                        "Lang Eva"},
                                           DeliveryCase{"damaged document data is none",
                                                        CustomerShipTo,
                                                        OrderShipTo.substr(0, 12),
                                                        "Lager  Nord",
                                                        "Ring 2",
                                                        "Eva",
                                                        "Lang",
                                                        "1010",
                                                        "Wien",
                                                        "AT",
                                                        "Lang Eva"}),
                         testsupport::namedBy(&DeliveryCase::name));

// The country of a customer without delivery address: key, then name, then code.
struct CountryCase
{
    // Test name; it is kept to letters, unlike the key and name texts, which may hold other bytes.
    const char *what;
    // Goes to ADR_43_, the field looked at first; the name below goes to ADR_44_.
    const char *key;
    const char *name;
    // True asks for the two-letter code, false for the country's name.
    bool shortNames;
    const char *expected;
};

// The texts go through ascii() because an umlaut is a single byte above 0x7F here, which would be
// invalid in output read as UTF-8.
void PrintTo(const CountryCase &c, std::ostream *os)
{
    *os << "key '" << ascii(c.key) << "' name '" << ascii(c.name) << "'"
        << (c.shortNames ? " short" : "");
}

class CountryChain : public ::testing::TestWithParam<CountryCase>
{
};

TEST_P(CountryChain, GivesTheRowsCountry)
{
    const CountryCase &k = GetParam();
    RowCase c;
    // Both fields are always set, even to empty texts. Otherwise the default key "D" from build()
    // would stay and decide every case meant for the name.
    c.customer = {{"ADR_43_", k.key}, {"ADR_44_", k.name}};
    c.options.shortCountryNames = k.shortNames;
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("ADRESSLAND"), k.expected) << k.key << "/" << k.name;
}

// The cases pin the lookup as it is, including results that depend on the order of the country
// list: "F" is no key and gives the entry "AF", "Samoa" gives the first of two entries, and "USA"
// matches inside a longer name. A text without a match passes through unchanged, as the lower-case
// umlaut shows. With nothing given, the short form falls back to "DE" but the long form stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CountryChain,
    ::testing::Values(CountryCase{"KeyShort", "D", "", true, "DE"},
                      CountryCase{"KeyLong", "D", "", false, "DEUTSCHLAND"},
                      CountryCase{"KeySchweiz", "CH", "", true, "CH"},
                      CountryCase{"KeyWithDash", "A-", "", true, "AT"},
                      CountryCase{"UnknownKeyMatchesAPart", "F", "", true, "AF"},
                      // A text that is a code stays that code.
                      CountryCase{"TextThatIsACode", "NL", "", true, "NL"},
                      CountryCase{"NameShort", "", "Deutschland", true, "DE"},
                      CountryCase{"CapitalName", "", "\xD6STERREICH", true, "AT"},
                      CountryCase{
                          "LowerCaseUmlautUnmatched", "", "\xF6sterreich", true, "\xF6sterreich"},
                      CountryCase{"NameWithSharpS",
                                  "",
                                  "Gro\xDF"
                                  "britannien",
                                  true,
                                  "UK"},
                      CountryCase{"FirstOfTwoEntries", "", "Samoa", true, "AS"},
                      CountryCase{"CodeKeepsItsBlank", "", "Jugoslawien", true, "YU "},
                      CountryCase{"PartOfAName", "", "USA", true, "VI"},
                      CountryCase{"NothingShort", "", "", true, "DE"},
                      CountryCase{"NothingLong", "", "", false, ""},
                      CountryCase{"NameLong", "", "Frankreich", false, "Frankreich"}),
    testsupport::namedBy(&CountryCase::what));

// The amount depends on the invoice's status as well as on the open sum, so each case sets both.
struct AmountCase
{
    const char *name;
    int status;
    double open;
    // Expected text with a decimal comma, two decimals and no zero before the comma; empty when
    // the status shows no amount.
    const char *amount;
    bool bold;
};

void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << "status " << c.status << " open " << c.open;
}

class OpenAmount : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(OpenAmount, FollowsStatusAndMask)
{
    const AmountCase &a = GetParam();
    RowCase c;
    c.invoice = {{"STATUS", a.status}, {"OPEN_", a.open}};
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("BETRAG"), a.amount);
    // A single order number is passed so that just the amount can influence the look. The amount
    // is the text from the row itself, which ties the formatting to the rule that reads it back.
    EXPECT_EQ(shipping::ShippingRowLookOf(b.row.at("BETRAG"), "7003").bold, a.bold);
}

// Status 2 shows the open sum; 3 and 4 show nothing even with 99.5 open. Zero under status 2 still
// gives ",00" but is not bold. Thousands are not grouped, and 1234567.891 is rounded to
// "1234567,89".
INSTANTIATE_TEST_SUITE_P(
    Cases,
    OpenAmount,
    ::testing::Values(AmountCase{"UnpaidNothingOpen", 2, 0, ",00", false},
                      AmountCase{"UnpaidCents", 2, 0.5, ",50", true},
                      AmountCase{"UnpaidAmount", 2, 12.5, "12,50", true},
                      AmountCase{"UnpaidNoGrouping", 2, 1234.5, "1234,50", true},
                      AmountCase{"UnpaidRoundedToCents", 2, 1234567.891, "1234567,89", true},
                      AmountCase{"PaidShowsNothing", 4, 99.5, "", false},
                      AmountCase{"OtherStatusShowsNothing", 3, 99.5, "", false}),
    testsupport::namedBy(&AmountCase::name));

// The caption is free text holding up to two weights, gross and then net, with decimal commas.
struct WeightCase
{
    const char *name;
    const char *caption;
    const char *weight;
};

// Shows the caption, since two cases differ from others by a single digit or blank there.
void PrintTo(const WeightCase &c, std::ostream *os)
{
    *os << "caption '" << ascii(c.caption) << "'";
}

class Weight : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(Weight, ComesFromTheCaption)
{
    RowCase c;
    c.invoice = {{"Caption", GetParam().caption}};
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("UPSGEWICHT"), GetParam().weight);
}

// The second number wins unless it is missing or as good as zero: "2,5 0,0005" falls back to 2,5
// because the net weight would vanish in three decimals. Without a number the weight is "0,000",
// never an empty text. Unlike the amount, the weight groups thousands, so "1234,5" becomes
// "1.234,500".
INSTANTIATE_TEST_SUITE_P(Cases,
                         Weight,
                         ::testing::Values(WeightCase{"NetWeight", "2,5 3,75", "3,750"},
                                           WeightCase{"ZeroNetTakesGross", "2,5 0", "2,500"},
                                           WeightCase{"GrossOnly", "2,5", "2,500"},
                                           WeightCase{"EmptyCaption", "", "0,000"},
                                           WeightCase{"NoNumber", "kg", "0,000"},
                                           WeightCase{"Grouped", "1234,5", "1.234,500"},
                                           WeightCase{"TinyNetTakesGross", "2,5 0,0005", "2,500"}),
                         testsupport::namedBy(&WeightCase::name));

// The memo has twenty single values, index 0 to 19, and index 20 stands for all lines after them
// together. Any other index gives an empty text.
TEST(ShippingRow, ExtraValuesFollowTheIndexes)
{
    std::vector<std::string> values;
    for (int i = 0; i < 20; ++i)
        values.push_back("Wert " + std::to_string(i));
    // Two lines past the twentieth value, so that the rest is seen to be joined: index 20 gives
    // both, each with its own line end.
    values.push_back("Rest A");
    values.push_back("Rest B");
    struct Case
    {
        int tel, mail;
        const char *telText, *mailText;
    };
    // The first case takes both ends of the single values. The second takes the joined rest next
    // to a value from the middle. The third goes one past the rest and below zero, where nothing
    // may be read.
    for (const Case &k : {Case{0, 19, "Wert 0", "Wert 19"},
                          Case{20, 10, "Rest A\r\nRest B\r\n", "Wert 10"},
                          Case{21, -1, "", ""}}) {
        RowCase c;
        c.customer = {{"MEMO", Cell::bytes(ExtraMemo(values))}};
        c.options.telIndex = k.tel;
        c.options.mailIndex = k.mail;
        const Built b = build(c);
        ASSERT_EQ(b.rows, 1);
        EXPECT_EQ(b.row.at("OUTLAND_TELEFON"), k.telText) << k.tel;
        EXPECT_EQ(b.row.at("ADRESSEMAIL"), k.mailText) << k.mail;
    }
}

TEST(ShippingRow, UnreadableMemoLeavesTelephoneAndMailEmpty)
{
    RowCase c;
    // The text lacks the marking the extra values need. Its second line looks like a telephone
    // number, so the test would notice if plain note lines were taken as values.
    c.customer = {{"MEMO", Cell::bytes("Notiz ohne Markierung\r\n089 1\r\n")}};
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("OUTLAND_TELEFON"), "");
    EXPECT_EQ(b.row.at("ADRESSEMAIL"), "");
    // The unreadable memo costs just the two columns that come from it; the rest of the row is
    // still filled.
    EXPECT_EQ(b.row.at("ADRESSSTRASSE"), "Hauptstr. 1");
}

// The result table's fields have fixed widths. Street and description keep their first 35
// characters, while the firm's 100 fit whole, so the cut follows each field and is not one common
// limit.
TEST(ShippingRow, TextsLongerThanTheirFieldsAreCut)
{
    RowCase c;
    c.customer = {{"Strasse", std::string(50, 's')}, {"Abt", std::string(100, 'a')}};
    c.options.description = std::string(40, 'd');
    const Built b = build(c);
    ASSERT_EQ(b.rows, 1);
    EXPECT_EQ(b.row.at("ADRESSSTRASSE"), std::string(35, 's'));
    EXPECT_EQ(b.row.at("ADRESSFIRMA"), std::string(100, 'a'));
    EXPECT_EQ(b.row.at("OUTLAND_BESCHREIBUNG"), std::string(35, 'd'));
}

// Bold needs an amount above zero, so ",00", "-3,00" and an empty text are not bold. Red looks for
// a blank after the start of the numbers: "7003 " is red, " 7003" is not.
TEST(ShippingRowLook, BoldAndRed)
{
    struct Case
    {
        const char *amount, *numbers;
        bool bold, red;
    };
    for (const Case &k : {Case{"12,50", "7003", true, false},
                          Case{",00", "5012 7003", false, true},
                          Case{"", " 7003", false, false},
                          Case{"-3,00", "7003 ", false, true},
                          Case{"", "", false, false}}) {
        const shipping::ShippingRowLook look = shipping::ShippingRowLookOf(k.amount, k.numbers);
        EXPECT_EQ(look.bold, k.bold) << k.amount;
        EXPECT_EQ(look.red, k.red) << k.numbers;
    }
}

} // namespace

// --- one builder for a whole search keeps decoded addresses

namespace {

// Three customers (with a delivery address in use, with none, with one not in use) and
// documents that share customers and carry their own, shared or no delivery addresses.
class SharedAddresses : public ::testing::TestWithParam<testsupport::Engine>
{
protected:
    // Order matters: the engine is chosen first, then the tables are created on it, then they are
    // opened. A failed ASSERT here keeps the test body from running on tables that do not exist.
    void SetUp() override
    {
        {
            const std::string why = testsupport::useEngine(GetParam(), m_dir.path());
            ASSERT_TRUE(why.empty()) << why;
        }
        auto adr = AddressesTable();
        // Customer 1 has a delivery address in use, so documents without data of their own show
        // "Lager Eins" and not "Erste GmbH".
        adr.row({{"Abt", "Erste GmbH"},
                 {"NName", "Eins"},
                 {"ADR_43_", "D"},
                 {"MEMO", Cell::bytes(ExtraMemo({"089 1", "", "0171 1"}))},
                 {"EXTB",
                  Cell::bytes(DeliveryExtb(
                      Delivery("Lager Eins", "", "Eins", "Ring 1", "1010", "Wien", "A")))}});
        // Customer 2 has no delivery data and a country given by name only, so its rows need the
        // name lookup to reach "CH".
        adr.row({{"Abt", "Zweite AG"},
                 {"NName", "Zwei"},
                 {"ADR_44_", "Schweiz"},
                 {"MEMO", Cell::bytes(ExtraMemo({"089 2", "", "0171 2"}))}});
        // Customer 3 has delivery data that is switched off, so "Dritte KG" must show. Its memo
        // holds one value, which leaves mail index 2 without a source.
        adr.row({{"Abt", "Dritte KG"},
                 {"NName", "Drei"},
                 {"MEMO", Cell::bytes(ExtraMemo({"089 3"}))},
                 {"EXTB",
                  Cell::bytes(DeliveryExtb(Delivery(
                      "Nicht benutzt", "", "Drei", "Weg 3", "3000", "Bern", "CH", false)))}});
        adr.create(m_dir.path());
        // Encoded once, so that two documents carry exactly the same bytes and a builder that
        // remembers decoded data meets them twice.
        const std::string ownSite = DeliveryExtb(
            Delivery("Baustelle", "Bo", "Bau", "Feld 9", "4000", "Linz", "\xD6sterreich"));
        auto orders = OrdersTable();
        // Customer of document i: customer 1 has documents 0, 2, 4 and 7, customer 2 has 1 and 5,
        // customer 3 has 3 and 6. Documents 2 and 5 share a site but not a customer, which catches
        // a builder that keeps telephone or mail together with the delivery address.
        const int customers[] = {1, 2, 1, 3, 1, 2, 3, 1};
        for (int i = 0; i < 8; ++i) {
            // Number and amount differ from document to document, so rows in the wrong order or
            // built from the wrong document cannot compare equal.
            std::vector<std::pair<std::string, Cell>> cells = {{"ID_ORDER", 7000 + i},
                                                               {"STATUS", 2},
                                                               {"POT", 1},
                                                               {"AdressID", customers[i]},
                                                               {"OPEN_", 1.5 * i}};
            // Documents 2 and 5 carry the same site, 6 one of its own; the rest inherit.
            if (i == 2 || i == 5)
                cells.emplace_back("EXTB", Cell::bytes(ownSite));
            if (i == 6)
                cells.emplace_back("EXTB",
                                   Cell::bytes(DeliveryExtb(Delivery(
                                       "Messe", "", "Sechs", "Halle 6", "6000", "Graz", "A"))));
            orders.row(cells);
        }
        orders.create(m_dir.path());
        // Opened last, because the tables must exist when the constructor opens them; hence a
        // pointer and not a plain member.
        m_tables = std::make_unique<OpenTables>(m_dir.path());
    }

    // Rows for every document: one builder for all, or a new one for each. `decodeAhead`:
    // the one builder decodes every document's addresses before the rows.
    std::vector<Row> rows(bool oneBuilder, bool decodeAhead = false)
    {
        OpenTables &t = *m_tables;
        // A test calls this function twice on the same tables, so the rows of the call before have
        // to go first.
        t.km.emptyTable();
        shipping::ShippingRowOptions options;
        options.mailIndex = 2;
        // Lives across the whole loop below, so what it decoded for one document is there for the
        // next.
        shipping::ShippingRowBuilder builder(t.adr, t.km, options);
        if (decodeAhead) {
            // Passes the document's raw delivery data together with its customer id, as both may
            // decide the address. The loop leaves the cursor at the end, and the loop that adds
            // the rows starts over with first().
            for (t.orders.first(); !t.orders.eof(); t.orders.next())
                builder.DecodeAhead(t.orders,
                                    t.orders.fieldByName("EXTB").value(),
                                    t.orders.fieldByName("AdressID").value());
        }
        for (t.orders.first(); !t.orders.eof(); t.orders.next()) {
            // Source and invoice are the same record in both branches, so the only difference
            // between the two ways is how long the builder lives.
            if (oneBuilder)
                EXPECT_TRUE(builder.Add(t.orders, t.orders));
            else
                EXPECT_TRUE(shipping::AddShippingRow(t.orders, t.orders, t.adr, t.km, options));
        }
        // Read after all rows were added, so that a later Add that damaged an earlier row would
        // show.
        std::vector<Row> result;
        for (t.km.first(); !t.km.eof(); t.km.next())
            result.push_back(currentRow(t.km));
        return result;
    }

    // Stands before the tables so that it is destroyed after them, when they no longer hold
    // anything open in the folder.
    TempDir m_dir;
    std::unique_ptr<OpenTables> m_tables;
};

} // namespace

// A new builder for each row has nothing to remember and serves as the reference for the one that
// does.
TEST_P(SharedAddresses, OneBuilderGivesTheRowsOfANewBuilderPerRow)
{
    const std::vector<Row> shared = rows(true);
    // The size is asserted before rows are picked by index below; row i belongs to document i.
    ASSERT_EQ(shared.size(), 8u);
    EXPECT_EQ(shared, rows(false));
    // The rows really differ where their sources do.
    EXPECT_EQ(shared[0].at("ADRESSFIRMA"), "Lager Eins");
    EXPECT_EQ(shared[1].at("ADRESSFIRMA"), "Zweite AG");
    EXPECT_EQ(shared[1].at("ADRESSLAND"), "CH");
    EXPECT_EQ(shared[2].at("ADRESSFIRMA"), "Baustelle");
    EXPECT_EQ(shared[3].at("ADRESSFIRMA"), "Dritte KG");
    EXPECT_EQ(shared[5].at("ADRESSFIRMA"), "Baustelle");
    // Document 5 shares its site with document 2 but belongs to customer 2, so the telephone must
    // be "089 2" and not customer 1's "089 1".
    EXPECT_EQ(shared[5].at("OUTLAND_TELEFON"), "089 2");
    EXPECT_EQ(shared[6].at("ADRESSFIRMA"), "Messe");
    EXPECT_EQ(shared[7].at("ADRESSEMAIL"), "0171 1");
}

// What a builder decoded ahead (while a search waits for the server) is what the rows decode
// themselves: documents with their own delivery address, inheriting the customer's, customers
// with one in use, none, or one not in use.
TEST_P(SharedAddresses, AddressesDecodedAheadGiveTheSameRows)
{
    // Each call empties the result table and returns its rows by value, so it does not matter
    // which of the two runs first.
    EXPECT_EQ(rows(true, true), rows(false));
}

// The builder may keep decoded addresses, but not at the price of stale data: a customer changed
// between two rows must show the new values in the second.
TEST_P(SharedAddresses, AnAddressChangedByAnotherProgramIsReadAgain)
{
    OpenTables &t = *m_tables;
    shipping::ShippingRowOptions options;
    // The same builder serves both rows. With a new one for the second row the test would pass
    // without proving anything.
    shipping::ShippingRowBuilder builder(t.adr, t.km, options);
    t.orders.first(); // customer 1, inheriting the customer's delivery address
    ASSERT_TRUE(builder.Add(t.orders, t.orders));

    {
        // Another program changes the customer between two rows of one search.
        platform::DbConnection other(m_dir.path(), platform::ServerType::Remote);
        // A connection of its own, so the change does not pass through the tables the builder
        // holds. The block closes it again before the second row is built.
        other.connect();
        platform::DbTable adr(&other, "Adressen");
        adr.open();
        ASSERT_TRUE(adr.locate("ID", "1"));
        adr.edit();
        // Delivery address and memo are both changed, since each is decoded into different columns
        // and either could be kept too long.
        adr.fieldByName("EXTB").setAsBytes(
            DeliveryExtb(Delivery("Neues Lager", "", "Eins", "Allee 2", "1020", "Wien", "A")));
        adr.fieldByName("MEMO").setAsBytes(ExtraMemo({"089 neu"}));
        adr.post();
    }
    // The orders cursor has not moved, so both rows come from the same document and any difference
    // is due to the customer.
    ASSERT_TRUE(builder.Add(t.orders, t.orders));

    t.km.first();
    const Row before = currentRow(t.km);
    t.km.next();
    const Row after = currentRow(t.km);
    // The first row keeps the old values: it is a finished copy and does not follow the customer's
    // record.
    EXPECT_EQ(before.at("ADRESSFIRMA"), "Lager Eins");
    EXPECT_EQ(before.at("OUTLAND_TELEFON"), "089 1");
    EXPECT_EQ(after.at("ADRESSFIRMA"), "Neues Lager");
    EXPECT_EQ(after.at("ADRESSSTRASSE"), "Allee 2");
    EXPECT_EQ(after.at("OUTLAND_TELEFON"), "089 neu");
}

// Customers expected at once (read ahead in one request on the server) give the rows that
// finding each customer on its own gives: customers in another order than the rows, shared by
// several rows, with a delivery address in use, one not in use, a damaged one and none.
class ExpectedCustomers : public ::testing::TestWithParam<testsupport::Engine>
{
};

TEST_P(ExpectedCustomers, GiveTheRowsOfCustomersFoundOneByOne)
{
    TempDir dir;
    // useEngine returns the reason of a failure, so an empty text means the engine is ready. It
    // has to run before the tables are created.
    ASSERT_EQ(testsupport::useEngine(GetParam(), dir.path()), "");
    // Divisible by 4, so the four kinds of delivery data below come up equally often, 24 customers
    // each.
    constexpr int kCustomers = 96;
    auto adr = AddressesTable();
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::pair<std::string, Cell>> cells
            = {{"Abt", "Firma " + n},
               {"NName", "Kunde " + n},
               {"ADR_43_", i % 2 ? "D" : "A"},
               {"MEMO", Cell::bytes(ExtraMemo({"089 " + n, "", "kunde" + n + "@example.org"}))}};
        // By remainder of i by 4: 0 has an address in use, 1 one that is switched off, 2 damaged
        // data and 3 none. Customer 8 therefore shows "Lager 8" and customer 9 "Firma 9".
        if (i % 4 == 0 || i % 4 == 1)
            cells.emplace_back("EXTB",
                               Cell::bytes(DeliveryExtb(Delivery("Lager " + n,
                                                                 "",
                                                                 "Kunde " + n,
                                                                 "Ring " + n,
                                                                 "1010",
                                                                 "Wien",
                                                                 "A",
                                                                 i % 4 == 0))));
        // Begins with the two bytes of a common zlib header, so the damage shows only when
        // unpacking starts. The blank after \x9c also ends the escape, which would otherwise take
        // in the "da" of "damaged". The number makes each blob different.
        if (i % 4 == 2)
            cells.emplace_back("EXTB", Cell::bytes(std::string("\x78\x9c damaged ") + n));
        adr.row(cells);
    }
    adr.create(dir.path());
    auto orders = OrdersTable();
    std::vector<int> customers;
    for (int j = 0; j < 2 * kCustomers; ++j) {
        // Steps through the customers by 7 from the top: j = 0 gives 96, 1 gives 89, 13 gives 5
        // and 14 wraps round to 94. As 7 and 96 share no factor, each customer comes once in the
        // first 96 orders and once more in the second 96, always within 1 to 96.
        customers.push_back(kCustomers - (j * 7) % kCustomers);
        orders.row({{"ID_ORDER", 7000 + j},
                    {"STATUS", 2},
                    {"POT", 1},
                    {"AdressID", customers.back()},
                    {"OPEN_", 1.25 * j}});
    }
    orders.create(dir.path());
    OpenTables t(dir.path());
    // Hides the build() above within this test. Both runs use the same open tables and differ in
    // nothing but the call of ExpectCustomers.
    const auto build = [&t](bool expect) {
        t.km.emptyTable();
        shipping::ShippingRowOptions options;
        options.mailIndex = 2;
        shipping::ShippingRowBuilder builder(t.adr, t.km, options);
        if (expect) {
            // The ids in the order of the documents, with each customer in it twice, so the
            // builder has to cope with duplicates and with an order unlike that of the customer
            // table.
            std::vector<platform::FieldValue> ids;
            for (t.orders.first(); !t.orders.eof(); t.orders.next())
                ids.push_back(t.orders.fieldByName("AdressID").value());
            // Comes before the first Add, so the customers are announced before any of them is
            // needed. Collecting the ids left the cursor at the end, and the next loop sets it
            // back.
            builder.ExpectCustomers(ids);
        }
        for (t.orders.first(); !t.orders.eof(); t.orders.next())
            EXPECT_TRUE(builder.Add(t.orders, t.orders));
        std::vector<Row> rows;
        for (t.km.first(); !t.km.eof(); t.km.next())
            rows.push_back(currentRow(t.km));
        return rows;
    };
    const std::vector<Row> expected = build(true);
    // Guards the indexing below: one row for each order, none dropped for a customer with damaged
    // data.
    ASSERT_EQ(expected.size(), 2u * kCustomers);
    EXPECT_EQ(expected, build(false));
    // Two runs that are wrong in the same way would still be equal, so the rows are also checked
    // against the data they were made from.
    for (std::size_t j = 0; j < expected.size(); ++j) {
        const int c = customers[j];
        const std::string n = std::to_string(c);
        SCOPED_TRACE(n);
        // Just remainder 0 has a usable delivery address; switched off, damaged and missing data
        // all lead back to the customer's own firm.
        EXPECT_EQ(expected[j].at("ADRESSFIRMA"), c % 4 == 0 ? "Lager " + n : "Firma " + n);
        // Telephone and mail come from the customer's memo whatever state the delivery data is in.
        EXPECT_EQ(expected[j].at("OUTLAND_TELEFON"), "089 " + n);
        EXPECT_EQ(expected[j].at("ADRESSEMAIL"), "kunde" + n + "@example.org");
    }
}

// Runs the tests on the table files and on the database server, since remembering customers must
// not change the rows on either.
INSTANTIATE_TEST_SUITE_P(Engines,
                         SharedAddresses,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);
// Reading ahead in one request matters on the server, but the files must take the same calls and
// give the same rows.
INSTANTIATE_TEST_SUITE_P(Engines,
                         ExpectedCustomers,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);
