// The invoice search: the range test, how the bounds are read and shown again, which orders
// become rows, the delivery note linked in the end text, the clean-up after a failure, dropped
// nested requests and invoices that come by twice.
#include "OrderFixture.h"

#include "platform/text/Clock.h"
#include "shipping/InvoiceSearch.h"
#include "support/CaseNames.h"
#include "support/LogCapture.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using shipping::InRange;
using shippingtest::AddressesTable;
using shippingtest::EndTextComponent;
using shippingtest::EndTextCsv;
using shippingtest::OpenTables;
using shippingtest::OrdersTable;
using testsupport::Cell;
using testsupport::TempDir;

// --- the range test

struct RangeCase
{
    std::int64_t first, last;
    std::vector<std::int64_t> pass, fail;
};

TEST(RangeTest, NumbersUpperBoundExclusive)
{
    const std::vector<RangeCase> cases = {
        {0, 0, {-5, 0, 1, 999999}, {}},
        {1000, 1005, {1000, 1004}, {999, 1005, 1006}},
        {1000, 0, {1000, 50000}, {999, 0}},
        {0, 1005, {-1, 0, 1004}, {1005}},
        {-3, 0, {}, {-3, 0, 5, 1000}},
        {0, -3, {}, {-5, 0, 5}},
        {1005, 1000, {}, {1000, 1004, 1005}},
    };
    for (const RangeCase &c : cases) {
        for (std::int64_t v : c.pass)
            EXPECT_TRUE(InRange(c.first, c.last, v)) << c.first << ".." << c.last << ": " << v;
        for (std::int64_t v : c.fail)
            EXPECT_FALSE(InRange(c.first, c.last, v)) << c.first << ".." << c.last << ": " << v;
    }
}

TEST(RangeTest, DatesUpperBoundExclusive)
{
    const double nov1 = platform::EncodeDate(2026, 11, 1);
    const double dec1 = platform::EncodeDate(2026, 12, 1);
    const double lastMinute = dec1 - 1.0 / 1440;
    EXPECT_TRUE(InRange(nov1, dec1, nov1));
    EXPECT_TRUE(InRange(nov1, dec1, lastMinute));
    EXPECT_FALSE(InRange(nov1, dec1, dec1));
    EXPECT_FALSE(InRange(nov1, dec1, nov1 - 0.0001));
    EXPECT_TRUE(InRange(0.0, dec1, 1.0));
    EXPECT_TRUE(InRange(nov1, 0.0, dec1 + 400));
}

TEST(RangeTest, NumberTestWinsOverDates)
{
    shipping::SearchBounds b = shipping::ReadSearchBounds("1000", "01.12.2026");
    ASSERT_TRUE(b.numberTest());
    // Document 1200 of 2030 is in: only the numbers count.
    EXPECT_TRUE(InRange(b, 1200, platform::EncodeDate(2030, 1, 1)));
    EXPECT_FALSE(InRange(b, 999, platform::EncodeDate(2026, 11, 5)));
    b = shipping::ReadSearchBounds("01.11.2026", "01.12.2026");
    ASSERT_FALSE(b.numberTest());
    EXPECT_TRUE(InRange(b, 1, platform::EncodeDate(2026, 11, 30)));
    EXPECT_FALSE(InRange(b, 1, platform::EncodeDate(2026, 12, 1)));
}

// --- the bounds as read and as the edits show them afterwards

struct BoundsCase
{
    const char *name;
    const char *first, *last;
    bool numberTest;
    const char *shownFirst, *shownLast;
};

void PrintTo(const BoundsCase &c, std::ostream *os)
{
    *os << "'" << c.first << "' / '" << c.last << "'";
}

class Bounds : public ::testing::TestWithParam<BoundsCase>
{
protected:
    void SetUp() override { platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20) + 0.5); }
    void TearDown() override { platform::Clock::reset(); }
};

TEST_P(Bounds, AreShownAsRead)
{
    const BoundsCase &c = GetParam();
    const shipping::SearchBounds b = shipping::ReadSearchBounds(c.first, c.last);
    EXPECT_EQ(b.numberTest(), c.numberTest);
    const shipping::BoundTexts shown = shipping::ShownBoundTexts(b);
    EXPECT_EQ(shown.first, c.shownFirst);
    EXPECT_EQ(shown.last, c.shownLast);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    Bounds,
    ::testing::Values(BoundsCase{"NoBounds", "", "", false, "0", "0"},
                      BoundsCase{"Numbers", "1000", "1005", true, "1000", "1005"},
                      BoundsCase{"LastNumberOnly", "", "1005", true, "0", "1005"},
                      BoundsCase{
                          "Dates", "01.11.2026", "01.12.2026", false, "01.11.2026", "01.12.2026"},
                      BoundsCase{"DayNumberShownAsDate", "5", "", true, "05.11.2026", ""},
                      BoundsCase{"NumberAndDate", "1000", "01.12.2026", true, "", "01.12.2026"},
                      BoundsCase{"NegativeNumber", "-3", "", true, "-3", "0"},
                      BoundsCase{"TextAndDayMonth", "abc", "24.12.", false, "", "24.12.2026"}),
    testsupport::namedBy(&BoundsCase::name));

// --- searches over an order table

// Customer 1 and these orders (ID is the record number, from 1).
struct OrderRow
{
    int number;
    const char *date;
    int status;
    int pot;
    std::string endText;
};

// The search on the table files (what only they can show).
class SearchOnFiles : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20)); }
    void TearDown() override { platform::Clock::reset(); }

    void write(const std::vector<OrderRow> &rows)
    {
        const std::string why = testsupport::useEngine(m_engine, m_dir.path());
        ASSERT_TRUE(why.empty()) << why;
        auto adr = AddressesTable();
        adr.row({{"NName", "Kunde"}, {"ADR_43_", "D"}});
        adr.create(m_dir.path());
        auto orders = OrdersTable();
        for (const OrderRow &r : rows)
            orders.row({{"ID_ORDER", r.number},
                        {"DATE", r.date},
                        {"STATUS", r.status},
                        {"POT", r.pot},
                        {"AdressID", 1},
                        {"Endtext", Cell::bytes(r.endText)},
                        {"OPEN_", 1.0}});
        orders.create(m_dir.path());
        m_tables = std::make_unique<OpenTables>(m_dir.path());
    }

    shipping::SearchTables tables()
    {
        return {m_tables->orders, m_tables->link, m_tables->adr, m_tables->km};
    }

    std::vector<std::string> search(const std::string &first,
                                    const std::string &last,
                                    const shipping::SearchHooks &hooks = {})
    {
        EXPECT_TRUE(m_search.Run(first, last, tables(), {}, hooks));
        return numbers();
    }

    std::vector<std::string> numbers()
    {
        std::vector<std::string> result;
        platform::MemTable &km = m_tables->km;
        for (km.first(); !km.eof(); km.next())
            result.push_back(km.fieldByName("ID_ORDER").asString());
        return result;
    }

    testsupport::Engine m_engine = testsupport::Engine::Files;
    TempDir m_dir;
    std::unique_ptr<OpenTables> m_tables;
    shipping::InvoiceSearch m_search;
};

// The search on each engine, with the same results.
class Search : public SearchOnFiles, public ::testing::WithParamInterface<testsupport::Engine>
{
protected:
    void SetUp() override
    {
        m_engine = GetParam();
        SearchOnFiles::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Engines,
                         Search,
                         ::testing::Values(testsupport::Engine::Files, testsupport::Engine::Server),
                         testsupport::engineName);

const std::vector<OrderRow> RangeOrders = {
    {998, "30.10.2026", 2, 1, {}},
    {1000, "01.11.2026", 2, 1, {}},
    {1001, "15.11.2026 23:59", 4, 1, {}},
    {1002, "16.11.2026", 3, 1, {}}, // another status
    {1003, "17.11.2026", 2, 6, {}}, // a delivery note
    {1004, "30.11.2026 23:59", 2, 1, {}},
    {1005, "01.12.2026", 4, 1, {}},
    {1006, "02.12.2026", 2, 2, {}}, // an offer
    {5, "05.11.2026", 2, 1, {}},
};

struct SearchCase
{
    const char *first, *last;
    std::vector<std::string> rows;
    const char *shownFirst, *shownLast;
};

TEST_P(Search, ListsTheInvoicesOfTheRangeInNumberOrder)
{
    write(RangeOrders);
    const std::vector<SearchCase> cases = {
        {"", "", {"5", "998", "1000", "1001", "1004", "1005"}, "0", "0"},
        {"1000", "1005", {"1000", "1001", "1004"}, "1000", "1005"},
        {"", "1005", {"5", "998", "1000", "1001", "1004"}, "0", "1005"},
        {"01.11.2026", "01.12.2026", {"5", "1000", "1001", "1004"}, "01.11.2026", "01.12.2026"},
        {"5", "", {"5", "998", "1000", "1001", "1004", "1005"}, "05.11.2026", ""},
        {"-3", "", {}, "-3", "0"},
        {"1000", "01.12.2026", {"1000", "1001", "1004", "1005"}, "", "01.12.2026"},
        {"16.11.2026", "", {"1004", "1005"}, "16.11.2026", ""},
    };
    for (const SearchCase &c : cases) {
        shipping::BoundTexts shown;
        shipping::SearchHooks hooks;
        hooks.showBounds = [&shown](const shipping::BoundTexts &t) { shown = t; };
        EXPECT_EQ(search(c.first, c.last, hooks), c.rows) << c.first << " / " << c.last;
        EXPECT_EQ(shown.first, c.shownFirst) << c.first;
        EXPECT_EQ(shown.last, c.shownLast) << c.last;
        EXPECT_EQ(m_search.RowsAdded(), static_cast<int>(c.rows.size()));
    }
}

// An order without a date reads as day 0 in the date test, on the server as on the files
// (where the server tests the dates itself): only a range open at its start lists it.
TEST_P(Search, AnOrderWithoutDateIsListedOnlyByARangeOpenAtItsStart)
{
    write({{7001, "", 2, 1, {}}, {7002, "05.11.2026", 4, 1, {}}, {7003, "", 3, 1, {}}});
    EXPECT_EQ(search("", "01.12.2026"), (std::vector<std::string>{"7001", "7002"}));
    EXPECT_EQ(search("01.11.2026", ""), std::vector<std::string>{"7002"});
    EXPECT_EQ(search("01.11.2026", "01.12.2026"), std::vector<std::string>{"7002"});
}

TEST_P(Search, TheFirstLinkedDeliveryNoteIsTheSource)
{
    // Records 1..3 are linked documents; the invoices link them in their end texts.
    write({{300, "01.11.2026", 0, 2, {}},  // 1: an offer
           {5012, "02.11.2026", 0, 6, {}}, // 2: a delivery note
           {5013, "03.11.2026", 0, 6, {}}, // 3: a delivery note
           {7001, "04.11.2026", 2, 1, EndTextCsv({1, 2})},
           {7002, "04.11.2026", 2, 1, EndTextCsv({3, 2})},
           {7003, "04.11.2026", 2, 1, EndTextComponent({99, 3})},
           {7004, "04.11.2026", 2, 1, EndTextCsv({1, 99})},
           {7005, "04.11.2026", 2, 1, std::string("TPF0\x14garbage", 12)},
           {7006, "04.11.2026", 2, 1, {}}});
    EXPECT_EQ(
        search("7000", ""),
        (std::vector<std::string>{"5012 7001", "5012 7002", "5013 7003", "7004", "7005", "7006"}));
}

TEST_P(Search, EmptiesEarlierRowsAndEndsOnTheFirstRow)
{
    write(RangeOrders);
    search("", "");
    EXPECT_EQ(search("1004", "1005"), std::vector<std::string>{"1004"});
    EXPECT_EQ(m_tables->km.recNo(), 1);
    EXPECT_FALSE(m_tables->km.controlsDisabled());
    EXPECT_FALSE(m_search.running());
}

TEST_P(Search, ShowsProgressPerOrderRecordOfTheWalk)
{
    write(RangeOrders);
    struct ProgressCase
    {
        const char *first, *last;
        int maximum;
        std::vector<int> steps;
    };
    // A number range walks only its own records; a date range walks the whole table.
    const std::vector<ProgressCase> cases = {
        {"1000", "1002", 2, {2, 3}},
        {"01.11.2026", "02.11.2026", 9, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const ProgressCase &c : cases) {
        int maximum = -1;
        std::vector<int> steps;
        int ends = 0;
        shipping::SearchHooks hooks;
        hooks.progressStart = [&](int max) { maximum = max; };
        hooks.progressStep = [&](int pos) { steps.push_back(pos); };
        hooks.progressEnd = [&] { ++ends; };
        search(c.first, c.last, hooks);
        EXPECT_EQ(maximum, c.maximum) << c.first;
        EXPECT_EQ(steps, c.steps) << c.first;
        EXPECT_EQ(ends, 1);
    }
}

TEST_P(Search, ANestedRequestIsDroppedAndNoInvoiceIsListedTwice)
{
    write(RangeOrders);
    int nested = 0;
    bool nestedRan = true;
    shipping::SearchHooks hooks;
    hooks.processMessages = [&] {
        // A second "Finden" queued behind the first arrives in the message pass.
        ++nested;
        EXPECT_TRUE(m_search.running());
        nestedRan = m_search.Run("", "", tables(), {});
    };
    EXPECT_EQ(search("1000", "1005", hooks), (std::vector<std::string>{"1000", "1001", "1004"}));
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(nestedRan);
    EXPECT_FALSE(m_search.running());
}

TEST_P(Search, AFailureKeepsTheRowsAndCleansUp)
{
    write(RangeOrders);
    int ends = 0;
    shipping::SearchHooks hooks;
    hooks.progressStep = [](int pos) {
        if (pos == 5) // after 5, 998 and 1000 were listed
            throw std::runtime_error("Lesefehler");
    };
    hooks.progressEnd = [&] { ++ends; };
    EXPECT_THROW(m_search.Run("", "", tables(), {}, hooks), std::runtime_error);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m_search.running());
    EXPECT_FALSE(m_tables->km.controlsDisabled());
    EXPECT_EQ(m_tables->km.recNo(), 1);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"5", "998", "1000"}));
    // The next search runs normally.
    EXPECT_EQ(search("1004", "1005"), std::vector<std::string>{"1004"});
}

// The user ends a search (Esc, "Abbrechen"): it stops after the row at hand, keeps the rows
// it listed, cleans up and raises nothing; the next search lists everything.
TEST_P(Search, AnEndedSearchKeepsItsRowsAndTheNextListsAll)
{
    std::vector<OrderRow> rows;
    for (int n = 1; n <= 40; ++n)
        rows.push_back({1000 + n, "05.11.2026", 2, 1, {}});
    write(rows);
    for (const auto &[first, last] :
         {std::pair<const char *, const char *>{"1000", "2000"}, {"01.11.2026", "30.11.2026"}}) {
        SCOPED_TRACE(first);
        const std::vector<std::string> all = search(first, last);
        ASSERT_EQ(all.size(), 40u);
        int ends = 0;
        shipping::SearchHooks hooks;
        hooks.cancelled = [this] { return m_tables->km.recordCount() >= 3; };
        hooks.progressEnd = [&ends] { ++ends; };
        EXPECT_EQ(search(first, last, hooks),
                  std::vector<std::string>(all.begin(), all.begin() + 3));
        EXPECT_TRUE(m_search.Cancelled());
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(m_search.running());
        EXPECT_FALSE(m_tables->km.controlsDisabled());
        EXPECT_EQ(search(first, last), all);
        EXPECT_FALSE(m_search.Cancelled());
    }
}

TEST_P(Search, AnInvoiceRenumberedDuringTheWalkIsListedOnce)
{
    // More orders than the cursor reads at once, so the walk reads the table again further on.
    std::vector<OrderRow> rows;
    for (int n = 1; n <= 700; ++n)
        rows.push_back({n, "01.11.2026", 2, 1, {}});
    write(rows);
    platform::DbConnection other(m_dir.path(), platform::ServerType::Remote);
    other.connect();
    platform::DbTable orders(&other, "Auftraege");
    orders.open();
    shipping::SearchHooks hooks;
    hooks.progressStep = [&](int pos) {
        if (pos == 10) { // another program gives invoice 1 a new, higher number
            ASSERT_TRUE(orders.locate("ID_ORDER", "1"));
            orders.edit();
            orders.fieldByName("ID_ORDER").setAsInteger(9000);
            orders.post();
        }
    };
    const std::vector<std::string> found = search("", "", hooks);
    EXPECT_EQ(found.size(), 700u);
    EXPECT_EQ(std::count(found.begin(), found.end(), "1"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "9000"), 0);
}

// The requests a search sends a database server: one or two per listed invoice and one per
// window of orders walked, never one per field or per order passed over.
TEST_P(Search, RequestsToTheServerGrowWithTheInvoicesListed)
{
    std::vector<OrderRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({2000 + i, "05.11.2026", 2, 1, {}});
    write(rows);
    for (const auto &[first, last] :
         {std::pair<const char *, const char *>{"2000", "2300"}, {"01.11.2026", "30.11.2026"}}) {
        const std::uint64_t before = m_tables->connection.roundTrips();
        EXPECT_EQ(search(first, last).size(), 300u) << first;
        const std::uint64_t requests = m_tables->connection.roundTrips() - before;
        if (GetParam() == testsupport::Engine::Files)
            EXPECT_EQ(requests, 0u);
        else
            EXPECT_LE(requests, 300u * 2 + 3) << first;
    }
}

// Invoices 2000 .. 2000 + count - 1 of customer 1 ("Kunde 1"), the first of every three
// linking an offer and delivery note 9001 (customer 2), the second delivery note 9002
// (customer 3), the third nothing.
void writeLinkedInvoices(const std::string &folder, int count)
{
    auto adr = AddressesTable();
    for (int c = 1; c <= 3; ++c)
        adr.row({{"NName", "Kunde " + std::to_string(c)}, {"ADR_43_", "D"}});
    adr.create(folder);
    auto orders = OrdersTable();
    orders.row({{"ID_ORDER", 9001}, {"DATE", "01.11.2026"}, {"POT", 6}, {"AdressID", 2}});
    orders.row({{"ID_ORDER", 9002}, {"DATE", "01.11.2026"}, {"POT", 6}, {"AdressID", 3}});
    orders.row({{"ID_ORDER", 9003}, {"DATE", "01.11.2026"}, {"POT", 2}, {"AdressID", 1}});
    for (int i = 0; i < count; ++i) {
        const std::string endText = i % 3 == 0   ? EndTextCsv({3, 1})
                                    : i % 3 == 1 ? EndTextComponent({2})
                                                 : std::string();
        orders.row({{"ID_ORDER", 2000 + i},
                    {"DATE", "05.11.2026"},
                    {"STATUS", 2},
                    {"POT", 1},
                    {"AdressID", 1},
                    {"Endtext", Cell::bytes(endText)}});
    }
    orders.create(folder);
}

// The rows of the result table as "numbers / last name".
std::vector<std::string> numbersAndNames(platform::MemTable &km)
{
    std::vector<std::string> rows;
    for (km.first(); !km.eof(); km.next())
        rows.push_back(km.fieldByName("ID_ORDER").asString() + " / "
                       + km.fieldByName("ADRESSNNAME").asString());
    return rows;
}

// The search reads what its invoices seek (their delivery notes and customers) ahead, for the
// orders at hand at once: its requests grow with the windows of orders, not with the invoices
// or the chunks of work (on the server it reads in one snapshot, so nothing read ahead is
// dropped), and the rows are what the seeks one by one give.
TEST_P(Search, ReadsAheadWhatTheInvoicesSeekAndListsTheSameRows)
{
    ASSERT_EQ(testsupport::useEngine(m_engine, m_dir.path()), "");
    constexpr int kInvoices = 300;
    writeLinkedInvoices(m_dir.path(), kInvoices);
    m_tables = std::make_unique<OpenTables>(m_dir.path());
    std::vector<std::string> expected;
    for (int i = 0; i < kInvoices; ++i) {
        const std::string number = std::to_string(2000 + i);
        expected.push_back(i % 3 == 0   ? "9001 " + number + " / Kunde 2"
                           : i % 3 == 1 ? "9002 " + number + " / Kunde 3"
                                        : number + " / Kunde 1");
    }
    for (const auto &[first, last] :
         {std::pair<const char *, const char *>{"2000", "2300"}, {"01.11.2026", "30.11.2026"}}) {
        const std::uint64_t before = m_tables->connection.roundTrips();
        EXPECT_TRUE(m_search.Run(first, last, tables(), {}));
        const std::uint64_t requests = m_tables->connection.roundTrips() - before;
        EXPECT_EQ(numbersAndNames(m_tables->km), expected) << first;
        if (GetParam() == testsupport::Engine::Files) {
            EXPECT_EQ(requests, 0u);
        } else { // a few per search
            EXPECT_LE(requests, 12u) << first;
        }
    }
}

// What another program posts between two searches (a customer's name, a delivery note that
// is none any more) shows in the next search: nothing read ahead outlives its search.
TEST_P(Search, APostOfAnotherProgramShowsInTheNextSearch)
{
    ASSERT_EQ(testsupport::useEngine(m_engine, m_dir.path()), "");
    writeLinkedInvoices(m_dir.path(), 3);
    m_tables = std::make_unique<OpenTables>(m_dir.path());
    for (const auto &[first, last] :
         {std::pair<const char *, const char *>{"2000", "2003"}, {"05.11.2026", "06.11.2026"}}) {
        SCOPED_TRACE(first);
        EXPECT_TRUE(m_search.Run(first, last, tables(), {}));
        EXPECT_EQ(numbersAndNames(m_tables->km),
                  (std::vector<std::string>{
                      "9001 2000 / Kunde 2", "9002 2001 / Kunde 3", "2002 / Kunde 1"}));
        platform::DbConnection other(m_dir.path(), platform::ServerType::Remote);
        other.connect();
        platform::DbTable adr(&other, "Adressen"), orders(&other, "Auftraege");
        adr.open();
        orders.open();
        ASSERT_TRUE(adr.locate("ID", "2"));
        adr.edit();
        adr.fieldByName("NName").setAsString("Neu");
        adr.post();
        ASSERT_TRUE(orders.locate("ID_ORDER", "9002"));
        orders.edit();
        orders.fieldByName("POT").setAsInteger(2);
        orders.post();
        EXPECT_TRUE(m_search.Run(first, last, tables(), {}));
        EXPECT_EQ(
            numbersAndNames(m_tables->km),
            (std::vector<std::string>{"9001 2000 / Neu", "2001 / Kunde 1", "2002 / Kunde 1"}));
        // Back for the next case.
        adr.edit();
        adr.fieldByName("NName").setAsString("Kunde 2");
        adr.post();
        orders.edit();
        orders.fieldByName("POT").setAsInteger(6);
        orders.post();
    }
}

TEST_P(Search, AMissingCustomerGivesNoRow)
{
    write({{7001, "01.11.2026", 2, 1, {}}});
    {
        platform::DbTable orders(&m_tables->connection, "Auftraege");
        orders.open();
        orders.first();
        orders.edit();
        orders.fieldByName("AdressID").setAsInteger(42);
        orders.post();
    }
    EXPECT_TRUE(search("", "").empty());
    EXPECT_EQ(m_search.InvoicesFound(), 1);
    EXPECT_EQ(m_search.RowsAdded(), 0);
}

// Text that another tool wrote into number and date fields: the row still shows what can be
// read (the field that cannot be read stays empty, never 0, 30.12.1899 or ",00"), an order
// whose status cannot be read is left out, and the log names the order and the field, once
// per search however often the value is read.
TEST_F(SearchOnFiles, DamagedValuesLeaveTheirFieldEmptyAndAreLoggedOncePerSearch)
{
    write({{1000, "01.11.2026", 2, 1, {}},
           {1001, "02.11.2026", 2, 1, {}},
           {1002, "03.11.2026", 2, 1, {}},
           {1003, "04.11.2026", 2, 1, {}},
           {1004, "05.11.2026", 2, 1, {}}});
    const char *damages[] = {
        "UPDATE Auftraege SET OPEN_ = 'offen' WHERE ID_ORDER = 1001",
        "UPDATE Auftraege SET DATE = 'gestern' WHERE ID_ORDER = 1002",
        "UPDATE Auftraege SET STATUS = 'zwei' WHERE ID_ORDER = 1003",
        "UPDATE Auftraege SET ID_ORDER = 'A-1004' WHERE ID_ORDER = 1004",
    };
    for (const char *sql : damages) {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_tables->connection.handle(), sql, nullptr, nullptr, &error),
                  SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    struct Expected
    {
        const char *number, *date, *amount;
    };
    const Expected rows[] = {{"1000", "01.11.2026", "1,00"},
                             {"1001", "02.11.2026", ""},
                             {"1002", "", "1,00"},
                             {"A-1004", "05.11.2026", "1,00"}};
    const std::pair<const char *, const char *> told[] = {
        {"Order 1001 field OPEN_", "offen"},
        {"Order 1002 field DATE", "gestern"},
        {"Order 1003 field STATUS", "zwei"},
        {"Order A-1004 field ID_ORDER", "A-1004"},
    };
    testsupport::LogCapture log;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        search("", "");
        platform::MemTable &km = m_tables->km;
        ASSERT_EQ(km.recordCount(), 4);
        int i = 0;
        for (km.first(); !km.eof(); km.next(), ++i) {
            EXPECT_EQ(km.fieldByName("ID_ORDER").asString(), rows[i].number);
            EXPECT_EQ(km.fieldByName("DATE").asString(), rows[i].date) << rows[i].number;
            EXPECT_EQ(km.fieldByName("BETRAG").asString(), rows[i].amount) << rows[i].number;
            EXPECT_EQ(km.fieldByName("ADRESSNNAME").asString(), "Kunde") << rows[i].number;
        }
        const std::vector<QString> warnings = log.warnings("tarvo.shipping");
        for (const auto &entry : told) {
            // Plain references: clang 14 cannot capture structured bindings in a lambda.
            const auto &order = entry.first;
            const auto &text = entry.second;
            EXPECT_EQ(std::count_if(
                          warnings.begin(),
                          warnings.end(),
                          [&](const QString &w) { return w.contains(order) && w.contains(text); }),
                      run)
                << order << "\n"
                << log.dump();
        }
        EXPECT_EQ(warnings.size(), std::size(told) * std::size_t(run)) << log.dump();
    }
    // A number range cannot place the order whose number is text: it is left out there.
    EXPECT_EQ(search("1000", "1010"), (std::vector<std::string>{"1000", "1001", "1002"}));
}

} // namespace
