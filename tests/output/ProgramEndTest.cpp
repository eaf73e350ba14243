#include "OutputFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

class ProgramEndTest : public outputtest::OutputFixture
{
protected:
    // A PDF job of `rows` rows for `station`, written by the module's spooler while no
    // program takes it.
    std::int64_t parkedJob(int rows, const std::string &station)
    {
        ::setenv("TARVO_STATION_IDENTITY", "Geparkt", 1);
        std::unique_ptr<platform::MemTable> table = rowsOf(rows);
        spoolList(*table, shipping::JobKindListPdf, true);
        // The spooler starts its programs on its own threads: all of them (two on opening the
        // spool, two after the job) have started parked before the station changes.
        EXPECT_TRUE(eventually([&] {
            return occurrences(log(), "takes the jobs of \"Geparkt\"") >= 4;
        })) << log();
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.last();
        const std::int64_t id = files.spool.fieldByName("ID").asInteger();
        files.spool.edit();
        files.spool.fieldByName("COMPUTER").setAsString(station);
        files.spool.post();
        ::setenv("TARVO_STATION_IDENTITY", station.c_str(), 1);
        return id;
    }
};

// TERM in the middle of a job: the job is finished and marked done, then the program ends.
TEST_F(ProgramEndTest, TermFinishesTheJobAtHand)
{
    const std::int64_t id = parkedJob(20'000, "Station-T");
    const int pid = startProgram();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] {
        return log().find("Taking job " + std::to_string(id) + " ") != std::string::npos;
    })) << log();
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(prioOf(id), 0) << log();
    EXPECT_EQ(occurrences(log(), "Output job " + std::to_string(id) + " "), 1) << log();
}

// The last look of an ending program: a job that came while it ended gets a program started
// for it; without one nothing is started.
TEST_F(ProgramEndTest, HandOverStartsTheProgramForAWaitingJob)
{
    const std::int64_t id = parkedJob(5, "Station-H");
    const int pid
        = platform::spawnProcess({TARVO_OUTPUT_PATH, "--hand-over", dir.file("ZAPR1.EXE")});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(eventually([&] { return prioOf(id) == 0; })) << log();
    EXPECT_NE(log().find("A job came while ending"), std::string::npos) << log();
}

// An idle program ends by itself and hands over: it no longer counts as the module's running
// output program while it takes its last look.
TEST_F(ProgramEndTest, EndsWhenIdle)
{
    ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    ::setenv("TARVO_OUTPUT_IDLE_SECONDS", "1", 1);
    ::setenv("TARVO_STATION_IDENTITY", "Station-I", 1);
    const int pid = startProgram();
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(log().find("No job for a while: ending"), std::string::npos) << log();
}

} // namespace
