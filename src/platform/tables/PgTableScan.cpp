// PgTable's plain scan in storage order: a window of a few fields of each record, tested by the
// caller and, where it asks, by the server itself.

#include "platform/tables/DbTable.h"
#include "platform/tables/PgTable.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <atomic>

namespace platform {

std::string pgNumberText(double d);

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
    Condition bound;
    bound.sql = m_recno + " > ?";
    bound.params.push_back(recnoParam(after));
    const Condition all = where(true, {&bound, &tests});
    const std::string order = " ORDER BY " + m_recno;

    // Inside a snapshot the windows after the first come from one cursor: the server plans
    // the scan once instead of once per window, and nothing it reads changes meanwhile.
    PgResult r;
    const std::uint64_t snapshot = m_connection->snapshotNumber();
    const Condition rest = where(true, {&tests});
    std::string query = columns + rest.sql;
    for (const PgParam &p : rest.params)
        query += '\x1f' + p.value.value_or("\x1e") + '\x1f' + p.type;
    const std::string fetch = "FETCH FORWARD " + std::to_string(limit) + " FROM ";
    if (m_scan && snapshot != 0 && m_scan->snapshot == snapshot && m_scan->next == after
        && after != 0 && m_scan->query == query) {
        r = m_connection->exec(fetch + m_scan->name, {}, readingWhat(), true);
    } else if (snapshot != 0 && !whole) {
        static std::atomic<std::uint64_t> cursors{0};
        m_scan = ScanCursor{"tarvo_scan_" + std::to_string(++cursors), query, snapshot, after};
        run("DECLARE " + m_scan->name + " NO SCROLL CURSOR FOR SELECT " + columns + " FROM "
                + m_sqlName + all.sql + order,
            all.params,
            readingWhat());
        r = m_connection->exec(fetch + m_scan->name, {}, readingWhat(), true);
    } else {
        m_scan.reset();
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
    window.through = 1;
    if (window.full) {
        const std::int64_t top = r.integer(n - 1, topColumn);
        window.through = top > 0 ? std::min(1.0, double(window.next) / double(top)) : 1.0;
    }
    if (m_scan)
        m_scan->next = window.next;
    return n > 0;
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
        const std::string value = column(test.field);
        if (test.from) {
            add(value, " >= ?", *test.from <= 0);
            tests.params.push_back(PgParam{pgNumberText(*test.from), "double precision"});
        }
        if (test.before) {
            add(value, " < ?", *test.before > 0);
            tests.params.push_back(PgParam{pgNumberText(*test.before), "double precision"});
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
