#pragma once

#include "platform/tables/DbForward.h"
#include "shipping/ShippingRows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class DataSet;
class MemTable;
} // namespace platform

namespace shipping {

// The two bounds of a search as read from the edits: as order numbers and as dates (0: none).
struct SearchBounds
{
    std::int64_t firstNumber = 0;
    std::int64_t lastNumber = 0;
    double firstDate = 0;
    double lastDate = 0;

    // A bound that reads as a non-zero number makes the search go by numbers.
    bool numberTest() const { return firstNumber != 0 || lastNumber != 0; }
};

// Each text as an integer (0 when it is none) and as a lenient date (0 when it is none).
SearchBounds ReadSearchBounds(std::string_view firstText, std::string_view lastText);

// What the edits show after a search: the dates in the short date format (empty for no date)
// when either bound reads as a date, else the two numbers in decimal.
struct BoundTexts
{
    std::string first;
    std::string last;
};
BoundTexts ShownBoundTexts(const SearchBounds &bounds);

// The range test: no bounds pass everything, the upper bound is exclusive, a negative bound
// passes nothing.
bool InRange(std::int64_t first, std::int64_t last, std::int64_t value);
bool InRange(double first, double last, double value);
// The number test when the bounds make one, else the date test.
bool InRange(const SearchBounds &bounds, std::int64_t number, double date);

// The tables one search reads and fills.
struct SearchTables
{
    platform::DbTable &orders;     // walked by "ID_ORDER"
    platform::DbTable &ordersLink; // the linked documents, sought by "ID"
    platform::DataSet &addresses;
    platform::MemTable &km;
};

// What the form shows while a search runs; every hook may be left empty.
struct SearchHooks
{
    // Right after the result table was emptied: the one full message pass.
    std::function<void()> processMessages;
    // The bounds as read, for the edits.
    std::function<void(const BoundTexts &texts)> showBounds;
    // The progress bar appears with this maximum.
    std::function<void(int maximum)> progressStart;
    // Once per order record, with the bar's new position.
    std::function<void(int position)> progressStep;
    // Between two chunks of work of at most about 50 ms: lets paint work through. No read of
    // the table files is open while it runs, so other programs can commit meanwhile.
    std::function<void()> pump;
    // While a request waits for the database server's answer, about every 50 ms: lets paint
    // work through as the pump does. It must not read the search's tables.
    std::function<void()> waiting;
    // Whether the user asked to end the search (asked after each pump and wait): the search
    // then ends as it stands, with the rows so far, and raises nothing.
    std::function<bool()> cancelled;
    // The search is over (also after a failure): the bar goes.
    std::function<void()> progressEnd;
};

// Fills the result table with one shipping row per invoice (status 2 or 4) of the range: built
// from the first delivery note the invoice's end text links, else from the invoice itself.
// A request made while a search runs (from the message pass inside it) is dropped, and one run
// never lists the same invoice twice.
class InvoiceSearch final
{
public:
    // False when a search is already running: the request is dropped. Table failures end the
    // search and are raised after the clean-up; the rows added so far stay. On the database
    // server the search reads in one snapshot (platform::DbSnapshot): it lists the invoices as
    // they stood at its start, and what another program posts meanwhile shows in the next.
    bool Run(std::string_view firstText,
             std::string_view lastText,
             const SearchTables &tables,
             const ShippingRowOptions &options,
             const SearchHooks &hooks = {});

    bool running() const { return m_running; }
    // When the number test decides, the walk starts at the first bound on "ID_ORDER" and stops
    // at the last; off, it walks the whole table on "ID_ORDER" (the results are the same, which
    // the tests compare).
    void SetNumberSeek(bool on) { m_numberSeek = on; }
    // Invoices looked at and rows added by the last run.
    int InvoicesFound() const { return m_invoices; }
    int RowsAdded() const { return m_rows; }
    // Whether the user ended the last run (SearchHooks::cancelled).
    bool Cancelled() const { return m_cancelled; }

private:
    void Walk(const SearchBounds &bounds,
              const SearchTables &tables,
              const ShippingRowOptions &options,
              const SearchHooks &hooks);

    // The date search: every order in storage order, the invoices of the range listed in the
    // order of "ID_ORDER".
    void ScanByDate(const SearchBounds &bounds,
                    const SearchTables &tables,
                    const ShippingRowOptions &options,
                    const SearchHooks &hooks);

    bool m_running = false;
    bool m_numberSeek = true;
    bool m_cancelled = false;
    // Every table is read in one snapshot: nothing read ahead goes stale in the run.
    bool m_stableReads = false;
    int m_invoices = 0;
    int m_rows = 0;
    DamagedValueLog m_damaged; // of the search running
};

} // namespace shipping
