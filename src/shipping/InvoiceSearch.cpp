#include "shipping/InvoiceSearch.h"

#include "core/UiServices.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "records/AddInfoLines.h"
#include "records/DocumentTypes.h"
#include "shipping/Logging.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace shipping {

namespace {

constexpr std::int64_t StatusUnpaid = 2;
constexpr std::int64_t StatusPaid = 4;

// Work between two paint pumps: short enough that the bar moves smoothly.
constexpr std::chrono::milliseconds kChunk{40};
// Rows the order walk reads at once: a chunk's worth in a few reads.
constexpr std::size_t kWalkWindow = 1024;
// Invoices per part of a look-ahead: the reads of a part go out while the rows of the part
// before are built.
constexpr std::size_t kCustomerPart = 256;
// Records the date scan reads at once: its rows are a few numbers each (in a snapshot on the
// server whole invoices, two windows of which are held at most).
constexpr std::size_t kScanWindow = 4096;

// The order walk reads large windows while it runs; the table's own size comes back after.
class WalkWindow final
{
public:
    explicit WalkWindow(platform::DbTable &table)
        : m_table(table)
    {
        m_table.setWalkWindow(kWalkWindow);
    }
    ~WalkWindow() { m_table.setWalkWindow(0); }
    WalkWindow(const WalkWindow &) = delete;
    WalkWindow &operator=(const WalkWindow &) = delete;

private:
    platform::DbTable &m_table;
};

std::int64_t integerOrZero(const platform::DataSetField &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

// A scanned value read as the record's field reads it: the scan has no field to ask.
std::int64_t integerOrZero(const platform::FieldValue &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return std::llround(*d);
    if (const auto *s = std::get_if<std::string>(&value); s && !s->empty()) {
        if (const auto i = platform::TryStrToInt(*s))
            return *i;
        throw platform::DataSetError("'" + *s + "' ist kein g\xFCltiger Integerwert");
    }
    return 0;
}

double dateOrZero(const platform::FieldValue &value)
{
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto *s = std::get_if<std::string>(&value); s && !s->empty()) {
        if (const auto d = platform::TryStrToDateTime(*s))
            return *d;
        throw platform::DataSetError("'" + *s + "' ist kein g\xFCltiger Datums- und Zeitwert");
    }
    return 0;
}

bool listedStatus(std::int64_t status)
{
    return status == StatusUnpaid || status == StatusPaid;
}

// The values of the current order that decide whether it is listed.
struct Tested
{
    std::int64_t number = 0;
    bool numberRead = true;
    double date = 0;
    bool listed = false; // an open or paid invoice
};

// A value that cannot be read (text in a number or date field) is told to the log with the
// order: an unreadable number reads as 0 and an unreadable date as none, so only bounds of the
// other kind can list the order; one whose status or type cannot be read is not listed, since
// nothing says it is an open or paid invoice.
Tested testOrder(const platform::DataSetField &number,
                 const platform::DataSetField &date,
                 const platform::DataSetField &status,
                 const platform::DataSetField &type,
                 DamagedValueLog &log)
{
    try {
        Tested tested;
        tested.number = integerOrZero(number);
        tested.date = date.isNull() ? 0.0 : date.asDateTime();
        tested.listed
            = listedStatus(integerOrZero(status)) && integerOrZero(type) == records::dtRechnung;
        return tested;
    } catch (const platform::DataSetError &) {
        // Rare: read again, value by value, naming the order.
    }
    const std::string order = number.asString();
    Tested tested;
    const std::optional<std::int64_t> numberValue = ReadIntegerOf(number, order, &log);
    tested.numberRead = numberValue || number.isNull();
    tested.number = numberValue.value_or(0);
    tested.date = ReadDateTimeOf(date, order, &log).value_or(0.0);
    const std::optional<std::int64_t> statusValue = ReadIntegerOf(status, order, &log);
    const std::optional<std::int64_t> typeValue = ReadIntegerOf(type, order, &log);
    tested.listed
        = listedStatus(statusValue.value_or(0)) && typeValue.value_or(0) == records::dtRechnung;
    return tested;
}

// Whether a scanned record may pass; a value that cannot be read passes, so the record is read
// whole afterwards, where its order number names it in the log.
template<typename Test>
bool passesScan(Test test)
{
    try {
        return test();
    } catch (const platform::DataSetError &) {
        return true;
    }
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

// The user ended the search between two chunks of work.
struct SearchCancelled
{
};

// How one search reads: each connection with the hook that keeps the window alive while the
// server answers (from the snapshot's begin to its end) and in one snapshot, both ended however
// the search ends.
class SearchReads final
{
public:
    SearchReads(const SearchTables &tables, const SearchHooks &hooks)
    {
        std::vector<platform::DbConnection *> connections;
        const auto add = [&connections](platform::DbConnection *c) {
            if (c && std::find(connections.begin(), connections.end(), c) == connections.end())
                connections.push_back(c);
        };
        add(tables.orders.connection());
        add(tables.ordersLink.connection());
        const auto *addresses = dynamic_cast<const platform::DbTable *>(&tables.addresses);
        add(addresses ? addresses->connection() : nullptr);
        for (platform::DbConnection *c : connections)
            m_waits.push_back(std::make_unique<platform::DbWaitScope>(c, [&hooks] {
                if (hooks.waiting)
                    hooks.waiting();
                return !(hooks.cancelled && hooks.cancelled());
            }));
        // On the server each snapshot's begin is the search's first request there.
        m_stable = addresses != nullptr;
        for (platform::DbConnection *c : connections) {
            m_snapshots.push_back(std::make_unique<platform::DbSnapshot>(c));
            m_stable = m_stable && m_snapshots.back()->active();
        }
    }
    // Whether every table is read in a snapshot.
    bool stable() const { return m_stable; }

private:
    std::vector<std::unique_ptr<platform::DbWaitScope>> m_waits;
    std::vector<std::unique_ptr<platform::DbSnapshot>> m_snapshots; // ended before the hooks go
    bool m_stable = false;
};

} // namespace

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
    m_cancelled = false;
    m_damaged.Clear();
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
    try {
        // After the message pass: nothing the pass runs reads in the search's snapshot.
        const SearchReads reads(tables, hooks);
        m_stableReads = reads.stable();
        Walk(bounds, tables, options, hooks);
    } catch (const SearchCancelled &) {
        m_cancelled = true;
    } catch (const platform::DatabaseError &) {
        // The request the user gave up (or one that failed after it): the search ends as the
        // user asked.
        if (!hooks.cancelled || !hooks.cancelled())
            throw;
        m_cancelled = true;
    }
    if (m_cancelled)
        qCInfo(lcShipping) << "The search was ended by the user after" << m_rows << "rows";
    return true;
}

namespace {

// The steps after the range test, per listed invoice: the end text's first linked delivery
// note, else the invoice itself, becomes the row.
//
// On engines that read ahead (DbTable::expectKeys), what the invoices of a window will seek is
// read in parts of the window, in order: per part the invoices' customers, the types of the
// documents their end texts link, the delivery notes' customers and the notes whole. Each
// request goes out while the rows of the parts before are built, so the server reads while
// this side works; an invoice is listed once the requests of its part are out (the seeks take
// what is still on its way).
class InvoiceLister final
{
public:
    InvoiceLister(platform::DbTable &orders,
                  platform::DbTable &link,
                  const SearchTables &tables,
                  const ShippingRowOptions &options,
                  DamagedValueLog &damaged)
        : m_orders(orders)
        , m_link(link)
        , m_endText(orders.fieldByName("Endtext"))
        , m_linkType(link.fieldByName("POT"))
        , m_rows(tables.addresses, tables.km, options)
        , m_heldFields({orders.fieldByName("ID_ORDER").index(),
                        orders.fieldByName("DATE").index(),
                        orders.fieldByName("STATUS").index(),
                        orders.fieldByName("POT").index(),
                        orders.fieldByName("AdressID").index(),
                        m_endText.index()})
        , m_linkFields({m_linkType.index(),
                        link.fieldByName("AdressID").index(),
                        link.fieldByName("ID").index()})
    {
        m_rows.SetDamagedValueLog(&damaged);
        if (const platform::DataSetField *extb = orders.findField("EXTB")) {
            m_extb = m_heldFields.size();
            m_heldFields.push_back(extb->index());
        }
    }
    ~InvoiceLister() { Forget(); }
    InvoiceLister(const InvoiceLister &) = delete;
    InvoiceLister &operator=(const InvoiceLister &) = delete;

    // The fields of the orders that Prepare reads.
    const std::vector<int> &HeldFields() const { return m_heldFields; }
    bool Covers(std::int64_t bookmark) const { return m_covered.count(bookmark) != 0; }

    // In a snapshot the customers read ahead stay true for the whole search: the windows after
    // the first read only those not held yet (the other look-ahead is the window's own).
    void KeepCustomers(bool keep) { m_keepCustomers = keep; }

    // The orders the search has at hand (read by the walk or read ahead by bookmark): the
    // invoices among them to list, whose reads start here. `covered`: the orders this
    // look-ahead was made for.
    void Prepare(std::vector<platform::HeldRecord> held,
                 const SearchBounds &bounds,
                 const std::vector<std::int64_t> &covered)
    {
        ForgetSeeks(!m_keepCustomers);
        m_covered.insert(covered.begin(), covered.end());
        m_held = std::move(held);
        for (const platform::HeldRecord &order : m_held) {
            m_covered.insert(order.bookmark);
            const auto &v = order.values;
            // The walk's own tests decide; a value it cannot read makes the order a candidate.
            if (!passesScan([&] {
                    return InRange(bounds, integerOrZero(v[0]), dateOrZero(v[1]))
                           && listedStatus(integerOrZero(v[2]))
                           && integerOrZero(v[3]) == records::dtRechnung;
                }))
                continue;
            if (m_candidateOf.emplace(order.bookmark, m_candidates.size()).second)
                m_candidates.emplace_back().order = &order;
        }
        if (Steps() > 0)
            Advance();
    }

    // Whether every request of the look-ahead at hand is out.
    bool AllAsked() const { return m_step >= Steps(); }

    // What was read ahead is read again when asked for: at the end of a chunk of work.
    void Forget()
    {
        ForgetSeeks(true);
        m_orders.forgetExpected();
    }

    // The current invoice of the orders; true when it gave a row.
    bool List(std::int64_t number)
    {
        const auto found = m_candidateOf.find(m_orders.bookmark().id);
        const Candidate *candidate = nullptr;
        if (found != m_candidateOf.end()) {
            ReadPartOf(found->second);
            candidate = &m_candidates[found->second];
        }
        // The links of an end text read ahead are not read again.
        if (!candidate || !candidate->linksRead) {
            m_links.clear();
            try {
                m_links = records::TAddInfoLines::LinkedIds(m_endText.asBytes());
            } catch (const std::exception &e) {
                // An unreadable end text links nothing: the invoice itself is the source.
                qCWarning(lcShipping)
                    << "The end text of invoice" << number
                    << "is unreadable, it links no delivery note:" << platform::exceptionText(e);
            }
        }
        const std::vector<int> &links
            = candidate && candidate->linksRead ? candidate->links : m_links;
        platform::DataSet *source = &m_orders;
        const int linkPot = m_linkType.index();
        for (int id : links) {
            // Most linked documents are no delivery notes: their type alone is read, and only
            // the note found is read whole.
            const std::string linked = platform::IntToStr(id);
            const std::optional<platform::FieldValue> linkedType
                = m_link.seekValue(linked, linkPot);
            if (linkedType && mayReadAs(*linkedType, records::dtLieferschein) && m_link.seek(linked)
                && ReadIntegerOf(m_linkType, linked, nullptr) == records::dtLieferschein) {
                source = &m_link;
                break;
            }
        }
        const bool added = m_rows.Add(*source, m_orders);
        SendWhenAnswered();
        return added;
    }

private:
    struct Candidate
    {
        const platform::HeldRecord *order = nullptr;
        std::vector<int> links;
        bool linksRead = false; // the end text was read here
        bool fromNote = false;  // the row comes from a delivery note
    };

    // The requests of a part, in this order: the invoices' customers, the linked documents'
    // types, the notes' customers, the notes whole.
    static constexpr std::size_t kStepsPerPart = 4;
    // A request takes the server a millisecond or more.
    static constexpr std::chrono::microseconds kAskEvery{100};

    static std::size_t PartOf(std::size_t candidate) { return candidate / kCustomerPart; }
    // The requests of the plan: those of every part.
    std::size_t Steps() const
    {
        return PartOf(m_candidates.size() + kCustomerPart - 1) * kStepsPerPart;
    }

    // The requests for the part of candidate `index` and those before are out; until then,
    // what the rows will decode is decoded while the server answers.
    void ReadPartOf(std::size_t index)
    {
        const std::size_t needed = std::min(Steps(), (PartOf(index) + 1) * kStepsPerPart);
        if (m_step >= needed)
            return;
        do {
            m_decoded = DecodeWhileWaiting(m_decoded, AskedFor());
            Advance();
        } while (m_step < needed);
        // The part's last request is on the server, and the first rows will wait for it: the
        // rows' decoding fills that wait too.
        m_decoded = DecodeWhileWaiting(m_decoded, AskedFor());
    }

    // The candidates of the parts whose customers were asked for.
    std::size_t AskedFor() const
    {
        return std::min(m_candidates.size(),
                        (m_step + kStepsPerPart - 1) / kStepsPerPart * kCustomerPart);
    }

    // The next request goes out once the last one is answered.
    void SendWhenAnswered()
    {
        if (m_step < Steps() && Answered())
            Advance();
    }

    // Whether the request out is answered. Asking costs a system call (a look at the socket):
    // not more often than every kAskEvery; in between the answer counts as not there yet.
    bool Answered()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextAsk)
            return false;
        m_nextAsk = now + kAskEvery;
        return m_rows.CustomersArrived() && m_link.expectedArrived();
    }

    // Sends the next request of the plan (taking the one before, which is answered or waited
    // for).
    void Advance()
    {
        const std::size_t from = m_step / kStepsPerPart * kCustomerPart;
        const std::size_t to = std::min(from + kCustomerPart, m_candidates.size());
        switch (m_step++ % kStepsPerPart) {
        case 0: {
            std::vector<platform::FieldValue> customers;
            for (std::size_t i = from; i < to; ++i)
                customers.push_back(m_candidates[i].order->values[4]);
            m_rows.ExpectCustomersSoon(customers);
            // The end texts of the part, read while its customers are on the server.
            m_linkKeys.clear();
            for (std::size_t i = from; i < to; ++i) {
                Candidate &c = m_candidates[i];
                const auto *endText = std::get_if<std::string>(&c.order->values[5]);
                try {
                    c.links = records::TAddInfoLines::LinkedIds(endText ? std::string_view(*endText)
                                                                        : std::string_view());
                    c.linksRead = true;
                } catch (const std::exception &) {
                    // Read again and told when the invoice is listed.
                    continue;
                }
                for (int id : c.links)
                    m_linkKeys.emplace_back(std::int64_t(id));
            }
            break;
        }
        case 1:
            // The type of every linked document (most are no delivery notes).
            m_link.expectKeysSoon(m_linkFields[2], m_linkKeys, m_linkFields, false);
            break;
        case 2: {
            const std::vector<platform::HeldRecord> links
                = m_link.expectKeys(m_linkFields[2], m_linkKeys, m_linkFields, false);
            std::unordered_map<std::int64_t, const platform::HeldRecord *> linked;
            for (const platform::HeldRecord &l : links)
                if (const auto *id = std::get_if<std::int64_t>(&l.values[2]))
                    linked.emplace(*id, &l);
            // The delivery notes' own customers count for the rows built from them.
            std::vector<platform::FieldValue> customers;
            for (std::size_t i = from; i < to; ++i) {
                Candidate &c = m_candidates[i];
                const platform::FieldValue *customer = &c.order->values[4];
                for (std::int64_t id : c.links) {
                    const auto it = linked.find(id);
                    if (it != linked.end()
                        && mayReadAs(it->second->values[0], records::dtLieferschein)) {
                        customer = &it->second->values[1];
                        c.fromNote = true;
                        break;
                    }
                }
                customers.push_back(*customer);
            }
            m_notes.clear();
            for (const platform::HeldRecord &l : links)
                if (mayReadAs(l.values[0], records::dtLieferschein))
                    m_notes.push_back(l.values[2]);
            m_rows.ExpectCustomersSoon(customers);
            break;
        }
        default:
            m_link.expectKeysSoon(m_linkFields[2], m_notes);
            break;
        }
    }

    // Decodes what the rows of the candidates from `from` up to `to` will decode, until the
    // request out is answered; returns where it stopped. Invoices whose row comes from a
    // delivery note are left to the row.
    std::size_t DecodeWhileWaiting(std::size_t from, std::size_t to)
    {
        if (!m_extb)
            return m_candidates.size();
        std::size_t i = from;
        try {
            for (; i < to; ++i) {
                if (Answered())
                    break;
                const Candidate &c = m_candidates[i];
                if (!c.fromNote)
                    m_rows.DecodeAhead(m_orders, c.order->values[*m_extb], c.order->values[4]);
            }
        } catch (const platform::DatabaseError &) {
            // The server failed: the search stops with it, as a row's read would stop it.
            throw;
        } catch (const std::exception &e) {
            // The row decodes it again and tells what fails.
            qCDebug(lcShipping) << "Decoding ahead stopped:" << platform::exceptionText(e);
            return m_candidates.size();
        }
        return i;
    }

    void ForgetSeeks(bool customers)
    {
        m_covered.clear();
        m_candidateOf.clear();
        m_candidates.clear();
        m_held.clear();
        m_step = m_decoded = 0;
        m_link.forgetExpected();
        if (customers)
            m_rows.ForgetCustomers();
    }

    platform::DbTable &m_orders;
    platform::DbTable &m_link;
    const platform::DataSetField &m_endText;
    const platform::DataSetField &m_linkType;
    ShippingRowBuilder m_rows;
    std::vector<int> m_heldFields;
    std::optional<std::size_t> m_extb; // where the orders' "EXTB" stands in them, if they have it
    std::vector<int> m_linkFields;     // type, customer and number of a linked document
    std::unordered_set<std::int64_t> m_covered;
    // The orders of the look-ahead and the invoices to list among them, in the walk's order.
    std::vector<platform::HeldRecord> m_held;
    std::vector<Candidate> m_candidates;
    std::unordered_map<std::int64_t, std::size_t> m_candidateOf; // by bookmark
    std::size_t m_step = 0;                                      // the next request of the plan
    std::size_t m_decoded = 0;
    std::chrono::steady_clock::time_point m_nextAsk;
    std::vector<platform::FieldValue> m_linkKeys; // those of the part whose types are out
    std::vector<platform::FieldValue> m_notes;    // the delivery notes of that part
    std::vector<int> m_links;                     // those of an end text read at listing
    bool m_keepCustomers = false;
};

// Work of at most one chunk between two pumps. With a shared read, the reads of a chunk
// (windows, linked documents, addresses) share one read, which ends before every pump. After
// each step the search ends when the user asked for it.
class ChunkPump final
{
public:
    // `chunkEnds`, when given, runs at the end of each chunk, before the pump: what the chunk
    // read ahead is dropped there (where it may go stale: outside a snapshot).
    ChunkPump(platform::DbConnection *connection,
              const SearchHooks &hooks,
              bool sharedRead,
              std::function<void()> chunkEnds = nullptr)
        : m_connection(sharedRead ? connection : nullptr)
        , m_hooks(hooks)
        , m_chunkEnds(std::move(chunkEnds))
    {
        if (m_connection)
            m_read.emplace(m_connection);
    }
    void Tick()
    {
        // Asked after every step: a flag the pumps set, cheap beside the step.
        if (m_hooks.cancelled && m_hooks.cancelled())
            throw SearchCancelled{};
        if (Clock::now() < m_chunkEnd)
            return;
        if (m_chunkEnds)
            m_chunkEnds();
        m_read.reset();
        if (m_hooks.pump)
            m_hooks.pump();
        if (m_hooks.cancelled && m_hooks.cancelled())
            throw SearchCancelled{};
        if (m_connection)
            m_read.emplace(m_connection);
        m_chunkEnd = Clock::now() + kChunk;
    }

private:
    using Clock = std::chrono::steady_clock;
    platform::DbConnection *m_connection;
    const SearchHooks &m_hooks;
    std::function<void()> m_chunkEnds;
    std::optional<platform::DbReadScope> m_read;
    Clock::time_point m_chunkEnd = Clock::now() + kChunk;
};

// What a chunk of work read ahead is dropped at its end, where another program's post could
// make it stale; in a snapshot it stays true for the whole search, which then sends the same
// requests however long the server takes to answer them.
std::function<void()> forgetAtChunkEnds(InvoiceLister &lister, bool stable)
{
    if (stable)
        return nullptr;
    return [&lister] { lister.Forget(); };
}

} // namespace

void InvoiceSearch::Walk(const SearchBounds &bounds,
                         const SearchTables &tables,
                         const ShippingRowOptions &options,
                         const SearchHooks &hooks)
{
    platform::DbTable &orders = tables.orders;
    platform::DbTable &link = tables.ordersLink;
    // Choosing the index again would read the table's first rows and prepare its reads anew;
    // the walk and the lookups position the tables themselves.
    const auto useIndex = [](platform::DbTable &table, std::string_view name) {
        if (!platform::Cp1252::sameText(table.indexName(), name))
            table.setIndexName(name);
    };
    useIndex(orders, "ID_ORDER");
    useIndex(link, "ID");
    // A date bound keeps few records of the table; without one every record passes (or, with
    // a negative number, none does) and the number walk lists them in its order anyway.
    if (!bounds.numberTest() && (bounds.firstDate != 0 || bounds.lastDate != 0)) {
        ScanByDate(bounds, tables, options, hooks);
        return;
    }
    WalkWindow window(orders);

    // Records outside the number range fail the range test anyway: the walk goes straight to
    // the range on the index and leaves it at its end.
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
                                    : orders.estimatedRecordCount());
    if (nothing)
        return;

    const platform::DataSetField &number = orders.fieldByName("ID_ORDER");
    const platform::DataSetField &date = orders.fieldByName("DATE");
    const platform::DataSetField &status = orders.fieldByName("STATUS");
    const platform::DataSetField &type = orders.fieldByName("POT");

    InvoiceLister lister(orders, link, tables, options, m_damaged);
    lister.KeepCustomers(m_stableReads);
    // The walk re-reads the table in windows and sees other programs' changes: an invoice
    // renumbered while the search runs may come by twice, but is listed once.
    std::unordered_set<std::int64_t> listed;
    if (from) {
        // A soft seek that finds no key at or after the bound leaves the position as it was:
        // the range is empty then.
        orders.seek(platform::IntToStr(first), true);
        // A number that cannot be read sorts behind every number: none is in the range then.
        const std::optional<std::int64_t> found = ReadIntegerOf(number, {}, nullptr);
        if (orders.eof() || found.value_or(0) < first)
            return;
    } else {
        orders.first();
    }
    ChunkPump pump(orders.connection(), hooks, true, forgetAtChunkEnds(lister, m_stableReads));
    while (!orders.eof()) {
        const Tested tested = testOrder(number, date, status, type, m_damaged);
        const std::int64_t numberValue = tested.number;
        // A number that cannot be read sorts behind every number: the walk on the index has
        // not reached the end of the range with it.
        if (before && tested.numberRead && numberValue >= last)
            break;
        ++position;
        if (hooks.progressStep)
            hooks.progressStep(position);

        if (InRange(bounds, numberValue, tested.date) && tested.listed
            && listed.insert(orders.bookmark().id).second) {
            ++m_invoices;
            // The window of orders the walk read holds the next invoices: what they seek is
            // read ahead for them at once.
            if (!lister.Covers(orders.bookmark().id))
                lister.Prepare(orders.recordsAhead(lister.HeldFields(), kWalkWindow), bounds, {});
            if (lister.List(numberValue))
                ++m_rows;
        }
        orders.next();
        pump.Tick();
    }
}

void InvoiceSearch::ScanByDate(const SearchBounds &bounds,
                               const SearchTables &tables,
                               const ShippingRowOptions &options,
                               const SearchHooks &hooks)
{
    platform::DbTable &orders = tables.orders;
    // The bar is sized without counting the table: the scan reads it anyway.
    const int total = hooks.progressStart ? orders.estimatedRecordCount() : -1;
    if (hooks.progressStart)
        hooks.progressStart(total);

    // "DATE" has no index: the orders are read in storage order, which costs the database far
    // less than the order of "ID_ORDER", and only the fields the tests read; the order number
    // comes as the index key, exactly as stored.
    const std::vector<int> fields = {orders.fieldByName("DATE").index(),
                                     orders.fieldByName("STATUS").index(),
                                     orders.fieldByName("POT").index()};
    struct Hit
    {
        platform::DbTable::SqlKey key;
        std::int64_t rowid;
    };

    const platform::DataSetField &number = orders.fieldByName("ID_ORDER");
    const platform::DataSetField &date = orders.fieldByName("DATE");
    const platform::DataSetField &status = orders.fieldByName("STATUS");
    const platform::DataSetField &type = orders.fieldByName("POT");
    InvoiceLister lister(orders, tables.ordersLink, tables, options, m_damaged);
    lister.KeepCustomers(m_stableReads);
    std::optional<ChunkPump> listPump;
    // The invoices are read whole window by window. In a snapshot, where nothing read goes
    // stale, a window is a window of the scan, listed as it comes and dropped once listed, and
    // the next is asked for once the requests of this one are out, so that the server reads it
    // while this one's rows are built.
    std::vector<std::int64_t> ahead;
    const std::size_t listWindow = m_stableReads ? kScanWindow : kWalkWindow;
    // Lists `hits`, in the order of "ID_ORDER"; `scanGoesOn`: they are a window of a scan in
    // that order that goes on, whose next window is asked for ahead here.
    const auto list = [&](const std::vector<Hit> &hits, bool scanGoesOn) {
        if (!listPump)
            listPump.emplace(
                orders.connection(), hooks, true, forgetAtChunkEnds(lister, m_stableReads));
        const auto windowFrom = [&hits, listWindow](std::size_t from) {
            std::vector<std::int64_t> window;
            for (std::size_t a = from; a < hits.size() && window.size() < listWindow; ++a)
                window.push_back(hits[a].rowid);
            return window;
        };
        bool nextAsked = false;
        for (std::size_t h = 0; h < hits.size(); ++h) {
            const Hit &hit = hits[h];
            // The next invoices are read ahead at once, with what they seek.
            if (!lister.Covers(hit.rowid)) {
                if (m_stableReads)
                    orders.forgetBookmarks(ahead);
                ahead = windowFrom(h);
                nextAsked = false;
                lister.Prepare(orders.expectBookmarks(ahead, lister.HeldFields()), bounds, ahead);
            }
            // The scan's next window is asked for once this one's requests are out.
            if (scanGoesOn && !nextAsked && lister.AllAsked()) {
                orders.scanNextSoon(kScanWindow);
                nextAsked = true;
            }
            // Another program may have changed or deleted the invoice since the scan: outside
            // a snapshot it is listed as it stood when read whole (by the scan's first window,
            // or at the start of the chunk of work), when it still passes.
            if (orders.gotoBookmark(platform::Bookmark{hit.rowid})) {
                const Tested tested = testOrder(number, date, status, type, m_damaged);
                if (InRange(bounds, tested.number, tested.date) && tested.listed) {
                    ++m_invoices;
                    if (lister.List(tested.number))
                        ++m_rows;
                }
            }
            listPump->Tick();
        }
    };

    std::vector<Hit> hits;
    {
        platform::DbTable::ScanWindow window;
        // Each window is a read of its own, closed before the bar moves.
        ChunkPump pump(orders.connection(), hooks, false);
        int position = 1;
        const auto keep = [&](platform::DbTable::ScanRecord &record) {
            ++position;
            if (hooks.progressStep)
                hooks.progressStep(position);
            // The date first: it fails for most records, which are then read no further.
            return passesScan([&] {
                       return InRange(
                           bounds.firstDate, bounds.lastDate, dateOrZero(record.value(0)));
                   })
                   && passesScan([&] { return listedStatus(integerOrZero(record.value(1))); })
                   && passesScan(
                       [&] { return integerOrZero(record.value(2)) == records::dtRechnung; });
        };
        // A store that can test the fields itself (exactly as `keep`, since its fields hold
        // only values of their kind) hands over only the records that may pass.
        if (bounds.firstDate >= 0 && bounds.lastDate >= 0) {
            platform::ScanBound dateTest{fields[0], std::nullopt, std::nullopt, {}};
            if (bounds.firstDate > 0)
                dateTest.from = bounds.firstDate;
            if (bounds.lastDate > 0)
                dateTest.before = bounds.lastDate;
            window.storeTests.push_back(dateTest);
        }
        window.storeTests.push_back(
            {fields[1], std::nullopt, std::nullopt, {StatusUnpaid, StatusPaid}});
        window.storeTests.push_back({fields[2], std::nullopt, std::nullopt, {records::dtRechnung}});
        // With the date tested by the store, what it hands over are the invoices to list: the
        // first window reads them whole, so that listing them reads nothing again. In a
        // snapshot the server hands every window over whole and in the order of "ID_ORDER"
        // (reading them so costs it less than reading the invoices again one by one), and each
        // window is listed as it comes.
        window.holdKept = window.storeTests.size() == 3;
        window.indexOrder = window.holdKept && m_stableReads;
        std::int64_t after = 0;
        do {
            if (!orders.scanWindow(after, fields, kScanWindow, keep, window))
                break;
            window.holdKept = window.ordered;
            for (std::size_t r = 0; r < window.size(); ++r)
                hits.push_back({std::move(window.keys[r]), window.rowids[r]});
            // The records the store passed over count for the bar as far as the scan came.
            if (hooks.progressStep)
                for (const double reached = window.through * total; position < reached;)
                    hooks.progressStep(++position);
            after = window.next;
            if (window.ordered) {
                list(hits, window.full);
                hits.clear();
            } else {
                pump.Tick();
            }
        } while (window.full);
        // The bar walks every record, also those the store passed over.
        if (hooks.progressStep)
            while (position <= total)
                hooks.progressStep(++position);
    }
    // The rows come in the order of "ID_ORDER", as a walk on that index lists them.
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return platform::DbTable::indexOrderBefore(a.key, a.rowid, b.key, b.rowid);
    });
    list(hits, false);
}

} // namespace shipping
