#pragma once

// The shape of the invoice search's suites, the same on the table files and on the server:
// 2,000 customers; the listed invoices are numbers kFirst .. kFirst + 999, dated ten whole
// days, a hundred a day.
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

} // namespace invoicesuite
