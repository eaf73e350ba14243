/*
 * Checks command line splitting, the starting, watching and ending of child processes, and the
 * names of the running program and the machine. The process tests start the helper echo_args,
 * which is steered by environment variables and records its arguments in a file. The fixture sets
 * the output file and clears the variables afterwards; a test adds its own before it spawns, as a
 * child gets its environment at the start.
 */
#include "platform/files/Process.h"

#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include "support/CaseNames.h"
#include "support/EchoArgs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using testsupport::recordedArgs;
using testsupport::TempDir;

namespace {

struct SplitCase
{
    const char *name;
    const char *line;
    std::vector<std::string> args;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase>
{
};

// Quotes only switch the splitting at blanks off and on, so pre"mid dle"post is one argument, and
// a doubled quote inside quotes gives one quote character. An empty pair of quotes still yields an
// empty argument, while runs of blanks outside quotes yield none.
TEST_P(SplitCommandLineTest, Splits)
{
    EXPECT_EQ(platform::splitCommandLine(GetParam().line), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SplitCommandLineTest,
    ::testing::Values(SplitCase{"Empty", "", {}},
                      SplitCase{"BlanksOnly", "   ", {}},
                      SplitCase{"RunsOfBlanks", "a b  c", {"a", "b", "c"}},
                      SplitCase{
                          "QuotedBlank", "\"C:/Program Files/x\" -p", {"C:/Program Files/x", "-p"}},
                      SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
                      SplitCase{"EmptyQuoted", "\"\" x", {"", "x"}},
                      SplitCase{"QuotedBlankOnly", "\" \"", {" "}},
                      SplitCase{"QuotesInsideAWord", "pre\"mid dle\"post", {"premid dlepost"}},
                      SplitCase{"UnclosedQuote", "\"open end", {"open end"}},
                      SplitCase{"Tabs", "\tx\ty ", {"x", "y"}}),
    testsupport::namedBy(&SplitCase::name));

// The folder is joined without a separator, so it must end in a slash.
std::string program(const char *name)
{
    return testsupport::testProgramDir() + name;
}

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ::setenv("ECHO_ARGS_OUT", dir.file("args").c_str(), 1); }
    // A variable left behind, such as the sleep of 60000, would be inherited by the children of
    // later tests.
    void TearDown() override
    {
        ::unsetenv("ECHO_ARGS_OUT");
        ::unsetenv("ECHO_ARGS_EXIT");
        ::unsetenv("ECHO_ARGS_SLEEP_MS");
        ::unsetenv("ECHO_ARGS_STUBBORN");
    }
    TempDir dir;
};

TEST_F(ProcessTest, ArgumentsArriveAsGivenAndTheExitCodeIsSeen)
{
    ::setenv("ECHO_ARGS_EXIT", "7", 1);
    // The first entry is the program; the child records the rest. $HOME;|* must arrive as it
    // stands, with no shell expanding it. The Windows-1252 bytes F6 DF reach the child as UTF-8,
    // C3 B6 C3 9F. The literal is split before the e, which would otherwise be read as another hex
    // digit.
    const std::vector<std::string> argv{program("echo_args"),
                                        "with blank",
                                        "\"quoted\"",
                                        "",
                                        "$HOME;|*",
                                        "Gr\xF6\xDF"
                                        "e"};
    const int pid = platform::spawnProcess(argv);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProcessExit(pid), 7);
    EXPECT_EQ(recordedArgs(dir.file("args")),
              (std::vector<std::string>{"with blank",
                                        "\"quoted\"",
                                        "",
                                        "$HOME;|*",
                                        "Gr\xC3\xB6\xC3\x9F"
                                        "e"}));
}

TEST_F(ProcessTest, MissingProgramDoesNotStart)
{
    int error = 0;
    // A failed start gives 0 instead of a process id and puts the errno value in error.
    EXPECT_EQ(platform::spawnProcess({dir.file("no-such-program")}, &error), 0);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::spawnProcess({"no-such-program-in-path"}, &error), 0);
    EXPECT_EQ(platform::spawnProcess({}, &error), 0);
}

TEST_F(ProcessTest, PollSeesTheExitListShowsTheProcessAndTerminateEndsIt)
{
    ::setenv("ECHO_ARGS_SLEEP_MS", "60000", 1);
    const int pid = platform::spawnProcess({program("echo_args")});
    ASSERT_GT(pid, 0);
    int code = 0;
    EXPECT_FALSE(platform::pollProcessExit(pid, &code));
    EXPECT_TRUE(platform::processExists(pid));
    const auto list = platform::listProcesses();
    const auto it
        = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.pid == pid; });
    // Stops here if the process is not listed, since the lines below dereference the iterator.
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->exePath, program("echo_args"));
    EXPECT_EQ(it->name, "echo_args");
    EXPECT_TRUE(platform::terminateProcess(pid, 2000));
    EXPECT_FALSE(platform::processExists(pid));
}

TEST_F(ProcessTest, TerminateKillsAProcessThatIgnoresTheRequest)
{
    ::setenv("ECHO_ARGS_SLEEP_MS", "60000", 1);
    ::setenv("ECHO_ARGS_STUBBORN", "1", 1);
    const int pid = platform::spawnProcess({program("echo_args")});
    ASSERT_GT(pid, 0);
    // It ignores the request once it has written its arguments.
    for (int i = 0; i < 6000 && ::access(dir.file("args").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits for at most 6000 times 10 ms, about a minute. Terminating earlier could
    // hit the child before it ignores requests, and the forced end would go untested.
    ASSERT_EQ(::access(dir.file("args").c_str(), F_OK), 0);
    EXPECT_TRUE(platform::terminateProcess(pid, 200));
    EXPECT_FALSE(platform::processExists(pid));
}

TEST_F(ProcessTest, DetachedChildIsReapedWhenItEnds)
{
    const int pid = platform::spawnProcess({program("echo_args")});
    ASSERT_GT(pid, 0);
    platform::detachProcess(pid);
    for (int i = 0; i < 6000 && platform::processExists(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(platform::processExists(pid));
    // A poll after the detached child has gone must report the exit, not a running process.
    EXPECT_TRUE(platform::pollProcessExit(pid));
}

TEST(ExecutablePathTest, NamesTheRunningTestProgram)
{
    const std::string path = platform::executablePath();
    EXPECT_EQ(platform::ExtractFileName(path), "platform_tests");
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
}

TEST(ComputerNameTest, IsTheMachinesHostName)
{
    const std::string name = platform::computerName();
    EXPECT_FALSE(name.empty());
    // The name is returned in Windows-1252, so Qt's value is converted before comparing.
    EXPECT_EQ(name, platform::Cp1252::fromQString(QSysInfo::machineHostName()));
}

} // namespace
