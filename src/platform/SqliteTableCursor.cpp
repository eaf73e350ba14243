// The cursor half of SqliteTable: windows of rows by key and positioning.

#include "platform/Cp1252.h"
#include "platform/FilterExpression.h"
#include "platform/FormatSettings.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteTable.h"

#include <algorithm>
#include <cmath>

namespace platform {

// ---------------------------------------------------------------- reading rows

SqliteTable::Row SqliteTable::readRow(sqlite3_stmt *st) const
{
    // Column 0 is the rowid. With an active index column 1 holds its key and the fields start at
    // 2; otherwise they start at 1. The statement's column list has to keep this order.
    Row row;
    row.rowid = sqlite3_column_int64(st, 0);
    int col = 1;
    if (m_indexField >= 0) {
        // The key keeps the storage class SQLite reports, so bind() can send back the same type
        // and comparisons with the column order it the same way.
        row.key.type = sqlite3_column_type(st, 1);
        switch (row.key.type) {
        case SQLITE_INTEGER:
            row.key.i = sqlite3_column_int64(st, 1);
            break;
        case SQLITE_FLOAT:
            row.key.d = sqlite3_column_double(st, 1);
            break;
        case SQLITE_NULL:
            break;
        default:
            // Text and blob keys both stay raw bytes, with no conversion to Windows-1252; key.type
            // tells bind() which of the two it has.
            row.key.bytes = sqliteColumnBytes(st, 1);
            break;
        }
        col = 2;
    }
    const auto &defs = fieldDefs();
    row.values.resize(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i, ++col) {
        const int type = sqlite3_column_type(st, col);
        // A NULL column leaves the default value made by resize. The loop header still advances
        // col along with i, so the later fields stay aligned.
        if (type == SQLITE_NULL)
            continue;
        FieldValue &v = row.values[i];
        switch (defs[i].kind) {
        case FieldKind::AutoInc:
        case FieldKind::Integer:
            // A real number in an integer field is rounded half away from zero, so 2.5 reads as 3;
            // sqlite3_column_int64 would cut it to 2.
            if (type == SQLITE_FLOAT)
                v = static_cast<std::int64_t>(std::llround(sqlite3_column_double(st, col)));
            else
                v = sqlite3_column_int64(st, col);
            break;
        case FieldKind::Boolean:
            // Read as a double so that a fraction counts as true: 0.5 gives 1, where an integer
            // read would give 0.
            v = std::int64_t(sqlite3_column_double(st, col) != 0);
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Date:
        case FieldKind::DateTime:
            v = sqlite3_column_double(st, col);
            break;
        case FieldKind::String:
        case FieldKind::Memo:
            // Texts are UTF-8; a memo stored as bytes holds Windows-1252 (or binary) as it is.
            v = type == SQLITE_BLOB ? sqliteColumnBytes(st, col) : sqliteColumnUtf8(st, col);
            break;
        case FieldKind::Blob:
            v = sqliteColumnBytes(st, col);
            break;
        }
    }
    return row;
}

void SqliteTable::bind(SqliteStatement &st, int index, const Param &p) const
{
    // A negative field marks a raw key or rowid that goes back to SQLite as it is. Otherwise
    // p.value is a program value, and the kind of its field decides how strings are converted.
    if (p.field < 0) {
        switch (p.key.type) {
        case SQLITE_INTEGER:
            st.bindInt(index, p.key.i);
            break;
        case SQLITE_FLOAT:
            st.bindDouble(index, p.key.d);
            break;
        case SQLITE_TEXT:
            // These bytes are as readRow() got them; passing them through Cp1252::toUtf8 would
            // encode non-ASCII characters a second time.
            st.bindText(index, p.key.bytes);
            break;
        case SQLITE_BLOB:
            st.bindBlob(index, p.key.bytes);
            break;
        default:
            st.bindNull(index);
            break;
        }
        return;
    }
    const FieldKind kind = fieldDefs()[static_cast<std::size_t>(p.field)].kind;
    if (const auto *i = std::get_if<std::int64_t>(&p.value))
        st.bindInt(index, *i);
    else if (const auto *d = std::get_if<double>(&p.value))
        st.bindDouble(index, *d);
    else if (const auto *s = std::get_if<std::string>(&p.value)) {
        // Memo and blob values are bound byte for byte; other strings go from Windows-1252 to
        // UTF-8.
        if (kind == FieldKind::Memo || kind == FieldKind::Blob)
            st.bindBlob(index, *s);
        else
            st.bindText(index, Cp1252::toUtf8(*s));
    } else {
        st.bindNull(index);
    }
}

SqliteTable::Condition SqliteTable::where(bool filters,
                                          std::initializer_list<const Condition *> extra) const
{
    // Conditions and parameters are collected in one common order: filter, master link, then the
    // extras. The placeholders are unnamed and bound by position, so changing the order of one
    // without the other would bind values to the wrong columns.
    Condition all;
    std::vector<std::string> parts;
    if (filters) {
        if (const FilterExpression *f = activeFilter()) {
            std::string sql;
            std::vector<std::pair<int, FieldValue>> params;
            f->appendSql(sql, params, [this](int i) { return columnName(i); });
            parts.push_back(sql);
            for (auto &[field, value] : params)
                all.params.push_back(Param{field, std::move(value), {}});
        }
        if (auto range = masterRange()) {
            parts.push_back(columnName(range->fieldIndex) + " = ?");
            all.params.push_back(Param{range->fieldIndex, range->value, {}});
        }
    }
    for (const Condition *c : extra) {
        // Null and empty conditions add nothing, so callers can pass the empty result for
        // Bound::None or an absent extra without checking.
        if (!c || c->sql.empty())
            continue;
        parts.push_back(c->sql);
        all.params.insert(all.params.end(), c->params.begin(), c->params.end());
    }
    // Each part gets its own parentheses because it may contain OR: "a OR b" and "c" become "
    // WHERE (a OR b) AND (c)". With no parts the text stays empty.
    for (std::size_t i = 0; i < parts.size(); ++i)
        all.sql += (i ? " AND (" : " WHERE (") + parts[i] + ")";
    return all;
}

SqliteTable::Condition SqliteTable::boundCondition(Bound bound, const Row &from) const
{
    // Selects the rows on one side of `from` in the order that orderBy() produces. The rowid
    // settles ties between equal keys, so both methods have to change together.
    Condition c;
    if (bound == Bound::None)
        return c;
    SqlKey rowid;
    rowid.type = SQLITE_INTEGER;
    rowid.i = from.rowid;
    const char *op = bound == Bound::After ? ">" : bound == Bound::Before ? "<" : ">=";
    if (m_indexField < 0) {
        c.sql = std::string("rowid ") + op + " ?";
        c.params.push_back(Param{-1, {}, rowid});
        return c;
    }
    const std::string k = orderKey();
    // Empty keys sort first; a row value comparison with an empty key is never true.
    if (from.key.type == SQLITE_NULL) {
        // Before an empty-key row there can only be other empty keys with a smaller rowid. After
        // it come the empty keys with a larger rowid and then every row that has a key.
        c.sql = bound == Bound::Before
                    ? k + " IS NULL AND rowid < ?"
                    : "(" + k + " IS NULL AND rowid " + op + " ?) OR " + k + " IS NOT NULL";
        c.params.push_back(Param{-1, {}, rowid});
        return c;
    }
    // Row values compare from left to right: after key 5 and rowid 12 come (5, 13) and (6, 1), but
    // not (5, 11). Rows sharing a key are thus neither repeated nor skipped at a window's edge.
    c.sql = "(" + k + ", rowid) " + op + " (?, ?)";
    // Empty keys lie before every real key, but the comparison yields NULL for them, so they have
    // to be added by name. The other directions rightly leave them out.
    if (bound == Bound::Before)
        c.sql = "(" + c.sql + ") OR " + k + " IS NULL";
    c.params.push_back(Param{-1, {}, from.key});
    c.params.push_back(Param{-1, {}, rowid});
    return c;
}

bool SqliteTable::usesHandler() const
{
    // While this holds, SQL alone cannot decide which rows belong to the table, so offsets and
    // counts are worked out by walking rows.
    return filtered() && hasFilterRecordHandler();
}

std::string SqliteTable::orderBy(bool forward) const
{
    std::string order = " ORDER BY ";
    // The rowid makes the order total, and it turns round together with the key. Reading backwards
    // is therefore the exact mirror of reading forwards, which setWindow() relies on when it
    // reverses rows.
    if (m_indexField >= 0)
        order += orderKey() + (forward ? ", " : " DESC, ");
    order += forward ? "rowid" : "rowid DESC";
    return order;
}

SqliteStatement &
SqliteTable::windowStatement(bool forward, Bound bound, bool nullKey, bool offset) const
{
    // Packs the statement's shape into an index: direction is worth 16, the bound 4 per step, an
    // empty key 2 and an offset 1. Forward, a bound of value 1, an empty key and no offset give 16
    // + 4 + 2 = 22.
    const std::size_t slot = (forward ? 16u : 0u) + static_cast<std::size_t>(bound) * 4u
                             + (nullKey ? 2u : 0u) + (offset ? 1u : 0u);
    // The cached text contains the table name and the order of the active index, so an entry holds
    // good only while m_sqlTable and m_indexField stay the same.
    SqliteStatement *&st = m_windowStatements[slot];
    if (!st) {
        // Only whether the key is empty changes the SQL text, so a dummy row serves to build it.
        // The real key and rowid are bound on each use by bindBound().
        Row shape;
        shape.key.type = nullKey ? SQLITE_NULL : SQLITE_INTEGER;
        const Condition b = boundCondition(bound, shape);
        const Condition all = where(false, {&b});
        st = &rowsStatement(" FROM " + m_sqlTable + all.sql + orderBy(forward) + " LIMIT ?"
                            + (offset ? " OFFSET ?" : ""));
    }
    return *st;
}

// Binds what boundCondition's placeholders stand for, in their order.
void SqliteTable::bindBound(SqliteStatement &st, int &index, Bound bound, const Row &from) const
{
    if (bound == Bound::None)
        return;
    // An empty key has no placeholder of its own, as boundCondition() writes IS NULL for it; then
    // only the rowid is bound.
    if (m_indexField >= 0 && from.key.type != SQLITE_NULL)
        bind(st, index++, Param{-1, {}, from.key});
    st.bindInt(index++, from.rowid);
}

std::vector<SqliteTable::Row> SqliteTable::fetch(bool forward,
                                                 Bound bound,
                                                 const Row *from,
                                                 const Condition *extra,
                                                 std::size_t limit,
                                                 std::size_t offset,
                                                 bool filters) const
{
    checkActive();
    const bool handler = filters && usesHandler();
    // The handler may refuse rows, so at least a window's worth is read at a time. With a limit of
    // 1 and a window of 50, one query brings 50 candidates.
    const std::size_t batch = handler ? std::max(limit, windowRows()) : limit;
    // Without filter, link or extra condition the statement of this shape is only bound.
    const bool plain = !extra && !handler && (!filters || (!activeFilter() && !masterRange()));
    std::vector<Row> out;
    Row cursor = from ? *from : Row{};
    // Used only with a handler, where the offset must count accepted rows: an offset of 4 drops
    // the first four that the handler lets through.
    std::size_t skip = offset;
    for (;;) {
        std::vector<Row> rows;
        rows.reserve(std::min<std::size_t>(batch, 4096));
        {
            Condition all;
            SqliteStatement *st = nullptr;
            if (plain) {
                st = &windowStatement(forward, bound, cursor.key.type == SQLITE_NULL, offset > 0);
            } else {
                // Rebuilt on each pass, because both the cursor and the bound may have changed
                // since the last batch.
                const Condition b = boundCondition(bound, cursor);
                all = where(filters, {&b, extra});
                std::string tail = " FROM " + m_sqlTable + all.sql + orderBy(forward) + " LIMIT ?";
                // With a handler the offset stays out of the SQL, which would also count rows the
                // handler refuses.
                if (!handler && offset > 0)
                    tail += " OFFSET ?";
                st = &rowsStatement(tail);
            }
            SqliteStatement::Use use(*st);
            // SQLite numbers parameters from 1. The order is that of the text: conditions first,
            // then LIMIT, then OFFSET. On the plain path `all` is empty and bindBound() supplies
            // the condition's values instead.
            int n = 1;
            if (plain)
                bindBound(*st, n, bound, cursor);
            for (const Param &p : all.params)
                bind(*st, n++, p);
            st->bindInt(n++, static_cast<std::int64_t>(batch));
            if (!handler && offset > 0)
                st->bindInt(n++, static_cast<std::int64_t>(offset));
            while (st->step(readFailure()) == SQLITE_ROW)
                rows.push_back(readRow(st->get()));
        } // the read is closed before any handler runs
        if (!handler)
            return rows;
        // A batch shorter than requested means the table has no further rows in this direction.
        const bool exhausted = rows.size() < batch;
        for (Row &r : rows) {
            if (!const_cast<SqliteTable *>(this)->acceptRecord(r.values, false))
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(std::move(r));
            if (out.size() >= limit)
                return out;
        }
        if (exhausted || rows.empty())
            return out;
        cursor = rows.back();
        bound = forward ? Bound::After : Bound::Before;
    }
}

const std::string &SqliteTable::readFailure() const
{
    // Built on first use and kept, since the reading loops ask for it at every step.
    if (m_readFailure.empty())
        m_readFailure = "Tabelle '" + m_tableName + "' kann nicht gelesen werden";
    return m_readFailure;
}

std::vector<SqliteTable::Row>
SqliteTable::fetchEqual(int fieldIndex, const FieldValue &value, std::size_t limit) const
{
    const auto condition = [&] {
        Condition c;
        c.sql = columnName(fieldIndex) + " = ?";
        c.params.push_back(Param{fieldIndex, value, {}});
        return c;
    };
    // A filter, link or handler changes the SQL or the set of accepted rows, so these cases take
    // the general path through fetch(). Only the bare query is cached, one statement per field.
    if (usesHandler() || activeFilter() || masterRange()) {
        const Condition c = condition();
        return fetch(true, Bound::None, nullptr, &c, limit);
    }
    checkActive();
    SqliteStatement *&st = m_equalStatements[fieldIndex];
    if (!st) {
        const Condition c = condition();
        const Condition all = where(false, {&c});
        // Ordered like the windows, so with a limit of 1 the first match in the active order is
        // returned.
        st = &rowsStatement(" FROM " + m_sqlTable + all.sql + orderBy(true) + " LIMIT ?");
    }
    std::vector<Row> rows;
    SqliteStatement::Use use(*st);
    bind(*st, 1, Param{fieldIndex, value, {}});
    st->bindInt(2, static_cast<std::int64_t>(limit));
    while (st->step(readFailure()) == SQLITE_ROW)
        rows.push_back(readRow(st->get()));
    return rows;
}

void SqliteTable::setWindow(std::vector<Row> rows, bool reversed)
{
    // A backward read delivers the nearest row first. Reversing puts the window back in ascending
    // order, and the current row becomes the last one, nearest to where the read began.
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    m_window = std::move(rows);
    m_pos = reversed ? static_cast<int>(m_window.size()) - 1 : 0;
    // The current record points into m_window, so it must be set anew whenever the window is
    // replaced. The callers here use clearWindow() rather than pass an empty list.
    setCurrentRecord(m_window.empty() ? nullptr
                                      : &m_window[static_cast<std::size_t>(m_pos)].values);
}

void SqliteTable::clearWindow()
{
    m_window.clear();
    m_pos = -1;
    setCurrentRecord(nullptr);
}

std::optional<SqliteTable::Row> SqliteTable::rowById(std::int64_t rowid, bool filters) const
{
    Condition c;
    c.sql = "rowid = ?";
    SqlKey k;
    k.type = SQLITE_INTEGER;
    k.i = rowid;
    c.params.push_back(Param{-1, {}, k});
    // With `filters` true, a row that exists but is hidden by the filter, master link or handler
    // counts as not found.
    auto rows = fetch(true, Bound::None, nullptr, &c, 1, 0, filters);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// ---------------------------------------------------------------- positioning

bool SqliteTable::doFirst()
{
    auto rows = fetch(true, Bound::None, nullptr, nullptr, windowRows());
    if (rows.empty()) {
        clearWindow();
        return false;
    }
    setWindow(std::move(rows), false);
    return true;
}

bool SqliteTable::doLast()
{
    auto rows = fetch(false, Bound::None, nullptr, nullptr, windowRows());
    if (rows.empty()) {
        clearWindow();
        return false;
    }
    setWindow(std::move(rows), true);
    return true;
}

bool SqliteTable::doNext()
{
    if (m_pos < 0)
        return false;
    if (m_pos + 1 < static_cast<int>(m_window.size())) {
        ++m_pos;
        setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
        return true;
    }
    // The window is used up, so the next one starts just after its last row and that first new row
    // becomes current. At the end of the table nothing is replaced and the current row stays.
    auto rows = fetch(
        true, Bound::After, &m_window[static_cast<std::size_t>(m_pos)], nullptr, windowRows());
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false);
    return true;
}

bool SqliteTable::doPrior()
{
    if (m_pos < 0)
        return false;
    if (m_pos > 0) {
        --m_pos;
        setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
        return true;
    }
    // The mirror of doNext(): reads backwards from the first row of the window and lands on the
    // row directly before it.
    auto rows = fetch(false, Bound::Before, &m_window[0], nullptr, windowRows());
    if (rows.empty())
        return false;
    setWindow(std::move(rows), true);
    return true;
}

bool SqliteTable::doSetRecNo(int recNo)
{
    if (recNo < 1)
        return false;
    // Record numbers start at 1, so record 5 skips four rows. A number past the end returns false
    // and leaves the position alone.
    auto rows = fetch(
        true, Bound::None, nullptr, nullptr, windowRows(), static_cast<std::size_t>(recNo - 1));
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false);
    return true;
}

void SqliteTable::doRefresh()
{
    if (m_pos < 0) {
        doFirst();
        return;
    }
    const Row cur = m_window[static_cast<std::size_t>(m_pos)];
    // Looks up the old key and rowid again: the same row if it is still there, otherwise the next
    // one after its place.
    auto rows = fetch(true, Bound::AtOrAfter, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), false);
        return;
    }
    // Nothing is left at or after the old place, so the last row before it becomes current; if
    // there is none either, the table is empty.
    rows = fetch(false, Bound::Before, &cur, nullptr, windowRows());
    if (rows.empty())
        clearWindow();
    else
        setWindow(std::move(rows), true);
}

int SqliteTable::countBefore(const Row *row) const
{
    if (usesHandler()) {
        // The handler decides row by row: count by walking.
        int n = 0;
        std::vector<Row> rows = fetch(true, Bound::None, nullptr, nullptr, windowRows());
        while (!rows.empty()) {
            // Counts until `row` turns up, so the result is the number of accepted rows ahead of
            // it. A null row never matches, and the walk counts them all.
            for (const Row &r : rows) {
                if (row && r.rowid == row->rowid)
                    return n;
                ++n;
            }
            if (rows.size() < windowRows())
                break;
            const Row lastRow = rows.back();
            rows = fetch(true, Bound::After, &lastRow, nullptr, windowRows());
        }
        return n;
    }
    // Without a row the condition is empty and where() drops it, which leaves the count of the
    // whole filtered table.
    const Condition b = row ? boundCondition(Bound::Before, *row) : Condition{};
    return countWhere(where(true, {&b}));
}

int SqliteTable::countKeyRange(const std::optional<FieldValue> &from,
                               const std::optional<FieldValue> &before) const
{
    if (!active())
        return 0;
    if (m_indexField < 0)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keinen aktiven Index zum Z\xE4hlen");
    // The range includes `from` and excludes `before`: 10 and 20 count the keys from 10 up to, but
    // not including, 20. If both are absent, every row counts.
    Condition c;
    const std::string k = orderKey();
    if (from) {
        // A comparison with an empty key is never true, so a lower bound leaves the empty keys
        // out.
        c.sql = k + " >= ?";
        c.params.push_back(Param{m_indexField, *from, {}});
    }
    if (before) {
        // Empty keys sort first: without a lower bound they belong to the range.
        c.sql += c.sql.empty() ? "(" + k + " IS NULL OR " + k + " < ?)" : " AND " + k + " < ?";
        c.params.push_back(Param{m_indexField, *before, {}});
    }
    if (usesHandler()) {
        // The handler decides row by row: count by walking the range.
        int n = 0;
        std::vector<Row> rows = fetch(true, Bound::None, nullptr, &c, windowRows());
        while (!rows.empty()) {
            n += static_cast<int>(rows.size());
            // fetch() returns fewer than a full window only when the rows have run out.
            if (rows.size() < windowRows())
                break;
            const Row lastRow = rows.back();
            rows = fetch(true, Bound::After, &lastRow, &c, windowRows());
        }
        return n;
    }
    return countWhere(where(true, {&c}));
}

int SqliteTable::countWhere(const Condition &all) const
{
    SqliteStatement &st = statement("SELECT count(*) FROM " + m_sqlTable + all.sql);
    SqliteStatement::Use use(st);
    int n = 1;
    for (const Param &p : all.params)
        bind(st, n++, p);
    // An aggregate without GROUP BY yields exactly one row, even for an empty table, so a single
    // step is enough.
    st.step("Tabelle '" + m_tableName + "' kann nicht gez\xE4hlt werden");
    return sqlite3_column_int(st.get(), 0);
}

int SqliteTable::recordCount() const
{
    if (!active())
        return 0;
    return countBefore(nullptr);
}

int SqliteTable::recNo() const
{
    if (!active() || m_pos < 0)
        return 0;
    // Two rows ahead make this record 3; without a current row the result above is 0.
    return countBefore(&m_window[static_cast<std::size_t>(m_pos)]) + 1;
}

Bookmark SqliteTable::doBookmark() const
{
    if (m_pos < 0)
        return {};
    // The rowid alone identifies the row, so a bookmark does not depend on the window or its
    // position.
    return Bookmark{m_window[static_cast<std::size_t>(m_pos)].rowid};
}

bool SqliteTable::doGotoBookmark(const Bookmark &bookmark)
{
    auto row = rowById(bookmark.id, true);
    if (!row)
        return false;
    // The window holds just this row. The next move in either direction finds itself at the edge
    // and fetches the neighbours from there.
    std::vector<Row> rows;
    rows.push_back(std::move(*row));
    setWindow(std::move(rows), false);
    return true;
}

bool SqliteTable::doBookmarkValid(const Bookmark &bookmark) const
{
    return rowById(bookmark.id, true).has_value();
}

bool SqliteTable::doLocate(int fieldIndex,
                           const FieldValue &value,
                           std::string_view text,
                           LocateOptions options)
{
    Condition c;
    const FieldKind kind = fieldDefs()[static_cast<std::size_t>(fieldIndex)].kind;
    std::string column = columnName(fieldIndex);
    // Both options apply to string fields only; for every other kind they are ignored and the
    // typed value is compared for equality.
    if (kind == FieldKind::String && (options.caseInsensitive || options.partialKey)) {
        std::string wanted(text);
        if (options.caseInsensitive) {
            column = "tarvo_upper(" + column + ")";
            // Both sides are put in upper case, the column in SQL and the search text here, so the
            // two conversions have to agree on every letter.
            wanted = Cp1252::upper(wanted);
        }
        if (options.partialKey) {
            column = "substr(" + column + ", 1, ?)";
            SqlKey len;
            len.type = SQLITE_INTEGER;
            // substr counts characters, so the length is taken before bind() converts to UTF-8:
            // "M\xFC" is two bytes here but three in UTF-8. Its placeholder comes first in the
            // text, so its parameter is added before the wanted string.
            len.i = static_cast<std::int64_t>(wanted.size()); // one character per byte
            c.params.push_back(Param{-1, {}, len});
        }
        c.sql = column + " = ?";
        c.params.push_back(Param{fieldIndex, wanted, {}});
    } else {
        auto rows = fetchEqual(fieldIndex, value, 1);
        if (rows.empty())
            return false;
        setWindow(std::move(rows), false);
        return true;
    }
    auto rows = fetch(true, Bound::None, nullptr, &c, 1);
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false);
    return true;
}

bool SqliteTable::doSeek(std::string_view key, bool soft, bool &found)
{
    if (m_indexField < 0)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keinen aktiven Index zum Suchen");
    FieldValue v;
    // Text that does not convert to the index field's kind finds nothing; `found` is then left as
    // it was.
    if (!fieldValueFromText(fieldDefs()[static_cast<std::size_t>(m_indexField)].kind, key, v))
        return false;
    std::vector<Row> rows;
    if (soft) {
        Condition c;
        // Lands on the first key at or above the wanted one. With keys 10 and 20, a soft search
        // for 15 stops at 20 and returns true, while `found` becomes false.
        c.sql = orderKey() + " >= ?";
        c.params.push_back(Param{m_indexField, v, {}});
        rows = fetch(true, Bound::None, nullptr, &c, windowRows());
    } else {
        // Only an equal key will do, and one row is enough; later moves fetch its neighbours.
        rows = fetchEqual(m_indexField, v, 1);
    }
    if (rows.empty())
        return false;
    found = FilterExpression::compare(rows.front().values[static_cast<std::size_t>(m_indexField)],
                                      FilterExpression::Op::Equal,
                                      v);
    setWindow(std::move(rows), false);
    return true;
}

} // namespace platform
