#include "platform/tables/SqliteConnection.h"

#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/SqliteStatement.h"
#include "platform/tables/SqliteTable.h"
#include "platform/text/Cp1252.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kMainFilePrefix = "tarvo-db-";
constexpr std::size_t kMainFileRandomChars = 6; // mkstemp's "XXXXXX"
// Younger files may belong to a connection that has not taken its lock yet.
constexpr int kMainFileMinAgeSeconds = 60;

std::string tempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The lock that marks a private main database file as in use: a write lock on its first
// byte, which SQLite never locks (its locks lie at 1 GiB). An open-file-description lock, so
// it lives exactly as long as the connection's descriptor, and a crash drops it.
struct flock mainFileLock(short type)
{
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fl;
}

// True when another open file description holds the in-use lock of the file.
bool mainFileInUse(int folderFd, const char *name)
{
    const int fd = ::openat(folderFd, name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return true; // cannot ask: leave it
    struct flock fl = mainFileLock(F_WRLCK);
    const bool inUse = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

} // namespace

int removeOrphanedMainFiles(int minAgeSeconds)
{
    // SQLite's journal of the main file ("-journal", made by the first write transaction while
    // the file is empty) and its super-journal ("-mj...", made by a commit over several table
    // files) outlive a killed process too.
    return removeAgedOwnFiles(tempFolder(),
                              kMainFilePrefix,
                              kMainFileRandomChars,
                              minAgeSeconds,
                              mainFileInUse,
                              {"-journal", "-mj"});
}

namespace {

// upper() with the suite's case folding, for case-insensitive locates; texts in UTF-8.
void sqlUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const std::string upper = Cp1252::toUtf8(
        Cp1252::upper(Cp1252::fromUtf8(std::string_view(text, sqlite3_value_bytes(argv[0])))));
    sqlite3_result_text64(ctx, upper.data(), upper.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A "file:" URI for ATTACH, so the open mode (create or not) is part of the name.
std::string fileUri(const std::string &osFile, bool create)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : osFile) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += create ? "?mode=rwc" : "?mode=rw";
    return uri;
}

bool endsWithAdt(std::string_view name)
{
    return name.size() >= 4 && Cp1252::sameText(name.substr(name.size() - 4), ".ADT");
}

} // namespace

SqliteConnection::SqliteConnection() = default;

SqliteConnection::SqliteConnection(std::string_view connectPath, ServerType type)
    : m_serverType(type)
{
    setConnectPath(connectPath);
}

SqliteConnection::~SqliteConnection()
{
    try {
        disconnect();
    } catch (...) {
        // A destructor cannot report it to the caller; the connection goes anyway.
        qCWarning(lcPlatform) << "Disconnecting from" << Cp1252::toQString(m_path)
                              << "failed:" << currentExceptionText();
    }
}

void SqliteConnection::setConnectPath(std::string_view path)
{
    if (connected())
        throw DataSetError("Der Datenbankpfad kann nur ohne Verbindung ge\xE4ndert werden");
    m_path = AddTrailingBackslash(path);
}

void SqliteConnection::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = std::max(0, milliseconds);
    applyBusyWait();
}

void SqliteConnection::setBusyHandler(BusyHandler handler)
{
    m_busyHandler = std::move(handler);
    applyBusyWait();
}

void SqliteConnection::applyBusyWait()
{
    if (!m_db)
        return;
    if (!m_busyHandler) {
        sqlite3_busy_timeout(m_db, m_busyTimeout);
        return;
    }
    sqlite3_busy_handler(
        m_db,
        [](void *self, int attempt) -> int {
            try {
                return static_cast<SqliteConnection *>(self)->m_busyHandler(attempt) ? 1 : 0;
            } catch (...) {
                // A handler that fails gives the lock up; SQLite cannot take an exception.
                return 0;
            }
        },
        this);
}

void SqliteConnection::connect()
{
    if (m_db)
        return;
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::is_directory(osPath(m_path), ec)) {
        throw DatabaseError("Datenbankpfad '" + m_path + "' nicht gefunden", SQLITE_CANTOPEN);
    }
    // Main files left by crashed processes hold no lock: the first connection of the process
    // removes them.
    static std::once_flag sweep;
    std::call_once(sweep, [] { removeOrphanedMainFiles(kMainFileMinAgeSeconds); });
    // The main database is a private empty file: with a file (not memory) as main, SQLite
    // commits a transaction over several attached table files atomically.
    std::string pattern = tempFolder() + "/" + std::string(kMainFilePrefix)
                          + std::string(kMainFileRandomChars, 'X');
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw DatabaseError("Tempor\xE4re Datei f\xFCr die Verbindung kann nicht angelegt werden",
                            SQLITE_CANTOPEN);
    // Kept open with the in-use lock until the connection ends (see removeOrphanedMainFiles).
    struct flock fl = mainFileLock(F_WRLCK);
    ::fcntl(fd, F_OFD_SETLK, &fl);
    m_mainFileFd = fd;
    m_mainFile = pattern;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_mainFile.c_str(),
                                   &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI
                                       | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        ::unlink(m_mainFile.c_str());
        ::close(m_mainFileFd);
        m_mainFileFd = -1;
        throw DatabaseError("Datenbankverbindung kann nicht ge\xF6"
                            "ffnet werden",
                            rc);
    }
    m_db = db;
    applyBusyWait();
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_create_function_v2(m_db,
                               "tarvo_upper",
                               1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr,
                               sqlUpper,
                               nullptr,
                               nullptr,
                               nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
}

void SqliteConnection::disconnect()
{
    if (!m_db)
        return;
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_explicitTransaction)
        endTransaction(false);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_attached.clear();
    ::unlink(m_mainFile.c_str());
    ::unlink((m_mainFile + "-journal").c_str());
    m_mainFile.clear();
    // Only after SQLite let go of the file: closing any descriptor of a file drops the
    // process's classic locks on it, SQLite's among them.
    if (m_mainFileFd >= 0) {
        ::close(m_mainFileFd);
        m_mainFileFd = -1;
    }
}

std::string SqliteConnection::bareTableName(std::string_view tableName)
{
    if (endsWithAdt(tableName))
        tableName.remove_suffix(4);
    return std::string(tableName);
}

std::string SqliteConnection::tableFilePath(std::string_view tableName) const
{
    return tableFilePathIn(m_path, tableName);
}

std::string SqliteConnection::tableFilePathIn(const std::string &folder, std::string_view tableName)
{
    if (folder.empty())
        return {};
    const std::string wanted = bareTableName(tableName) + ".ADT";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(osPath(folder), ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = Cp1252::fromUtf8(it->path().filename().string());
        if (Cp1252::sameText(name, wanted) && !it->is_directory(ec))
            return folder + name;
    }
    return folder + wanted;
}

bool SqliteConnection::tableExists(std::string_view tableName) const
{
    const std::string path = tableFilePath(tableName);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(osPath(path), ec);
}

std::string SqliteConnection::attach(const std::string &filePath, bool create)
{
    if (!m_db)
        throw DatabaseError("Keine Verbindung zur Datenbank", SQLITE_MISUSE);
    auto it = m_attached.find(filePath);
    if (it != m_attached.end()) {
        ++it->second.users;
        return it->second.schema;
    }
    TableFileLock mark;
    for (int attempt = 0; mark.lockShared(filePath) == TableLock::Busy; ++attempt) {
        if (!waitForTableFile(attempt))
            throw DatabaseError("Tabellendatei '" + filePath
                                    + "' wird von einem anderen Programm neu angelegt",
                                SQLITE_BUSY);
    }
    std::string schema = std::to_string(m_nextSchema++);
    schema.insert(0, 1, 't');
    try {
        {
            SqliteStatement st(m_db, "ATTACH DATABASE ? AS " + schema);
            SqliteStatement::Use use(st);
            st.bindText(1, fileUri(osPath(filePath), create));
            st.step("Tabellendatei '" + filePath
                    + "' kann nicht ge\xF6"
                      "ffnet werden");
        }
        // Reading the schema now reports a file that is no database before anything else.
        try {
            sqliteExec(m_db,
                       "SELECT count(*) FROM " + schema + ".sqlite_master",
                       "Tabellendatei '" + filePath + "' kann nicht gelesen werden");
        } catch (...) {
            sqlite3_exec(m_db, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const DatabaseError &e) {
        if (e.code() == SQLITE_NOTADB) {
            throw DatabaseError("Tabellendatei '" + filePath + "' ist keine Datenbank",
                                SQLITE_NOTADB);
        }
        throw;
    }
    // Walks read every page of a table: a memory map serves them without a read() each and
    // a larger cache keeps index pages between windows. SQLite keeps the map consistent with
    // other processes' writes through the rollback journal.
    sqlite3_exec(m_db,
                 ("PRAGMA " + schema + ".mmap_size=" + std::to_string(kMmapBytes) + "; PRAGMA "
                  + schema + ".cache_size=-" + std::to_string(kCacheKiB))
                     .c_str(),
                 nullptr,
                 nullptr,
                 nullptr);
    // A file the attach has just created is marked now.
    if (!mark.held())
        mark.lockShared(filePath);
    m_attached[filePath] = Attachment{schema, 1, std::move(mark)};
    return schema;
}

bool SqliteConnection::waitForTableFile(int attempt)
{
    if (m_busyHandler)
        return m_busyHandler(attempt);
    constexpr int stepMs = 10;
    if (static_cast<long long>(attempt) * stepMs >= m_busyTimeout)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    return true;
}

void SqliteConnection::release(const std::string &schema)
{
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->second.schema != schema)
            continue;
        if (--it->second.users > 0)
            return;
        // Inside a transaction the file stays attached; it is reused or detached later.
        if (m_db && !inTransaction()
            && sqlite3_exec(m_db, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr)
                   == SQLITE_OK) {
            m_attached.erase(it);
        } else {
            it->second.users = 0;
        }
        return;
    }
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::beginTransaction()
{
    if (!m_db)
        throw DatabaseError("Keine Verbindung zur Datenbank", SQLITE_MISUSE);
    sqliteExec(m_db, "BEGIN IMMEDIATE", "Transaktion kann nicht begonnen werden");
    m_explicitTransaction = true;
}

void SqliteConnection::commit()
{
    if (!inTransaction()) {
        // SQLite rolled the transaction back itself after an error.
        if (m_explicitTransaction)
            endTransaction(false);
        return;
    }
    sqliteExec(m_db, "COMMIT", "Transaktion kann nicht abgeschlossen werden");
    if (m_explicitTransaction)
        endTransaction(true);
}

void SqliteConnection::rollback()
{
    if (inTransaction()) {
        try {
            sqliteExec(m_db,
                       "ROLLBACK",
                       "Transaktion kann nicht zur\xFC"
                       "ckgesetzt werden");
        } catch (...) {
            if (m_explicitTransaction && !inTransaction())
                endTransaction(false);
            throw;
        }
    }
    if (m_explicitTransaction)
        endTransaction(false);
}

void SqliteConnection::whenTransactionEnds(std::function<void(bool committed)> done)
{
    if (m_explicitTransaction && inTransaction())
        m_transactionEnd.push_back(std::move(done));
    else
        done(true);
}

void SqliteConnection::endTransaction(bool committed)
{
    m_explicitTransaction = false;
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_transactionEnd);
    for (const auto &done : waiting)
        done(committed);
}

bool SqliteConnection::beginRead()
{
    if (!m_db || inTransaction())
        return false;
    // Deferred: the shared lock comes with the first read and goes with the end.
    return sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteConnection::endRead()
{
    if (!m_db)
        return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Nothing was written: giving the read up is all that is left to do.
        qCWarning(lcPlatform) << "Ending the read on" << Cp1252::toQString(m_path) << "failed:"
                              << Cp1252::toQString(Cp1252::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

std::unique_ptr<TableEngine> SqliteConnection::createTableEngine(DbTable &owner)
{
    return std::make_unique<SqliteTable>(owner, this);
}

} // namespace platform
