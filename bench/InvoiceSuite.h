#pragma once

// The shape of the invoice search's suites, the same on the table files and on the server:
// 2,000 customers; the listed invoices are numbers kFirst .. kFirst + 999, dated ten whole
// days, a hundred a day.
#include "records/AdressExInfo.h"
#include "shipping/DemoDatabase.h"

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

} // namespace invoicesuite
