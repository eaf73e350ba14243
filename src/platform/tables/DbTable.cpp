/*
 * Forwards a table's work to a TableEngine that its connection creates on first use, and gives
 * that engine its way back into the data set. The connection, table name, index name, walk window
 * and bulk append setting live in DbTable, so an engine can be dropped and a new one set up from
 * them. Opening creates the engine if needed, and the cursor and write calls then use it directly.
 * The TableEngine helpers in the second half run the other way, reading and changing the owner's
 * fields, filter and current record.
 */
#include "platform/tables/DbTable.h"

#include "platform/Logging.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbEngine.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace platform {

DbTable::DbTable() = default;

DbTable::DbTable(DbConnection *connection, std::string_view tableName)
{
    setConnection(connection);
    setTableName(tableName);
}

// Closes here because virtual calls in the base destructor would no longer reach this class's
// doClose. An exception leaving a destructor would end the program, so a failed close is only
// logged.
DbTable::~DbTable()
{
    try {
        close();
    } catch (...) {
        // Closing only releases; the table goes anyway.
        qCWarning(lcPlatform) << "Closing table" << Cp1252::toQString(m_tableName)
                              << "failed:" << currentExceptionText();
    }
    // The engine refers to this table and came from the connection, so it goes while the table is
    // still registered there.
    m_engine.reset();
    if (m_connection)
        m_connection->unregisterTable(this);
}

// Null is allowed and leaves the table detached: it can still be named, but whatever needs an
// engine then raises DataSetError.
void DbTable::setConnection(DbConnection *connection)
{
    // The text is Cp1252, where \xE4 is one byte; the escape ends there because the following "n"
    // is no hex digit.
    if (active())
        throw DataSetError("Die Verbindung kann nur bei geschlossener Tabelle ge\xE4ndert werden");
    // An engine belongs to the connection that made it, so the next use has to make one from the
    // new connection.
    m_engine.reset();
    if (m_connection)
        m_connection->unregisterTable(this);
    m_connection = connection;
    if (m_connection)
        m_connection->registerTable(this);
}

void DbTable::setTableName(std::string_view name)
{
    if (active())
        throw DataSetError(
            "Der Tabellenname kann nur bei geschlossener Tabelle ge\xE4ndert werden");
    m_engine.reset();
    m_tableName = std::string(name);
}

// Const calls may create the engine too, hence the mutable member and the const_cast. The stored
// settings are applied before m_engine takes the new engine: if one of them throws, the
// half-prepared engine is destroyed, m_engine stays null and the next call starts again.
TableEngine &DbTable::engine() const
{
    if (!m_engine) {
        if (!m_connection)
            throw DataSetError("Tabelle '" + m_tableName + "' hat keine Datenbankverbindung");
        auto made = m_connection->engine().createTableEngine(const_cast<DbTable &>(*this));
        if (!m_indexName.empty())
            made->setIndexName(m_indexName);
        made->setWalkWindow(m_walkWindow);
        made->setBulkAppend(m_bulkAppend);
        m_engine = std::move(made);
    }
    return *m_engine;
}

// The settings stay in the table, so the engine made by the next engine() call gets the same
// index, window and append mode.
void DbTable::dropEngine()
{
    m_engine.reset();
}

// Asks the connection directly, so no engine is made, and a table without connection or name
// answers false instead of raising.
bool DbTable::exists() const
{
    return m_connection && !m_tableName.empty() && m_connection->tableExists(m_tableName);
}

void DbTable::setIndexName(std::string_view name)
{
    // The engine is told first: if it throws on the name, m_indexName keeps the old one. Without
    // an engine the name is just stored and handed over when engine() makes one.
    if (m_engine || active())
        engine().setIndexName(name);
    m_indexName = std::string(name);
}

std::vector<IndexDef> DbTable::indexes() const
{
    return engine().indexes();
}

void DbTable::createTable(const std::vector<FieldDef> &fields)
{
    engine().createTable(fields);
}

void DbTable::addIndex(std::string_view name, std::string_view fieldName, unsigned options)
{
    engine().addIndex(name, fieldName, options);
}

RawField DbTable::readFieldRaw(std::string_view fieldName)
{
    return engine().readFieldRaw(fieldName);
}

int DbTable::countKeyRange(const std::optional<FieldValue> &from,
                           const std::optional<FieldValue> &before) const
{
    return engine().countKeyRange(from, before);
}

std::optional<FieldValue> DbTable::seekValue(std::string_view key, int resultField) const
{
    return engine().seekValue(key, resultField);
}

// Stored as well as passed on, so the call works before the first use and outlasts a dropped
// engine.
void DbTable::setWalkWindow(std::size_t rows)
{
    m_walkWindow = rows;
    if (m_engine)
        m_engine->setWalkWindow(rows);
}

void DbTable::setBulkAppend(bool on)
{
    m_bulkAppend = on;
    if (m_engine)
        m_engine->setBulkAppend(on);
}

int DbTable::recordCount() const
{
    return engine().recordCount();
}

int DbTable::estimatedRecordCount() const
{
    return engine().estimatedRecordCount();
}

int DbTable::recNo() const
{
    return engine().recNo();
}

bool DbTable::scanWindow(std::int64_t after,
                         const std::vector<int> &fields,
                         std::size_t limit,
                         const ScanTest &keep,
                         ScanWindow &window) const
{
    return engine().scanWindow(after, fields, limit, keep, window);
}

std::vector<HeldRecord> DbTable::recordsAhead(const std::vector<int> &fields, std::size_t max) const
{
    // A closed table has nothing read ahead; returning here also avoids making an engine just to
    // say so.
    if (!active())
        return {};
    return engine().recordsAhead(fields, max);
}

std::vector<HeldRecord> DbTable::expectKeys(int field,
                                            const std::vector<FieldValue> &keys,
                                            const std::vector<int> &fields,
                                            bool wholeRecords)
{
    if (!active() || keys.empty())
        return {};
    return engine().expectKeys(field, keys, fields, wholeRecords);
}

void DbTable::expectKeysSoon(int field,
                             const std::vector<FieldValue> &keys,
                             const std::vector<int> &fields,
                             bool wholeRecords)
{
    if (active() && !keys.empty())
        engine().expectKeysSoon(field, keys, fields, wholeRecords);
}

bool DbTable::expectedArrived() const
{
    // Without an engine nothing can have been asked for, so there is nothing to wait for.
    return !m_engine || m_engine->expectedArrived();
}

std::vector<HeldRecord> DbTable::expectBookmarks(const std::vector<std::int64_t> &bookmarks,
                                                 const std::vector<int> &fields)
{
    if (!active() || bookmarks.empty())
        return {};
    return engine().expectBookmarks(bookmarks, fields);
}

void DbTable::scanNextSoon(std::size_t limit)
{
    if (active())
        engine().scanNextSoon(limit);
}

void DbTable::forgetBookmarks(const std::vector<std::int64_t> &bookmarks)
{
    if (m_engine)
        m_engine->forgetBookmarks(bookmarks);
}

void DbTable::forgetExpected()
{
    // Forgetting needs no engine: where none exists, none is made.
    if (m_engine)
        m_engine->forgetExpected();
}

// Uses engine() rather than m_engine because this may be the first use; it raises DataSetError
// when there is no connection.
void DbTable::doOpen()
{
    engine().doOpen();
}

void DbTable::doClose()
{
    // The engine is kept after closing, ready for the next open; it may be missing if the table
    // was never used.
    if (m_engine)
        m_engine->doClose();
}

// From here to doDelete m_engine is used unchecked: these calls need an open table, for which
// doOpen has made the engine. A call without one would dereference null.
bool DbTable::doFirst()
{
    return m_engine->doFirst();
}

bool DbTable::doLast()
{
    return m_engine->doLast();
}

bool DbTable::doNext()
{
    return m_engine->doNext();
}

bool DbTable::doPrior()
{
    return m_engine->doPrior();
}

bool DbTable::doSetRecNo(int recNo)
{
    return m_engine->doSetRecNo(recNo);
}

void DbTable::doRefresh()
{
    m_engine->doRefresh();
}

Bookmark DbTable::doBookmark() const
{
    return m_engine->doBookmark();
}

bool DbTable::doGotoBookmark(const Bookmark &bookmark)
{
    return m_engine->doGotoBookmark(bookmark);
}

bool DbTable::doBookmarkValid(const Bookmark &bookmark) const
{
    return m_engine->doBookmarkValid(bookmark);
}

bool DbTable::doLocate(int fieldIndex,
                       const FieldValue &value,
                       std::string_view text,
                       LocateOptions options)
{
    return m_engine->doLocate(fieldIndex, value, text, options);
}

bool DbTable::doSeek(std::string_view key, bool soft, bool &found)
{
    return m_engine->doSeek(key, soft, found);
}

DataSet::Record DbTable::doEditRecord()
{
    return m_engine->doEditRecord();
}

// The buffer is passed on by reference, so changes the engine makes to it reach the caller.
void DbTable::doPost(Record &buffer, bool inserting, bool append)
{
    m_engine->doPost(buffer, inserting, append);
}

int DbTable::doDelete()
{
    return m_engine->doDelete();
}

void DbTable::doFilterChanged()
{
    // A filter can be set before any engine exists; a later engine reads it from the owner through
    // activeFilter().
    if (m_engine)
        m_engine->doFilterChanged();
}

// ---------------------------------------------------------------- the engine's view of it

bool TableEngine::active() const
{
    // These helpers exist because DbTable befriends TableEngine alone and friendship is not
    // inherited: derived engines reach the protected state only through them.
    return m_owner.active();
}

DataSetState TableEngine::state() const
{
    return m_owner.state();
}

void TableEngine::checkActive() const
{
    m_owner.checkActive();
}

int TableEngine::fieldCount() const
{
    return m_owner.fieldCount();
}

DataSetField &TableEngine::field(int index) const
{
    return m_owner.field(index);
}

DataSetField &TableEngine::fieldByName(std::string_view name) const
{
    return m_owner.fieldByName(name);
}

DataSetField *TableEngine::findField(std::string_view name) const
{
    return m_owner.findField(name);
}

const std::vector<FieldDef> &TableEngine::fieldDefs() const
{
    return m_owner.fieldDefs();
}

void TableEngine::setFieldDefs(std::vector<FieldDef> defs)
{
    m_owner.setFieldDefs(std::move(defs));
}

void TableEngine::setCurrentRecord(const Record *record)
{
    m_owner.setCurrentRecord(record);
}

const TableEngine::Record *TableEngine::currentRecord() const
{
    return m_owner.currentRecord();
}

bool TableEngine::acceptRecord(const Record &record, bool withExpression)
{
    return m_owner.acceptRecord(record, withExpression);
}

const FilterExpression *TableEngine::activeFilter() const
{
    return m_owner.activeFilter();
}

// Rebuilds the owner's range as the engine's own type; no master link stays nullopt, and sqlWhere
// then adds no condition for it.
std::optional<TableEngine::MasterRange> TableEngine::masterRange() const
{
    auto range = m_owner.masterRange();
    if (!range)
        return std::nullopt;
    return MasterRange{range->fieldIndex, std::move(range->value)};
}

bool TableEngine::hasFilterRecordHandler() const
{
    return m_owner.hasFilterRecordHandler();
}

bool TableEngine::filtered() const
{
    return m_owner.filtered();
}

bool TableEngine::usesHandler() const
{
    // A handler that is set while filtering is off does not count, so such a table can still be
    // scanned.
    return filtered() && hasFilterRecordHandler();
}

void TableEngine::checkScannable(const std::string &tableName) const
{
    if (usesHandler())
        throw DataSetError("Tabelle '" + tableName
                           + "' hat einen Filter, den nur der Datensatz selbst entscheidet");
}

// Only negative numbers are caught, such as the -1 indexField() gives for an empty name. Others
// must be valid field numbers, as the lookup is unchecked.
FieldKind TableEngine::seekKind(const std::string &tableName, int indexField) const
{
    if (indexField < 0)
        throw DataSetError("Tabelle '" + tableName + "' hat keinen aktiven Index zum Suchen");
    return fieldDefs()[static_cast<std::size_t>(indexField)].kind;
}

FieldKind TableEngine::fieldKind(const std::string &tableName, int field) const
{
    // With five fields, 0 to 4 pass, while -1 and 5 raise. The lookup below relies on fieldDefs()
    // having an entry for each counted field.
    if (field < 0 || field >= fieldCount())
        throw DataSetError("Tabelle '" + tableName + "' hat kein Feld Nummer "
                           + std::to_string(field));
    return fieldDefs()[static_cast<std::size_t>(field)].kind;
}

// Turns an index name into a field number in two steps: the name finds the definition, then the
// definition's field name is looked up in the data set, whose fields must therefore be known
// already.
int TableEngine::indexField(const std::vector<IndexDef> &indexes, std::string_view name) const
{
    if (name.empty())
        return -1;
    const auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef &d) {
        return Cp1252::sameText(d.name, name);
    });
    if (it == indexes.end())
        throw DataSetError("Index '" + std::string(name) + "' nicht gefunden");
    return fieldByName(it->field).index();
}

void TableEngine::noteContentChanged()
{
    m_owner.noteContentChanged();
}

// Goes through the data set's first() and not straight to this engine's doFirst().
void TableEngine::first()
{
    m_owner.first();
}

} // namespace platform
