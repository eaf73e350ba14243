// PgTable's plain scan in storage order: a window of a few fields of each record, tested by the
// caller and, where it asks, by the server itself.

#include "platform/tables/DbTable.h"
#include "platform/tables/PgTable.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

SqlKey keyOfValue(const FieldValue &v)
{
    SqlKey key;
    if (const auto *i = std::get_if<std::int64_t>(&v)) {
        key.type = KeyInteger;
        key.i = *i;
    } else if (const auto *d = std::get_if<double>(&v)) {
        key.type = KeyFloat;
        key.d = *d;
    } else if (const auto *s = std::get_if<std::string>(&v)) {
        key.type = KeyText;
        key.bytes = Cp1252::toUtf8(*s); // the server's byte order is that of UTF-8
    }
    return key;
}

// A row of the answer as the scan's record reads it: its scanned fields follow the record
// number and the index key, or stand in the whole record read.
struct ScanSource
{
    const PgTable *table;
    const PgResult *result;
    const std::vector<int> *fields;
    const std::vector<FieldValue> *whole;
};

} // namespace

bool PgTable::scanWindow(std::int64_t after,
                         const std::vector<int> &fields,
                         std::size_t limit,
                         const ScanTest &keep,
                         ScanWindow &window) const
{
    checkActive();
    checkScannable(m_tableName);
    std::vector<FieldKind> kinds;
    for (int f : fields)
        kinds.push_back(fieldKind(m_tableName, f));
    // Records kept whole come with every column, the scanned fields among them; last comes
    // the highest record number, which tells how far the scan has come.
    const bool whole = window.holdKept;
    std::string columns
        = whole ? m_selectList
                : m_recno + ", " + (m_indexField >= 0 ? selected(m_indexField) : "NULL");
    if (!whole)
        for (int f : fields)
            columns += ", " + selected(f);
    columns += ", (SELECT max(" + m_recno + ") FROM " + m_sqlName + ")";
    const int topColumn = whole ? fieldCount() + 1 : static_cast<int>(fields.size()) + 2;
    const Condition tests = storeTests(window.storeTests);
    // Inside a snapshot the windows after the first come from one cursor: the server plans
    // the scan once instead of once per window, and nothing it reads changes meanwhile. There
    // the records kept whole may come in the order of the index, each window after the last.
    const std::uint64_t snapshot = m_connection->snapshotNumber();
    const bool ordered = window.indexOrder && whole && snapshot != 0 && m_indexField >= 0;
    const std::string order = ordered ? orderBy(true) : " ORDER BY " + m_recno;
    const Condition rest = where(true, {&tests});
    std::string query = columns + rest.sql + order;
    for (const PgParam &p : rest.params)
        query += '\x1f' + p.value.value_or("\x1e") + '\x1f' + p.type;
    const bool continues = m_scan && snapshot != 0 && m_scan->snapshot == snapshot
                           && m_scan->next == after && after != 0 && m_scan->query == query;
    // Where the window starts: after a record number, or in the index's order after the last
    // record of the window before.
    Condition bound;
    if (!ordered) {
        bound.sql = m_recno + " > ?";
        bound.params.push_back(recnoParam(after));
    } else if (after != 0) {
        if (!continues)
            throw DataSetError(
                "Tabelle '" + m_tableName
                + "': ein Durchlauf in Indexfolge geht nur vom Fenster davor weiter");
        bound = boundCondition(Bound::After, m_scan->last);
    }
    const Condition all = where(true, {&bound, &tests});
    PgResult r;
    const std::string fetch = "FETCH FORWARD " + std::to_string(limit) + " FROM ";
    if (continues && !m_scan->name.empty()) {
        std::optional<PgResult> ahead = takeScanSoon(limit);
        r = ahead ? std::move(*ahead)
                  : m_connection->exec(fetch + m_scan->name, {}, readingWhat(), true);
    } else if (snapshot != 0 && (!whole || continues)) {
        static std::atomic<std::uint64_t> cursors{0};
        dropScanSoon();
        m_scan = ScanCursor{"tarvo_scan_" + std::to_string(++cursors),
                            query,
                            snapshot,
                            after,
                            Row(),
                            0,
                            0,
                            nullptr};
        run("DECLARE " + m_scan->name + " NO SCROLL CURSOR FOR SELECT " + columns + " FROM "
                + m_sqlName + all.sql + order,
            all.params,
            readingWhat());
        r = m_connection->exec(fetch + m_scan->name, {}, readingWhat(), true);
    } else {
        // The first window alone: most scans end with it.
        dropScanSoon();
        m_scan = ScanCursor{std::string(), query, snapshot, after, Row(), 0, 0, nullptr};
        r = run("SELECT " + columns + " FROM " + m_sqlName + all.sql + order + " LIMIT "
                    + std::to_string(limit),
                all.params,
                readingWhat());
    }
    window.rowids.clear();
    window.keys.clear();
    window.next = after;
    ScanSource source{this, &r, &fields, nullptr};
    ScanRecord record;
    record.start(
        [](const void *row, int rowIndex, int c, FieldKind, FieldValue &v) {
            const auto &s = *static_cast<const ScanSource *>(row);
            const int field = (*s.fields)[static_cast<std::size_t>(c)];
            if (s.whole)
                v = (*s.whole)[static_cast<std::size_t>(field)];
            else
                s.table->readValue(*s.result, rowIndex, c + 2, field, v);
        },
        &kinds);
    std::vector<Row> kept;
    const int n = r.rows();
    if (ordered && n > 0)
        m_scan->last = readRow(r, n - 1);
    for (int i = 0; i < n; ++i) {
        std::optional<Row> read;
        if (whole) {
            read = readRow(r, i);
            source.whole = &read->values;
        }
        record.moveTo(&source, i);
        if (keep(record)) {
            window.rowids.push_back(r.integer(i, 0));
            FieldValue key;
            if (read && m_indexField >= 0)
                key = read->values[static_cast<std::size_t>(m_indexField)];
            else if (m_indexField >= 0)
                readValue(r, i, 1, m_indexField, key);
            window.keys.push_back(keyOfValue(key));
            if (read)
                kept.push_back(std::move(*read));
        }
        if (static_cast<std::size_t>(i + 1) == limit)
            window.next = r.integer(i, 0);
    }
    if (whole)
        holdBookmarked(std::move(kept));
    window.read = static_cast<std::size_t>(n);
    window.full = static_cast<std::size_t>(n) == limit && limit > 0;
    window.ordered = ordered;
    window.through = 1;
    if (window.full && ordered) {
        window.through = 0; // the index's order tells nothing of how far the scan came
    } else if (window.full) {
        const std::int64_t top = r.integer(n - 1, topColumn);
        window.through = top > 0 ? std::min(1.0, double(window.next) / double(top)) : 1.0;
    }
    if (m_scan)
        m_scan->next = window.next;
    // An index-ordered scan that goes on opens its cursor now, so that the next window can be
    // asked for ahead.
    if (ordered && window.full && m_scan->name.empty()) {
        static std::atomic<std::uint64_t> cursors{0};
        m_scan->name = "tarvo_ordered_" + std::to_string(++cursors);
        const Condition from = boundCondition(Bound::After, m_scan->last);
        const Condition next = where(true, {&from, &tests});
        run("DECLARE " + m_scan->name + " NO SCROLL CURSOR FOR SELECT " + columns + " FROM "
                + m_sqlName + next.sql + order,
            next.params,
            readingWhat());
    }
    return n > 0;
}

void PgTable::scanNextSoon(std::size_t limit)
{
    if (!m_scan || m_scan->name.empty() || m_scan->request != 0
        || m_scan->snapshot != m_connection->snapshotNumber())
        return;
    auto answer = std::make_shared<std::optional<PgResult>>();
    m_scan->answer = answer;
    m_scan->soonLimit = limit;
    // Taken when the connection sends its next request, or by the next window.
    m_scan->request
        = m_connection->send("FETCH FORWARD " + std::to_string(limit) + " FROM " + m_scan->name,
                             {},
                             readingWhat(),
                             [this, answer] {
                                 *answer = m_connection->receive();
                                 return std::function<void()>();
                             });
}

std::optional<PgResult> PgTable::takeScanSoon(std::size_t limit) const
{
    if (!m_scan || m_scan->request == 0)
        return std::nullopt;
    const bool wanted = m_scan->soonLimit == limit;
    if (!wanted) {
        // Another size: the cursor moved on by the window asked for, which is lost.
        dropScanSoon();
        throw DataSetError("Tabelle '" + m_tableName
                           + "': ein vorab gelesenes Fenster passt nicht");
    }
    if (m_connection->awaits(m_scan->request))
        *m_scan->answer = m_connection->receive();
    std::optional<PgResult> answer = std::move(*m_scan->answer);
    m_scan->request = 0;
    m_scan->answer.reset();
    // Gone with the connection: the fetch is sent again, and reports it.
    return answer;
}

void PgTable::dropScanSoon() const
{
    if (!m_scan || m_scan->request == 0)
        return;
    if (m_connection->awaits(m_scan->request))
        m_connection->dropPending();
    m_scan->request = 0;
    m_scan->answer.reset();
}

PgTable::Condition PgTable::storeTests(const std::vector<ScanBound> &bounds) const
{
    // The server's columns hold only values of their kind: the tests it may apply are exact.
    // An empty field reads as 0; each test names the column itself (never through coalesce),
    // so the server plans with the column's statistics.
    Condition tests;
    const auto add = [&tests](const std::string &value, const char *test, bool orEmpty) {
        if (!tests.sql.empty())
            tests.sql += " AND ";
        tests.sql += orEmpty ? "(" + value + test + " OR " + value + " IS NULL)" : value + test;
    };
    for (const ScanBound &test : bounds) {
        if (test.field < 0 || test.field >= fieldCount())
            continue;
        const FieldKind kind = fieldDefs()[static_cast<std::size_t>(test.field)].kind;
        const bool integer = kind == FieldKind::Integer || kind == FieldKind::AutoInc;
        if (!integer && kind != FieldKind::Float && kind != FieldKind::Currency
            && kind != FieldKind::Date && kind != FieldKind::DateTime)
            continue;
        const std::string value = scanOperand(test.field);
        if (test.from) {
            add(value, " >= ?", *test.from <= 0);
            tests.params.push_back(scanBound(test.field, *test.from));
        }
        if (test.before) {
            add(value, " < ?", *test.before > 0);
            tests.params.push_back(scanBound(test.field, *test.before));
        }
        if (integer && !test.oneOf.empty()) {
            std::string list = "{";
            for (std::int64_t n : test.oneOf)
                list += (list.size() > 1 ? "," : "") + std::to_string(n);
            add(value,
                " = ANY(?)",
                std::find(test.oneOf.begin(), test.oneOf.end(), 0) != test.oneOf.end());
            tests.params.push_back(PgParam{list + "}", "bigint[]"});
        }
    }
    return tests;
}

} // namespace platform
