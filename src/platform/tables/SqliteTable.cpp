/*
 * Connects one table to its SQLite file: it finds the file through the connection, attaches it,
 * reads columns and indexes from the file's catalogue, and creates tables and indexes. Opening
 * fills m_schema, m_sqlTable, the field definitions and m_indexField, which the row reads build
 * their SQL from. Prepared statements and known record numbers depend on that state, so
 * forgetStatements must run before the index changes or the file is released. A non-empty m_schema
 * means that this engine holds an attachment it still has to release. Misuse is raised as
 * DataSetError, while trouble with the database or its files is raised as DatabaseError with an
 * SQLite code.
 */
#include "platform/tables/SqliteTable.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/FilterExpression.h"
#include "platform/tables/SqliteConnection.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace platform {

namespace {

// The field kind from a column's declared type (docs/tables.md); types written by other tools
// fall back to SQLite's affinity rules.
FieldDef fieldFromColumn(const std::string &name, std::string type, bool primaryKey)
{
    FieldDef def;
    def.name = Cp1252::fromUtf8(name);
    // The tests below look for upper-case words, so a type declared as "varchar(40)" must be
    // raised first.
    for (char &c : type)
        c = Cp1252::upper(c);
    const auto has = [&](const char *word) { return type.find(word) != std::string::npos; };
    // Reads the number after the first parenthesis: "VARCHAR(40)" gives 40, while "VARCHAR" and
    // "CHAR(0)" both give 255.
    const auto size = [&] {
        const auto open = type.find('(');
        int n = 0;
        if (open != std::string::npos && std::sscanf(type.c_str() + open + 1, "%d", &n) == 1
            && n > 0)
            return n;
        return 255;
    };
    // The tests match parts of words, so their order decides: "DATETIME" also contains DATE, "MEMO
    // TEXT" also contains TEXT, and an INTEGER key column would otherwise end as a plain integer.
    // A new type word must go before any shorter word it contains.
    if (primaryKey && has("INT"))
        def.kind = FieldKind::AutoInc;
    else if (has("BOOL"))
        def.kind = FieldKind::Boolean;
    else if (has("MEMO"))
        // NOLINTNEXTLINE(bugprone-branch-clone): the program's own memo type goes first
        def.kind = FieldKind::Memo;
    else if (has("INT"))
        def.kind = FieldKind::Integer;
    else if (has("MONEY") || has("CURRENCY"))
        def.kind = FieldKind::Currency;
    else if (has("DATETIME") || has("TIMESTAMP"))
        def.kind = FieldKind::DateTime;
    else if (has("DATE"))
        def.kind = FieldKind::Date;
    else if (has("CHAR")) {
        def.kind = FieldKind::String;
        def.size = size();
    } else if (has("TEXT") || has("CLOB"))
        def.kind = FieldKind::Memo;
    else if (type.empty() || has("BLOB"))
        def.kind = FieldKind::Blob;
    else
        def.kind = FieldKind::Float; // DOUBLE, FLOAT, REAL, NUMERIC
    return def;
}

// Counterpart of fieldFromColumn: each type written here must be read back as the same kind, so
// both change together. A String of size 40 becomes "CHAR(40)" and comes back as String with 40.
// "MEMO TEXT" carries MEMO for this program and TEXT for SQLite's affinity.
std::string columnType(const FieldDef &def)
{
    switch (def.kind) {
    case FieldKind::AutoInc:
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case FieldKind::Integer:
        return "INTEGER";
    case FieldKind::Boolean:
        return "BOOLEAN";
    case FieldKind::Float:
        return "DOUBLE";
    case FieldKind::Currency:
        return "MONEY";
    case FieldKind::DateTime:
        return "DATETIME";
    case FieldKind::Date:
        return "DATE";
    case FieldKind::String:
        return "CHAR(" + std::to_string(def.size) + ")";
    case FieldKind::Memo:
        return "MEMO TEXT";
    case FieldKind::Blob:
        return "BLOB";
    }
    return "BLOB";
}

} // namespace

// Key types are taken straight from sqlite3_column_type and compared with SQLite's constants when
// rows are read and bound, so the two sets of codes must stay equal.
static_assert(KeyInteger == SQLITE_INTEGER && KeyFloat == SQLITE_FLOAT && KeyText == SQLITE_TEXT
              && KeyBlob == SQLITE_BLOB && KeyNull == SQLITE_NULL);

// The connection may be null, in which case exists() answers false and checkConnected raises.
// m_tableName is a reference to the owner's string, so the owner has to outlive this engine.
SqliteTable::SqliteTable(DbTable &owner, SqliteConnection *connection)
    : TableEngine(owner)
    , m_connection(connection)
    , m_tableName(owner.tableName())
{}

SqliteTable::~SqliteTable()
{
    // Statements go before the attachment they were prepared against. After doClose m_schema is
    // empty and nothing is released a second time.
    forgetStatements();
    if (m_connection && !m_schema.empty())
        m_connection->release(m_schema);
}

bool SqliteTable::exists() const
{
    // Answers false instead of raising when there is no connection or no name, unlike
    // checkConnected.
    return m_connection && !m_tableName.empty() && m_connection->tableExists(m_tableName);
}

void SqliteTable::checkConnected() const
{
    // The null test comes first because the next one asks the connection itself.
    if (!m_connection)
        throw DataSetError("Tabelle '" + m_tableName + "' hat keine Verbindung");
    if (!m_connection->connected())
        throw DatabaseError("Keine Verbindung zur Datenbank '" + m_connection->connectPath() + "'",
                            SQLITE_MISUSE);
    if (m_tableName.empty())
        throw DataSetError("Kein Tabellenname angegeben");
}

std::string SqliteTable::columnName(int fieldIndex) const
{
    // The index is not checked here, so callers must not pass -1 for "no index"; orderKey tests
    // for it first.
    return sqlName(fieldDefs()[static_cast<std::size_t>(fieldIndex)].name);
}

std::string SqliteTable::orderKey() const
{
    return m_indexField >= 0 ? columnName(m_indexField) : std::string();
}

const std::string &SqliteTable::selectList() const
{
    // Built once per schema and index: every read of rows asks for it.
    if (m_selectList.empty()) {
        // readRow relies on this column order: rowid at 0, the index key at 1 when an index is
        // active, then the fields. With fields a, b, c and an index on c the list is "rowid, c, a,
        // b, c".
        m_selectList = "rowid";
        // The key is read a second time in its stored form because readColumn may convert or round
        // the field's value, and the next window must start from exactly what SQLite sorts by.
        if (m_indexField >= 0)
            m_selectList += ", " + orderKey();
        for (int i = 0; i < fieldCount(); ++i)
            m_selectList += ", " + columnName(i);
    }
    return m_selectList;
}

SqliteStatement &SqliteTable::statement(const std::string &sql) const
{
    // The SQL text is the key, so equal text is prepared once. Map nodes do not move when others
    // are added, which lets the other caches keep pointers to these statements until
    // forgetStatements clears the map.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, SqliteStatement(m_connection->handle(), sql)).first;
    return it->second;
}

SqliteStatement &SqliteTable::rowsStatement(const std::string &tail) const
{
    // Looked up by what follows the column list, which all reads of rows share.
    auto it = m_rowsStatements.find(tail);
    if (it == m_rowsStatements.end()) {
        // The column list is not part of the lookup key, so this cache is valid only while
        // selectList stays the same; forgetStatements drops both together.
        SqliteStatement &st = statement("SELECT " + selectList() + tail);
        it = m_rowsStatements.emplace(tail, &st).first;
    }
    return *it->second;
}

void SqliteTable::forgetStatements()
{
    // The pointers into m_statements are dropped before the map that owns the statements, so none
    // outlives its target. No statement may be in use when this runs.
    m_windowStatements.fill(nullptr);
    m_equalStatements.clear();
    m_seekValueStatements.clear();
    m_rowIdStatement = nullptr;
    m_insertStatements.fill(nullptr);
    m_rowsStatements.clear();
    m_selectList.clear();
    m_statements.clear();
    m_ranks = Ranks{}; // counted under another index, filter or file
}

// ---------------------------------------------------------------- schema

void SqliteTable::readSchema()
{
    // Needs m_schema to be attached already. The name is matched without regard to ASCII case, and
    // the spelling found in the file is used from here on.
    sqlite3 *db = m_connection->handle();
    const std::string bare = SqliteConnection::bareTableName(m_tableName);
    std::string actual;
    {
        SqliteStatement st(db,
                           "SELECT name FROM " + m_schema
                               + ".sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
        SqliteStatement::Use use(st);
        st.bindText(1, Cp1252::toUtf8(bare));
        if (st.step("Tabelle '" + bare + "' kann nicht gelesen werden") != SQLITE_ROW) {
            throw DatabaseError("Die Tabellendatei enth\xE4lt keine Tabelle '" + bare + "'",
                                SQLITE_NOTFOUND);
        }
        // Copied into a string at once, because SQLite's text pointer is valid only until the
        // statement is stepped, reset or finalized.
        actual = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
    }
    m_sqlTable = m_schema + "." + sqlName(Cp1252::fromUtf8(actual));

    std::vector<FieldDef> defs;
    {
        SqliteStatement st(
            db, "PRAGMA " + m_schema + ".table_info(" + sqlName(Cp1252::fromUtf8(actual)) + ")");
        SqliteStatement::Use use(st);
        while (st.step("Felder der Tabelle '" + bare + "' k\xF6nnen nicht gelesen werden")
               == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1));
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2));
            defs.push_back(fieldFromColumn(
                name ? name : "", type ? type : "", sqlite3_column_int(st.get(), 5) == 1));
        }
    }
    // Only the one INTEGER PRIMARY KEY column is the record number (and auto-increment).
    if (std::count_if(defs.begin(),
                      defs.end(),
                      [](const FieldDef &d) { return d.kind == FieldKind::AutoInc; })
        > 1) {
        for (FieldDef &d : defs) {
            if (d.kind == FieldKind::AutoInc)
                d.kind = FieldKind::Integer;
        }
    }
    // Worked out before defs is moved into setFieldDefs below.
    const bool large = std::any_of(defs.begin(), defs.end(), [](const FieldDef &d) {
        return d.kind == FieldKind::Memo || d.kind == FieldKind::Blob;
    });
    m_windowSize = large ? 32 : 256;
    setFieldDefs(std::move(defs));

    // Each open reads the list afresh, so entries from an earlier open must not remain.
    m_indexes.clear();
    std::vector<std::pair<std::string, bool>> names;
    {
        SqliteStatement st(
            db, "PRAGMA " + m_schema + ".index_list(" + sqlName(Cp1252::fromUtf8(actual)) + ")");
        SqliteStatement::Use use(st);
        while (st.step("Indizes der Tabelle '" + bare + "' k\xF6nnen nicht gelesen werden")
               == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1));
            // SQLite reserves the prefix "sqlite_" for its own objects, such as the indexes behind
            // UNIQUE constraints, so these are not offered as table indexes. Column 2 of
            // index_list is the unique flag.
            if (name && std::string_view(name).rfind("sqlite_", 0) != 0)
                names.emplace_back(name, sqlite3_column_int(st.get(), 2) != 0);
        }
    }
    for (const auto &[name, unique] : names) {
        SqliteStatement st(
            db, "PRAGMA " + m_schema + ".index_info(" + sqlName(Cp1252::fromUtf8(name)) + ")");
        SqliteStatement::Use use(st);
        // Only the first column of an index is taken, since the cursor orders by one field and
        // then rowid: an index on (a, b) is listed as one on a. SQLite gives no name for an
        // expression, which leaves the field name empty.
        if (st.step("Index '" + Cp1252::fromUtf8(name) + "' kann nicht gelesen werden")
            == SQLITE_ROW) {
            const auto *col = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2));
            m_indexes.push_back(
                IndexDef{Cp1252::fromUtf8(name), Cp1252::fromUtf8(col ? col : ""), unique});
        }
    }
}

void SqliteTable::setIndexName(std::string_view name)
{
    // On a closed table the name is only remembered; doOpen looks it up and raises if it is
    // unknown.
    if (!active()) {
        m_indexName = std::string(name);
        return;
    }
    // Looked up before any member changes, so an unknown name leaves the current order and
    // position as they were.
    const int field = indexField(m_indexes, name);
    m_indexName = std::string(name);
    m_indexField = field;
    // The select list, the ORDER BY and the record numbers all depend on m_indexField. The rows in
    // the window carry keys of the old index, so no read may continue from them; first() reads a
    // new window.
    forgetStatements();
    noteContentChanged(); // the records come in another order
    first();
}

void SqliteTable::createTable(const std::vector<FieldDef> &fields)
{
    checkConnected();
    if (active())
        throw DataSetError("Eine ge\xF6"
                           "ffnete Tabelle kann nicht angelegt werden");
    const std::string bare = SqliteConnection::bareTableName(m_tableName);
    if (fields.empty())
        throw DataSetError("Tabelle '" + bare + "' ohne Felder kann nicht angelegt werden");
    // The attachment's name is known only after the file is attached, so "%s" holds its place. It
    // precedes the column list, so the search below finds this one even if a field name contains
    // the same characters.
    std::string sql = "CREATE TABLE %s (";
    int autoIncs = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.name.empty())
            throw DataSetError("Feld ohne Namen in Tabelle '" + bare + "'");
        for (std::size_t j = 0; j < i; ++j) {
            // SQLite treats column names that differ only in ASCII case as the same, so "Name" and
            // "NAME" are refused here with a clearer message.
            if (Cp1252::sameText(fields[j].name, f.name))
                throw DataSetError("Feld '" + f.name + "' ist doppelt definiert");
        }
        if (f.kind == FieldKind::String && f.size <= 0)
            throw DataSetError("Textfeld '" + f.name + "' braucht eine L\xE4nge");
        // The counter rises only for AutoInc fields, because the kind is tested first. Each such
        // field becomes a PRIMARY KEY column, and a table can have just one.
        if (f.kind == FieldKind::AutoInc && ++autoIncs > 1)
            throw DataSetError("Tabelle '" + bare + "' kann nur ein Autoinc-Feld haben");
        sql += (i ? ", " : "") + sqlName(f.name) + " " + columnType(f);
    }
    sql += ")";

    const std::string file = m_connection->tableFilePath(m_tableName);
    // A table exists when its file exists: a file that holds another table (or anything else)
    // is never given a second one.
    if (m_connection->tableExists(m_tableName))
        throw DatabaseError("Tabelle '" + bare + "' existiert bereits", SQLITE_CONSTRAINT);
    const std::string schema = m_connection->attach(file, true);
    bool ours = true; // false once the file turned out to hold a table of someone else
    try {
        {
            SqliteStatement st(
                m_connection->handle(),
                "SELECT 1 FROM " + schema
                    + ".sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
            SqliteStatement::Use use(st);
            st.bindText(1, Cp1252::toUtf8(bare));
            if (st.step("Tabelle '" + bare
                        + "' kann nicht gepr\xFC"
                          "ft werden")
                == SQLITE_ROW) {
                ours = false; // another process created it meanwhile
                throw DatabaseError("Tabelle '" + bare + "' existiert bereits", SQLITE_CONSTRAINT);
            }
        }
        sql.replace(sql.find("%s"), 2, schema + "." + sqlName(bare));
        sqliteExec(
            m_connection->handle(), sql, "Tabelle '" + bare + "' kann nicht angelegt werden");
    } catch (...) {
        // The attachment is released before the file is removed, so that this connection no longer
        // has it open.
        m_connection->release(schema);
        if (ours) {
            // With an error code the removal does not throw, so the exception being handled is the
            // one that reaches the caller.
            std::error_code ec;
            std::filesystem::remove(osPath(file), ec);
        }
        throw;
    }
    m_connection->release(schema);
}

void SqliteTable::addIndex(std::string_view name, std::string_view fieldName, unsigned options)
{
    checkActive();
    const DataSetField &f = fieldByName(fieldName);
    // IndexPrimary also creates just a unique index; the table's primary key is not changed.
    const bool unique = (options & (IndexUnique | IndexPrimary)) != 0;
    // In CREATE INDEX the schema stands before the index name and the table must be unqualified.
    // Cutting at the first dot keeps any later dot that belongs to the table name.
    const std::string table = m_sqlTable.substr(m_sqlTable.find('.') + 1);
    sqliteExec(m_connection->handle(),
               std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + m_schema + "."
                   + sqlName(name) + " ON " + table + " (" + sqlName(f.fieldName()) + ")",
               "Index '" + std::string(name) + "' kann nicht angelegt werden");
    // Added to the list so that setIndexName finds the index without reopening. The current order
    // does not change.
    m_indexes.push_back(IndexDef{std::string(name), f.fieldName(), unique});
}

// ---------------------------------------------------------------- open and close

void SqliteTable::doOpen()
{
    checkConnected();
    const std::string file = m_connection->tableFilePath(m_tableName);
    // Tested before attaching so that the message can name the missing file.
    if (!m_connection->tableExists(m_tableName)) {
        throw DatabaseError("Tabelle '" + SqliteConnection::bareTableName(m_tableName)
                                + "' nicht gefunden (Datei '" + file + "' fehlt)",
                            SQLITE_CANTOPEN);
    }
    m_schema = m_connection->attach(file, false);
    try {
        readSchema();
        // Resolves the name that setIndexName stored while the table was closed; -1 stands for
        // record number order.
        m_indexField = -1;
        if (!m_indexName.empty()) {
            const auto it
                = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &d) {
                      return Cp1252::sameText(d.name, m_indexName);
                  });
            if (it == m_indexes.end())
                throw DataSetError("Index '" + m_indexName + "' nicht gefunden");
            m_indexField = fieldByName(it->field).index();
        }
    } catch (...) {
        // Undoes the attachment in the same order as doClose. Clearing m_schema afterwards keeps
        // the destructor from releasing it again.
        forgetStatements();
        m_connection->release(m_schema);
        m_schema.clear();
        throw;
    }
}

void SqliteTable::doClose()
{
    // The current record points into the window, so it is reset before anything else goes.
    // m_indexName is kept, and the next open uses the same order.
    clearWindow();
    forgetStatements(); // finalized before the file is detached
    if (m_connection && !m_schema.empty())
        m_connection->release(m_schema);
    m_schema.clear();
    m_sqlTable.clear();
}

} // namespace platform
