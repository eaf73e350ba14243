#include "shipping/OutputPrograms.h"

#include "SpoolFixture.h"

#include "core/FileAccess.h"
#include "core/TextUtils.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using spooltest::SpoolFixture;
using namespace std::chrono_literals;

// Stub output programs in the temporary program folder log each start to "starts.log".
class OutputProgramsTest : public SpoolFixture
{
protected:
    void SetUp() override
    {
        SpoolFixture::SetUp();
        ::setenv("OUTPUT_STUB_LOG", dir.file("starts.log").c_str(), 1);
    }
    void TearDown() override
    {
        pool.TerminateAll();
        ::unsetenv("OUTPUT_STUB_LOG");
        ::unsetenv("OUTPUT_STUB_STUBBORN");
        SpoolFixture::TearDown();
    }
    std::vector<std::string> starts() const
    {
        if (!core::FileExists(dir.file("starts.log")))
            return {};
        return core::TextToLines(testsupport::readFileBytes(dir.file("starts.log")));
    }
    // Every job handed to the pool has run (started its program or found it running).
    void settle()
    {
        ASSERT_TRUE(eventually([&] { return pool.PendingJobs() == 0; }));
    }
    bool running(const std::string &path) const { return shipping::IsProcessRunning(path, true); }
    // Any process with this executable, whoever runs it.
    static bool listed(const std::string &path)
    {
        return shipping::CountProcessesOfProgram(path) > 0;
    }
};

TEST(OutputProgramItems, TheThreeProgramsInTableOrder)
{
    const auto &items = shipping::OutputProgramItems();
    EXPECT_EQ(items[0].ExeName, "ZAPR1.EXE");
    EXPECT_EQ(items[0].WindowClass, "TF_OP");
    EXPECT_EQ(items[1].ExeName, "ZAPR2.EXE");
    EXPECT_EQ(items[1].WindowClass, "TF_OPM8");
    EXPECT_EQ(items[2].ExeName, "ZAPR3.EXE");
    EXPECT_EQ(items[2].WindowClass, "TF_OPE");
}

TEST_F(OutputProgramsTest, StartsZapr1OnceAndZapr2OnlyWithPdf)
{
    const std::string zapr1 = installStub("ZAPR1.EXE");
    const std::string zapr2 = installStub("ZAPR2.EXE");
    installStub("ZAPR3.EXE");

    shipping::StartOutputPrograms(pool, false);
    settle();
    ASSERT_TRUE(eventually([&] { return starts().size() == 1; }));
    EXPECT_EQ(starts(), std::vector<std::string>{zapr1});

    // Still running: not started twice, also not by two jobs at the same moment.
    shipping::StartOutputPrograms(pool, false);
    shipping::StartOutputPrograms(pool, false);
    settle();
    shipping::StartOutputPrograms(pool, true);
    shipping::StartOutputPrograms(pool, true);
    settle();
    ASSERT_TRUE(eventually([&] { return starts().size() == 2; }));
    // The jobs have ended, so every program they started runs now, logged or not yet.
    EXPECT_EQ(shipping::CountProcessesOfProgram(zapr1), 1);
    EXPECT_EQ(shipping::CountProcessesOfProgram(zapr2), 1);
    EXPECT_EQ(starts(), (std::vector<std::string>{zapr1, zapr2}));
}

TEST_F(OutputProgramsTest, RunningTestComparesTheWholePathWithoutRegardToCase)
{
    const std::string zapr1 = installStub("ZAPR1.EXE");
    // The same program name from another folder does not count.
    std::filesystem::create_directories(dir.file("anders"));
    const std::string other = installStub("anders/ZAPR1.EXE");
    const int otherPid = platform::spawnProcess({other});
    ASSERT_TRUE(eventually([&] { return running(other); }));
    // A stub logs its start only after it runs: wait for the line, so the order is known.
    ASSERT_TRUE(eventually([&] { return starts().size() == 1; }));
    EXPECT_TRUE(shipping::IsProcessRunning("zapr1.exe", false));
    EXPECT_FALSE(running(zapr1));
    shipping::StartOutputPrograms(pool, false);
    settle();
    ASSERT_TRUE(eventually([&] { return running(zapr1) && starts().size() == 2; }));
    EXPECT_EQ(starts(), (std::vector<std::string>{other, zapr1}));
    platform::terminateProcess(otherPid, 1000);

    // A running path that differs in letter case only counts as running.
    const std::string lower = installStub("zapr2.exe");
    installStub("ZAPR2.EXE");
    const int lowerPid = platform::spawnProcess({lower});
    ASSERT_TRUE(eventually([&] { return running(lower) && starts().size() == 3; }));
    EXPECT_TRUE(running(dir.path() + "ZAPR2.EXE"));
    shipping::StartOutputPrograms(pool, true);
    settle();
    // Only the three started here (ZAPR1 by the job); the upper-case ZAPR2 stub never ran. The
    // jobs have ended, so a program they started runs now, whether it logged yet or not.
    EXPECT_EQ(shipping::CountProcessesOfProgram(zapr1), 1);
    EXPECT_EQ(shipping::CountProcessesOfProgram(lower), 1);
    EXPECT_EQ(starts(), (std::vector<std::string>{other, zapr1, lower}));
    platform::terminateProcess(lowerPid, 1000);
}

// Two program folders whose links lead to one installed program: each folder's program is
// the one started under its own link, so a job of the second folder never waits for the
// program of the first.
TEST_F(OutputProgramsTest, ALinkInAnotherFolderIsThatFoldersProgram)
{
    const std::string real = dir.file("bin/paketlisten-output");
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::copy_file(testsupport::testProgramDir() + "output_stub", real);
    std::filesystem::create_directories(dir.file("anders"));
    for (const std::string &folder : {dir.path(), dir.file("anders/")})
        for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"})
            std::filesystem::create_symlink(real, folder + name);
    const std::string other = dir.file("anders/ZAPR1.EXE");
    const std::string own = dir.file("ZAPR1.EXE");

    const int otherPid = platform::spawnProcess({other});
    ASSERT_TRUE(eventually([&] { return starts().size() == 1; }));
    EXPECT_TRUE(running(other));
    EXPECT_FALSE(running(own));
    shipping::StartOutputPrograms(pool, false);
    settle();
    ASSERT_TRUE(eventually([&] { return starts().size() == 2; }));
    EXPECT_EQ(starts(), (std::vector<std::string>{other, own}));
    EXPECT_TRUE(running(own));
    platform::terminateProcess(otherPid, 1000);
}

// A program that has begun to end (it holds its end mark) takes no more jobs: the module
// starts another beside it; one that works on counts as running.
TEST_F(OutputProgramsTest, AProgramThatEndsDoesNotCountAsRunning)
{
    const std::string zapr1 = installStub("ZAPR1.EXE");
    struct Case
    {
        const char *what;
        bool ending;
        std::size_t startsAfter;
    };
    for (const Case &c : {Case{"working", false, 1}, Case{"ending", true, 2}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.file("starts.log"));
        if (c.ending)
            ::setenv("OUTPUT_STUB_ENDING", spoolFolder().c_str(), 1);
        const int pid = platform::spawnProcess({zapr1});
        ::unsetenv("OUTPUT_STUB_ENDING");
        // The stub logs its start after it took the mark.
        ASSERT_TRUE(eventually([&] { return starts().size() == 1; }));
        EXPECT_EQ(shipping::TOutputProgramEnd::Marked(spoolFolder(), pid), c.ending);
        EXPECT_TRUE(running(zapr1));
        shipping::StartOutputPrograms(pool, false);
        settle();
        ASSERT_TRUE(eventually([&] { return starts().size() == c.startsAfter; }));
        EXPECT_EQ(shipping::CountProcessesOfProgram(zapr1), static_cast<int>(c.startsAfter));
        for (const platform::ProcessInfo &p : platform::listProcesses()) {
            if (p.exePath == zapr1)
                platform::terminateProcess(p.pid, 1000);
        }
        ASSERT_TRUE(eventually([&] { return !running(zapr1); }));
    }
    // The marks of programs that are gone are swept; the folder keeps none.
    shipping::TOutputProgramEnd::RemoveStale(spoolFolder());
    EXPECT_TRUE(std::filesystem::is_empty(spoolFolder() + "OUTPUT/"));
}

TEST_F(OutputProgramsTest, StopEndsAllThreeAndLeavesOtherProgramsAlone)
{
    std::vector<int> pids;
    for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"})
        pids.push_back(platform::spawnProcess({installStub(name)}));
    // One that ignores the request to end is killed after the wait.
    ::setenv("OUTPUT_STUB_STUBBORN", "1", 1);
    pids.push_back(platform::spawnProcess({installStub("ZAPR3.EXE")}));
    ::unsetenv("OUTPUT_STUB_STUBBORN");
    const int bystander = platform::spawnProcess({installStub("ZAPR4.EXE")});
    ASSERT_TRUE(eventually([&] { return starts().size() == 4; }));

    const auto begin = std::chrono::steady_clock::now();
    shipping::StopOutputPrograms();
    const auto took = std::chrono::steady_clock::now() - begin;
    for (int pid : pids)
        EXPECT_TRUE(platform::pollProcessExit(pid)) << pid;
    EXPECT_FALSE(platform::pollProcessExit(bystander));
    // The stubborn one held out for the full wait before it was killed.
    EXPECT_GE(took, 5s);
    platform::terminateProcess(bystander, 1000);
}

TEST_F(OutputProgramsTest, StopLeavesAnotherUsersProgramRunning)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a program as another user needs root";
    // The other user must be able to run the stub from the temporary folder.
    ::chmod(dir.path().c_str(), 0755);
    const std::string zapr1 = installStub("ZAPR1.EXE");
    const int pid
        = platform::spawnProcess({testsupport::testProgramDir() + "run_as_user", "65534", zapr1});
    ASSERT_TRUE(eventually([&] { return listed(zapr1); }));
    EXPECT_EQ(shipping::TerminateProcessById(pid, 100), EPERM);
    EXPECT_FALSE(shipping::TerminateProcessByName("ZAPR1.EXE"));
    shipping::StopOutputPrograms();
    EXPECT_FALSE(platform::pollProcessExit(pid));
    EXPECT_TRUE(listed(zapr1));
    // Another user's copy takes no jobs of ours: it does not count as running, ours starts.
    EXPECT_FALSE(running(zapr1));
    shipping::StartOutputPrograms(pool, false);
    settle();
    ASSERT_TRUE(eventually([&] { return shipping::CountProcessesOfProgram(zapr1) == 2; }));
    EXPECT_TRUE(running(zapr1));
    ::kill(pid, SIGKILL);
    platform::waitProcessExit(pid);
}

TEST_F(OutputProgramsTest, ProgramsAreRecognisedHoweverTheyAreStarted)
{
    const std::string stub = testsupport::testProgramDir() + "output_stub";
    struct Case
    {
        const char *name;
        std::function<void(const std::string &path, const std::string &folder)> install;
    };
    const Case cases[] = {
        {"shell script",
         [](const std::string &path, const std::string &) {
             std::ofstream(path) << "#!/bin/sh\n"
                                    "echo \"$0\" >> \"$OUTPUT_STUB_LOG\"\n"
                                    "trap 'kill $! 2>/dev/null; exit 0' TERM\n"
                                    "sleep 60 &\n"
                                    "wait\n";
             ::chmod(path.c_str(), 0755);
         }},
        {"link to a native program",
         [stub](const std::string &path, const std::string &folder) {
             // Each program links to a file of its own, as two installed programs would.
             const std::string target = folder + "real-" + platform::ExtractFileName(path);
             std::filesystem::copy_file(stub, target);
             std::filesystem::create_symlink(target, path);
         }},
        {"native program",
         [stub](const std::string &path, const std::string &) {
             std::filesystem::copy_file(stub, path);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.path() + "bin/";
        std::filesystem::create_directories(folder);
        const std::string zapr1 = dir.file("ZAPR1.EXE");
        const std::string zapr2 = dir.file("ZAPR2.EXE");
        c.install(zapr1, folder);
        c.install(zapr2, folder);

        // One print plus PDF run: the opening and the print job, then the PDF job's opening
        // and the job itself.
        for (bool withPdf : {false, false, true, true}) {
            shipping::StartOutputPrograms(pool, withPdf);
            settle();
            ASSERT_TRUE(eventually([&] { return running(zapr1) && (!withPdf || running(zapr2)); }));
        }
        // A program is listed as soon as it runs, but writes its start a moment later.
        std::vector<std::string> log;
        EXPECT_TRUE(eventually([&] {
            log = starts();
            return std::count(log.begin(), log.end(), zapr1) > 0
                   && std::count(log.begin(), log.end(), zapr2) > 0;
        }));
        EXPECT_EQ(std::count(log.begin(), log.end(), zapr1), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), zapr2), 1);

        // Every copy started here ends before the next case.
        for (const platform::ProcessInfo &p : platform::listProcesses()) {
            for (const std::string &path : shipping::ProgramPathsOf(p)) {
                if (path.rfind(dir.path(), 0) == 0) {
                    platform::terminateProcess(p.pid, 1000);
                    break;
                }
            }
        }
        ASSERT_TRUE(eventually([&] { return !running(zapr1) && !running(zapr2); }));
        std::filesystem::remove_all(folder);
        std::filesystem::remove(zapr1);
        std::filesystem::remove(zapr2);
        std::filesystem::remove(dir.file("starts.log"));
    }
}

TEST_F(OutputProgramsTest, StopWithNothingRunningOnlyWaitsItsRounds)
{
    const auto begin = std::chrono::steady_clock::now();
    shipping::StopOutputPrograms();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 500ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(shipping::TerminateProcessById(999999999, 100), ESRCH);
}

} // namespace
