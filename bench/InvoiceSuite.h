#pragma once

// The shape of the invoice search's suites, the same on the table files and on the server:
// 2,000 customers; the listed invoices are numbers kFirst .. kFirst + 999, dated ten whole
// days, a hundred a day. The suites on the table files are written once and kept (SuiteData).
#include "BenchSupport.h"

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "records/AdressExInfo.h"
#include "shipping/DemoDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace invoicesuite {

constexpr int kCustomers = 2000;
constexpr int kListed = 1000;
constexpr int kFirst = 5001;
constexpr int kLast = kFirst + kListed;
constexpr double kDay0 = 46000.0;

inline double dateOf(int number)
{
    return kDay0 + (number - 1) / 100;
}

// Customer `i`'s stored extra values (telephone, mobile, e-mail) and delivery address, in use
// for every second customer.
inline std::string customerMemo(int i)
{
    const std::string n = std::to_string(i);
    return shipping::DemoDatabase::ExtraMemo(
        {"089 " + n, "", "0171 " + n, "kunde" + n + "@example.org"});
}

inline std::string customerExtb(int i)
{
    const std::string n = std::to_string(i);
    records::TLieferAnschrift ship;
    ship.Abt = "Lager " + n;
    ship.NName = "Kunde " + n;
    ship.Strasse = "Ring 2";
    ship.PLZ = "1010";
    ship.Ort = "Wien";
    ship.Region = "\xD6sterreich";
    ship.Use = i % 2 == 0;
    return shipping::DemoDatabase::Extb(ship);
}

inline void bindBytes(sqlite3_stmt *st, int index, const std::string &bytes)
{
    sqlite3_bind_blob(st, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// The folder the suite of `orders` orders is kept in between runs; the name changes with the
// fixture's shape.
inline std::string suiteFolder(int orders)
{
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-bench-invoice-search-v1-"
           + std::to_string(orders) + "/";
}

// The suite database, made by the first run in a temporary folder and renamed into its place
// once complete (so that runs side by side never read half a suite), then reused. The tables
// are created by the table layer and filled with plain SQL in its stored format.
class SuiteData final
{
public:
    explicit SuiteData(int orders)
        : m_orders(orders)
        , m_folder(suiteFolder(orders))
    {
        if (std::filesystem::exists(m_folder + "Auftraege.ADT"))
            return;
        benchsupport::TempFolder work;
        m_building = work.path();
        build();
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(work.path()).parent_path(),
                                std::filesystem::path(m_folder).parent_path(),
                                ec);
        m_building.clear();
        // Another run may have put its suite in place first: it is the same.
        if (!std::filesystem::exists(m_folder + "Auftraege.ADT"))
            throw std::runtime_error("the suite could not be kept in " + m_folder);
    }
    const std::string &folder() const { return m_building.empty() ? m_folder : m_building; }
    std::string orderFile() const { return folder() + "Auftraege.ADT"; }

private:
    void build()
    {
        {
            platform::DbConnection conn(folder());
            conn.connect();
            platform::DbTable orders(&conn, "Auftraege");
            orders.createTable(shipping::DemoDatabase::OrderFields());
            orders.open();
            orders.addIndex("ID", "ID", platform::IndexUnique);
            orders.addIndex("ID_ORDER", "ID_ORDER");
            orders.close();
            platform::DbTable adr(&conn, "Adressen");
            adr.createTable(shipping::DemoDatabase::AddressFields());
            adr.open();
            adr.addIndex("ID", "ID", platform::IndexUnique);
            adr.close();
        }
        fillAddresses();
        fillOrders();
    }

    void fillAddresses()
    {
        benchsupport::insertRows(
            folder() + "Adressen.ADT",
            "INSERT INTO Adressen (KNR, Abt, VName, NName, Strasse, ADR_42_, Ort, ADR_43_, MEMO, "
            "EXTB) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            kCustomers,
            [](sqlite3_stmt *st, int i) {
                const std::string n = std::to_string(i);
                sqlite3_bind_text(st, 1, ("K" + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, ("Firma " + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, "Max", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 4, ("Kunde " + n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, "Hauptstr. 1", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 6, "80331", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 7, "Stadt", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 8, i % 3 == 0 ? "A" : "D", -1, SQLITE_STATIC);
                bindBytes(st, 9, customerMemo(i));
                bindBytes(st, 10, customerExtb(i));
            });
    }

    void fillOrders()
    {
        const int count = m_orders;
        benchsupport::insertRows(
            orderFile(),
            "INSERT INTO Auftraege (ID, ID_ORDER, DATE, STATUS, POT, AdressID, Caption, OPEN_, "
            "Endtext, INFO1, INFO2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            count,
            [count](sqlite3_stmt *st, int i) {
                const int id = i + 1;
                // Order numbers not in insertion order, so the index decides the walk.
                const int number
                    = static_cast<int>((static_cast<long long>(id) * 7919) % count) + 1;
                const bool listed = number >= kFirst && number < kLast;
                // Outside the list every third order is a delivery note, every fifth cancelled.
                const int type = !listed && id % 3 == 0 ? 6 : 1;
                sqlite3_bind_int(st, 1, id);
                sqlite3_bind_int(st, 2, number);
                sqlite3_bind_double(st, 3, dateOf(number) + (id % 8) / 10.0);
                sqlite3_bind_int(st, 4, !listed && id % 5 == 0 ? 3 : id % 2 == 0 ? 2 : 4);
                sqlite3_bind_int(st, 5, type);
                sqlite3_bind_int(st, 6, id % kCustomers + 1);
                sqlite3_bind_text(st, 7, "2,5 3,75", -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 8, (id % 1000) * 1.25);
                // Links an existing record: a delivery note for every third id.
                const int linked = (id * 13) % count + 1;
                bindBytes(st, 9, shipping::DemoDatabase::EndText({linked}, id % 4 == 0));
                sqlite3_bind_text(st, 10, "Bestellung", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 11, "Kommission", -1, SQLITE_STATIC);
            });
    }

    int m_orders;
    std::string m_folder;
    std::string m_building; // while the suite is written
};

inline SuiteData &data(int orders)
{
    static std::map<int, std::unique_ptr<SuiteData>> suites;
    auto &suite = suites[orders];
    if (!suite)
        suite = std::make_unique<SuiteData>(orders);
    return *suite;
}

} // namespace invoicesuite
