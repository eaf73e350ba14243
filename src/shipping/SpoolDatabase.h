#pragma once

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace core {
class TclThreadPool;
}

namespace shipping {

// Above this size the spool database is rebuilt at opening (when nothing waits in it).
inline constexpr std::int64_t SpoolSizeLimit = 10'000'000;

// How long a job waits in all for another process's lock on the spool tables (the retry span
// of the robust file access: 100 tries 100 ms apart), and the step of that wait.
inline constexpr int SpoolLockWaitMs = 10'000;
inline constexpr int SpoolLockStepMs = 50;

// PRIO of a job that is being written or is finished; the output programs take only jobs
// above it.
inline constexpr int PrioFinished = 0;

// Creates DET, then SPOOL, in the folder. Without `force` an existing table is kept; with it
// the table's files are deleted first. Raises when a table cannot be created.
void CreateSpoolTables(std::string_view folder, bool force);
void CreateSpoolTable(std::string_view folder, bool force);
void CreateDetailTable(std::string_view folder, bool force);
// Deletes "DET.ADT", "DET.ADM", "DET.ADI", "SPOOL.ADT", "SPOOL.ADM", "SPOOL.ADI" and the
// tables' journals, with the retrying delete when `retry` is set; a missing file counts as
// deleted. False at the first file that stays.
bool DeleteSpoolFiles(std::string_view folder, bool retry);
// The size of a file, -1 when it does not exist.
std::int64_t FileSizeOf(std::string_view path);
// The size the guard acts on: "SPOOL.ADT", "SPOOL.ADM", "DET.ADT", "DET.ADM" are measured in
// this order until one reaches the limit; the last size measured (-1 for a missing file).
std::int64_t MeasureSpoolSize(std::string_view folder);

// The spool database shared with the output programs: one connection on the spool folder with
// the tables SPOOL (index "ID") and DET (index "IDMAIN"). The spooler owns it; the pool is the
// spooler's, on which the output programs are started.
//
// A job (its SPOOL record and DET lines) is written inside one transaction on Connection()
// (platform::DbTransaction), so no other process sees it before it is complete; a visible
// job with PRIO 0 is therefore always a finished one.
class SpoolDatabase final
{
public:
    explicit SpoolDatabase(core::TclThreadPool &pool);
    ~SpoolDatabase();
    SpoolDatabase(const SpoolDatabase &) = delete;
    SpoolDatabase &operator=(const SpoolDatabase &) = delete;

    // Opens the database once per process, with the size guard and, when the schema is missing
    // or broken, one rebuild; a failed rebuild is reported and the database stays closed. Once
    // open: closes the preview window and starts the output programs. True when open.
    bool OpenSpoolDatabase(bool startPDFProgram);
    bool IsOpen() const { return m_open; }
    // Another program of the suite may delete and recreate the table files while they are
    // attached; writes would then fail ("read-only database moved"). True when the files
    // that are open are no longer the ones at their paths (replaced or missing): the tables
    // are closed and the next OpenSpoolDatabase opens the files found then.
    bool CloseIfReplaced();

    // The whole wait for another process's lock (ms, summed over its steps); the window keeps
    // repainting meanwhile.
    void setLockWait(int milliseconds) { m_lockWaitMs = milliseconds; }
    int lockWait() const { return m_lockWaitMs; }

    // Deletes every finished job (PRIO 0) with its lines; failures are swallowed.
    void DeleteFinishedJobs();
    // DeleteFinishedJobs, then SPOOL shows the waiting print jobs; with `reset` the tables are
    // rebuilt and opened again. Failures are swallowed.
    void Cleanup(bool reset);
    void ClosePreviewWindow();

    platform::DbConnection &Connection() { return m_connection; }
    platform::DbTable &Spool() { return m_spool; }
    platform::DbTable &Det() { return m_det; }

private:
    enum class OpenResult { Open, Busy, Broken };
    // Why the tables are made anew, which decides what is looked at once they are locked.
    enum class RebuildWhen {
        Always,    // the clean-up's reset
        Broken,    // they could not be opened: not when they open now
        Oversized, // the size guard: not while a job waits; never waiting for the locks
    };

    OpenResult openTables();
    void connectTo(const std::string &folder);
    void openSteps();
    void applySizeGuard(const std::string &folder);
    bool jobsWaiting();
    bool tablesUsable(const std::string &folder);
    // Makes the tables anew in the folder, only while no other process on any machine has
    // them open (their replacing locks, waited for as for a busy database except for the size
    // guard), and never leaves a table file empty or half made: each new one replaces the old
    // one whole; the output programs are stopped only once it rebuilds. Disconnects first;
    // raises when the tables cannot be replaced at all.
    void rebuildTables(const std::string &folder, RebuildWhen when);
    bool waitForLock(int attempt);
    void rememberFiles();

    // Device and inode of an open table file, to notice one that was replaced.
    struct FileId
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileId &) const = default;
    };
    static FileId fileIdOf(const std::string &path);

    core::TclThreadPool &m_pool;
    platform::DbConnection m_connection;
    platform::DbTable m_spool;
    platform::DbTable m_det;
    bool m_open = false;
    int m_lockWaitMs = SpoolLockWaitMs;
    FileId m_spoolFile;
    FileId m_detFile;
};

} // namespace shipping
