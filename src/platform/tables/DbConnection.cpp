#include "platform/tables/DbConnection.h"

#include "platform/Logging.h"
#include "platform/files/PathNames.h"
#include "platform/tables/DbEngine.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgConnection.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/tables/ServerFile.h"
#include "platform/tables/SqliteConnection.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

namespace platform {

DbConnection::DbConnection() = default;

DbConnection::DbConnection(std::string_view connectPath, ServerType type)
    : m_serverType(type)
{
    setConnectPath(connectPath);
}

DbConnection::~DbConnection()
{
    try {
        disconnect();
    } catch (...) {
        // A destructor cannot report it to the caller; the connection goes anyway.
        qCWarning(lcPlatform) << "Disconnecting from" << Cp1252::toQString(m_path)
                              << "failed:" << currentExceptionText();
    }
    for (DbTable *t : m_tables) {
        t->dropEngine();
        t->m_connection = nullptr;
    }
}

void DbConnection::setConnectPath(std::string_view path)
{
    if (connected())
        throw DataSetError("Der Datenbankpfad kann nur ohne Verbindung ge\xE4ndert werden");
    m_path = AddTrailingBackslash(path);
    dropEngine();
}

void DbConnection::setServerType(ServerType type)
{
    if (type == m_serverType)
        return;
    if (connected())
        throw DataSetError("Der Servertyp kann nur ohne Verbindung ge\xE4ndert werden");
    m_serverType = type;
    dropEngine();
}

void DbConnection::setServerConnection(std::string connection)
{
    if (connected())
        throw DataSetError("Der Datenbankserver kann nur ohne Verbindung ge\xE4ndert werden");
    m_server = std::move(connection);
    dropEngine();
}

void DbConnection::writeServerFile(const std::string &folder, const std::string &connection)
{
    platform::writeServerFile(folder, connection);
}

std::string DbConnection::serverConnection() const
{
    if (!m_server.empty())
        return m_server;
    if (m_serverType == ServerType::Local)
        return {};
    const std::optional<ServerFile> file = readServerFile(m_path);
    return file ? file->connection : std::string();
}

void DbConnection::dropEngine()
{
    if (!m_engine)
        return;
    for (DbTable *t : m_tables)
        t->dropEngine();
    m_engine.reset();
    m_sqlite = nullptr;
}

ConnectionEngine &DbConnection::engine() const
{
    if (!m_engine) {
        const std::string server = serverConnection();
        if (!server.empty()) {
            // The folder's file was checked as it was read.
            if (!m_server.empty())
                requireUsableServerConnection(m_server);
            auto pg = std::make_unique<PgConnection>(server, m_path);
            // Another program's lock is waited for as long on the server as on the files.
            pg->setLockTimeout(m_busyTimeout);
            m_engine = std::move(pg);
        } else {
            auto sqlite = std::make_unique<SqliteConnection>(m_path, m_serverType);
            sqlite->setBusyTimeout(m_busyTimeout);
            if (m_busyHandler)
                sqlite->setBusyHandler(m_busyHandler);
            m_sqlite = sqlite.get();
            m_engine = std::move(sqlite);
        }
        if (m_waitHook)
            m_engine->setWaitHook(m_waitHook);
    }
    return *m_engine;
}

void DbConnection::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = std::max(0, milliseconds);
    if (m_sqlite)
        m_sqlite->setBusyTimeout(m_busyTimeout);
    else if (auto *pg = dynamic_cast<PgConnection *>(m_engine.get()))
        pg->setLockTimeout(m_busyTimeout);
}

void DbConnection::setBusyHandler(BusyHandler handler)
{
    m_busyHandler = std::move(handler);
    if (m_sqlite)
        m_sqlite->setBusyHandler(m_busyHandler);
}

void DbConnection::setWaitHook(WaitHook hook)
{
    m_waitHook = std::move(hook);
    if (m_engine)
        m_engine->setWaitHook(m_waitHook);
}

void DbConnection::connect()
{
    if (m_engine && m_engine->connected())
        return;
    // The folder's server file is read again at every connect: a folder may have moved to
    // the server since.
    if (m_engine && !m_engine->connected()) {
        const bool server = !serverConnection().empty();
        if (server != (m_sqlite == nullptr))
            dropEngine();
    }
    engine().connect();
}

void DbConnection::disconnect()
{
    if (!m_engine || !m_engine->connected())
        return;
    const auto tables = m_tables;
    for (DbTable *t : tables)
        t->close();
    m_engine->disconnect();
}

bool DbConnection::connected() const
{
    return m_engine && m_engine->connected();
}

bool DbConnection::tableExists(std::string_view tableName) const
{
    if (m_path.empty())
        return false;
    return engine().tableExists(tableName);
}

std::string DbConnection::tableFilePath(std::string_view tableName) const
{
    return SqliteConnection::tableFilePathIn(m_path, tableName);
}

std::string DbConnection::bareTableName(std::string_view tableName)
{
    return SqliteConnection::bareTableName(tableName);
}

void DbConnection::beginTransaction()
{
    if (!connected())
        throw DatabaseError("Keine Verbindung zur Datenbank", 21);
    m_engine->beginTransaction();
}

void DbConnection::commit()
{
    if (m_engine)
        m_engine->commit();
}

void DbConnection::rollback()
{
    if (m_engine)
        m_engine->rollback();
}

bool DbConnection::inTransaction() const
{
    return m_engine && m_engine->inTransaction();
}

bool DbConnection::inSnapshot() const
{
    return m_engine && m_engine->inSnapshot();
}

void DbConnection::whenTransactionEnds(std::function<void(bool committed)> done)
{
    if (m_engine)
        m_engine->whenTransactionEnds(std::move(done));
    else
        done(true);
}

std::uint64_t DbConnection::roundTrips() const
{
    const auto *pg = dynamic_cast<const PgConnection *>(m_engine.get());
    return pg ? pg->roundTrips() : 0;
}

sqlite3 *DbConnection::handle() const
{
    return m_sqlite ? m_sqlite->handle() : nullptr;
}

void DbConnection::registerTable(DbTable *table)
{
    if (std::find(m_tables.begin(), m_tables.end(), table) == m_tables.end())
        m_tables.push_back(table);
}

void DbConnection::unregisterTable(DbTable *table)
{
    m_tables.erase(std::remove(m_tables.begin(), m_tables.end(), table), m_tables.end());
}

DbTransaction::DbTransaction(DbConnection &connection)
    : m_connection(connection)
{
    m_connection.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // A failed rollback leaves the store to roll back by itself.
        qCWarning(lcPlatform) << "Rolling back the transaction on"
                              << Cp1252::toQString(m_connection.connectPath())
                              << "failed:" << currentExceptionText();
    }
}

void DbTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}

DbReadScope::DbReadScope(DbConnection *connection)
    : m_connection(connection)
{
    if (!m_connection || !m_connection->connected())
        return;
    m_open = m_connection->engine().beginRead();
}

void DbReadScope::end()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection->engine().endRead();
}

DbSnapshot::DbSnapshot(DbConnection *connection)
    : m_connection(connection)
    , m_exceptions(std::uncaught_exceptions())
{
    if (!m_connection || !m_connection->connected() || m_connection->inTransaction())
        return;
    m_open = m_connection->engine().beginSnapshot();
}

DbSnapshot::~DbSnapshot()
{
    if (!m_open)
        return;
    try {
        m_connection->engine().endSnapshot(std::uncaught_exceptions() == m_exceptions);
    } catch (...) {
        // A connection that broke ended the transaction on the server by itself.
        qCWarning(lcPlatform) << "Ending the read snapshot on"
                              << Cp1252::toQString(m_connection->connectPath())
                              << "failed:" << currentExceptionText();
    }
}

DbWaitScope::DbWaitScope(DbConnection *connection, DbConnection::WaitHook hook)
    : m_connection(connection)
{
    if (!m_connection)
        return;
    m_before = m_connection->waitHook();
    m_connection->setWaitHook(std::move(hook));
}

DbWaitScope::~DbWaitScope()
{
    if (m_connection)
        m_connection->setWaitHook(std::move(m_before));
}

} // namespace platform
