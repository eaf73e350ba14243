#include "OutputFixture.h"
#include "output/OutputProgram.h"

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
        // The spooler starts its programs on its own threads: both of them (on opening the
        // spool, or after the job) have started parked before the station changes.
        EXPECT_TRUE(eventually([&] {
            return occurrences(log(), "takes the jobs of \"Geparkt\"") >= 2;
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

// The idle end marks the program as ending before its last look: a job found then is output
// by the program, which goes on and counts as running again; without one it ends, and the
// module no longer counts it as running.
TEST_F(ProgramEndTest, TheLastLookOutputsAJobThatCameWhileEnding)
{
    const std::int64_t id = parkedJob(5, "Station-L");
    output::OutputOptions options;
    options.spoolFolder = spoolFolder();
    options.station = "Station-L";
    options.pdfBackupFolder = pdfFolder();
    output::OutputProgram program(options);
    ASSERT_TRUE(program.open());
    EXPECT_FALSE(program.endWhenIdle());
    EXPECT_FALSE(shipping::TOutputProgramEnd::Marked(spoolFolder(), ::getpid()));
    EXPECT_EQ(program.work(), 1);
    EXPECT_EQ(prioOf(id), 0);
    EXPECT_TRUE(program.endWhenIdle());
    EXPECT_TRUE(shipping::TOutputProgramEnd::Marked(spoolFolder(), ::getpid()));
}

// An idle program ends by itself.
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
