#pragma once

#include "SpoolTablesOpen.h"
#include "core/WorkerThreadPool.h"
#include "platform/files/Process.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/OutputPrograms.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace spooltest {

using namespace std::chrono_literals;

// A temporary program folder with its spool folder, the recording message box, and the
// process list limited to programs inside the folder, so a test never ends output programs
// that others run.
class SpoolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
        core::registerUiServices(&ui);
        shipping::setProcessScopeForTests(dir.path());
        shipping::setThisProgramPathForTests(dir.file("paketlisten"));
        std::filesystem::create_directories(spoolFolder());
    }
    void TearDown() override
    {
        pool.TerminateAll();
        // Stubs started by the test end with it.
        for (const platform::ProcessInfo &p : platform::listProcesses()) {
            if (p.exePath.rfind(dir.path(), 0) == 0)
                platform::terminateProcess(p.pid, 200);
        }
        shipping::setThisProgramPathForTests({});
        shipping::setProcessScopeForTests({});
        core::registerUiServices(nullptr);
        ::unsetenv("TARVO_PROGRAM_DIR");
    }

    std::string spoolFolder() const { return dir.path() + "SPOOLER/"; }

    // Copies the stub output program into the program folder under `name`.
    std::string installStub(const std::string &name)
    {
        const std::string target = dir.file(name);
        std::filesystem::copy_file(testsupport::testProgramDir() + "output_stub",
                                   target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // Waits (bounded) for a condition that another process or thread brings about.
    template<typename P>
    static bool eventually(P pred, std::chrono::milliseconds limit = 60s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Starts the spool observer on the spool folder, logging to `log`; returns its process
    // id once it watches (its log exists), or 0.
    int startObserver(const std::string &log)
    {
        const int pid = platform::spawnProcess(
            {testsupport::testProgramDir() + "spool_observer", spoolFolder(), log, "20000"});
        if (pid <= 0 || !eventually([&] { return std::filesystem::exists(log); }))
            return 0;
        return pid;
    }

    testsupport::TempDir dir;
    testsupport::RecordingUi ui;
    core::TWorkerThreadPool pool{1, 5};
};

// What the spool observer logged: every job it saw with its PRIO and line count, how often
// it looked, and any word it has no reason to write.
struct ObserverLog
{
    struct Job
    {
        long long id = 0;
        long long prio = 0;
        long long lines = 0;
    };
    std::vector<Job> seen;
    long polls = 0;
    std::vector<std::string> unexpected;
};

inline ObserverLog readObserverLog(const std::string &path)
{
    ObserverLog log;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "seen") {
            ObserverLog::Job job;
            in >> job.id >> job.prio >> job.lines;
            log.seen.push_back(job);
        } else if (word == "polls") {
            in >> log.polls;
        } else if (word != "ready") {
            log.unexpected.push_back(word);
        }
    }
    return log;
}

// A connection of the test's own on the spool folder, for writing and reading jobs.
struct SpoolFiles : SpoolTablesOpen
{
    using SpoolTablesOpen::SpoolTablesOpen;

    // A job with its lines; returns its ID.
    std::int64_t addJob(int prio, bool isMail, int lines, const std::string &computer = "test")
    {
        spool.append();
        spool.fieldByName("PRIO").setAsInteger(prio);
        spool.fieldByName("ISMAIL").setAsBoolean(isMail);
        spool.fieldByName("COMPUTER").setAsString(computer);
        spool.post();
        const std::int64_t id = spool.fieldByName("ID").asInteger();
        for (int i = 0; i < lines; ++i) {
            det.append();
            det.fieldByName("d1").setAsString("Zeile " + std::to_string(i));
            det.fieldByName("idmain").setAsInteger(id);
            det.post();
        }
        return id;
    }

    int count(platform::DbTable &table, const std::string &filter)
    {
        table.setFilter(filter);
        table.setFiltered(!filter.empty());
        const int n = table.recordCount();
        table.setFiltered(false);
        return n;
    }
};

// A reader of the spool table in a connection of its own, as an output program holds one:
// a job can be written while it lasts but not committed.
class SpoolReader final
{
public:
    explicit SpoolReader(const std::string &file)
    {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        m_reading
            = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM SPOOL;", nullptr, nullptr, nullptr)
              == SQLITE_OK;
    }
    ~SpoolReader() { sqlite3_close_v2(m_db); }
    SpoolReader(const SpoolReader &) = delete;
    SpoolReader &operator=(const SpoolReader &) = delete;
    bool reading() const { return m_reading; }

private:
    sqlite3 *m_db = nullptr;
    bool m_reading = false;
};

} // namespace spooltest
