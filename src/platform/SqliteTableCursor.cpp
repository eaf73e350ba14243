// The cursor and record half of SqliteTable: windows of rows by key, positioning, posts.

#include "platform/Cp1252.h"
#include "platform/FilterExpression.h"
#include "platform/FormatSettings.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteTable.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

std::string columnBytes(sqlite3_stmt *st, int col)
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

std::string columnUtf8(sqlite3_stmt *st, int col)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return p ? Cp1252::fromUtf8(
               std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))))
             : std::string();
}

} // namespace

// ---------------------------------------------------------------- reading rows

SqliteTable::Row SqliteTable::readRow(sqlite3_stmt *st) const
{
    Row row;
    row.rowid = sqlite3_column_int64(st, 0);
    int col = 1;
    if (m_indexField >= 0) {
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
            row.key.bytes = columnBytes(st, 1);
            break;
        }
        col = 2;
    }
    const auto &defs = fieldDefs();
    row.values.resize(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i, ++col) {
        const int type = sqlite3_column_type(st, col);
        if (type == SQLITE_NULL)
            continue;
        FieldValue &v = row.values[i];
        switch (defs[i].kind) {
        case FieldKind::AutoInc:
        case FieldKind::Integer:
            if (type == SQLITE_FLOAT)
                v = static_cast<std::int64_t>(std::llround(sqlite3_column_double(st, col)));
            else
                v = sqlite3_column_int64(st, col);
            break;
        case FieldKind::Boolean:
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
            v = type == SQLITE_BLOB ? columnBytes(st, col) : columnUtf8(st, col);
            break;
        case FieldKind::Blob:
            v = columnBytes(st, col);
            break;
        }
    }
    return row;
}

void SqliteTable::bind(SqliteStatement &st, int index, const Param &p) const
{
    if (p.field < 0) {
        switch (p.key.type) {
        case SQLITE_INTEGER:
            st.bindInt(index, p.key.i);
            break;
        case SQLITE_FLOAT:
            st.bindDouble(index, p.key.d);
            break;
        case SQLITE_TEXT:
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
        if (!c || c->sql.empty())
            continue;
        parts.push_back(c->sql);
        all.params.insert(all.params.end(), c->params.begin(), c->params.end());
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        all.sql += (i ? " AND (" : " WHERE (") + parts[i] + ")";
    return all;
}

SqliteTable::Condition SqliteTable::boundCondition(Bound bound, const Row &from) const
{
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
        c.sql = bound == Bound::Before
                    ? k + " IS NULL AND rowid < ?"
                    : "(" + k + " IS NULL AND rowid " + op + " ?) OR " + k + " IS NOT NULL";
        c.params.push_back(Param{-1, {}, rowid});
        return c;
    }
    c.sql = "(" + k + ", rowid) " + op + " (?, ?)";
    if (bound == Bound::Before)
        c.sql = "(" + c.sql + ") OR " + k + " IS NULL";
    c.params.push_back(Param{-1, {}, from.key});
    c.params.push_back(Param{-1, {}, rowid});
    return c;
}

bool SqliteTable::usesHandler() const
{
    return filtered() && hasFilterRecordHandler();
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
    const std::size_t batch = handler ? std::max(limit, windowRows()) : limit;
    std::string order = " ORDER BY ";
    if (m_indexField >= 0)
        order += orderKey() + (forward ? ", " : " DESC, ");
    order += forward ? "rowid" : "rowid DESC";
    std::vector<Row> out;
    Row cursor = from ? *from : Row{};
    std::size_t skip = offset;
    for (;;) {
        const Condition b = boundCondition(bound, cursor);
        const Condition all = where(filters, {&b, extra});
        std::string sql
            = "SELECT " + selectList() + " FROM " + m_sqlTable + all.sql + order + " LIMIT ?";
        if (!handler && offset > 0)
            sql += " OFFSET ?";
        std::vector<Row> rows;
        {
            SqliteStatement &st = statement(sql);
            SqliteStatement::Use use(st);
            int n = 1;
            for (const Param &p : all.params)
                bind(st, n++, p);
            st.bindInt(n++, static_cast<std::int64_t>(batch));
            if (!handler && offset > 0)
                st.bindInt(n++, static_cast<std::int64_t>(offset));
            while (st.step("Tabelle '" + m_tableName + "' kann nicht gelesen werden") == SQLITE_ROW)
                rows.push_back(readRow(st.get()));
        } // the read is closed before any handler runs
        if (!handler)
            return rows;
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

void SqliteTable::setWindow(std::vector<Row> rows, bool reversed)
{
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    m_window = std::move(rows);
    m_pos = reversed ? static_cast<int>(m_window.size()) - 1 : 0;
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
    auto rows = fetch(true, Bound::AtOrAfter, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), false);
        return;
    }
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
    const Condition b = row ? boundCondition(Bound::Before, *row) : Condition{};
    const Condition all = where(true, {&b});
    SqliteStatement &st = statement("SELECT count(*) FROM " + m_sqlTable + all.sql);
    SqliteStatement::Use use(st);
    int n = 1;
    for (const Param &p : all.params)
        bind(st, n++, p);
    st.step("Tabelle '" + m_tableName + "' kann nicht gez\xE4hlt werden");
    return sqlite3_column_int(st.get(), 0);
}

int SqliteTable::countKeyRange(const std::optional<FieldValue> &from,
                               const std::optional<FieldValue> &before) const
{
    if (!active())
        return 0;
    if (m_indexField < 0)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keinen aktiven Index zum Z\xE4hlen");
    Condition c;
    const std::string k = orderKey();
    if (from) {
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
            if (rows.size() < windowRows())
                break;
            const Row lastRow = rows.back();
            rows = fetch(true, Bound::After, &lastRow, &c, windowRows());
        }
        return n;
    }
    const Condition all = where(true, {&c});
    SqliteStatement &st = statement("SELECT count(*) FROM " + m_sqlTable + all.sql);
    SqliteStatement::Use use(st);
    int n = 1;
    for (const Param &p : all.params)
        bind(st, n++, p);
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
    return countBefore(&m_window[static_cast<std::size_t>(m_pos)]) + 1;
}

Bookmark SqliteTable::doBookmark() const
{
    if (m_pos < 0)
        return {};
    return Bookmark{m_window[static_cast<std::size_t>(m_pos)].rowid};
}

bool SqliteTable::doGotoBookmark(const Bookmark &bookmark)
{
    auto row = rowById(bookmark.id, true);
    if (!row)
        return false;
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
    if (kind == FieldKind::String && (options.caseInsensitive || options.partialKey)) {
        std::string wanted(text);
        if (options.caseInsensitive) {
            column = "tarvo_upper(" + column + ")";
            wanted = Cp1252::upper(wanted);
        }
        if (options.partialKey) {
            column = "substr(" + column + ", 1, ?)";
            SqlKey len;
            len.type = SQLITE_INTEGER;
            len.i = static_cast<std::int64_t>(wanted.size()); // one character per byte
            c.params.push_back(Param{-1, {}, len});
        }
        c.sql = column + " = ?";
        c.params.push_back(Param{fieldIndex, wanted, {}});
    } else {
        c.sql = column + " = ?";
        c.params.push_back(Param{fieldIndex, value, {}});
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
    if (!fieldValueFromText(fieldDefs()[static_cast<std::size_t>(m_indexField)].kind, key, v))
        return false;
    Condition c;
    c.sql = orderKey() + (soft ? " >= ?" : " = ?");
    c.params.push_back(Param{m_indexField, v, {}});
    auto rows = fetch(true, Bound::None, nullptr, &c, soft ? windowRows() : 1);
    if (rows.empty())
        return false;
    found = FilterExpression::compare(rows.front().values[static_cast<std::size_t>(m_indexField)],
                                      FilterExpression::Op::Equal,
                                      v);
    setWindow(std::move(rows), false);
    return true;
}

// ---------------------------------------------------------------- records

DataSet::Record SqliteTable::doEditRecord()
{
    const std::int64_t rowid = m_window.at(static_cast<std::size_t>(m_pos)).rowid;
    auto row = rowById(rowid, false);
    if (!row)
        throw DataSetError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
    m_window[static_cast<std::size_t>(m_pos)] = *row;
    setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
    m_editOriginal = row->values;
    return row->values;
}

void SqliteTable::doPost(Record &buffer, bool inserting, bool)
{
    sqlite3 *db = m_connection->handle();
    const auto &defs = fieldDefs();
    std::int64_t rowid = 0;
    std::vector<Param> params;
    std::string sql;
    if (inserting) {
        std::string cols, marks;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].kind == FieldKind::AutoInc
                && std::holds_alternative<std::monostate>(buffer[i]))
                continue;
            cols += (cols.empty() ? "" : ", ") + columnName(static_cast<int>(i));
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(Param{static_cast<int>(i), buffer[i], {}});
        }
        sql = cols.empty() ? "INSERT INTO " + m_sqlTable + " DEFAULT VALUES"
                           : "INSERT INTO " + m_sqlTable + " (" + cols + ") VALUES (" + marks + ")";
    } else {
        rowid = m_window.at(static_cast<std::size_t>(m_pos)).rowid;
        std::string sets;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (i < m_editOriginal.size() && buffer[i] == m_editOriginal[i])
                continue; // only what changed, so a concurrent change of another field stays
            sets += (sets.empty() ? "" : ", ") + columnName(static_cast<int>(i)) + " = ?";
            params.push_back(Param{static_cast<int>(i), buffer[i], {}});
        }
        if (sets.empty())
            return;
        sql = "UPDATE " + m_sqlTable + " SET " + sets + " WHERE rowid = ?";
        SqlKey k;
        k.type = SQLITE_INTEGER;
        k.i = rowid;
        params.push_back(Param{-1, {}, k});
    }
    {
        SqliteStatement &st = statement(sql);
        SqliteStatement::Use use(st);
        int n = 1;
        for (const Param &p : params)
            bind(st, n++, p);
        st.step("Datensatz kann nicht in Tabelle '" + m_tableName + "' gespeichert werden");
        if (inserting) {
            rowid = sqlite3_last_insert_rowid(db);
        } else if (sqlite3_changes(db) == 0) {
            throw DataSetError(
                "Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
        }
    }
    auto row = rowById(rowid, false);
    if (!row) {
        clearWindow();
        return;
    }
    buffer = row->values;
    std::vector<Row> rows;
    rows.push_back(std::move(*row));
    setWindow(std::move(rows), false);
}

int SqliteTable::doDelete()
{
    const Row cur = m_window.at(static_cast<std::size_t>(m_pos));
    {
        SqliteStatement &st = statement("DELETE FROM " + m_sqlTable + " WHERE rowid = ?");
        SqliteStatement::Use use(st);
        st.bindInt(1, cur.rowid);
        st.step("Datensatz kann nicht aus Tabelle '" + m_tableName + "' gel\xF6scht werden");
    }
    auto rows = fetch(true, Bound::After, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), false);
        return 1;
    }
    rows = fetch(false, Bound::Before, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), true);
        return -1;
    }
    clearWindow();
    return 0;
}

void SqliteTable::doFilterChanged()
{
    // Statements of the old filter are of no further use.
    m_statements.clear();
}

// ---------------------------------------------------------------- raw field read

RawField SqliteTable::readFieldRaw(std::string_view fieldName)
{
    checkActive();
    const DataSetField &f = fieldByName(fieldName);
    if (m_pos < 0)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keinen aktuellen Datensatz");
    if (f.kind() == FieldKind::Blob) {
        // The window holds a blob byte for byte as stored: no second read for it.
        const FieldValue &v
            = m_window[static_cast<std::size_t>(m_pos)].values[static_cast<std::size_t>(f.index())];
        RawField raw;
        raw.type = RawFieldType::Binary;
        if (const auto *bytes = std::get_if<std::string>(&v))
            raw.bytes = *bytes;
        raw.length = raw.bytes.size();
        return raw;
    }
    SqliteStatement &st
        = statement("SELECT " + columnName(f.index()) + " FROM " + m_sqlTable + " WHERE rowid = ?");
    SqliteStatement::Use use(st);
    st.bindInt(1, m_window[static_cast<std::size_t>(m_pos)].rowid);
    if (st.step("Feld '" + f.fieldName() + "' kann nicht gelesen werden") != SQLITE_ROW)
        throw DatabaseError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht",
                            SQLITE_NOTFOUND);
    RawField raw;
    const int type = sqlite3_column_type(st.get(), 0);
    switch (f.kind()) {
    case FieldKind::Memo:
    case FieldKind::Blob:
        raw.type = f.kind() == FieldKind::Memo ? RawFieldType::Memo : RawFieldType::Binary;
        raw.bytes = columnBytes(st.get(), 0);
        raw.length = raw.bytes.size();
        return raw;
    case FieldKind::Date:
        raw.type = RawFieldType::Date;
        raw.length = 12;
        if (type != SQLITE_NULL)
            raw.bytes = DateToStr(sqlite3_column_double(st.get(), 0));
        return raw;
    default: {
        FieldValue v;
        if (type == SQLITE_INTEGER)
            v = sqlite3_column_int64(st.get(), 0);
        else if (type == SQLITE_FLOAT)
            v = sqlite3_column_double(st.get(), 0);
        else if (type != SQLITE_NULL)
            v = type == SQLITE_BLOB ? columnBytes(st.get(), 0) : columnUtf8(st.get(), 0);
        raw.bytes = fieldValueToText(f.kind(), v);
        raw.length
            = f.kind() == FieldKind::String ? static_cast<std::size_t>(f.size()) : raw.bytes.size();
        return raw;
    }
    }
}

} // namespace platform
