// PgTable's plain scan in storage order: a window of a few fields of each record, tested by the
// caller and, where it asks, by the server itself.

#include "platform/tables/DbTable.h"
#include "platform/tables/PgTable.h"
#include "platform/text/Cp1252.h"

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
    // Records kept whole come with every column, the scanned fields among them.
    const bool whole = window.holdKept;
    std::string columns
        = whole ? m_selectList
                : m_recno + ", " + (m_indexField >= 0 ? selected(m_indexField) : "NULL");
    if (!whole)
        for (int f : fields)
            columns += ", " + selected(f);
    Condition bound;
    bound.sql = m_recno + " > ?";
    bound.params.push_back(recnoParam(after));
    // The server's columns hold only values of their kind: the tests it may apply are exact.
    for (const ScanBound &test : window.storeTests) {
        if (test.field < 0 || test.field >= fieldCount())
            continue;
        const FieldKind kind = fieldDefs()[static_cast<std::size_t>(test.field)].kind;
        const bool integer = kind == FieldKind::Integer || kind == FieldKind::AutoInc;
        if (!integer && kind != FieldKind::Float && kind != FieldKind::Currency
            && kind != FieldKind::Date && kind != FieldKind::DateTime)
            continue;
        const std::string value = scanOperand(test.field);
        if (test.from) {
            bound.sql += " AND " + value + " >= ?";
            bound.params.push_back(scanBound(test.field, *test.from));
        }
        if (test.before) {
            bound.sql += " AND " + value + " < ?";
            bound.params.push_back(scanBound(test.field, *test.before));
        }
        if (integer && !test.oneOf.empty()) {
            std::string list = "{";
            for (std::int64_t n : test.oneOf)
                list += (list.size() > 1 ? "," : "") + std::to_string(n);
            bound.sql += " AND " + value + " = ANY(?)";
            bound.params.push_back(PgParam{list + "}", "bigint[]"});
        }
    }
    const Condition all = where(true, {&bound});
    PgResult r = run("SELECT " + columns + " FROM " + m_sqlName + all.sql + " ORDER BY " + m_recno
                         + " LIMIT " + std::to_string(limit),
                     all.params,
                     readingWhat());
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
    return n > 0;
}

} // namespace platform
