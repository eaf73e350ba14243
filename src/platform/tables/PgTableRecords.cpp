// The definition, opening and writes of PgTable.

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgColumnTypes.h"
#include "platform/tables/PgTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Turns the server's catalog into what the rest of PgTable works with, and makes the changes to
// tables, indexes and records. readSchema runs at every opening and fills the field definitions,
// the index list, the quoted names and the select list, from which the later statements are built.
// Edits and deletes take their record from m_window at m_pos, and a write replaces the window with
// the stored record. doEditRecord leaves the values it read in m_editOriginal, and doPost compares
// against them to find what changed. An insert that brings its own record numbers sets
// m_numbersGiven, which doClose settles.
constexpr const char *kHiddenRecno = "_recno";
constexpr int kConstraint = 19;
constexpr int kNotFound = 12;
constexpr int kMismatch = 20;

// createTable stores this word as the column's comment, and readSchema hands the comment to
// pgFieldFromColumn beside the column's type. An empty result means that no comment is written.
std::string kindComment(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Date:
        return "DATE";
    case FieldKind::DateTime:
        return "DATETIME";
    case FieldKind::Memo:
        return "MEMO";
    default:
        return {};
    }
}

// The longest name the server keeps (in its UTF-8 bytes); it cuts longer ones.
constexpr std::size_t kServerNameBytes = 63;

// The suite's name of an index on the server: index names there are shared by all tables of a
// schema.
std::string suiteIndexName(const std::string &table, std::string_view index)
{
    return table + "." + std::string(index);
}

// An index's name on the server: the suite's name, or, where the server would cut it (two long
// names would then meet), its start and a hash of the whole name; such an index carries the
// suite's name as its comment.
std::string serverIndexName(const std::string &table, std::string_view index)
{
    const std::string full = suiteIndexName(table, index);
    // The limit counts UTF-8 bytes while the name is held in Cp1252, so an umlaut counts as two
    // and the euro sign as three.
    if (Cp1252::toUtf8(full).size() <= kServerNameBytes)
        return full;
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (const char c : full) {
        // Without the cast, a character above 0x7F would be sign-extended where char is signed,
        // and the same index would get another name there.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    std::string tail = "~";
    // Eight hex digits, highest first, so the tail with its "~" is always 9 bytes long.
    for (int shift = 28; shift >= 0; shift -= 4)
        tail += "0123456789abcdef"[(hash >> shift) & 0xF];
    std::string name;
    // Counting starts with the tail, which leaves 54 bytes for the start of the name: an ASCII
    // name of 70 characters keeps its first 54. A character that no longer fits is left out whole,
    // so none is cut inside its UTF-8 bytes.
    std::size_t bytes = tail.size();
    for (const char c : full) {
        bytes += Cp1252::toUtf8(std::string_view(&c, 1)).size();
        if (bytes > kServerNameBytes)
            break;
        name += c;
    }
    return name + tail;
}

} // namespace

void PgTable::readSchema()
{
    // The name is matched without regard to case, so tables that differ only in case can all
    // answer. Sorting by relname keeps each one's columns together, in column order. System
    // columns (attnum below 1) and dropped ones are left out.
    PgResult cols
        = m_connection->exec("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                             "coalesce(col_description(c.oid, a.attnum), ''), a.attidentity <> '' "
                             "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                             "WHERE c.relkind IN ('r', 'p') AND c.relnamespace = "
                             "current_schema()::regnamespace AND lower(c.relname) = lower($1) "
                             "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum",
                             {PgParam{DbConnection::bareTableName(m_tableName), "text"}},
                             "Tabelle '" + m_tableName
                                 + "' \xF6"
                                   "ffnen");
    if (cols.rows() == 0)
        throw DatabaseError("Tabelle '" + DbConnection::bareTableName(m_tableName)
                                + "' fehlt auf dem Datenbankserver",
                            14);
    // Names come in UTF-8, as every text of the connection.
    const std::string_view realUtf8 = cols.text(0, 0);
    const std::string real = Cp1252::fromUtf8(realUtf8);
    std::vector<FieldDef> defs;
    m_types.clear();
    m_recno.clear();
    m_recnoField = -1;
    // Only the first table found is read: the loop ends where the next table's name begins.
    for (int i = 0; i < cols.rows() && cols.text(i, 0) == realUtf8; ++i) {
        std::string name = Cp1252::fromUtf8(cols.text(i, 1));
        const std::string type = Cp1252::fromUtf8(cols.text(i, 2));
        // The hidden number is no field. Skipping it before both lists grow keeps m_types and the
        // field definitions in step, so one index serves both.
        if (name == kHiddenRecno) {
            m_recno = PgConnection::quote(name);
            continue;
        }
        std::optional<FieldDef> def
            = pgFieldFromColumn(name, type, std::string(cols.text(i, 3)), cols.text(i, 4) == "t");
        // Read as a text, a date or number of another type would be empty or never match.
        if (!def)
            throw DatabaseError("Tabelle '" + real + "': das Feld '" + name
                                    + "' hat auf dem Datenbankserver den Typ " + type
                                    + ", den das Programm nicht lesen kann",
                                kMismatch);
        // Taken before the push, so defs.size() is the position this field is about to get. Only
        // the first AutoInc field counts.
        if (def->kind == FieldKind::AutoInc && m_recnoField < 0)
            m_recnoField = static_cast<int>(defs.size());
        defs.push_back(std::move(*def));
        m_types.push_back(pgParamType(type));
    }
    // A hidden number column takes precedence; without one the AutoInc field numbers the records.
    // A table with neither is refused, since updates and deletes find their record by this number.
    if (m_recno.empty()) {
        if (m_recnoField < 0)
            throw DatabaseError(
                "Tabelle '" + real + "' hat auf dem Datenbankserver keine Datensatznummer", 1);
        m_recno = PgConnection::quote(defs[static_cast<std::size_t>(m_recnoField)].name);
    }
    m_sqlName = PgConnection::quote(real);
    // Only the first column of an index is looked at. An index that begins with an expression has
    // 0 in indkey[0], matches no column and so does not appear. The table is asked for by its
    // exact name, as found above.
    PgResult idx = m_connection->exec(
        "SELECT ic.relname, i.indisunique, a.attname, "
        "coalesce(obj_description(ic.oid, 'pg_class'), '') FROM pg_index i "
        "JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0] "
        "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = $1 "
        "ORDER BY ic.relname",
        {PgParam{real, "text"}},
        "Indizes der Tabelle '" + real + "' lesen");
    m_indexes.clear();
    for (int i = 0; i < idx.rows(); ++i) {
        std::string name = Cp1252::fromUtf8(idx.text(i, 0));
        const std::string prefix = real + ".";
        // A name the server would have cut has the suite's name as its comment.
        if (const std::string comment = Cp1252::fromUtf8(idx.text(i, 3));
            comment.size() > prefix.size()
            && Cp1252::sameText(std::string_view(comment).substr(0, prefix.size()), prefix))
            name = comment;
        // "Kunden.Name" on table "Kunden" becomes "Name"; an index without the prefix keeps its
        // full name. The prefix is tested before the ending, so "Kunden.x_pkey" stays in the list
        // as "x_pkey" while "Kunden_pkey" is skipped.
        if (name.size() > prefix.size() && Cp1252::sameText(name.substr(0, prefix.size()), prefix))
            name.erase(0, prefix.size());
        else if (name.size() > 5 && name.substr(name.size() - 5) == "_pkey")
            continue; // the record number's own key
        const std::string field = Cp1252::fromUtf8(idx.text(i, 2));
        // The hidden column is not among the fields, so an index led by it could not be resolved
        // to a field when it is chosen.
        if (field == kHiddenRecno)
            continue;
        m_indexes.push_back(IndexDef{name, field, idx.text(i, 1) == "t"});
    }
    // Has to come before the loops below, which go by fieldCount() and fieldDefs().
    setFieldDefs(std::move(defs));
    m_reads.clear();
    for (int f = 0; f < fieldCount(); ++f) {
        const auto i = static_cast<std::size_t>(f);
        // One entry per field, in field order. Dates are read as numbers like Float and Currency,
        // and a Memo or Blob goes by its column type: bytea as bytes, anything else as text.
        switch (fieldDefs()[i].kind) {
        case FieldKind::AutoInc:
        case FieldKind::Integer:
            m_reads.push_back(ValueRead::Integer);
            break;
        case FieldKind::Boolean:
            m_reads.push_back(ValueRead::Boolean);
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Date:
        case FieldKind::DateTime:
            m_reads.push_back(ValueRead::Real);
            break;
        case FieldKind::String:
            m_reads.push_back(ValueRead::Text);
            break;
        case FieldKind::Memo:
        case FieldKind::Blob:
            m_reads.push_back(m_types[i] == "bytea" ? ValueRead::Bytes : ValueRead::Text);
            break;
        }
    }
    // The record number is column 0 and field f is column f + 1. Code that reads a whole row
    // relies on this order.
    m_selectList = m_recno;
    for (int f = 0; f < fieldCount(); ++f)
        m_selectList += ", " + selected(f);
}

void PgTable::doOpen()
{
    checkOpen();
    readSchema();
    m_indexField = -1;
    if (!m_indexName.empty()) {
        // A name set while the table was closed is checked only here, against the indexes just
        // read; an unknown one makes the opening fail.
        const auto it = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &d) {
            return Cp1252::sameText(d.name, m_indexName);
        });
        if (it == m_indexes.end())
            throw DataSetError("Index '" + m_indexName + "' nicht gefunden");
        m_indexField = fieldByName(it->field).index();
    }
    // One Memo or Blob field is enough to lower the window from 256 records to 32, so fewer of
    // these possibly large values are held at once.
    m_windowSize = 256;
    for (const FieldDef &d : fieldDefs())
        if (d.kind == FieldKind::Memo || d.kind == FieldKind::Blob)
            m_windowSize = 32;
}

void PgTable::doClose()
{
    clearWindow();
    forgetExpected();
    // Only inserts that brought their own numbers leave the server's sequence behind; otherwise
    // there is nothing to set.
    if (!m_numbersGiven || m_recnoField < 0)
        return;
    // Cleared before the statement runs, so a failure here is not repeated at the next close.
    m_numbersGiven = false;
    const std::string what = "Tabelle '" + m_tableName
                             + "' abschlie\xDF"
                               "en";
    lockReported(
        [&] {
            // After setval the sequence goes on with the next number: with 120 as the highest, the
            // next record gets 121. An empty table gives a null maximum, and the WHERE then leaves
            // the sequence alone. pg_get_serial_sequence reads its first argument as an
            // identifier, hence the quoted table name, but takes the column name literally, hence
            // the plain one.
            return m_connection->exec(
                "SELECT setval(pg_get_serial_sequence($1, $2), m) FROM (SELECT max(" + m_recno
                    + ") AS m FROM " + m_sqlName + ") s WHERE m IS NOT NULL",
                {PgParam{m_sqlName, "text"},
                 PgParam{fieldDefs()[static_cast<std::size_t>(m_recnoField)].name, "text"}},
                what);
        },
        what);
}

void PgTable::setIndexName(std::string_view name)
{
    if (!active()) {
        m_indexName = std::string(name);
        return;
    }
    // Looked up before either member changes, so an exception here leaves the old order in force.
    const int field = indexField(m_indexes, name);
    m_indexName = std::string(name);
    m_indexField = field;
    noteContentChanged(); // the records come in another order
    first();
}

void PgTable::createTable(const std::vector<FieldDef> &fields)
{
    checkOpen();
    const std::string bare = DbConnection::bareTableName(m_tableName);
    if (bare.empty())
        throw DataSetError("Tabelle ohne Namen kann nicht angelegt werden");
    if (fields.empty())
        throw DataSetError("Tabelle '" + bare + "' braucht mindestens ein Feld");
    if (!m_connection->findTable(bare).empty())
        throw DatabaseError("Tabelle '" + bare + "' existiert bereits", kConstraint);
    // An AutoInc field serves as the record number; without one the table gets the hidden column,
    // which readSchema looks for at opening.
    const bool autoInc = std::any_of(fields.begin(), fields.end(), [](const FieldDef &f) {
        return f.kind == FieldKind::AutoInc;
    });
    std::string sql = "CREATE TABLE " + PgConnection::quote(bare) + " (";
    if (!autoInc)
        sql += PgConnection::quote(kHiddenRecno)
               + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ";
    bool firstAutoInc = true;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Works on a copy because a second AutoInc field is created as a plain Integer: only the
        // first one can number the records.
        FieldDef def = fields[i];
        if (def.kind == FieldKind::AutoInc && !firstAutoInc)
            def.kind = FieldKind::Integer;
        if (def.kind == FieldKind::AutoInc)
            firstAutoInc = false;
        sql += (i ? ", " : "") + PgConnection::quote(def.name) + " " + columnType(def);
    }
    sql += ")";
    // The table and its comments come at once or not at all.
    const bool own = !m_connection->inTransaction();
    // Inside a transaction of the caller nothing is begun, committed or rolled back here; the
    // exception passes on and the caller decides.
    if (own)
        m_connection->beginTransaction();
    try {
        m_connection->exec(sql, {}, "Tabelle '" + bare + "' anlegen");
        for (const FieldDef &def : fields) {
            const std::string comment = kindComment(def.kind);
            // The comment is one of the fixed words of kindComment, so it can stand between quotes
            // without escaping.
            if (!comment.empty())
                m_connection->exec("COMMENT ON COLUMN " + PgConnection::quote(bare) + "."
                                       + PgConnection::quote(def.name) + " IS '" + comment + "'",
                                   {},
                                   "Tabelle '" + bare + "' anlegen");
        }
        if (own)
            m_connection->commit();
    } catch (...) {
        if (own)
            m_connection->rollback();
        throw;
    }
}

void PgTable::addIndex(std::string_view name, std::string_view fieldName, unsigned options)
{
    checkActive();
    const DataSetField &f = fieldByName(fieldName);
    // IndexPrimary gives a unique index too, not a primary key.
    const bool unique = (options & (IndexUnique | IndexPrimary)) != 0;
    // Without its surrounding quotes m_sqlName is the server's spelling of the table, which may
    // differ in case from m_tableName. readSchema builds its prefix from the same spelling.
    const std::string real = m_sqlName.substr(1, m_sqlName.size() - 2);
    // In the windows' order: empty keys first, then by record number (its second column), so
    // a window reads its rows off the index without sorting the rest of the table.
    const std::string serverName = serverIndexName(real, name);
    const std::string what = "Index '" + std::string(name) + "' anlegen";
    // A unique index leaves out the record number: with it every pair would differ and equal keys
    // would be let in.
    const std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX "
                            + PgConnection::quote(serverName) + " ON " + m_sqlName + " ("
                            + compared(f.index()) + " NULLS FIRST" + (unique ? "" : ", " + m_recno)
                            + ")";
    const std::string suiteName = suiteIndexName(real, name);
    lockReported(
        [&] {
            if (serverName == suiteName)
                return m_connection->exec(sql, {}, what);
            // The index and the comment that names it come at once or not at all.
            std::string quoted;
            // COMMENT takes a literal and no parameter, so single quotes in the name are doubled
            // by hand.
            for (const char c : suiteName)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            const bool own = !m_connection->inTransaction();
            if (own)
                m_connection->beginTransaction();
            try {
                m_connection->exec(sql, {}, what);
                PgResult comment = m_connection->exec(
                    "COMMENT ON INDEX " + PgConnection::quote(serverName) + " IS '" + quoted + "'",
                    {},
                    what);
                if (own)
                    m_connection->commit();
                return comment;
            } catch (...) {
                if (own)
                    m_connection->rollback();
                throw;
            }
        },
        what);
    // Reached only when the server has made the index. It is listed under the suite's name, so
    // setIndexName can find it without reopening the table.
    m_indexes.push_back(IndexDef{std::string(name), f.fieldName(), unique});
}

TableEngine::Record PgTable::doEditRecord()
{
    const std::int64_t recno = m_window.at(static_cast<std::size_t>(m_pos)).recno;
    // The record is read again by its number, since the window may hold older values.
    auto row = rowByRecno(recno, false);
    if (!row)
        throw DataSetError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
    // The edit starts from the same values that doPost later compares with, so a buffer left
    // unchanged writes nothing.
    m_editOriginal = row->values;
    return row->values;
}

void PgTable::showRecord(const Row &row)
{
    // Where the posted record stands in the current order, with the records after it.
    std::vector<Row> rows;
    rows.push_back(row);
    // One record fewer than a full window, because the posted record takes the first place.
    auto more = fetch(true, Bound::After, &row, nullptr, windowRows() - 1, 0, false);
    for (auto &r : more)
        rows.push_back(std::move(r));
    setWindow(std::move(rows), false, std::nullopt);
}

std::string PgTable::writtenType(std::size_t field) const
{
    // Bytes, the server's own dates and money need their type; the rest the column gives.
    const FieldKind kind = fieldDefs()[field].kind;
    const std::string &type = m_types[field];
    return kind == FieldKind::Memo || kind == FieldKind::Blob || pgNativeDate(type)
                   || type == "numeric::money"
               ? type
               : std::string();
}

void PgTable::refuseNul(std::size_t field, const PgParam &value, const std::string &record) const
{
    // PostgreSQL text cannot hold a zero byte, bytea can, and a null has nothing to check. The
    // test goes by value.type, so doPost must set the type from writtenType before it calls this.
    if (!value.value || value.type == "bytea" || value.value->find('\0') == std::string::npos)
        return;
    throw DatabaseError("Datensatz in Tabelle '" + m_tableName + "' speichern: das Feld '"
                            + fieldDefs()[field].name + "' " + record
                            + " enth\xE4lt ein Nullzeichen, das der Datenbankserver nicht "
                              "speichern kann",
                        kMismatch);
}

// The words refuseNul puts into its message: "von Datensatz 120" when the AutoInc field already
// holds 120, otherwise "des neuen Datensatzes".
std::string PgTable::newRecord(const Record &buffer) const
{
    // A copy brings its records' numbers; a new record has none before it is stored.
    if (m_recnoField >= 0)
        if (const auto *n
            = std::get_if<std::int64_t>(&buffer[static_cast<std::size_t>(m_recnoField)]))
            return "von Datensatz " + std::to_string(*n);
    return "des neuen Datensatzes";
}

void PgTable::doPost(Record &buffer, bool inserting, bool)
{
    checkOpen();
    const auto &defs = fieldDefs();
    const std::string what = "Datensatz in Tabelle '" + m_tableName + "' speichern";
    if (inserting) {
        std::string columns;
        std::string values;
        std::vector<PgParam> params;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].kind == FieldKind::AutoInc) {
                // An empty AutoInc field is left out of the statement so that the server gives the
                // number. A number brought along is written as it is and noted for doClose.
                if (std::holds_alternative<std::monostate>(buffer[i]))
                    continue;
                m_numbersGiven = true;
            }
            PgParam p = param(static_cast<int>(i), buffer[i]);
            p.type = writtenType(i);
            refuseNul(i, p, newRecord(buffer));
            // The comma depends on params still being without this value, so the names and
            // placeholders are added before the push.
            columns += (params.empty() ? "" : ", ") + column(static_cast<int>(i));
            values += params.empty() ? "?" : ", ?";
            params.push_back(std::move(p));
        }
        // Other fields are sent even when empty, so DEFAULT VALUES comes up only when every field
        // is an AutoInc without a value.
        std::string sql
            = "INSERT INTO " + m_sqlName
              + (params.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + values + ")")
              + " RETURNING " + (m_bulkAppend ? m_recno : m_selectList);
        PgResult r = run(sql, params, what);
        if (r.rows() == 0)
            throw DatabaseError(what + ": keine Antwort des Servers", 1);
        // A bulk append asks back only the record number. The row shown is built from the buffer,
        // and the window holds just this one, which saves reading the records after it.
        if (m_bulkAppend) {
            Row row;
            row.recno = r.integer(0, 0);
            for (std::size_t i = 0; i < defs.size(); ++i)
                if (defs[i].kind == FieldKind::AutoInc
                    && std::holds_alternative<std::monostate>(buffer[i]))
                    buffer[i] = row.recno;
            row.values = buffer;
            std::vector<Row> rows;
            rows.push_back(std::move(row));
            setWindow(std::move(rows), false, std::nullopt);
            return;
        }
        Row row = readRow(r, 0);
        // The caller's buffer takes the values as the server stored them, including the number it
        // gave.
        buffer = row.values;
        showRecord(row);
        return;
    }
    const std::int64_t recno = m_window.at(static_cast<std::size_t>(m_pos)).recno;
    std::string sets;
    std::vector<PgParam> params;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (i < m_editOriginal.size() && buffer[i] == m_editOriginal[i])
            continue; // only what changed, so a concurrent change of another field stays
        PgParam p = param(static_cast<int>(i), buffer[i]);
        p.type = writtenType(i);
        refuseNul(i, p, "von Datensatz " + std::to_string(recno));
        sets += (sets.empty() ? "" : ", ") + column(static_cast<int>(i)) + " = ?";
        params.push_back(std::move(p));
    }
    // Nothing changed: no statement is sent and the window stays as it is.
    if (sets.empty())
        return;
    // Must come last: the placeholders take the parameters in order, and the one for the record
    // number follows those of SET.
    params.push_back(recnoParam(recno));
    PgResult r = run("UPDATE " + m_sqlName + " SET " + sets + " WHERE " + m_recno
                         + " = ? RETURNING " + m_selectList,
                     params,
                     what);
    // No row comes back when the record number no longer exists.
    if (r.rows() == 0)
        throw DataSetError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
    Row row = readRow(r, 0);
    buffer = row.values;
    showRecord(row);
}

int PgTable::doDelete()
{
    // A copy, because its values and number still mark the place in the order from which the
    // neighbours are fetched once the record is gone.
    const Row cur = m_window.at(static_cast<std::size_t>(m_pos));
    run("DELETE FROM " + m_sqlName + " WHERE " + m_recno + " = ?",
        {recnoParam(cur.recno)},
        "Datensatz aus Tabelle '" + m_tableName + "' l\xF6schen");
    // The record after the deleted one takes its place (1). If there is none, the one before does
    // (-1), and 0 says that no record is left in the current order and filter.
    auto rows = fetch(true, Bound::After, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), false, std::nullopt);
        return 1;
    }
    rows = fetch(false, Bound::Before, &cur, nullptr, windowRows());
    if (!rows.empty()) {
        setWindow(std::move(rows), true, std::nullopt);
        // The records before come in the table's order, so the nearest neighbour is the last of
        // the window and is made the current one.
        m_pos = static_cast<int>(m_window.size()) - 1;
        setCurrentRecord(&m_window.back().values);
        return -1;
    }
    clearWindow();
    return 0;
}

void PgTable::doFilterChanged()
{
    // The look-ahead needs no reset here: the filter is part of its scope, and heldRow compares
    // that before it answers.
    m_first.reset();
}

RawField PgTable::readFieldRaw(std::string_view fieldName)
{
    checkActive();
    const DataSetField &f = fieldByName(fieldName);
    if (m_pos < 0)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keinen aktuellen Datensatz");
    RawField raw;
    // A Blob is taken from the window as it was read. Other kinds are read again from the server
    // and can be newer than the record shown.
    if (f.kind() == FieldKind::Blob) {
        const FieldValue &v
            = m_window[static_cast<std::size_t>(m_pos)].values[static_cast<std::size_t>(f.index())];
        raw.type = RawFieldType::Binary;
        // A null leaves the bytes empty and the length 0.
        if (const auto *bytes = std::get_if<std::string>(&v))
            raw.bytes = *bytes;
        raw.length = raw.bytes.size();
        return raw;
    }
    PgResult r
        = run("SELECT " + selected(f.index()) + " FROM " + m_sqlName + " WHERE " + m_recno + " = ?",
              {recnoParam(m_window[static_cast<std::size_t>(m_pos)].recno)},
              "Feld '" + f.fieldName() + "' lesen");
    if (r.rows() == 0)
        throw DatabaseError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht",
                            kNotFound);
    FieldValue v;
    // Column 0, because this statement selects the one field without the record number.
    readValue(r, 0, 0, f.index(), v);
    switch (f.kind()) {
    case FieldKind::Memo:
        raw.type = RawFieldType::Memo;
        if (const auto *bytes = std::get_if<std::string>(&v))
            raw.bytes = *bytes;
        raw.length = raw.bytes.size();
        return raw;
    case FieldKind::Date:
        raw.type = RawFieldType::Date;
        // The length is the same for every date, even a null one, whose bytes stay empty.
        raw.length = 12;
        if (const auto *d = std::get_if<double>(&v))
            raw.bytes = DateToStr(*d);
        return raw;
    default:
        raw.bytes = fieldValueToText(f.kind(), v);
        // A String reports the field's declared size, not that of its text: "Meier" in a field of
        // 30 gives 5 bytes and the length 30.
        raw.length
            = f.kind() == FieldKind::String ? static_cast<std::size_t>(f.size()) : raw.bytes.size();
        return raw;
    }
}

} // namespace platform
