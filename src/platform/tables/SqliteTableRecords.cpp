// The record half of SqliteTable: edits, posts, deletes and the raw field read.

#include "platform/tables/SqliteConnection.h"
#include "platform/tables/SqliteTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

namespace platform {

// ---------------------------------------------------------------- records

TableEngine::Record SqliteTable::doEditRecord()
{
    // A negative m_pos becomes a huge index in the cast, so at() throws std::out_of_range here and
    // the unchecked [] accesses below are only reached with a valid position.
    const std::int64_t rowid = m_window.at(static_cast<std::size_t>(m_pos)).rowid;
    // The row is read again because the window may hold older values than the database; editing
    // starts from what is stored now.
    auto row = rowById(rowid, false);
    if (!row)
        throw DataSetError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
    m_window[static_cast<std::size_t>(m_pos)] = *row;
    // This pointer leads into m_window, so it is good only until the window's rows are replaced.
    setCurrentRecord(&m_window[static_cast<std::size_t>(m_pos)].values);
    // doPost compares the buffer with this copy to find the changed fields, so it must be the same
    // state that is returned for editing.
    m_editOriginal = row->values;
    return row->values;
}

SqliteStatement &SqliteTable::insertStatement(const Record &buffer)
{
    // The columns depend only on whether the auto-increment field has a value yet.
    const auto &defs = fieldDefs();
    bool numbered = false;
    for (std::size_t i = 0; i < defs.size(); ++i)
        numbered |= defs[i].kind == FieldKind::AutoInc
                    && !std::holds_alternative<std::monostate>(buffer[i]);
    // A reference to the slot, so the assignment below fills the cache: slot 0 is for inserts
    // without a number, slot 1 for those with one.
    SqliteStatement *&st = m_insertStatements[numbered ? 1 : 0];
    if (!st) {
        std::string cols, marks;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            // An empty auto-increment field is left out so that SQLite assigns the number. With
            // fields a, b, c and a empty, cols becomes "b, c" and marks "?, ?". doPost skips by
            // the same test when it binds; the two must stay alike or values land in the wrong
            // columns.
            if (defs[i].kind == FieldKind::AutoInc
                && std::holds_alternative<std::monostate>(buffer[i]))
                continue;
            cols += (cols.empty() ? "" : ", ") + columnName(static_cast<int>(i));
            marks += marks.empty() ? "?" : ", ?";
        }
        // With no column left, for instance when the only field is an empty auto-increment, "()
        // VALUES ()" would be a syntax error in SQLite, hence DEFAULT VALUES.
        st = &statement(cols.empty() ? "INSERT INTO " + m_sqlTable + " DEFAULT VALUES"
                                     : "INSERT INTO " + m_sqlTable + " (" + cols + ") VALUES ("
                                           + marks + ")");
    }
    return *st;
}

SqlKey SqliteTable::keyOf(const Record &values) const
{
    // As readRow reads it back: numbers as stored, texts as UTF-8, memos and blobs as bytes.
    SqlKey key;
    // Without an index field the key stays as default-constructed. The same happens below for an
    // empty value, which matches none of the three types.
    if (m_indexField < 0)
        return key;
    const FieldValue &v = values[static_cast<std::size_t>(m_indexField)];
    const FieldKind kind = fieldDefs()[static_cast<std::size_t>(m_indexField)].kind;
    if (const auto *i = std::get_if<std::int64_t>(&v)) {
        key.type = SQLITE_INTEGER;
        key.i = *i;
    } else if (const auto *d = std::get_if<double>(&v)) {
        key.type = SQLITE_FLOAT;
        key.d = *d;
    } else if (const auto *t = std::get_if<std::string>(&v)) {
        // Window text is in code page 1252, so the single byte F6 becomes C3 B6 in the key. Memo
        // and blob bytes must not be converted.
        const bool bytes = kind == FieldKind::Memo || kind == FieldKind::Blob;
        key.type = bytes ? SQLITE_BLOB : SQLITE_TEXT;
        key.bytes = bytes ? *t : Cp1252::toUtf8(*t);
    }
    return key;
}

void SqliteTable::doPost(Record &buffer, bool inserting, bool)
{
    sqlite3 *db = m_connection->handle();
    const auto &defs = fieldDefs();
    std::int64_t rowid = 0;
    if (inserting) {
        SqliteStatement &st = insertStatement(buffer);
        SqliteStatement::Use use(st);
        int n = 1;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].kind == FieldKind::AutoInc
                && std::holds_alternative<std::monostate>(buffer[i]))
                continue;
            bind(st, n++, Param{static_cast<int>(i), buffer[i], {}});
        }
        st.step("Datensatz kann nicht in Tabelle '" + m_tableName + "' gespeichert werden");
        // Must be read before anything else inserts on this connection, since SQLite keeps only
        // the latest rowid.
        rowid = sqlite3_last_insert_rowid(db);
        if (m_bulkAppend) {
            // Read back it would be the same values, with its number in the auto-increment
            // field (the rowid's alias).
            for (std::size_t i = 0; i < defs.size(); ++i) {
                if (defs[i].kind == FieldKind::AutoInc
                    && std::holds_alternative<std::monostate>(buffer[i]))
                    buffer[i] = rowid;
            }
            std::vector<Row> rows(1);
            rows[0].rowid = rowid;
            rows[0].key = keyOf(buffer);
            rows[0].values = buffer;
            setWindow(std::move(rows), false);
            return;
        }
    } else {
        rowid = m_window.at(static_cast<std::size_t>(m_pos)).rowid;
        std::vector<Param> params;
        std::string sets;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            // With original (7, "A", 3) and buffer (7, "B", 3) only the second field is written:
            // one SET entry and two parameters, the value and the rowid. A field beyond the end of
            // m_editOriginal counts as changed.
            if (i < m_editOriginal.size() && buffer[i] == m_editOriginal[i])
                continue; // only what changed, so a concurrent change of another field stays
            sets += (sets.empty() ? "" : ", ") + columnName(static_cast<int>(i)) + " = ?";
            params.push_back(Param{static_cast<int>(i), buffer[i], {}});
        }
        // Nothing changed, so nothing is written and the window stays as it is.
        if (sets.empty())
            return;
        SqlKey k;
        k.type = SQLITE_INTEGER;
        k.i = rowid;
        // The rowid goes last because its mark in the WHERE clause follows all those of the SET
        // list. It belongs to no field, hence index -1 and a ready-made key.
        params.push_back(Param{-1, {}, k});
        SqliteStatement &st
            = statement("UPDATE " + m_sqlTable + " SET " + sets + " WHERE rowid = ?");
        SqliteStatement::Use use(st);
        int n = 1;
        for (const Param &p : params)
            bind(st, n++, p);
        st.step("Datensatz kann nicht in Tabelle '" + m_tableName + "' gespeichert werden");
        // SQLite also counts a matched row whose values stay the same, so zero is taken to mean
        // that the rowid no longer exists.
        if (sqlite3_changes(db) == 0) {
            throw DataSetError(
                "Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht");
        }
    }
    // Reading back brings in what the database made of the values, such as column defaults and
    // type conversions.
    auto row = rowById(rowid, false);
    if (!row) {
        // The write itself has succeeded by now, so a row that can't be found again empties the
        // window instead of raising an error.
        clearWindow();
        return;
    }
    // The buffer must be filled before the row is moved into the new window below.
    buffer = row->values;
    std::vector<Row> rows;
    rows.push_back(std::move(*row));
    setWindow(std::move(rows), false);
}

int SqliteTable::doDelete()
{
    // A copy, not a reference: it still serves as the bound for both fetches after its row is
    // deleted.
    const Row cur = m_window.at(static_cast<std::size_t>(m_pos));
    {
        SqliteStatement &st = statement("DELETE FROM " + m_sqlTable + " WHERE rowid = ?");
        SqliteStatement::Use use(st);
        st.bindInt(1, cur.rowid);
        st.step("Datensatz kann nicht aus Tabelle '" + m_tableName + "' gel\xF6scht werden");
    }
    // The following rows are tried first, then the preceding ones. From rows 10, 20, 30, deleting
    // 20 moves on to 30 and returns 1; deleting 30 falls back to 20 and returns -1. A result of 0
    // means no row is left.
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
    forgetStatements();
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
        // A NULL blob has no string in the window and gives empty bytes with length 0.
        raw.length = raw.bytes.size();
        return raw;
    }
    // Other kinds are read from the table by rowid, so the result is the stored value even where
    // the window is older.
    SqliteStatement &st
        = statement("SELECT " + columnName(f.index()) + " FROM " + m_sqlTable + " WHERE rowid = ?");
    SqliteStatement::Use use(st);
    st.bindInt(1, m_window[static_cast<std::size_t>(m_pos)].rowid);
    if (st.step("Feld '" + f.fieldName() + "' kann nicht gelesen werden") != SQLITE_ROW)
        throw DatabaseError("Der Datensatz wurde inzwischen von einem anderen Programm gel\xF6scht",
                            SQLITE_NOTFOUND);
    RawField raw;
    // The type is asked for before any value is fetched, because SQLite leaves it undefined once a
    // column read has converted the value.
    const int type = sqlite3_column_type(st.get(), 0);
    switch (f.kind()) {
    case FieldKind::Memo:
    case FieldKind::Blob:
        raw.type = f.kind() == FieldKind::Memo ? RawFieldType::Memo : RawFieldType::Binary;
        raw.bytes = sqliteColumnBytes(st.get(), 0);
        raw.length = raw.bytes.size();
        return raw;
    case FieldKind::Date:
        raw.type = RawFieldType::Date;
        raw.length = 12;
        // For NULL, sqlite3_column_double would return 0.0, which would then be formatted like a
        // real date. The bytes stay empty instead, while length is still 12.
        if (type != SQLITE_NULL)
            raw.bytes = DateToStr(sqlite3_column_double(st.get(), 0));
        return raw;
    default: {
        FieldValue v;
        // SQLite stores a type per value, not per column, so the stored type decides how to read
        // and the field kind only how to format.
        if (type == SQLITE_INTEGER)
            v = sqlite3_column_int64(st.get(), 0);
        else if (type == SQLITE_FLOAT)
            v = sqlite3_column_double(st.get(), 0);
        else if (type != SQLITE_NULL)
            v = type == SQLITE_BLOB ? sqliteColumnBytes(st.get(), 0)
                                    : sqliteColumnUtf8(st.get(), 0);
        raw.bytes = fieldValueToText(f.kind(), v);
        // For strings, length is the field's size and not that of the text: "abc" in a field of
        // size 30 gives 3 bytes and length 30.
        raw.length
            = f.kind() == FieldKind::String ? static_cast<std::size_t>(f.size()) : raw.bytes.size();
        return raw;
    }
    }
}

} // namespace platform
