// The number search goes straight to its range on "ID_ORDER": it must list exactly what a walk
// of the whole table lists, and it must never keep a read open while the screen is painted,
// so another program can post orders while a search runs.
#include "OrderFixture.h"

#include "platform/text/Clock.h"
#include "shipping/InvoiceSearch.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using shippingtest::AddressesTable;
using shippingtest::Delivery;
using shippingtest::DeliveryExtb;
using shippingtest::EndTextCsv;
using shippingtest::ExtraMemo;
using shippingtest::OpenTables;
using shippingtest::OrdersTable;
using testsupport::Cell;
using testsupport::TempDir;

// Every row of the result table, every field as text.
std::vector<std::vector<std::string>> resultRows(platform::MemTable &km)
{
    std::vector<std::vector<std::string>> rows;
    for (km.first(); !km.eof(); km.next()) {
        std::vector<std::string> row;
        for (int i = 0; i < km.fieldCount(); ++i)
            row.push_back(km.field(i).asString());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Orders 101, 104, 107, ... (number 400 twice, one order without a number), more than the
// walk reads at once; every third one a delivery note that the next invoice links, some
// offers and paid or cancelled invoices; three customers, one with a delivery address.
class NumberSeek : public ::testing::Test
{
protected:
    static constexpr int kOrders = 2600;
    static constexpr int kFirst = 101;
    static constexpr int kLast = kFirst + 3 * (kOrders - 1);

    void SetUp() override
    {
        platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20));
        auto adr = AddressesTable();
        adr.row({{"NName", "Kunde Eins"}, {"Ort", "Berlin"}, {"ADR_43_", "D"}});
        adr.row({{"NName", "Kunde Zwei"},
                 {"ADR_43_", "A"},
                 {"EXTB",
                  Cell::bytes(DeliveryExtb(
                      Delivery("Lager", "Eva", "Lang", "Hofweg 1", "1010", "Wien", "AT")))},
                 {"MEMO", Cell::bytes(ExtraMemo({"0171 555", "eva@example.org"}))}});
        adr.row({{"NName", "Kunde Drei"}, {"ADR_43_", "CH"}});
        adr.create(m_dir.path());

        auto orders = OrdersTable();
        for (int i = 0; i < kOrders; ++i) {
            const int number = kFirst + 3 * i;
            const int id = i + 1; // the record number, which end texts link
            const int pot = i % 3 == 1 ? 6 : i % 17 == 5 ? 2 : 1;
            const int status = i % 11 == 7 ? 3 : i % 2 ? 4 : 2;
            const std::string endText = i % 3 == 2 ? EndTextCsv({id - 1}) : std::string();
            orders.row({{"ID_ORDER", number},
                        {"DATE", "01.11.2026"},
                        {"STATUS", status},
                        {"POT", pot},
                        {"AdressID", 1 + i % 3},
                        {"Endtext", Cell::bytes(endText)},
                        {"Caption", "Auftrag " + std::to_string(number)},
                        {"OPEN_", (i % 5) * 12.5}});
        }
        orders.row({{"ID_ORDER", 400}, {"STATUS", 2}, {"POT", 1}, {"AdressID", 2}});
        orders.row({{"STATUS", 2}, {"POT", 1}, {"AdressID", 3}, {"OPEN_", 7.0}});
        orders.create(m_dir.path());
        m_tables = std::make_unique<OpenTables>(m_dir.path());
    }
    void TearDown() override { platform::Clock::reset(); }

    struct Outcome
    {
        std::vector<std::vector<std::string>> rows;
        int maximum = -1;
        int lastPosition = 1;
        shipping::BoundTexts shown;
    };

    Outcome search(const std::string &first, const std::string &last, bool seek)
    {
        Outcome out;
        shipping::SearchHooks hooks;
        hooks.progressStart = [&](int maximum) { out.maximum = maximum; };
        hooks.progressStep = [&](int position) { out.lastPosition = position; };
        hooks.showBounds = [&](const shipping::BoundTexts &t) { out.shown = t; };
        shipping::InvoiceSearch search;
        search.SetNumberSeek(seek);
        EXPECT_TRUE(search.Run(first,
                               last,
                               {m_tables->orders, m_tables->link, m_tables->adr, m_tables->km},
                               {},
                               hooks));
        out.rows = resultRows(m_tables->km);
        return out;
    }

    TempDir m_dir;
    std::unique_ptr<OpenTables> m_tables;
};

struct SeekCase
{
    std::string first, last;
    int inRange; // order records between the bounds: the bar's maximum with the seek
};

TEST_F(NumberSeek, ListsExactlyWhatTheFullWalkLists)
{
    const std::string first = std::to_string(kFirst);
    const std::string lastNumber = std::to_string(kLast);
    const std::vector<SeekCase> cases = {
        {first, lastNumber, kOrders}, // from the first record; the last one is left out
        {first, std::to_string(kLast + 1), kOrders + 1}, // the last record in as well
        {"400", "", kOrders - 100 + 1},                  // a first bound only, on a doubled number
        {"", "401", 102},                   // a last bound only: the unnumbered order too
        {"", first, 1},                     // below the first record: the unnumbered one
        {"3000", "3010", 3},                // the middle of the table, across windows
        {std::to_string(kLast + 5), "", 0}, // past the last record
        {"500", "400", 0},                  // the last bound below the first
        {"-3", "", 0},                      // a negative bound lists nothing
        {"200", "-2", 0},
    };
    for (const SeekCase &c : cases) {
        const Outcome walked = search(c.first, c.last, false);
        const Outcome sought = search(c.first, c.last, true);
        EXPECT_EQ(sought.rows, walked.rows) << c.first << " / " << c.last;
        EXPECT_EQ(sought.shown.first, walked.shown.first);
        EXPECT_EQ(sought.shown.last, walked.shown.last);
        EXPECT_EQ(walked.maximum, kOrders + 2);
        EXPECT_EQ(sought.maximum, c.inRange) << c.first << " / " << c.last;
        // The bar moves from 1 by one per record of the range.
        EXPECT_EQ(sought.lastPosition, 1 + c.inRange) << c.first << " / " << c.last;
    }
    // The cases list rows, and rows from delivery notes and from the second customer's
    // delivery address among them.
    const Outcome all = search(first, "", true);
    ASSERT_GT(all.rows.size(), 1000u);
    bool fromNote = false, fromDelivery = false;
    for (const auto &row : all.rows) {
        for (const std::string &cell : row) {
            // A row from a delivery note shows "<note number> <invoice number>".
            const bool twoNumbers = cell.find(' ') != std::string::npos
                                    && cell.find_first_not_of("0123456789 ") == std::string::npos;
            fromNote = fromNote || twoNumbers;
            fromDelivery = fromDelivery || cell == "Wien";
        }
    }
    EXPECT_TRUE(fromNote);
    EXPECT_TRUE(fromDelivery);
}

// 100,000 orders, a few of them invoices: halfway through the walk another program starts to
// post an order, and the walk's next paint pump waits for that post, which must get its commit
// through within a short busy timeout while the search still has half its orders to go. The
// walk's own progress starts the peer and forces the pump, so the test holds however fast the
// walk runs.
TEST(SearchWhileAnotherProgramPosts, ThePostCommitsWithinItsBusyTimeout)
{
    constexpr int kOrders = 100000;
    constexpr int kPostAt = kOrders / 2;
    // Longer than any chunk the search may work between two pumps (about 50 ms): a chunk that
    // has run this long must end in a pump at the walk's next step between reads.
    constexpr auto kOverrunChunk = std::chrono::milliseconds(200);
    TempDir dir;
    {
        auto adr = AddressesTable();
        adr.row({{"NName", "Kunde"}, {"ADR_43_", "D"}});
        adr.create(dir.path());
        auto orders = OrdersTable();
        for (int n = 1; n <= kOrders; ++n)
            orders.row({{"ID_ORDER", n},
                        {"DATE", "01.11.2026"},
                        {"STATUS", 2},
                        {"POT", n % 1000 == 0 ? 1 : 6},
                        {"AdressID", 1}});
        orders.create(dir.path());
    }
    OpenTables tables(dir.path());
    QProcess peer;
    bool started = false;
    bool finished = false;
    int committedAt = 0; // the walk's position when the post had committed
    int lastPosition = 0;
    shipping::SearchHooks hooks;
    hooks.progressStep = [&](int position) {
        lastPosition = position;
        if (started || position < kPostAt)
            return;
        started = true;
        // Started inside the walk's read: the post waits for the walk to let go of it.
        peer.start(QString::fromStdString(testsupport::testProgramDir() + "table_peer"),
                   {QString::fromStdString(dir.path()),
                    "Auftraege",
                    "append",
                    "ID_ORDER",
                    "200000",
                    "1500"});
        std::this_thread::sleep_for(kOverrunChunk);
    };
    hooks.pump = [&] {
        if (!started || finished)
            return;
        finished = true;
        // Far longer than the peer's busy timeout: a held read makes the peer fail, not hang.
        if (peer.waitForFinished(30000))
            committedAt = lastPosition;
    };
    shipping::InvoiceSearch search;
    // The date test walks all 100,000 orders.
    ASSERT_TRUE(search.Run(
        "01.10.2026", "", {tables.orders, tables.link, tables.adr, tables.km}, {}, hooks));
    ASSERT_TRUE(started) << "the walk never reached its middle";
    ASSERT_TRUE(finished) << "the walk never let paint work through after a long chunk";
    ASSERT_GT(committedAt, 0) << "the peer never ended";
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardOutput().toStdString();
    EXPECT_LT(committedAt, lastPosition) << "the post came only after the walk";
    EXPECT_EQ(search.RowsAdded(), 100);
}

} // namespace
