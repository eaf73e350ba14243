#include "shipping/SpoolDatabase.h"

#include "SpoolFixture.h"

#include "platform/files/Process.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Clock.h"
#include "shipping/SpoolClaimTable.h"
#include "shipping/SpoolTables.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using spooltest::SpoolFiles;
using spooltest::SpoolFixture;
using namespace std::chrono_literals;

const std::string RebuildMessage = "<B>Die Ausgabemodule m\xFCssen neu initalisiert werden.<BR></b>"
                                   "Ein Neustart aller ge\xF6"
                                   "ffneten Module wird den Vorgang "
                                   "erfolgreich abschlie\xDF"
                                   "en.";

class SpoolDatabaseTest : public SpoolFixture
{
protected:
    // A claim as an output program writes it into the claim table beside the spool tables.
    static void addClaim(platform::DbConnection &connection,
                         std::int64_t id,
                         shipping::ClaimState state,
                         std::uint32_t stamp,
                         double since)
    {
        platform::DbTable claims(&connection, shipping::ClaimTableName);
        if (!claims.exists())
            claims.createTable(shipping::ClaimFieldDefs());
        claims.open();
        claims.append();
        claims.fieldByName("JOBID").setAsInteger(id);
        claims.fieldByName("OWNER").setAsString("0123456789abcdef");
        claims.fieldByName("STATE").setAsInteger(state);
        claims.fieldByName("PRINTNAME").setAsString("Listendruck");
        claims.fieldByName("SPOOLSTAMP").setAsInteger(stamp);
        claims.fieldByName("SINCE").setAsDateTime(since);
        claims.post();
        claims.close();
    }

    // Starts the module of another workstation (spool_station) in `mode`; returns once it is
    // ready, that is, waiting for the file "go" of the program folder.
    int startStation(const char *mode, const std::string &name)
    {
        const std::string ready = dir.file("ready-" + name);
        std::filesystem::remove(ready);
        const int pid = platform::spawnProcess(
            {testsupport::testProgramDir() + "spool_station", mode, name, ready, dir.file("go")});
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(ready); }));
        return pid;
    }

    // Starts the test peer that writes the spool database; returns once it holds its lock.
    int startWriter(int holdMs, const char *mode)
    {
        const int pid = platform::spawnProcess({testsupport::testProgramDir() + "spool_writer",
                                                spoolFolder(),
                                                std::to_string(holdMs),
                                                mode});
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(
            eventually([&] { return std::filesystem::exists(spoolFolder() + "writer.held"); }));
        return pid;
    }
};

TEST(SpoolFileHelpers, FileSizeOfAMissingFileIsMinusOne)
{
    testsupport::TempDir dir;
    EXPECT_EQ(shipping::FileSizeOf(dir.file("nix.ADT")), -1);
    testsupport::writeFileBytes(dir.file("a.ADT"), "12345");
    EXPECT_EQ(shipping::FileSizeOf(dir.file("a.ADT")), 5);
}

TEST(SpoolFileHelpers, MeasuringStopsAtTheFirstFileAtTheLimit)
{
    struct Case
    {
        const char *what;
        std::int64_t spoolAdt, spoolAdm, detAdt, detAdm; // -1: no such file
        std::int64_t found;
    };
    const std::int64_t L = shipping::SpoolSizeLimit;
    const Case cases[] = {
        {"all small: the last file's size", 100, -1, 200, 300, 300},
        {"a missing last file gives -1", 100, 100, 100, -1, -1},
        {"exactly the limit stops, later files unseen", L, -1, 3 * L, 3 * L, L},
        {"DET.ADM above, the others small", 10, -1, 10, L + 1, L + 1},
        {"missing SPOOL.ADT goes on", -1, -1, L + 5, 10, L + 5},
    };
    for (const Case &c : cases) {
        testsupport::TempDir dir;
        const std::pair<const char *, std::int64_t> files[] = {{"SPOOL.ADT", c.spoolAdt},
                                                               {"SPOOL.ADM", c.spoolAdm},
                                                               {"DET.ADT", c.detAdt},
                                                               {"det.adm", c.detAdm}};
        for (const auto &[name, size] : files) {
            if (size >= 0) {
                testsupport::writeFileBytes(dir.file(name), "");
                std::filesystem::resize_file(dir.file(name), static_cast<std::uintmax_t>(size));
            }
        }
        EXPECT_EQ(shipping::MeasureSpoolSize(dir.path()), c.found) << c.what;
    }
}

TEST(SpoolFileHelpers, DeleteSpoolFilesRemovesTablesAndJournalsInAnyCase)
{
    testsupport::TempDir dir;
    for (const char *name : {"det.adt",
                             "DET.ADM",
                             "DET.ADT-journal",
                             "Spool.Adt",
                             "SPOOL.ADI",
                             "SPOOL.ADT-journal",
                             "KEEP.ADT"})
        testsupport::writeFileBytes(dir.file(name), "x");
    EXPECT_TRUE(shipping::DeleteSpoolFiles(dir.path(), false));
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"KEEP.ADT"});
    // Nothing there: all deleted.
    EXPECT_TRUE(shipping::DeleteSpoolFiles(dir.path(), true));
    // A file another program holds ends the run with false; the files before it are gone.
    testsupport::writeFileBytes(dir.file("DET.ADT"), "x");
    testsupport::writeFileBytes(dir.file("SPOOL.ADT"), "x");
    platform::SharedFile held;
    ASSERT_TRUE(held.open(dir.file("SPOOL.ADT"),
                          platform::OpenAccess::ReadWrite,
                          platform::ShareMode::Exclusive,
                          platform::Disposition::OpenExisting));
    EXPECT_FALSE(shipping::DeleteSpoolFiles(dir.path(), true));
    EXPECT_FALSE(std::filesystem::exists(dir.file("DET.ADT")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("SPOOL.ADT")));
}

TEST_F(SpoolDatabaseTest, MissingTablesAreCreatedWithoutAMessage)
{
    // A station's first start: nothing failed, so the log says what happens without a warning.
    testsupport::LogCapture log;
    shipping::SpoolDatabase db(pool);
    EXPECT_TRUE(db.OpenSpoolDatabase(false));
    std::vector<testsupport::LogEntry> infos;
    for (const testsupport::LogEntry &e : log.entries()) {
        EXPECT_NE(e.type, QtWarningMsg) << log.dump();
        EXPECT_NE(e.type, QtCriticalMsg) << log.dump();
        if (e.type == QtInfoMsg && e.category == "tarvo.shipping")
            infos.push_back(e);
    }
    ASSERT_EQ(infos.size(), 1u) << log.dump();
    EXPECT_TRUE(infos[0].message.contains("does not exist yet")) << log.dump();
    EXPECT_TRUE(db.IsOpen());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(spoolFolder() + "SPOOL.ADT"));
    EXPECT_TRUE(std::filesystem::exists(spoolFolder() + "DET.ADT"));
    EXPECT_EQ(db.Spool().indexName(), "ID");
    EXPECT_EQ(db.Det().indexName(), "IDMAIN");
    EXPECT_FALSE(db.Spool().filtered());
}

TEST_F(SpoolDatabaseTest, GarbageOrBrokenTablesAreRebuilt)
{
    struct Case
    {
        const char *what;
        std::function<void(const std::string &folder)> damage;
    };
    const Case cases[] = {
        {"SPOOL.ADT is no database",
         [](const std::string &f) {
             testsupport::writeFileBytes(f + "SPOOL.ADT", std::string(5000, 'x'));
         }},
        {"SPOOL.ADT deleted",
         [](const std::string &f) { std::filesystem::remove(f + "SPOOL.ADT"); }},
        {"DET.ADT lost its index",
         [](const std::string &f) {
             std::filesystem::remove(f + "DET.ADT");
             platform::DbConnection c(f);
             c.connect();
             platform::DbTable t(&c, "DET");
             t.createTable({{"idmain", platform::FieldKind::Integer, 0}});
         }},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        shipping::CreateSpoolTables(spoolFolder(), false);
        {
            SpoolFiles files(spoolFolder());
            files.addJob(2, false, 1);
        }
        c.damage(spoolFolder());
        testsupport::LogCapture log;
        shipping::SpoolDatabase db(pool);
        EXPECT_TRUE(db.OpenSpoolDatabase(false)) << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what;
        // Unlike a first start, damage is a failure the log keeps.
        EXPECT_FALSE(log.warnings("tarvo.shipping").empty()) << c.what << "\n" << log.dump();
        // Rebuilt: every job is gone, and the tables work.
        SpoolFiles files(spoolFolder());
        EXPECT_EQ(files.spool.recordCount(), 0) << c.what;
        EXPECT_EQ(files.det.recordCount(), 0) << c.what;
        EXPECT_EQ(files.addJob(2, false, 1), 1) << c.what;
    }
}

TEST_F(SpoolDatabaseTest, FailedRebuildIsReportedAndTheDatabaseStaysClosed)
{
    // A folder where the table file should be: it can be neither opened nor replaced.
    std::filesystem::create_directories(spoolFolder() + "SPOOL.ADT/inhalt");
    shipping::SpoolDatabase db(pool);
    EXPECT_FALSE(db.OpenSpoolDatabase(false));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], RebuildMessage);
    EXPECT_FALSE(db.Connection().connected());
    // The clean-up of a closed database does nothing and raises nothing.
    db.Cleanup(false);
    EXPECT_TRUE(std::filesystem::is_directory(spoolFolder() + "SPOOL.ADT/inhalt"));
}

TEST_F(SpoolDatabaseTest, SizeGuard)
{
    const std::int64_t L = shipping::SpoolSizeLimit;
    struct Case
    {
        const char *what;
        const char *file; // grown to `size`
        std::int64_t size;
        const char *file2;
        std::int64_t size2;
        int waitingPrio; // a waiting job of this PRIO (0: none)
        bool waitingIsMail;
        int copies; // running copies of the program
        bool rebuilt;
        // The waiting job's output failed this many days ago (0: it did not fail), as an
        // output program of this spool or of the one before it claimed it.
        double failedDaysAgo = 0;
        bool failedInSpoolBefore = false;
    };
    const Case cases[] = {
        {"SPOOL.ADT exactly at the limit", "SPOOL.ADT", L, "DET.ADM", 2 * L, 0, false, 0, false},
        {"DET.ADM above the limit", "DET.ADM", L + 1, nullptr, 0, 0, false, 0, true},
        {"DET.ADT above the limit", "DET.ADT", L + 1, nullptr, 0, 0, false, 0, true},
        {"an unsent PDF job waits", "DET.ADM", L + 1, nullptr, 0, 560, true, 0, false},
        {"an unsent print job waits", "DET.ADM", L + 1, nullptr, 0, 2, false, 0, false},
        {"another copy of the program runs", "DET.ADM", L + 1, nullptr, 0, 0, false, 2, false},
        {"only one copy runs", "DET.ADM", L + 1, nullptr, 0, 0, false, 1, true},
        {"a print job failed two days ago", "DET.ADM", L + 1, nullptr, 0, 2, false, 0, true, 2},
        {"a PDF job failed two days ago", "DET.ADM", L + 1, nullptr, 0, 560, true, 0, true, 2},
        {"a print job failed an hour ago", "DET.ADM", L + 1, nullptr, 0, 2, false, 0, false, 0.04},
        {"a job of the same ID failed in the spool before",
         "DET.ADM",
         L + 1,
         nullptr,
         0,
         2,
         false,
         0,
         false,
         2,
         true},
    };
    const std::string program = installStub("paketlisten");
    for (const Case &c : cases) {
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        shipping::CreateSpoolTables(spoolFolder(), false);
        {
            SpoolFiles files(spoolFolder());
            files.addJob(0, false, 2); // a finished job
            if (c.waitingPrio > 0) {
                const std::int64_t id = files.addJob(c.waitingPrio, c.waitingIsMail, 1);
                if (c.failedDaysAgo > 0) {
                    const std::uint32_t stamp = shipping::SpoolTableStamp(spoolFolder());
                    addClaim(files.connection,
                             id,
                             shipping::ClaimFailed,
                             c.failedInSpoolBefore ? stamp + 1 : stamp,
                             platform::Clock::now() - c.failedDaysAgo);
                }
            }
        }
        for (const auto &[file, size] : {std::pair{c.file, c.size}, std::pair{c.file2, c.size2}}) {
            if (!file)
                continue;
            if (!std::filesystem::exists(spoolFolder() + file))
                testsupport::writeFileBytes(spoolFolder() + file, "");
            std::filesystem::resize_file(spoolFolder() + file, static_cast<std::uintmax_t>(size));
        }
        std::vector<int> copies;
        for (int i = 0; i < c.copies; ++i)
            copies.push_back(platform::spawnProcess({program}));
        ASSERT_TRUE(eventually([&] {
            return shipping::CountProcessesOfProgram(program) == c.copies;
        })) << c.what;

        shipping::SpoolDatabase db(pool);
        EXPECT_TRUE(db.OpenSpoolDatabase(false)) << c.what;
        for (int pid : copies) {
            platform::terminateProcess(pid, 1000);
        }
        SpoolFiles files(spoolFolder());
        const int jobs = 1 + (c.waitingPrio > 0 ? 1 : 0);
        EXPECT_EQ(files.spool.recordCount(), c.rebuilt ? 0 : jobs) << c.what;
        const auto grown = [&](const char *name) {
            return (c.file && std::string(c.file) == name)
                   || (c.file2 && std::string(c.file2) == name);
        };
        // The rebuild deletes the memo file too.
        EXPECT_EQ(shipping::FileSizeOf(spoolFolder() + "DET.ADM") == -1,
                  c.rebuilt || !grown("DET.ADM"))
            << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
}

// Each making of the spool tables gives SPOOL a stamp of its own, kept where SQLite keeps the
// file's user version: the file stays a database, and a spool made anew is told from the one
// before although its IDs start at 1 again.
TEST_F(SpoolDatabaseTest, EachMakingOfTheSpoolGetsItsOwnStamp)
{
    std::vector<std::uint32_t> stamps;
    for (int i = 0; i < 3; ++i) {
        shipping::CreateSpoolTables(spoolFolder(), true);
        stamps.push_back(shipping::SpoolTableStamp(spoolFolder()));
        EXPECT_NE(stamps.back(), 0u);
        SpoolFiles files(spoolFolder());
        EXPECT_EQ(files.addJob(2, false, 1), 1);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(
                      (spoolFolder() + "SPOOL.ADT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(static_cast<std::uint32_t>(sqlite3_column_int(st, 0)), stamps.back());
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    EXPECT_NE(stamps[0], stamps[1]);
    EXPECT_NE(stamps[1], stamps[2]);
    EXPECT_EQ(shipping::SpoolTableStamp(dir.file("nirgends/")), 0u);
}

TEST_F(SpoolDatabaseTest, BusyDatabaseIsWaitedForNeverRebuilt)
{
    shipping::CreateSpoolTables(spoolFolder(), false);
    {
        SpoolFiles files(spoolFolder());
        files.addJob(2, false, 1);
    }
    // Held briefly: the opening waits and then opens.
    {
        const int pid = startWriter(700, "exclusive");
        shipping::SpoolDatabase db(pool);
        EXPECT_TRUE(db.OpenSpoolDatabase(false));
        EXPECT_EQ(platform::waitProcessExit(pid), 0);
        EXPECT_EQ(db.Spool().recordCount(), 1);
        EXPECT_TRUE(ui.messages.empty());
    }
    std::filesystem::remove(spoolFolder() + "writer.held");
    // Held past the waiting time: the database stays closed but nothing is lost.
    const int pid = startWriter(3000, "exclusive");
    shipping::SpoolDatabase db(pool);
    db.setLockWait(200);
    EXPECT_FALSE(db.OpenSpoolDatabase(false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("gesperrt"), std::string::npos);
    EXPECT_EQ(platform::waitProcessExit(pid), 0);
    EXPECT_TRUE(db.OpenSpoolDatabase(false));
    EXPECT_EQ(db.Spool().recordCount(), 1);
}

TEST_F(SpoolDatabaseTest, OpeningStartsTheOutputPrograms)
{
    installStub("ZAPR1.EXE");
    installStub("ZAPR2.EXE");
    ::setenv("OUTPUT_STUB_LOG", dir.file("starts.log").c_str(), 1);
    shipping::SpoolDatabase db(pool);
    EXPECT_TRUE(db.OpenSpoolDatabase(true));
    EXPECT_TRUE(eventually([&] {
        return std::filesystem::exists(dir.file("starts.log"))
               && testsupport::readFileBytes(dir.file("starts.log")).size()
                      == 2 * (dir.file("ZAPR1.EXE").size() + 1);
    }));
    ::unsetenv("OUTPUT_STUB_LOG");
}

TEST_F(SpoolDatabaseTest, CleanupDeletesFinishedJobsWithTheirLinesAndKeepsWaitingOnes)
{
    shipping::SpoolDatabase db(pool);
    ASSERT_TRUE(db.OpenSpoolDatabase(false));
    std::int64_t printJob = 0;
    std::int64_t pdfJob = 0;
    {
        SpoolFiles files(spoolFolder());
        files.addJob(0, false, 3);
        printJob = files.addJob(2, false, 2);
        files.addJob(0, false, 0); // finished, without lines
        pdfJob = files.addJob(560, true, 1);
        files.addJob(0, true, 1); // a sent mail job
    }
    db.Cleanup(false);
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_GE(ui.busyOnCalls, 1);
    // Afterwards SPOOL shows the print jobs waiting for an output program.
    EXPECT_TRUE(db.Spool().filtered());
    EXPECT_EQ(db.Spool().recordCount(), 1);

    SpoolFiles files(spoolFolder());
    std::vector<std::int64_t> ids;
    for (files.spool.first(); !files.spool.eof(); files.spool.next())
        ids.push_back(files.spool.fieldByName("ID").asInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{printJob, pdfJob}));
    EXPECT_EQ(files.count(files.det, "idmain=" + std::to_string(printJob)), 2);
    EXPECT_EQ(files.count(files.det, "idmain=" + std::to_string(pdfJob)), 1);
    EXPECT_EQ(files.det.recordCount(), 3);
}

TEST_F(SpoolDatabaseTest, CleanupNeverTouchesAJobAnotherProgramIsWriting)
{
    shipping::SpoolDatabase db(pool);
    ASSERT_TRUE(db.OpenSpoolDatabase(false));
    {
        SpoolFiles files(spoolFolder());
        files.addJob(0, false, 2); // finished: ours to delete
    }
    // The other program's job has PRIO 0 while it is written, inside its transaction.
    const int pid = startWriter(1000, "job");
    db.Cleanup(false);
    EXPECT_EQ(platform::waitProcessExit(pid), 0);

    SpoolFiles files(spoolFolder());
    ASSERT_EQ(files.spool.recordCount(), 1);
    files.spool.first();
    EXPECT_EQ(files.spool.fieldByName("COMPUTER").asString(), "writer");
    EXPECT_EQ(files.spool.fieldByName("PRIO").asInteger(), 2);
    const std::int64_t id = files.spool.fieldByName("ID").asInteger();
    EXPECT_EQ(files.count(files.det, "idmain=" + std::to_string(id)), 3);
    EXPECT_EQ(files.det.recordCount(), 3);
}

TEST_F(SpoolDatabaseTest, CleanupWithResetRebuildsAndOpensAgain)
{
    shipping::SpoolDatabase db(pool);
    ASSERT_TRUE(db.OpenSpoolDatabase(false));
    {
        SpoolFiles files(spoolFolder());
        files.addJob(2, false, 2);
    }
    db.Cleanup(true);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Spool().recordCount(), 0);
    EXPECT_EQ(db.Det().recordCount(), 0);
}

// Two workstations start at the same moment on an empty spool folder and each writes a job at
// once: neither finds half a database, neither is refused, both jobs are there. Five times.
TEST_F(SpoolDatabaseTest, TwoStationsStartingOnAnEmptySpoolFolderRefuseNoJob)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        std::filesystem::remove(dir.file("go"));
        const int a = startStation("start", "A");
        const int b = startStation("start", "B");
        testsupport::writeFileBytes(dir.file("go"), "");
        EXPECT_EQ(platform::waitProcessExit(a), 0);
        EXPECT_EQ(platform::waitProcessExit(b), 0);
        SpoolFiles files(spoolFolder());
        EXPECT_EQ(files.count(files.spool, "COMPUTER='A'"), 1);
        EXPECT_EQ(files.count(files.spool, "COMPUTER='B'"), 1);
        EXPECT_EQ(files.det.recordCount(), 2);
    }
}

// Another workstation has the tables open: neither the size guard nor the clean-up's reset
// replaces them under it (the process count sees only this machine). Its tables stay the
// files at their paths, and the job it writes afterwards is in them. Once it has ended, the
// same step rebuilds the tables.
TEST_F(SpoolDatabaseTest, NoRebuildWhileAnotherStationHasTheTablesOpen)
{
    const struct
    {
        const char *what;
        int prio; // of the job already there: a finished one does not stop the size guard
        std::function<void(shipping::SpoolDatabase &)> act;
    } cases[] = {
        {"the size guard",
         0,
         [](shipping::SpoolDatabase &db) { EXPECT_TRUE(db.OpenSpoolDatabase(false)); }},
        {"the clean-up's reset",
         2,
         [](shipping::SpoolDatabase &db) {
             EXPECT_TRUE(db.OpenSpoolDatabase(false));
             db.setLockWait(200);
             db.Cleanup(true);
             EXPECT_TRUE(db.IsOpen());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(spoolFolder());
        std::filesystem::create_directories(spoolFolder());
        std::filesystem::remove(dir.file("go"));
        shipping::CreateSpoolTables(spoolFolder(), false);
        {
            SpoolFiles files(spoolFolder());
            files.addJob(c.prio, false, 2);
        }
        testsupport::writeFileBytes(spoolFolder() + "DET.ADM", "");
        std::filesystem::resize_file(spoolFolder() + "DET.ADM", shipping::SpoolSizeLimit + 1);
        const int station = startStation("hold", "Station");
        const std::uintmax_t spoolSize = std::filesystem::file_size(spoolFolder() + "SPOOL.ADT");
        {
            shipping::SpoolDatabase db(pool);
            c.act(db);
            EXPECT_EQ(db.Spool().recordCount(), 1);
        }
        EXPECT_EQ(std::filesystem::file_size(spoolFolder() + "SPOOL.ADT"), spoolSize);
        testsupport::writeFileBytes(dir.file("go"), "");
        EXPECT_EQ(platform::waitProcessExit(station), 0)
            << "the station's job is not in the tables at their paths";
        {
            SpoolFiles files(spoolFolder());
            EXPECT_EQ(files.spool.recordCount(), 2);
            EXPECT_EQ(files.det.recordCount(), 3);
        }
        EXPECT_TRUE(ui.messages.empty());

        shipping::SpoolDatabase alone(pool);
        c.act(alone);
        alone.Spool().setFiltered(false);
        EXPECT_EQ(alone.Spool().recordCount(), 0);
        EXPECT_EQ(alone.Det().recordCount(), 0);
    }
}

// Another workstation opens the tables again and again while this one rebuilds them over and
// over: every opening finds both tables whole, never a missing, empty or half made file.
TEST_F(SpoolDatabaseTest, RebuildsNeverShowAnotherStationAMissingOrEmptyTable)
{
    shipping::CreateSpoolTables(spoolFolder(), false);
    testsupport::writeFileBytes(dir.file("go"), "");
    const int station = startStation("reopen", "Leser");
    int rebuilt = 0;
    EXPECT_TRUE(eventually([&] {
        try {
            shipping::CreateSpoolTables(spoolFolder(), true);
            ++rebuilt;
        } catch (const platform::DatabaseError &e) {
            // The station has them open at this moment.
            EXPECT_EQ(e.code(), SQLITE_BUSY) << e.what();
        }
        return rebuilt == 10;
    }));
    std::filesystem::remove(dir.file("go"));
    EXPECT_EQ(platform::waitProcessExit(station), 0);
}

} // namespace
