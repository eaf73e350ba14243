// The invoice search on a database server that answers late or changes under it: the requests
// of a search are the same however long the server takes to answer each (counted by a proxy
// that delays every answer), a search lists the invoices as they stood at its start while
// another workstation posts, and a search waiting for the server keeps the window alive and
// can be ended, leaving the connection serving.
#include "OrderFixture.h"

#include "platform/tables/DbConnection.h"
#include "platform/text/Clock.h"
#include "shipping/InvoiceSearch.h"
#include "support/DelayProxy.h"
#include "support/ServerTableLock.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using shippingtest::AddressesTable;
using shippingtest::EndTextComponent;
using shippingtest::EndTextCsv;
using shippingtest::OpenTables;
using shippingtest::OrdersTable;
using testsupport::Cell;

constexpr int kInvoices = 700;

// The search's bounds, by number and by date, over every invoice of the fixture (2000 ..
// 2699, all of 05.11.2026) and room after them.
struct Bounds
{
    const char *name;
    const char *first, *last;
};
const Bounds kBounds[] = {{"by number", "2000", "3000"}, {"by date", "01.11.2026", "30.11.2026"}};

class ServerSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20));
        const std::string why = testsupport::useEngine(testsupport::Engine::Server, dir.path());
        ASSERT_TRUE(why.empty()) << why;
        server = testsupport::sharedPostgres();
        // Customers 1 .. 30. Invoices 2000 .. 2699 (records 1 .. 700) of customer 1 + i % 30,
        // every third linking an offer (record 935) and a delivery note of its own (records
        // 701 .., numbered 9000 .., of customer 2 or 3), the next none, the next the offer.
        auto adr = AddressesTable();
        for (int c = 1; c <= 30; ++c)
            adr.row({{"NName", "Kunde " + std::to_string(c)}, {"ADR_43_", "D"}});
        adr.create(dir.path());
        auto orders = OrdersTable();
        constexpr int kOffer = kInvoices + (kInvoices + 2) / 3 + 1;
        for (int i = 0; i < kInvoices; ++i) {
            const std::string endText = i % 3 == 0   ? EndTextCsv({kOffer, kInvoices + 1 + i / 3})
                                        : i % 3 == 1 ? std::string()
                                                     : EndTextComponent({kOffer});
            orders.row({{"ID_ORDER", 2000 + i},
                        {"DATE", "05.11.2026"},
                        {"STATUS", 2 + 2 * (i % 2)},
                        {"POT", 1},
                        {"AdressID", 1 + i % 30},
                        {"Endtext", Cell::bytes(endText)}});
        }
        for (int k = 0; k < (kInvoices + 2) / 3; ++k)
            orders.row({{"ID_ORDER", 9000 + k},
                        {"DATE", "01.10.2026"},
                        {"POT", 6},
                        {"AdressID", 2 + k % 2}});
        orders.row({{"ID_ORDER", 8000}, {"DATE", "01.10.2026"}, {"POT", 2}, {"AdressID", 1}});
        orders.create(dir.path());
    }
    void TearDown() override { platform::Clock::reset(); }

    // The module's tables on a connection to `uri`.
    std::unique_ptr<OpenTables> open(const std::string &uri)
    {
        std::ofstream(dir.file("DBSERVER.INI"), std::ios::trunc)
            << "[PostgreSQL]\nConnection=" << uri << "\n";
        return std::make_unique<OpenTables>(dir.path());
    }

    shipping::SearchTables tables(OpenTables &t) { return {t.orders, t.link, t.adr, t.km}; }

    // The rows of the result table as "numbers / last name".
    static std::vector<std::string> rows(platform::MemTable &km)
    {
        std::vector<std::string> result;
        for (km.first(); !km.eof(); km.next())
            result.push_back(km.fieldByName("ID_ORDER").asString() + " / "
                             + km.fieldByName("ADRESSNNAME").asString());
        return result;
    }

    testsupport::TempDir dir;
    testsupport::PrivatePostgres *server = nullptr;
    shipping::InvoiceSearch search;
};

// Each answer 5 ms late, as on an office network: the search sends the requests it sends
// without delay (what it read ahead stays valid for the whole search), so its time grows by
// the delay per request, never by the invoices. The proxy counts what reaches the server.
TEST_F(ServerSearch, RequestsDoNotGrowWithTheServersLatency)
{
    for (const Bounds &b : kBounds) {
        SCOPED_TRACE(b.name);
        std::vector<std::uint64_t> requests;
        std::vector<std::vector<std::string>> found;
        for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(5)}) {
            testsupport::DelayProxy proxy(server->folder().string(), delay);
            ASSERT_NE(proxy.port(), 0);
            const auto t = open(proxy.uri("firma"));
            const std::uint64_t before = proxy.requests();
            ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}));
            requests.push_back(proxy.requests() - before);
            found.push_back(rows(t->km));
        }
        ASSERT_EQ(found[0].size(), static_cast<std::size_t>(kInvoices));
        EXPECT_EQ(found[1], found[0]);
        EXPECT_EQ(requests[1], requests[0]);
        // A few per part of 256 invoices, not one per invoice.
        EXPECT_LE(requests[0], 25u);
    }
}

// Another workstation posts while a search runs: a new invoice in the range, an invoice of the
// range cancelled, a customer renamed. The search lists the invoices as they stood at its
// start, all of them alike; the next search lists them as they stand then.
TEST_F(ServerSearch, ASearchListsTheInvoicesAsTheyStoodAtItsStart)
{
    for (const Bounds &b : kBounds) {
        SCOPED_TRACE(b.name);
        const auto t = open(server->uri());
        ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}));
        const std::vector<std::string> before = rows(t->km);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(kInvoices));
        ASSERT_EQ(before[0], "9000 2000 / Kunde 2");
        ASSERT_EQ(before[4], "2004 / Kunde 5");
        ASSERT_EQ(before[650], "2650 / Kunde 21");

        platform::DbConnection other(dir.path(), platform::ServerType::Remote);
        other.connect();
        platform::DbTable orders(&other, "Auftraege"), adr(&other, "Adressen");
        orders.open();
        adr.open();
        bool posted = false;
        shipping::SearchHooks hooks;
        hooks.progressStep = [&](int) {
            if (posted)
                return;
            posted = true;
            orders.append();
            orders.fieldByName("ID_ORDER").setAsInteger(2900);
            orders.fieldByName("DATE").setAsString("06.11.2026");
            orders.fieldByName("STATUS").setAsInteger(2);
            orders.fieldByName("POT").setAsInteger(1);
            orders.fieldByName("AdressID").setAsInteger(5);
            orders.post();
            ASSERT_TRUE(orders.locate("ID_ORDER", "2650"));
            orders.edit();
            orders.fieldByName("STATUS").setAsInteger(3);
            orders.post();
            ASSERT_TRUE(adr.locate("ID", "5"));
            adr.edit();
            adr.fieldByName("NName").setAsString("Neu");
            adr.post();
        };
        ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}, hooks));
        ASSERT_TRUE(posted);
        EXPECT_EQ(rows(t->km), before);

        ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}));
        const std::vector<std::string> after = rows(t->km);
        ASSERT_EQ(after.size(), static_cast<std::size_t>(kInvoices));
        EXPECT_EQ(after[0], "9000 2000 / Kunde 2");
        EXPECT_EQ(after[4], "2004 / Neu");
        EXPECT_EQ(after[650], "9217 2651 / Kunde 3");
        EXPECT_EQ(after.back(), "2900 / Neu");

        // Back for the next case.
        orders.last();
        orders.deleteRecord();
        ASSERT_TRUE(orders.locate("ID_ORDER", "2650"));
        orders.edit();
        orders.fieldByName("STATUS").setAsInteger(2);
        orders.post();
        adr.edit();
        adr.fieldByName("NName").setAsString("Kunde 5");
        adr.post();
    }
}

// The order table is locked by another program, so the search's first read waits. Meanwhile
// the search lets the window repaint; the user may end it (the read is cancelled on the
// server, the search ends quietly with the rows so far, none here), or the lock goes and the
// search lists everything. Either way the same connection serves the next search.
TEST_F(ServerSearch, ASearchWaitingForTheServerKeepsTheWindowAliveAndCanBeEnded)
{
    struct Case
    {
        const char *name;
        bool end; // the user ends the search; else the lock goes
    };
    for (const Case &c : {Case{"ended by the user", true}, Case{"served once unlocked", false}}) {
        for (const Bounds &b : kBounds) {
            SCOPED_TRACE(std::string(c.name) + " " + b.name);
            const auto t = open(server->uri());
            testsupport::ServerTableLock lock(*server, "Auftraege");
            ASSERT_TRUE(lock.locked());
            int waits = 0;
            bool endAsked = false;
            shipping::SearchHooks hooks;
            hooks.waiting = [&] {
                if (++waits < 3)
                    return;
                if (c.end)
                    endAsked = true;
                else
                    lock.release();
            };
            hooks.cancelled = [&endAsked] { return endAsked; };
            ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}, hooks));
            EXPECT_GE(waits, 3);
            EXPECT_EQ(search.Cancelled(), c.end);
            EXPECT_EQ(t->km.recordCount(), c.end ? 0 : kInvoices);
            lock.release();

            ASSERT_TRUE(search.Run(b.first, b.last, tables(*t), {}));
            EXPECT_FALSE(search.Cancelled());
            EXPECT_EQ(rows(t->km).size(), static_cast<std::size_t>(kInvoices));
        }
    }
}

} // namespace
