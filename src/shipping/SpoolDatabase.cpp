#include "shipping/SpoolDatabase.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "core/UiServices.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "shipping/Logging.h"
#include "shipping/OutputPrograms.h"
#include "shipping/SpoolClaimTable.h"
#include "shipping/SpoolSchema.h"
#include "shipping/SpoolTables.h"
#include "shipping/TableFiles.h"

#include "platform/paint/PaintPump.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace shipping {

namespace {

using platform::Cp1252;

const char *const RebuildMessage
    = "<B>Die Ausgabemodule m\xFCssen neu initalisiert werden.<BR></b>Ein Neustart aller "
      "ge\xF6"
      "ffneten Module wird den Vorgang erfolgreich abschlie\xDF"
      "en.";
const char *const RebuildHelp = "Nicht gesendete Emails gehen bei diesem Vorgang verloren.";
const char *const BusyMessage = "Die Spool-Datenbank ist durch ein anderes Programm gesperrt."
                                "<BR>Bitte versuchen Sie es sp\xE4ter noch einmal.";

// Makes the tables; with `force` over the existing ones, which then must not be open
// anywhere.
void createTables(std::string_view folder, unsigned tables, bool force)
{
    const std::string dir = core::AddTrailingBackslash(folder);
    if (!force) {
        PutSpoolTables(dir, tables, nullptr);
        return;
    }
    // A table that appears between taking the locks and putting the new ones in place is
    // locked with the others in the next round.
    for (int round = 0; round < 10; ++round) {
        SpoolTableLocks locks;
        const platform::TableLock taken = locks.lock(dir, tables);
        if (taken == platform::TableLock::Busy)
            throw platform::DatabaseError("Die Spool-Tabellen in " + dir
                                              + " sind in einem anderen Programm ge\xF6"
                                                "ffnet",
                                          SQLITE_BUSY);
        if (taken != platform::TableLock::Held)
            throw platform::DatabaseError("Die Spool-Tabellen in " + dir
                                              + " k\xF6nnen nicht ersetzt werden",
                                          SQLITE_CANTOPEN);
        if (PutSpoolTables(dir, tables, &locks))
            return;
    }
    throw platform::DatabaseError("Die Spool-Tabellen in " + dir
                                      + " werden immer wieder von einem anderen Programm angelegt",
                                  SQLITE_BUSY);
}

bool isBusy(const platform::DatabaseError &e)
{
    return e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED;
}

} // namespace

void CreateSpoolTables(std::string_view folder, bool force)
{
    createTables(folder, SpoolTablesBoth, force);
}

void CreateSpoolTable(std::string_view folder, bool force)
{
    createTables(folder, SpoolTableSpool, force);
}

void CreateDetailTable(std::string_view folder, bool force)
{
    createTables(folder, SpoolTableDet, force);
}

bool DeleteSpoolFiles(std::string_view folder, bool retry)
{
    const std::string dir = core::AddTrailingBackslash(folder);
    for (std::string_view table : {DetailTableName, SpoolTableName}) {
        if (!DeleteTableFiles(dir, table, retry))
            return false;
    }
    return true;
}

std::int64_t FileSizeOf(std::string_view path)
{
    return core::FileSize64(path);
}

std::int64_t MeasureSpoolSize(std::string_view folder)
{
    const std::string dir = core::AddTrailingBackslash(folder);
    std::int64_t size = -1;
    for (const char *name : {"SPOOL.ADT", "SPOOL.ADM", "DET.ADT", "DET.ADM"}) {
        size = FileSizeOf(FileInFolder(dir, name));
        if (size >= SpoolSizeLimit)
            break;
    }
    return size;
}

// ---------------------------------------------------------------- the database

SpoolDatabase::SpoolDatabase(core::TclThreadPool &pool)
    : m_pool(pool)
    , m_spool(&m_connection)
    , m_det(&m_connection)
{
    m_connection.setBusyHandler([this](int attempt) { return waitForLock(attempt); });
}

bool SpoolDatabase::waitForLock(int attempt)
{
    // Counted in steps, not by the clock, so the wait is bounded however busy the machine is.
    if (static_cast<long long>(attempt) * SpoolLockStepMs >= m_lockWaitMs)
        return false;
    // Only repaints: no input, no posted work that could start another job meanwhile.
    platform::processPaintEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(SpoolLockStepMs));
    return true;
}

SpoolDatabase::FileId SpoolDatabase::fileIdOf(const std::string &path)
{
    struct stat st
    {
    };
    if (path.empty() || ::stat(platform::osPath(path).c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void SpoolDatabase::rememberFiles()
{
    m_spoolFile = fileIdOf(m_connection.tableFilePath(SpoolTableName));
    m_detFile = fileIdOf(m_connection.tableFilePath(DetailTableName));
}

bool SpoolDatabase::CloseIfReplaced()
{
    if (!m_open)
        return false;
    const FileId none;
    const FileId spool = fileIdOf(m_connection.tableFilePath(SpoolTableName));
    const FileId det = fileIdOf(m_connection.tableFilePath(DetailTableName));
    if (spool == m_spoolFile && det == m_detFile && spool != none && det != none)
        return false;
    qCWarning(lcShipping) << "The spool tables in" << Cp1252::toQString(m_connection.connectPath())
                          << "were replaced or removed by another program; they are opened again";
    m_open = false;
    try {
        m_connection.disconnect();
    } catch (...) {
        qCWarning(lcShipping) << "Closing the replaced spool tables failed:"
                              << platform::currentExceptionText();
    }
    return true;
}

SpoolDatabase::~SpoolDatabase()
{
    try {
        m_spool.close();
        m_det.close();
        m_connection.disconnect();
    } catch (...) {
        // Nothing to report to the caller at the end.
        qCWarning(lcShipping) << "Closing the spool database"
                              << Cp1252::toQString(m_connection.connectPath())
                              << "failed:" << platform::currentExceptionText();
    }
}

bool SpoolDatabase::OpenSpoolDatabase(bool startPDFProgram)
{
    if (!m_open) {
        OpenResult result = openTables();
        if (result == OpenResult::Broken) {
            try {
                rebuildTables(core::SpoolerFolder(), RebuildWhen::Broken);
            } catch (...) {
                qCWarning(lcShipping) << "Rebuilding the spool database in"
                                      << Cp1252::toQString(core::SpoolerFolder())
                                      << "failed:" << platform::currentExceptionText();
            }
            // Also when another program holds the tables and they could not be rebuilt: it
            // may have made them whole meanwhile.
            result = openTables();
        }
        if (result != OpenResult::Open) {
            try {
                m_connection.disconnect();
            } catch (...) {
                qCWarning(lcShipping) << "Disconnecting from the spool database failed:"
                                      << platform::currentExceptionText();
            }
            if (result == OpenResult::Busy) {
                std::string text;
                core::ErrorMessagePrefix(text);
                core::ShowInfoBox(text + BusyMessage);
            } else {
                core::ShowInfoBox(RebuildMessage, RebuildHelp);
            }
            return false;
        }
        m_open = true;
        rememberFiles();
    }
    ClosePreviewWindow();
    StartOutputPrograms(m_pool, startPDFProgram);
    return true;
}

SpoolDatabase::OpenResult SpoolDatabase::openTables()
{
    // The first step of the opening that is not done, the one that failed; for the log.
    const auto failedStep = [this] {
        if (!m_connection.connected())
            return "failed at the connection:";
        if (!m_spool.active())
            return "failed at table SPOOL:";
        if (!m_det.active())
            return "failed at table DET:";
        return "failed after the tables:";
    };
    try {
        openSteps();
        return OpenResult::Open;
    } catch (const platform::DatabaseError &e) {
        // Another process holding the files past the busy timeout is no reason to rebuild.
        qCWarning(lcShipping) << (isBusy(e) ? "Opening the busy spool database"
                                            : "Opening the spool database")
                              << Cp1252::toQString(m_connection.connectPath()) << failedStep()
                              << platform::exceptionText(e);
        return isBusy(e) ? OpenResult::Busy : OpenResult::Broken;
    } catch (...) {
        qCWarning(lcShipping) << "Opening the spool database"
                              << Cp1252::toQString(m_connection.connectPath()) << failedStep()
                              << platform::currentExceptionText();
        return OpenResult::Broken;
    }
}

void SpoolDatabase::connectTo(const std::string &folder)
{
    m_connection.disconnect();
    m_connection.setConnectPath(folder);
    m_connection.setServerType(platform::ServerType::Local);
    m_spool.setTableName("SPOOL.ADT");
    m_spool.setIndexName("ID");
    m_det.setTableName("DET.ADT");
    m_det.setIndexName("IDMAIN");
    m_connection.connect();
}

void SpoolDatabase::openSteps()
{
    const std::string folder = core::SpoolerFolder();
    const std::int64_t size = MeasureSpoolSize(folder);
    connectTo(folder);
    // The first start of a station finds no spool tables: they are made now, nothing failed.
    // Each is put in place whole, and a station starting at the same moment keeps the one
    // that came first.
    if (!m_connection.tableExists(SpoolTableName) && !m_connection.tableExists(DetailTableName)) {
        qCInfo(lcShipping) << "The spool database" << Cp1252::toQString(folder)
                           << "does not exist yet; it is created";
        CreateSpoolTables(folder, false);
    }
    m_spool.open();
    m_det.open();
    if (size > SpoolSizeLimit)
        applySizeGuard(folder);

    if (!m_connection.connected())
        m_connection.connect();
    if (!m_spool.active())
        m_spool.open();
    if (!m_det.active())
        m_det.open();
    m_spool.setFiltered(false);
    m_spool.setFilter({});
    if (!m_connection.connected() || !m_spool.active() || !m_det.active())
        throw platform::DataSetError("Die Spool-Datenbank ist nicht ge\xF6"
                                     "ffnet");
}

bool SpoolDatabase::jobsWaiting()
{
    // Unsent mail and PDF jobs, and print jobs not yet taken, must survive; a list job whose
    // output failed long ago waits for nothing any more.
    std::set<std::int64_t> given;
    try {
        given = JobsFailedBefore(m_connection,
                                 SpoolTableStamp(m_connection.connectPath()),
                                 platform::Clock::now() - FailedJobAge);
    } catch (...) {
        // Then every job counts as waiting: nothing is lost.
        qCWarning(lcShipping) << "Reading the output programs' claims failed:"
                              << platform::currentExceptionText();
    }
    m_spool.setFilter("ISMAIL=1 OR PRIO>0");
    m_spool.setFiltered(true);
    bool waiting = false;
    for (m_spool.first(); !waiting && !m_spool.isEmpty() && !m_spool.eof(); m_spool.next())
        waiting = given.count(m_spool.fieldByName("ID").asInteger()) == 0;
    m_spool.setFiltered(false);
    m_spool.setFilter({});
    return waiting;
}

bool SpoolDatabase::tablesUsable(const std::string &folder)
{
    try {
        connectTo(folder);
        m_spool.open();
        m_det.open();
        m_connection.disconnect();
        return true;
    } catch (...) {
        // Not usable: what failed is the rebuild's reason, logged by the opening before.
        m_connection.disconnect();
        return false;
    }
}

void SpoolDatabase::rebuildTables(const std::string &folder, RebuildWhen when)
{
    m_connection.disconnect();
    const bool wait = when != RebuildWhen::Oversized;
    for (int attempt = 0, round = 0; round < 10; ++round) {
        SpoolTableLocks locks;
        platform::TableLock taken = locks.lock(folder, SpoolTablesBoth);
        // Open elsewhere: broken tables another program has open may be whole by now.
        while (taken == platform::TableLock::Busy) {
            if (when == RebuildWhen::Broken && tablesUsable(folder))
                return;
            if (!wait || !waitForLock(attempt++)) {
                qCWarning(lcShipping) << "The spool database" << Cp1252::toQString(folder)
                                      << "is not rebuilt: another program has it open";
                return;
            }
            taken = locks.lock(folder, SpoolTablesBoth);
        }
        if (taken != platform::TableLock::Held)
            throw platform::DatabaseError("Die Spool-Tabellen in " + folder
                                              + " k\xF6nnen nicht ersetzt werden",
                                          SQLITE_CANTOPEN);
        // Decided again under the locks: another program may have changed the tables since.
        if (when == RebuildWhen::Broken && tablesUsable(folder))
            return;
        if (when == RebuildWhen::Oversized) {
            connectTo(folder);
            m_spool.open();
            const bool waiting = jobsWaiting();
            m_connection.disconnect();
            if (waiting)
                return;
        }
        StopOutputPrograms();
        if (PutSpoolTables(folder, SpoolTablesBoth, &locks))
            return;
    }
    qCWarning(lcShipping) << "The spool database" << Cp1252::toQString(folder)
                          << "is not rebuilt: another program makes its tables again and again";
}

void SpoolDatabase::applySizeGuard(const std::string &folder)
{
    try {
        // The count sees only this machine; the locks of the rebuild see every machine.
        if (CountProcessesOfProgram(ThisProgramPath()) > 1 || jobsWaiting())
            return;
        rebuildTables(folder, RebuildWhen::Oversized);
    } catch (...) {
        // The opening that follows finds out whether the tables are usable.
        qCWarning(lcShipping) << "Recreating the oversized spool tables in"
                              << Cp1252::toQString(folder)
                              << "failed:" << platform::currentExceptionText();
    }
}

void SpoolDatabase::DeleteFinishedJobs()
{
    if (!m_spool.active())
        return;
    try {
        // One transaction: it waits for a writer to finish, and the clean-up is whole or none.
        platform::DbTransaction transaction(m_connection);
        m_spool.setFilter("PRIO=" + std::to_string(PrioFinished));
        m_spool.setFiltered(true);
        m_spool.first();
        while (!m_spool.eof()) {
            const std::string id = std::to_string(m_spool.fieldByName("ID").asInteger());
            while (m_det.seek(id))
                m_det.deleteRecord();
            m_spool.deleteRecord();
        }
        transaction.commit();
    } catch (...) {
        // Left for the next clean-up.
        qCWarning(lcShipping) << "Deleting the finished spool jobs failed:"
                              << platform::currentExceptionText();
    }
    try {
        m_spool.setFiltered(false);
        m_spool.setFilter({});
    } catch (...) {
        qCWarning(lcShipping) << "Clearing the filter of the spool table failed:"
                              << platform::currentExceptionText();
    }
}

void SpoolDatabase::Cleanup(bool reset)
{
    core::BusyCursorScope busy;
    DeleteFinishedJobs();
    ClosePreviewWindow();
    try {
        if (m_spool.active()) {
            m_spool.setFilter("ISMAIL=0 AND PRIO>0");
            m_spool.setFiltered(true);
            m_spool.refresh();
        }
        if (reset) {
            m_open = false;
            rebuildTables(core::SpoolerFolder(), RebuildWhen::Always);
            m_connection.disconnect();
            OpenSpoolDatabase(true);
        }
    } catch (...) {
        // The clean-up reports nothing to the user.
        qCWarning(lcShipping) << "Cleaning up the spool database failed:"
                              << platform::currentExceptionText();
    }
}

void SpoolDatabase::ClosePreviewWindow()
{
    CloseTopLevelWindow(PreviewWindowClass);
}

} // namespace shipping
