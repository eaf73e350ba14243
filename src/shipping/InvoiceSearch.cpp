#include "shipping/InvoiceSearch.h"

#include "core/DateParsing.h"
#include "core/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"
#include "platform/MemTable.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteTable.h"
#include "records/AddInfoLines.h"
#include "records/DocumentTypes.h"
#include "shipping/Logging.h"

#include <chrono>
#include <limits>
#include <optional>
#include <unordered_set>
#include <variant>

namespace shipping {

namespace {

constexpr std::int64_t StatusUnpaid = 2;
constexpr std::int64_t StatusPaid = 4;

// An edit's text as the suite's integer conversion reads it: 0 when it is no 32-bit integer.
std::int64_t boundNumber(std::string_view text)
{
    const std::optional<std::int64_t> value = platform::TryStrToInt(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return *value;
}

template<class T>
bool inRange(T first, T last, T value)
{
    if (first == 0 && last == 0)
        return true;
    if (first > 0 && last > 0)
        return first <= value && value < last;
    if (first > 0 && last == 0)
        return value >= first;
    if (first == 0 && last > 0)
        return value < last;
    return false;
}

// Work between two paint pumps: short enough that the bar moves smoothly.
constexpr std::chrono::milliseconds kChunk{40};
// Rows the order walk reads at once: a chunk's worth in a few reads.
constexpr std::size_t kWalkWindow = 1024;

// The order walk reads large windows while it runs; the table's own size comes back after.
class WalkWindow final
{
public:
    explicit WalkWindow(platform::SqliteTable &table)
        : m_table(table)
    {
        m_table.setWalkWindow(kWalkWindow);
    }
    ~WalkWindow() { m_table.setWalkWindow(0); }
    WalkWindow(const WalkWindow &) = delete;
    WalkWindow &operator=(const WalkWindow &) = delete;

private:
    platform::SqliteTable &m_table;
};

std::int64_t integerOrZero(const platform::DataSetField &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

// Whether a field holding `value` can read as the number `wanted`: an integer decides, other
// kinds are left to the field's own conversion.
bool mayReadAs(const platform::FieldValue &value, std::int64_t wanted)
{
    if (std::holds_alternative<std::monostate>(value))
        return wanted == 0;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return *i == wanted;
    return true;
}

// Ends a search however it is left: the bar goes, the grid sees the rows from the first one
// and the flag that drops nested requests falls.
class SearchCleanUp final
{
public:
    SearchCleanUp(bool &running, platform::DataSet &km, const SearchHooks &hooks)
        : m_running(running)
        , m_km(km)
        , m_hooks(hooks)
    {
        m_running = true;
    }
    ~SearchCleanUp()
    {
        try {
            if (m_disabled)
                m_km.enableControls();
            if (m_km.active())
                m_km.first();
        } catch (...) {
            // The result table is in memory; nothing here can stop the clean-up.
            qCWarning(lcShipping) << "Returning to the first search result failed:"
                                  << platform::currentExceptionText();
        }
        if (m_hooks.progressEnd)
            m_hooks.progressEnd();
        m_running = false;
    }
    SearchCleanUp(const SearchCleanUp &) = delete;
    SearchCleanUp &operator=(const SearchCleanUp &) = delete;

    void controlsDisabled() { m_disabled = true; }

private:
    bool &m_running;
    platform::DataSet &m_km;
    const SearchHooks &m_hooks;
    bool m_disabled = false;
};

} // namespace

SearchBounds ReadSearchBounds(std::string_view firstText, std::string_view lastText)
{
    SearchBounds bounds;
    bounds.firstNumber = boundNumber(firstText);
    bounds.lastNumber = boundNumber(lastText);
    bounds.firstDate = core::ParseLenientDate(firstText);
    bounds.lastDate = core::ParseLenientDate(lastText);
    return bounds;
}

BoundTexts ShownBoundTexts(const SearchBounds &bounds)
{
    BoundTexts texts;
    if (bounds.firstDate != 0 || bounds.lastDate != 0) {
        if (bounds.firstDate != 0)
            texts.first = platform::DateToStr(bounds.firstDate);
        if (bounds.lastDate != 0)
            texts.last = platform::DateToStr(bounds.lastDate);
    } else {
        texts.first = platform::IntToStr(bounds.firstNumber);
        texts.last = platform::IntToStr(bounds.lastNumber);
    }
    return texts;
}

bool InRange(std::int64_t first, std::int64_t last, std::int64_t value)
{
    return inRange(first, last, value);
}

bool InRange(double first, double last, double value)
{
    return inRange(first, last, value);
}

bool InRange(const SearchBounds &bounds, std::int64_t number, double date)
{
    if (bounds.numberTest())
        return InRange(bounds.firstNumber, bounds.lastNumber, number);
    return InRange(bounds.firstDate, bounds.lastDate, date);
}

bool InvoiceSearch::Run(std::string_view firstText,
                        std::string_view lastText,
                        const SearchTables &tables,
                        const ShippingRowOptions &options,
                        const SearchHooks &hooks)
{
    if (m_running)
        return false;
    m_invoices = 0;
    m_rows = 0;
    // The texts are copied: the message pass below may change the edits they come from.
    const std::string first(firstText);
    const std::string last(lastText);

    core::BusyCursorScope busy;
    SearchCleanUp cleanUp(m_running, tables.km, hooks);
    if (!tables.km.active())
        tables.km.open();
    tables.km.emptyTable();
    // The grid shows the empty table during this pass, and is not repainted per row after it.
    if (hooks.processMessages)
        hooks.processMessages();
    tables.km.disableControls();
    cleanUp.controlsDisabled();

    const SearchBounds bounds = ReadSearchBounds(first, last);
    if (hooks.showBounds)
        hooks.showBounds(ShownBoundTexts(bounds));
    Walk(bounds, tables, options, hooks);
    return true;
}

void InvoiceSearch::Walk(const SearchBounds &bounds,
                         const SearchTables &tables,
                         const ShippingRowOptions &options,
                         const SearchHooks &hooks)
{
    platform::SqliteTable &orders = tables.orders;
    platform::SqliteTable &link = tables.ordersLink;
    // Choosing the index again would read the table's first rows and prepare its reads anew;
    // the walk and the lookups position the tables themselves.
    const auto useIndex = [](platform::SqliteTable &table, std::string_view name) {
        if (!platform::Cp1252::sameText(table.indexName(), name))
            table.setIndexName(name);
    };
    useIndex(orders, "ID_ORDER");
    useIndex(link, "ID");
    WalkWindow window(orders);

    // Records outside the number range fail the range test anyway: the walk goes straight to
    // the range on the index and leaves it at its end. "DATE" has no index: the date test
    // walks the whole table.
    const bool seek = m_numberSeek && bounds.numberTest();
    const std::int64_t first = bounds.firstNumber;
    const std::int64_t last = bounds.lastNumber;
    const bool nothing = seek && (first < 0 || last < 0);
    std::optional<platform::FieldValue> from, before;
    if (seek && first > 0)
        from = platform::FieldValue(first);
    if (seek && last > 0)
        before = platform::FieldValue(last);
    int position = 1;
    if (hooks.progressStart)
        hooks.progressStart(nothing ? 0
                            : seek  ? orders.countKeyRange(from, before)
                                    : orders.recordCount());
    if (nothing)
        return;

    const platform::DataSetField &number = orders.fieldByName("ID_ORDER");
    const platform::DataSetField &date = orders.fieldByName("DATE");
    const platform::DataSetField &status = orders.fieldByName("STATUS");
    const platform::DataSetField &type = orders.fieldByName("POT");
    const platform::DataSetField &endText = orders.fieldByName("Endtext");
    const platform::DataSetField &linkType = link.fieldByName("POT");
    const int linkPot = linkType.index();

    ShippingRowBuilder rows(tables.addresses, tables.km, options);
    records::TAddInfoLines lines;
    // The walk re-reads the table in windows and sees other programs' changes: an invoice
    // renumbered while the search runs may come by twice, but is listed once.
    std::unordered_set<std::int64_t> listed;
    if (from) {
        // A soft seek that finds no key at or after the bound leaves the position as it was:
        // the range is empty then.
        orders.seek(platform::IntToStr(first), true);
        if (orders.eof() || integerOrZero(number) < first)
            return;
    } else {
        orders.first();
    }
    using Clock = std::chrono::steady_clock;
    auto chunkEnd = Clock::now() + kChunk;
    // The reads of one chunk (windows, linked documents, addresses) share one read, which
    // ends before every pump.
    std::optional<platform::SqliteReadScope> read(std::in_place, orders.connection());
    while (!orders.eof()) {
        const std::int64_t numberValue = integerOrZero(number);
        if (before && numberValue >= last)
            break;
        ++position;
        if (hooks.progressStep)
            hooks.progressStep(position);

        const double dateValue = date.isNull() ? 0.0 : date.asDateTime();
        const std::int64_t statusValue = integerOrZero(status);
        if (InRange(bounds, numberValue, dateValue)
            && (statusValue == StatusUnpaid || statusValue == StatusPaid)
            && integerOrZero(type) == records::dtRechnung
            && listed.insert(orders.bookmark().id).second) {
            ++m_invoices;
            try {
                lines.LoadFromStream(endText.asBytes());
            } catch (const std::exception &e) {
                // An unreadable end text links nothing: the invoice itself is the source.
                qCWarning(lcShipping)
                    << "The end text of invoice" << numberValue
                    << "is unreadable, it links no delivery note:" << platform::exceptionText(e);
            }
            platform::DataSet *source = &orders;
            for (int i = 0; i < lines.Count(); ++i) {
                // Most linked documents are no delivery notes: their type alone is read, and
                // only the note found is read whole.
                const std::string linked = platform::IntToStr(lines.Items(i).ORG_ID);
                const std::optional<platform::FieldValue> linkedType
                    = link.seekValue(linked, linkPot);
                if (linkedType && mayReadAs(*linkedType, records::dtLieferschein)
                    && link.seek(linked) && integerOrZero(linkType) == records::dtLieferschein) {
                    source = &link;
                    break;
                }
            }
            if (rows.Add(*source, orders))
                ++m_rows;
        }
        orders.next();
        if (Clock::now() >= chunkEnd) {
            read.reset();
            if (hooks.pump)
                hooks.pump();
            read.emplace(orders.connection());
            chunkEnd = Clock::now() + kChunk;
        }
    }
}

} // namespace shipping
