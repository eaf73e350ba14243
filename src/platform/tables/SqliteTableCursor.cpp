// The cursor half of SqliteTable: windows of rows by key and positioning.

#include "platform/tables/FilterExpression.h"
#include "platform/tables/SqliteConnection.h"
#include "platform/tables/SqliteTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
// Upper limit for the rows read by a jump to a record number. A smaller window lowers it further,
// for example to 32 rows when the table has memo or blob fields.
constexpr std::size_t kJumpRows = 64;
}

// ---------------------------------------------------------------- reading rows

void SqliteTable::readColumn(sqlite3_stmt *st, int col, FieldKind kind, FieldValue &v)
{
    // Asked before any sqlite3_column_ getter, because a getter that converts the value can make
    // the reported type undefined.
    const int type = sqlite3_column_type(st, col);
    // NULL leaves v untouched, so callers must pass a fresh value; a reused one would keep the
    // previous row's content.
    if (type == SQLITE_NULL)
        return;
    if (type == SQLITE_TEXT && kind != FieldKind::String && kind != FieldKind::Memo
        && kind != FieldKind::Blob) {
        // Text in a number or date column (another tool wrote it; the column's affinity took
        // no number from it): read as the field's kind when it is one in our formats, else
        // kept as the text, so the field's readers raise on it instead of taking 0 (an order
        // number 0, a date 30.12.1899, an amount ",00") and a display shows what is stored.
        std::string text = sqliteColumnUtf8(st, col);
        FieldValue parsed;
        if (fieldValueFromText(kind, text, parsed) && !std::holds_alternative<std::string>(parsed))
            v = std::move(parsed);
        else
            v = std::move(text);
        return;
    }
    switch (kind) {
    case FieldKind::AutoInc:
    case FieldKind::Integer:
        // A fraction in an integer column is rounded, 2.6 becoming 3, where sqlite3_column_int64
        // would cut it to 2.
        if (type == SQLITE_FLOAT)
            v = static_cast<std::int64_t>(std::llround(sqlite3_column_double(st, col)));
        else
            v = sqlite3_column_int64(st, col);
        break;
    case FieldKind::Boolean:
        // Read as a double so that any value other than zero counts as true; as an integer, 0.5
        // would be cut to 0.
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

SqliteTable::Row SqliteTable::readRow(sqlite3_stmt *st) const
{
    // The column numbers follow selectList: fields start at 1 without an index and at 2 with one.
    // Both methods must change together.
    Row row;
    row.rowid = sqlite3_column_int64(st, 0);
    int col = 1;
    if (m_indexField >= 0) {
        // The key keeps the type stored in this row, which may differ from row to row, so that
        // binding it again compares exactly as the sort did.
        row.key.type = sqlite3_column_type(st, 1);
        switch (row.key.type) {
        case SQLITE_INTEGER:
            row.key.i = sqlite3_column_int64(st, 1);
            break;
        case SQLITE_FLOAT:
            row.key.d = sqlite3_column_double(st, 1);
            break;
        // The type alone marks an empty key; boundCondition and bindBound test for it.
        case SQLITE_NULL:
            break;
        default:
            // Text and blob keys are both kept as raw bytes, without conversion to Windows-1252.
            // The type recorded above tells bind which of the two to send back.
            row.key.bytes = sqliteColumnBytes(st, 1);
            break;
        }
        col = 2;
    }
    const auto &defs = fieldDefs();
    // New elements start unset, and readColumn leaves them so for NULL.
    row.values.resize(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i, ++col)
        readColumn(st, col, defs[i].kind, row.values[i]);
    return row;
}

void SqliteTable::bind(SqliteStatement &st, int index, const Param &p) const
{
    // A negative field marks a raw key value, which goes back in the type it was read with and
    // without conversion.
    if (p.field < 0) {
        switch (p.key.type) {
        case SQLITE_INTEGER:
            st.bindInt(index, p.key.i);
            break;
        case SQLITE_FLOAT:
            st.bindDouble(index, p.key.d);
            break;
        case SQLITE_TEXT:
            // These bytes came from the file as they are, so the conversion to UTF-8 done for
            // field values below must not be applied here.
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
        // Memo and blob values are bound as the bytes they hold, while other text is converted to
        // the UTF-8 that the file stores.
        if (kind == FieldKind::Memo || kind == FieldKind::Blob)
            st.bindBlob(index, *s);
        else
            st.bindText(index, Cp1252::toUtf8(*s));
    } else {
        // An unset value becomes NULL. In a condition such as "field = ?" that matches no row, not
        // even one whose field is empty.
        st.bindNull(index);
    }
}

SqliteTable::Condition SqliteTable::where(bool filters,
                                          std::initializer_list<const Condition *> extra) const
{
    return sqlWhere<Condition>(
        filters,
        extra,
        [this](int i) { return columnName(i); },
        [](int field, FieldValue value) {
            // The field number travels with the value so that bind can choose the conversion by
            // the field's kind.
            return Param{field, std::move(value), {}};
        });
}

SqliteTable::Condition SqliteTable::boundCondition(Bound bound, const Row &from) const
{
    // Builds the part of WHERE that starts a read at a known row. Keys may repeat, so position is
    // the pair of key and rowid: with rows (5, 1), (5, 2), (7, 3), reading after (5, 1) goes on
    // with (5, 2), where comparing the key alone would skip it. The number and order of
    // placeholders must match bindBound.
    Condition c;
    if (bound == Bound::None)
        return c;
    SqlKey rowid;
    rowid.type = SQLITE_INTEGER;
    rowid.i = from.rowid;
    const char *op = bound == Bound::After ? ">" : bound == Bound::Before ? "<" : ">=";
    // Without an index the rowid alone is the order and never repeats, so one comparison is
    // enough.
    if (m_indexField < 0) {
        c.sql = std::string("rowid ") + op + " ?";
        c.params.push_back(Param{-1, {}, rowid});
        return c;
    }
    const std::string k = orderKey();
    // Empty keys sort first; a row value comparison with an empty key is never true.
    if (from.key.type == SQLITE_NULL) {
        // Before an empty key there are only empty keys with a smaller rowid. After it come the
        // empty keys with a larger rowid and then all rows that have a key, hence the OR.
        c.sql = bound == Bound::Before
                    ? k + " IS NULL AND rowid < ?"
                    : "(" + k + " IS NULL AND rowid " + op + " ?) OR " + k + " IS NOT NULL";
        c.params.push_back(Param{-1, {}, rowid});
        return c;
    }
    c.sql = "(" + k + ", rowid) " + op + " (?, ?)";
    // Reading backwards from a real key must also reach the empty keys, which the row value
    // comparison leaves out.
    if (bound == Bound::Before)
        c.sql = "(" + c.sql + ") OR " + k + " IS NULL";
    c.params.push_back(Param{-1, {}, from.key});
    c.params.push_back(Param{-1, {}, rowid});
    return c;
}

std::string SqliteTable::orderBy(bool forward) const
{
    // Rowid breaks ties between equal keys, which makes the order total: a window can end in the
    // middle of a run of equal keys and the next one goes on there. Backwards, both parts are
    // DESC, so the order is the exact mirror.
    std::string order = " ORDER BY ";
    if (m_indexField >= 0)
        order += orderKey() + (forward ? ", " : " DESC, ");
    order += forward ? "rowid" : "rowid DESC";
    return order;
}

SqliteStatement &
SqliteTable::windowStatement(bool forward, Bound bound, bool nullKey, bool offset) const
{
    // Packs the shape into one index: 16 for forward, 4 times the bound, 2 for an empty key and 1
    // for an offset. Forward, After, with a key and no offset is 16 + 4 = 20, and the largest is
    // 16 + 12 + 2 + 1 = 31, the last slot of the array. Another Bound value would need a larger
    // array.
    const std::size_t slot = (forward ? 16u : 0u) + static_cast<std::size_t>(bound) * 4u
                             + (nullKey ? 2u : 0u) + (offset ? 1u : 0u);
    SqliteStatement *&st = m_windowStatements[slot];
    if (!st) {
        // Only the shape of the SQL matters here, so the row is a dummy: boundCondition looks at
        // whether the key is NULL, and SQLITE_INTEGER stands for any key that is not. The real
        // values are bound at each use.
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
    // Mirrors boundCondition: the key has a placeholder only when there is an index and the key is
    // not NULL; rowid always has one. index moves on with each value, so the caller can bind LIMIT
    // next.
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
    // Central read of rows in the current order. SQL applies the conditions, limit and offset,
    // except when a record handler is in use: then batches are read and the handler decides on
    // each row here. Rows come back in reading order, so a backward read yields the last record
    // first, and setWindow turns them round.
    checkActive();
    const bool handler = filters && usesHandler();
    // A handler may refuse many rows, so at least a whole window is read per batch: looking for
    // one record with a window of 256 reads 256 rows at a time instead of running a query per row.
    const std::size_t batch = handler ? std::max(limit, windowRows()) : limit;
    // Without filter, link or extra condition the statement of this shape is only bound.
    const bool plain = !extra && !handler && (!filters || (!activeFilter() && !masterRange()));
    std::vector<Row> out;
    // Works on a copy, because the start moves from batch to batch while the caller's row, often
    // one in m_window, must stay as it is.
    Row cursor = from ? *from : Row{};
    // With a handler the offset counts accepted rows, which SQL cannot know, so they are skipped
    // in the loop below. Without one the statement's OFFSET does it.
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
                const Condition b = boundCondition(bound, cursor);
                all = where(filters, {&b, extra});
                std::string tail = " FROM " + m_sqlTable + all.sql + orderBy(forward) + " LIMIT ?";
                if (!handler && offset > 0)
                    tail += " OFFSET ?";
                st = &rowsStatement(tail);
            }
            // Ends with this block, so the statement is free again before a handler can cause
            // another read through the same cached statement.
            SqliteStatement::Use use(*st);
            int n = 1;
            if (plain)
                bindBound(*st, n, bound, cursor);
            // Empty for the plain case, whose bound values were bound just above. The order has to
            // be conditions, LIMIT, OFFSET, as the placeholders stand in the text.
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
        // Compared with what was asked for, not with what was accepted: a short batch means the
        // table has no more rows in this direction.
        const bool exhausted = rows.size() < batch;
        for (Row &r : rows) {
            // The cast is needed because reading is const while acceptRecord, which runs the
            // handler, is not.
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
    // Kept as a member because it is passed at every step; building the text for each row would
    // cost an allocation per row read.
    if (m_readFailure.empty())
        m_readFailure = "Tabelle '" + m_tableName + "' kann nicht gelesen werden";
    return m_readFailure;
}

std::vector<SqliteTable::Row>
SqliteTable::fetchEqual(int fieldIndex, const FieldValue &value, std::size_t limit) const
{
    // Built only when a new statement or the general read needs it, so a lookup with a cached
    // statement makes no SQL text.
    const auto condition = [&] {
        Condition c;
        c.sql = columnName(fieldIndex) + " = ?";
        c.params.push_back(Param{fieldIndex, value, {}});
        return c;
    };
    // Filter, link and handler change the SQL or need the accept loop, so these cases go through
    // fetch. The cached statement below knows nothing of them.
    if (usesHandler() || activeFilter() || masterRange()) {
        const Condition c = condition();
        return fetch(true, Bound::None, nullptr, &c, limit);
    }
    checkActive();
    SqliteStatement *&st = m_equalStatements[fieldIndex];
    if (!st) {
        const Condition c = condition();
        const Condition all = where(false, {&c});
        st = &rowsStatement(" FROM " + m_sqlTable + all.sql + orderBy(true) + " LIMIT ?");
    }
    std::vector<Row> rows;
    SqliteStatement::Use use(*st);
    // Placeholder 1 is the value and 2 the limit, as the tail above is written.
    bind(*st, 1, Param{fieldIndex, value, {}});
    st->bindInt(2, static_cast<std::int64_t>(limit));
    while (st->step(readFailure()) == SQLITE_ROW)
        rows.push_back(readRow(st->get()));
    return rows;
}

std::optional<FieldValue> SqliteTable::seekValue(std::string_view key, int resultField) const
{
    checkActive();
    const FieldKind kind = seekKind(m_tableName, m_indexField);
    fieldKind(m_tableName, resultField);
    FieldValue v;
    // Text that cannot be read as the index field's kind cannot equal any key, so it counts as not
    // found and raises nothing.
    if (!fieldValueFromText(kind, key, v))
        return std::nullopt;
    if (usesHandler() || activeFilter() || masterRange()) {
        // Filters decide by the whole record: read it as the seek does.
        auto rows = fetchEqual(m_indexField, v, 1);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front().values[static_cast<std::size_t>(resultField)]);
    }
    // Cached by result field only, although the text also names the index field and the order.
    // That holds because setIndexName calls forgetStatements. Equal keys are ordered by rowid, so
    // this takes the same record as an exact seek.
    SqliteStatement *&st = m_seekValueStatements[resultField];
    if (!st) {
        st = &statement("SELECT " + columnName(resultField) + " FROM " + m_sqlTable + " WHERE "
                        + columnName(m_indexField) + " = ?" + orderBy(true) + " LIMIT 1");
    }
    SqliteStatement::Use use(*st);
    bind(*st, 1, Param{m_indexField, v, {}});
    if (st->step(readFailure()) != SQLITE_ROW)
        return std::nullopt;
    // Stays unset when the field is NULL. The caller can thus tell a record with an empty field
    // from no record, which is nullopt.
    FieldValue result;
    readColumn(st->get(), 0, fieldDefs()[static_cast<std::size_t>(resultField)].kind, result);
    return result;
}

void SqliteTable::setWindow(std::vector<Row> rows, bool reversed)
{
    // Rows read backwards arrive last first and are turned round, because m_window is ascending.
    // The cursor then stands on the last row, the one next to where the read began; after a
    // forward read it stands on the first.
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    m_window = std::move(rows);
    // Callers pass at least one row and use clearWindow for none, since position 0 would otherwise
    // name a row that does not exist.
    m_pos = reversed ? static_cast<int>(m_window.size()) - 1 : 0;
    // Where the new rows lie is unknown at this point; placeWindow fills the numbers in afterwards
    // when it knows them.
    m_ranks.first.reset();
    m_ranks.after.reset();
    m_ranks.fresh = true;
    // The current record is a pointer into m_window, so any code that replaces or moves the window
    // has to set it again.
    setCurrentRecord(m_window.empty() ? nullptr
                                      : &m_window[static_cast<std::size_t>(m_pos)].values);
}

void SqliteTable::clearWindow()
{
    m_ranks.first.reset();
    m_ranks.after.reset();
    m_window.clear();
    // -1 means no current record: doNext and doPrior then return false, and doRefresh starts from
    // the first record.
    m_pos = -1;
    setCurrentRecord(nullptr);
}

std::optional<SqliteTable::Row> SqliteTable::rowById(std::int64_t rowid, bool filters) const
{
    // Without filter and link the statement is prepared once: a search goes to a bookmark per
    // row it lists.
    if (!filters || (!usesHandler() && !activeFilter() && !masterRange())) {
        checkActive();
        if (!m_rowIdStatement)
            m_rowIdStatement = &rowsStatement(" FROM " + m_sqlTable + " WHERE rowid = ?");
        // Released on every way out, so the one shared statement is ready for the next bookmark.
        // readRow copies the row before that happens.
        SqliteStatement::Use use(*m_rowIdStatement);
        m_rowIdStatement->bindInt(1, rowid);
        if (m_rowIdStatement->step(readFailure()) != SQLITE_ROW)
            return std::nullopt;
        return readRow(m_rowIdStatement->get());
    }
    Condition c;
    c.sql = "rowid = ?";
    SqlKey k;
    k.type = SQLITE_INTEGER;
    k.i = rowid;
    c.params.push_back(Param{-1, {}, k});
    // A rowid is unique, so a limit of 1 is enough. The condition is joined with the filters, so a
    // record they hide is reported as missing.
    auto rows = fetch(true, Bound::None, nullptr, &c, 1, 0, filters);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// ---------------------------------------------------------------- known ranks

SqliteTable::RankStamp SqliteTable::rankStamp() const
{
    // The index is not part of the stamp; changing it resets m_ranks through forgetStatements
    // instead.
    RankStamp stamp;
    {
        SqliteStatement &st = statement("PRAGMA " + m_schema + ".data_version");
        SqliteStatement::Use use(st);
        st.step("Tabelle '" + m_tableName + "' kann nicht gelesen werden");
        stamp.dataVersion = sqlite3_column_int64(st.get(), 0);
    }
    // data_version does not move for this connection's own commits, so they are covered by its
    // change counter, which counts the rows changed in all files attached to the connection. A
    // post to another table also makes the stamp stale, which costs a new count but never a wrong
    // number.
    stamp.changes = sqlite3_total_changes64(m_connection->handle());
    if (auto range = masterRange()) {
        stamp.linked = true;
        stamp.master = range->value;
    }
    return stamp;
}

unsigned SqliteTable::pagerVersion() const
{
    // 0 stands for "not known" and is also returned when the call fails; ranksUsable takes no
    // shortcut on it.
    unsigned version = 0;
    if (sqlite3_file_control(
            m_connection->handle(), m_schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &version)
        != SQLITE_OK)
        return 0;
    return version;
}

bool SqliteTable::ranksUsable(bool quick) const
{
    if (usesHandler())
        return false;
    // A default stamp has data version -1 and never passes here, so the first call always takes a
    // full stamp. The master value is compared as well, because moving the master record changes
    // which rows are visible without any change to the file.
    if (quick && m_ranks.stamp.dataVersion >= 0 && m_ranks.pagerVersion != 0
        && m_ranks.pagerVersion == pagerVersion()
        && m_ranks.stamp.changes == sqlite3_total_changes64(m_connection->handle())) {
        const auto range = masterRange();
        if (range.has_value() == m_ranks.stamp.linked
            && (!range || range->value == m_ranks.stamp.master))
            return true;
    }
    RankStamp now = rankStamp();
    if (!(now == m_ranks.stamp)) {
        // Drops the numbers, the anchors, the spare window and the fresh mark in one go. m_window
        // and the current record stay, so the user's position is not lost, only its number.
        m_ranks = Ranks{};
        m_ranks.stamp = std::move(now);
    }
    m_ranks.pagerVersion = pagerVersion(); // as the pragma's read left it
    return true;
}

// The number of records before the window, either known directly or derived from the end: with
// 1000 records, none after the window and 256 in it, 1000 - 0 - 256 = 744. Valid only after
// ranksUsable has returned true.
std::optional<int> SqliteTable::firstRank() const
{
    if (m_ranks.first)
        return m_ranks.first;
    if (m_ranks.after && m_ranks.count)
        return *m_ranks.count - *m_ranks.after - static_cast<int>(m_window.size());
    return std::nullopt;
}

int SqliteTable::countedRecords() const
{
    if (!m_ranks.count) {
        // When both sides of the window are known, adding them up saves a query over the whole
        // table; otherwise SQL counts. The result is kept until the stamp changes.
        if (m_ranks.first && m_ranks.after)
            m_ranks.count = *m_ranks.first + static_cast<int>(m_window.size()) + *m_ranks.after;
        else
            m_ranks.count = countBefore(nullptr);
    }
    return *m_ranks.count;
}

void SqliteTable::placeWindow(std::vector<Row> rows,
                              bool reversed,
                              std::optional<int> first,
                              std::optional<int> after)
{
    // The old window becomes the spare one only if its place is known. Otherwise the previous
    // spare stays, since its own number still holds.
    if (const auto oldFirst = firstRank(); oldFirst && !m_window.empty()) {
        m_ranks.spare = std::move(m_window);
        m_ranks.spareFirst = *oldFirst;
    }
    const int size = static_cast<int>(rows.size());
    setWindow(std::move(rows), reversed);
    // With the count, one side gives the other: of 1000 records, 256 before a window of 256 leave
    // 1000 - 256 - 256 = 488 after it.
    if (m_ranks.count) {
        if (first && !after)
            after = *m_ranks.count - *first - size;
        else if (after && !first)
            first = *m_ranks.count - *after - size;
    }
    // Set after setWindow, which clears both.
    m_ranks.first = first;
    m_ranks.after = after;
    if (first && !m_window.empty()) {
        // Bounded: a long session of jumps keeps the rows it met most densely near the start.
        if (m_ranks.anchors.size() >= 4096)
            m_ranks.anchors.clear();
        // Both ends of the window are remembered, with rowid and key only, so that later jumps can
        // start there. A window of one row writes the same entry twice.
        for (int i : {0, size - 1}) {
            Row &anchor = m_ranks.anchors[*first + i];
            anchor.rowid = m_window[static_cast<std::size_t>(i)].rowid;
            anchor.key = m_window[static_cast<std::size_t>(i)].key;
        }
    }
}

void SqliteTable::swapSpare()
{
    // Taken before the swap, while m_window is still the old window. Neither m_pos nor the current
    // record is set here, so the caller must set both at once.
    const std::optional<int> first = firstRank();
    std::swap(m_window, m_ranks.spare);
    m_ranks.first = m_ranks.spareFirst;
    m_ranks.after.reset();
    if (m_ranks.count)
        m_ranks.after = *m_ranks.count - m_ranks.spareFirst - static_cast<int>(m_window.size());
    if (first)
        m_ranks.spareFirst = *first;
    else
        m_ranks.spare.clear(); // read by a seek or a search: its place is not known
}

// Reads the window of the record with `target` records before it from the nearest row whose
// position is known, so the read costs the distance from there, not from the first record.
bool SqliteTable::setRecNoRelative(int target)
{
    // target counts from 0, so record number 1 is target 0. Two cases need no read: the target
    // lies in the window or in the spare one. With 256 records before a window of 256, targets 256
    // to 511 are served from memory.
    const int size = static_cast<int>(m_window.size());
    if (const auto first = firstRank(); first && target >= *first && target < *first + size) {
        m_pos = target - *first;
        setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
        return true;
    }
    if (const int spareSize = static_cast<int>(m_ranks.spare.size());
        spareSize > 0 && target >= m_ranks.spareFirst && target < m_ranks.spareFirst + spareSize) {
        swapSpare();
        m_pos = target - *m_ranks.first;
        setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
        return true;
    }

    // A read from a known row must know the file as it is now (a change forgets them all).
    ranksUsable();
    // Taken again because the check above may have dropped the spare window. size stays valid, as
    // the check does not touch m_window.
    const int spareSize = static_cast<int>(m_ranks.spare.size());
    // Targets run from 0 to count - 1. While the count is unknown, a target past the end shows up
    // as an empty read further down.
    if (m_ranks.count && target >= *m_ranks.count)
        return false;
    // The start of the table, or its end when the count is known, or a known row.
    int distance = target;
    bool forward = true;
    Bound bound = Bound::None;
    Row base;
    const auto consider = [&](int rank, const Row &row) {
        // The rows to skip between a known row and the target. From rank 511 to target 600 that is
        // 88, because the read begins with the row after the known one; on the target itself it is
        // 0 and AtOrAfter includes the row.
        const int d = rank == target ? 0 : std::abs(target - rank) - 1;
        if (d < distance) {
            distance = d;
            forward = target >= rank;
            bound = rank == target ? Bound::AtOrAfter : forward ? Bound::After : Bound::Before;
            base.rowid = row.rowid;
            base.key = row.key;
        }
    };
    // Reading backwards without a bound starts at the last record, so of 1000 records target 900
    // has 99 rows to skip. This comes before the known rows are considered, because it leaves
    // bound at None.
    if (m_ranks.count && *m_ranks.count - 1 - target < distance) {
        distance = *m_ranks.count - 1 - target;
        forward = false;
    }
    if (const auto first = firstRank(); first && size > 0) {
        consider(*first, m_window.front());
        consider(*first + size - 1, m_window.back());
    }
    if (spareSize > 0) {
        consider(m_ranks.spareFirst, m_ranks.spare.front());
        consider(m_ranks.spareFirst + spareSize - 1, m_ranks.spare.back());
    }
    // The nearest anchors on either side of the target: the first one at or above it, and the one
    // just before that.
    auto near = m_ranks.anchors.lower_bound(target);
    if (near != m_ranks.anchors.end())
        consider(near->first, near->second);
    if (near != m_ranks.anchors.begin()) {
        --near;
        consider(near->first, near->second);
    }

    // A jump reads about a screen; walking on from there reads whole windows again.
    const int limit = static_cast<int>(std::min(windowRows(), kJumpRows));
    // A grid shows the records after the one it moves to: a read backwards ends a window
    // further on, so that the window starts at the target where the base allows it.
    const int baseRank
        = bound == Bound::None ? (m_ranks.count ? *m_ranks.count : 0) : target + distance + 1;
    // Backwards, the window should end limit - 1 rows past the target. With 1000 records, target
    // 900 and a limit of 64, distance is 99 and 99 - 63 = 36 rows are skipped: the read covers
    // records 963 down to 900.
    const int offset = forward ? distance : std::max(0, distance - (limit - 1));
    auto rows = fetch(forward,
                      bound,
                      bound == Bound::None ? nullptr : &base,
                      nullptr,
                      static_cast<std::size_t>(limit),
                      static_cast<std::size_t>(offset));
    // Forwards this means the target lies past the end. The window and the position have not been
    // touched.
    if (rows.empty())
        return false;
    const int got = static_cast<int>(rows.size());
    if (forward) {
        // The first row read is the target itself. Fewer rows than asked for means that the table
        // ends here, so none come after the window.
        placeWindow(
            std::move(rows), false, target, got < limit ? std::optional<int>(0) : std::nullopt);
        return true;
    }
    const int last = baseRank - 1 - offset;
    const int first = last - got + 1;
    if (first > target || last < target)
        return false; // cannot happen while the stamp holds; nothing moves
    // A short backward read has reached the start of the table, so the window begins at 0.
    placeWindow(std::move(rows), true, got < limit ? 0 : first, std::nullopt);
    // setWindow puts the cursor on the last row after a backward read, but the target is usually
    // further up, so the position is corrected here.
    m_pos = target - *m_ranks.first;
    setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
    return true;
}

// ---------------------------------------------------------------- positioning

bool SqliteTable::doFirst()
{
    // The stamp is taken before the rows are read. If another process commits in between, the next
    // check finds a different stamp and drops the numbers, instead of trusting numbers that belong
    // to an older state.
    const bool ranked = ranksUsable();
    const std::size_t limit = windowRows();
    auto rows = fetch(true, Bound::None, nullptr, nullptr, limit);
    if (rows.empty()) {
        clearWindow();
        return false;
    }
    if (!ranked) {
        setWindow(std::move(rows), false);
        return true;
    }
    // Only a read shorter than the limit proves that the table ends in this window. A table of
    // exactly limit rows leaves the end open until a further read finds nothing.
    const bool all = rows.size() < limit;
    placeWindow(std::move(rows), false, 0, all ? std::optional<int>(0) : std::nullopt);
    return true;
}

bool SqliteTable::doLast()
{
    const bool ranked = ranksUsable();
    const std::size_t limit = windowRows();
    auto rows = fetch(false, Bound::None, nullptr, nullptr, limit);
    if (rows.empty()) {
        clearWindow();
        return false;
    }
    if (!ranked) {
        setWindow(std::move(rows), true);
        return true;
    }
    // Here a short read proves the opposite side: the window reaches back to the first record.
    // That no record follows it is known in either case.
    const bool all = rows.size() < limit;
    placeWindow(std::move(rows), true, all ? std::optional<int>(0) : std::nullopt, 0);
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
    const bool ranked = ranksUsable();
    // Asked for after ranksUsable, which may have just dropped it, and before placeWindow replaces
    // the window it refers to.
    const std::optional<int> oldFirst = ranked ? firstRank() : std::nullopt;
    const int oldSize = static_cast<int>(m_window.size());
    const std::size_t limit = windowRows();
    // Starts from the current row's key and rowid, not from a row number, so records added or
    // deleted before it do not shift the next window. It still works when the row itself has been
    // deleted.
    auto rows
        = fetch(true, Bound::After, &m_window[static_cast<std::size_t>(m_pos)], nullptr, limit);
    if (rows.empty()) {
        // Finding nothing proves that this window ends the table, unless it was read before a
        // change and may lack rows. The cursor stays on the last record.
        if (ranked && m_ranks.fresh)
            m_ranks.after = 0;
        return false;
    }
    if (!ranked) {
        setWindow(std::move(rows), false);
        return true;
    }
    const bool end = rows.size() < limit;
    placeWindow(std::move(rows),
                false,
                oldFirst ? std::optional<int>(*oldFirst + oldSize) : std::nullopt,
                end ? std::optional<int>(0) : std::nullopt);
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
    const bool ranked = ranksUsable();
    // Only a directly known value is used. A derived one is not needed, because placeWindow works
    // it out from the first rank and the count.
    const std::optional<int> oldAfter = ranked ? m_ranks.after : std::nullopt;
    const int oldSize = static_cast<int>(m_window.size());
    const std::size_t limit = windowRows();
    auto rows = fetch(false, Bound::Before, &m_window[0], nullptr, limit);
    if (rows.empty()) {
        // As in doNext, an empty read proves the start only for a window that is still fresh.
        if (ranked && m_ranks.fresh)
            m_ranks.first = 0;
        return false;
    }
    if (!ranked) {
        setWindow(std::move(rows), true);
        return true;
    }
    const std::optional<int> oldFirst = firstRank();
    const int got = static_cast<int>(rows.size());
    // A short read reached the first record, so nothing comes before it. Otherwise the rows lie
    // directly before the old window: from 300 with 256 rows read, the new one starts at 44.
    std::optional<int> first;
    if (rows.size() < limit)
        first = 0;
    else if (oldFirst)
        first = *oldFirst - got;
    placeWindow(std::move(rows),
                true,
                first,
                oldAfter ? std::optional<int>(*oldAfter + oldSize) : std::nullopt);
    return true;
}

bool SqliteTable::doSetRecNo(int recNo)
{
    if (recNo < 1)
        return false;
    // The quick check is enough, because setRecNoRelative makes the full one before it reads from
    // a known row.
    if (ranksUsable(true))
        return setRecNoRelative(recNo - 1);
    // With a record handler, positions are known only by running it from the first record on, so
    // the cost grows with the record number.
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
    // A copy, because setWindow replaces the rows it would otherwise refer to.
    const Row cur = m_window[static_cast<std::size_t>(m_pos)];
    // Starts at the current record itself. If it has been deleted or hidden, the read begins with
    // the next one in order, so the cursor lands there.
    auto rows = fetch(true, Bound::AtOrAfter, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), false);
        return;
    }
    // Nothing at or after the old place: fall back to the last record before it. The window is
    // cleared only when no record is left on either side.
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
                // Rows are recognised by rowid, since keys can repeat. Without a row the walk goes
                // to the end and gives the total.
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
    // Without a row the condition is empty, and the count covers all records the filter and link
    // let through.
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
    Condition c;
    const std::string k = orderKey();
    if (from) {
        // A comparison with NULL is never true, so a lower bound leaves the empty keys out by
        // itself.
        c.sql = k + " >= ?";
        c.params.push_back(Param{m_indexField, *from, {}});
    }
    // With keys NULL, 3, 5 and 8, the range before 5 without a lower bound counts 2 (NULL and 3),
    // and from 3 before 8 also counts 2 (3 and 5).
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
            // Rows from fetch have already passed the handler, so whole batches can be added up.
            n += static_cast<int>(rows.size());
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
    // An aggregate without GROUP BY gives exactly one row, even for an empty table, so there is a
    // column to read after this step.
    st.step("Tabelle '" + m_tableName + "' kann nicht gez\xE4hlt werden");
    return sqlite3_column_int(st.get(), 0);
}

int SqliteTable::recordCount() const
{
    if (!active())
        return 0;
    // Uses the kept count where it can; with a record handler each call walks the table again.
    if (ranksUsable())
        return countedRecords();
    return countBefore(nullptr);
}

int SqliteTable::recNo() const
{
    // 0 means no record, as record numbers start at 1.
    if (!active() || m_pos < 0)
        return 0;
    const Row &current = m_window[static_cast<std::size_t>(m_pos)];
    if (!ranksUsable())
        return countBefore(&current) + 1;
    // Ways to the number, cheapest first: the known place of the window, then the count together
    // with a known end, and last a count of the records before this one.
    if (const auto first = firstRank())
        return *first + m_pos + 1;
    if (m_ranks.fresh && m_ranks.after) {
        countedRecords(); // the end is known: the count places the window
        // firstRank cannot be empty here, because after was tested above and countedRecords has
        // just set the count.
        return *firstRank() + m_pos + 1;
    }
    const int rank = countBefore(&current);
    if (m_ranks.fresh) {
        // The rows of a fresh window follow each other without gaps, so one record's place gives
        // that of the whole window: rank 300 at position 44 puts 256 records before it.
        m_ranks.first = rank - m_pos;
    } else {
        // Only this record's place is known: moves by number start from it.
        Row &anchor = m_ranks.anchors[rank];
        anchor.rowid = current.rowid;
        anchor.key = current.key;
    }
    return rank + 1;
}

Bookmark SqliteTable::doBookmark() const
{
    if (m_pos < 0)
        return {};
    // The rowid does not depend on the index, so a bookmark still finds its record after the order
    // has changed.
    return Bookmark{m_window[static_cast<std::size_t>(m_pos)].rowid};
}

bool SqliteTable::doGotoBookmark(const Bookmark &bookmark)
{
    // Nothing changed since the windows were read (a change forgets the ranks, and with them
    // that the window is fresh): a row in them is served as it is.
    if (ranksUsable(true) && m_ranks.fresh) {
        const auto inWindow = [&](const std::vector<Row> &rows) {
            return std::find_if(
                rows.begin(), rows.end(), [&](const Row &r) { return r.rowid == bookmark.id; });
        };
        auto it = inWindow(m_window);
        if (it == m_window.end() && !m_ranks.spare.empty()
            && inWindow(m_ranks.spare) != m_ranks.spare.end()) {
            // After the swap the row is in m_window, and the search is repeated to get an iterator
            // into it.
            swapSpare();
            it = inWindow(m_window);
        }
        if (it != m_window.end()) {
            m_pos = static_cast<int>(it - m_window.begin());
            setCurrentRecord(&it->values);
            return true;
        }
    }
    auto row = rowById(bookmark.id, true);
    if (!row)
        return false;
    // A window of one row is enough: the next move reads the neighbours from its key. Its record
    // number is unknown until recNo asks for it.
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
    // Only text fields know partial and case-insensitive matches, and these compare with text.
    // Otherwise the options have no effect and value is compared for equality.
    if (kind == FieldKind::String && (options.caseInsensitive || options.partialKey)) {
        std::string wanted(text);
        if (options.caseInsensitive) {
            // tarvo_upper is not an SQLite function and must be registered on the connection. It
            // has to raise letters as Cp1252::upper does, or the two sides of the comparison would
            // not agree.
            column = "tarvo_upper(" + column + ")";
            wanted = Cp1252::upper(wanted);
        }
        if (options.partialKey) {
            // Compares the start of the field only: "Mei" becomes substr(name, 1, 3) = 'Mei' and
            // finds "Meier". The length's placeholder stands before the one for the text, so it
            // must be added first. The column may already be wrapped in tarvo_upper, which
            // combines both options.
            column = "substr(" + column + ", 1, ?)";
            SqlKey len;
            len.type = SQLITE_INTEGER;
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
    // Searches from the first record in the current order, not from the current one. When nothing
    // matches, the cursor stays where it is.
    auto rows = fetch(true, Bound::None, nullptr, &c, 1);
    if (rows.empty())
        return false;
    setWindow(std::move(rows), false);
    return true;
}

bool SqliteTable::doSeek(std::string_view key, bool soft, bool &found)
{
    FieldValue v;
    // Text that does not fit the index field's kind ends the seek without moving, and found is
    // left as the caller set it.
    if (!fieldValueFromText(seekKind(m_tableName, m_indexField), key, v))
        return false;
    std::vector<Row> rows;
    if (soft) {
        Condition c;
        // A soft seek goes to the first key not less than the wanted one and reads a whole window,
        // since walks usually go on from there. Records with an empty key are never reached this
        // way.
        c.sql = orderKey() + " >= ?";
        c.params.push_back(Param{m_indexField, v, {}});
        rows = fetch(true, Bound::None, nullptr, &c, windowRows());
    } else {
        rows = fetchEqual(m_indexField, v, 1);
    }
    // For a soft seek this means that the key lies beyond the last one. The position does not
    // change.
    if (rows.empty())
        return false;
    // A soft seek may land on a larger key: with keys 3 and 7, seeking 5 stops at 7, returns true
    // and sets found to false. Compared before rows is moved into the window.
    found = FilterExpression::compare(rows.front().values[static_cast<std::size_t>(m_indexField)],
                                      FilterExpression::Op::Equal,
                                      v);
    setWindow(std::move(rows), false);
    return true;
}

} // namespace platform
