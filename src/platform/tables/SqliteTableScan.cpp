// The plain scan of SqliteTable: a few fields of every record in storage order, window by
// window, and the order of an index applied to the records a scan kept.

#include "platform/tables/SqliteTable.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// SQLite's storage classes in the order an index sorts them.
int classRank(int type)
{
    switch (type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

// -1, 0 or 1 for two numbers of either kind, as SQLite compares them: an integer against a
// real exactly, not through a rounded double.
int compareNumbers(const SqlKey &a, const SqlKey &b)
{
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    if (a.type == SQLITE_FLOAT && b.type == SQLITE_FLOAT)
        return a.d < b.d ? -1 : a.d > b.d ? 1 : 0;
    const bool flip = a.type == SQLITE_FLOAT;
    const std::int64_t i = flip ? b.i : a.i;
    const double d = flip ? a.d : b.d;
    int r; // i against d
    if (d >= 9223372036854775808.0)
        r = -1;
    else if (d < -9223372036854775808.0)
        r = 1;
    else {
        const auto whole = static_cast<std::int64_t>(d);
        r = i < whole ? -1 : i > whole ? 1 : (static_cast<double>(whole) < d ? -1 : whole > d);
    }
    return flip ? -r : r;
}

} // namespace

bool indexOrderBefore(const SqlKey &a, std::int64_t rowidA, const SqlKey &b, std::int64_t rowidB)
{
    const int ra = classRank(a.type);
    const int rb = classRank(b.type);
    if (ra != rb)
        return ra < rb;
    int c = 0;
    if (ra == 1) {
        c = compareNumbers(a, b);
    } else if (ra > 1) {
        // Texts compare by their bytes (the index's binary collation), blobs likewise.
        const std::size_t n = std::min(a.bytes.size(), b.bytes.size());
        c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0;
        if (c == 0)
            c = a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size();
    }
    return c != 0 ? c < 0 : rowidA < rowidB;
}

bool SqliteTable::scanWindow(std::int64_t after,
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
    std::string columns = "rowid, " + (m_indexField >= 0 ? orderKey() : std::string("NULL"));
    for (int f : fields)
        columns += ", " + columnName(f);
    Condition bound;
    bound.sql = "rowid > ?";
    SqlKey from;
    from.type = SQLITE_INTEGER;
    from.i = after;
    bound.params.push_back(Param{-1, {}, from});
    const Condition all = where(true, {&bound});
    SqliteStatement &st = statement("SELECT " + columns + " FROM " + m_sqlTable + all.sql
                                    + " ORDER BY rowid LIMIT ?");

    window.rowids.clear();
    window.keys.clear();
    window.read = 0;
    window.next = after;
    window.full = false;
    ScanRecord record;
    record.start(
        [](const void *row, int, int c, FieldKind kind, FieldValue &v) {
            readColumn(static_cast<sqlite3_stmt *>(const_cast<void *>(row)), c + 2, kind, v);
        },
        &kinds);
    std::size_t n = 0;
    {
        SqliteStatement::Use use(st);
        int index = 1;
        for (const Param &p : all.params)
            bind(st, index++, p);
        st.bindInt(index, static_cast<std::int64_t>(limit));
        while (st.step(readFailure()) == SQLITE_ROW) {
            sqlite3_stmt *row = st.get();
            ++n;
            record.moveTo(row, 0);
            // The record number and the key are read only for the records kept (and the
            // record number of the window's last one): most records are not.
            if (keep(record)) {
                window.rowids.push_back(sqlite3_column_int64(row, 0));
                SqlKey &key = window.keys.emplace_back();
                key.type = sqlite3_column_type(row, 1);
                if (key.type == SQLITE_INTEGER)
                    key.i = sqlite3_column_int64(row, 1);
                else if (key.type == SQLITE_FLOAT)
                    key.d = sqlite3_column_double(row, 1);
                else if (key.type != SQLITE_NULL)
                    key.bytes = sqliteColumnBytes(row, 1);
            }
            if (n == limit)
                window.next = sqlite3_column_int64(row, 0);
        }
    }
    window.read = n;
    window.full = n == limit && limit > 0;
    return n > 0;
}

} // namespace platform
