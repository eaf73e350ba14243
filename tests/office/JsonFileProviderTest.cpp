/*
 * Drives office::RunSendQuery with a test provider installed in a program folder of the test's
 * own. A run asks an event for the data file; the event writes one command into it (SUCCESS, FAIL,
 * SILENT or SLEEP with a number), and the provider acts on what it finds there, so the file steers
 * the outcome. What the provider noted about itself is read back through providerArgs() and
 * compared with the return code and the files left over. The remaining tests cover the naming of
 * the result file and the folder walk of TDIFileFinder.
 */
#include "ProviderTestSupport.h"

#include "core/FileAccess.h"
#include "platform/files/Process.h"
#include "sending/JsonFileProvider.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>

namespace {

using officetest::ProviderTest;

class JsonFileProviderTest : public ProviderTest
{
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        program = install("jsonprovider", "JsonProv/jsonprovider");
        dataFile = data.file("job.json");
    }
    void TearDown() override
    {
        // The argument text is global to the process; without this reset one test's argument would
        // reach the provider of the next.
        office::ExChangeServerHandle() = {};
        ProviderTest::TearDown();
    }

    // An event that writes the data file with `command` and gives its path.
    office::TQueryFileEvent writes(const std::string &command)
    {
        // The lambda holds the fixture's this pointer, so it must not be called after the test has
        // ended.
        return [this, command](std::string &file) {
            testsupport::writeFileBytes(dataFile, command + "\n");
            file = dataFile;
            ++queried;
        };
    }
    // The lines the provider wrote about itself: pid, working folder, arguments.
    std::vector<std::string> providerArgs() const
    {
        // A missing .args file gives an empty list, so callers check the size before they index.
        std::vector<std::string> lines;
        std::ifstream in(dataFile + ".args");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    testsupport::TempDir data;
    std::string program;
    std::string dataFile;
    // Counts the requests for the data file, which shows whether a failure came before or after
    // the event ran.
    int queried = 0;
};

TEST_F(JsonFileProviderTest, ProviderGetsFileTimeoutAndArgumentInItsFolderAndBothFilesGo)
{
    office::ExChangeServerHandle().Text = "Argument mit Leerzeichen \"und\" Quote";
    EXPECT_EQ(office::RunSendQuery(program, 5000, writes("SUCCESS")), office::sqSuccess);

    const std::vector<std::string> args = providerArgs();
    // Pid, working folder, data file, timeout and argument make five lines; an argument split at
    // its blanks would give more.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[1] + "/", env.programFolder() + "JsonProv/");
    EXPECT_EQ(args[2], dataFile);
    EXPECT_EQ(args[3], "5000");
    EXPECT_EQ(args[4], "Argument mit Leerzeichen \"und\" Quote");
    EXPECT_FALSE(core::FileExists(dataFile));
    EXPECT_FALSE(core::FileExists(data.file("job.jsonresult")));
    // Both depths back at 0 mean that every dimming and busy state begun by the run was ended
    // again.
    EXPECT_EQ(ui.dimDepth, 0);
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(JsonFileProviderTest, AnswerDecidesBetweenSuccessAndFailure)
{
    const struct
    {
        const char *command;
        std::uint8_t result;
    } cases[] = {
        {"SUCCESS", office::sqSuccess}, // "RESULT=Success": the case does not matter
        {"FAIL", office::sqFailure},
        {"SILENT", office::sqFailure}, // no answer file
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(office::RunSendQuery(program, 5000, writes(c.command)), c.result);
        EXPECT_FALSE(core::FileExists(dataFile));
    }
}

TEST_F(JsonFileProviderTest, ProgramThatCannotStartIsAFailure)
{
    EXPECT_EQ(office::RunSendQuery(env.programFolder() + "missing", 5000, writes("SUCCESS")),
              office::sqFailure);
    // The data file is requested before the start is tried, so even a missing program costs one
    // call.
    EXPECT_EQ(queried, 1);

    // The content reads like a good answer, so success here would mean the program file itself was
    // taken for the result.
    const std::string notExecutable = env.programFolder() + "plain.txt";
    testsupport::writeFileBytes(notExecutable, "RESULT=SUCCESS\n");
    EXPECT_EQ(office::RunSendQuery(notExecutable, 5000, writes("SUCCESS")), office::sqFailure);
}

TEST_F(JsonFileProviderTest, EmptyProgramPathFailsAfterTheDataFileWasAskedFor)
{
    EXPECT_EQ(office::RunSendQuery("", 5000, writes("SUCCESS")), office::sqFailure);
    EXPECT_EQ(queried, 1);
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(JsonFileProviderTest, TimeoutReturnsSoonAndLeavesTheProviderRunning)
{
    const auto start = std::chrono::steady_clock::now();
    // The provider sleeps for 20 s against a timeout of 300 ms, so only the timeout can end this
    // call early.
    EXPECT_EQ(office::RunSendQuery(program, 300, writes("SLEEP 20000")), office::sqTimeout);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // About 300 ms; the bound only catches a wait for the provider's end.
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));

    std::vector<std::string> args;
    // The timeout may fire before the provider has written its notes, hence the polling. A second
    // line also proves that the pid line before it is complete.
    officetest::waitUntil([&] { return (args = providerArgs()).size() >= 2; }, 10000);
    ASSERT_GE(args.size(), 2u);
    const int pid = std::stoi(args[0]);
    // Signal 0 delivers nothing and only reports whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "the provider must still run";
    EXPECT_FALSE(core::FileExists(dataFile));
    ::kill(pid, SIGKILL);
}

TEST_F(JsonFileProviderTest, UserInterfaceKeepsRunningWhileTheProviderWorks)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // The timer fires only if RunSendQuery handles events while it waits. 400 ms at 20 ms allows
    // about 20 ticks; 3 leaves room for a slow machine.
    timer.start(20);
    EXPECT_EQ(office::RunSendQuery(program, 5000, writes("SLEEP 400")), office::sqSuccess);
    EXPECT_GE(ticks, 3);
}

TEST_F(JsonFileProviderTest, StayOnTopFormsAreHiddenWhileTheProviderRunsAndComeBackInPlace)
{
    QWidget onTop(nullptr, Qt::WindowStaysOnTopHint);
    onTop.setGeometry(40, 50, 200, 120);
    onTop.show();
    QWidget plain;
    plain.show();
    const QRect bounds = onTop.geometry();
    bool onTopSeen = false;
    bool plainSeen = false;
    QTimer timer;
    // The samples are taken inside RunSendQuery, and a single sighting sticks. plainSeen also
    // proves that the timer ran, without which onTopSeen would be false for no reason.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        onTopSeen = onTopSeen || onTop.isVisible();
        plainSeen = plainSeen || plain.isVisible();
    });
    timer.start(10);
    EXPECT_EQ(office::RunSendQuery(program, 5000, writes("SLEEP 300")), office::sqSuccess);
    EXPECT_FALSE(onTopSeen);
    EXPECT_TRUE(plainSeen);
    EXPECT_TRUE(onTop.isVisible());
    EXPECT_EQ(onTop.geometry(), bounds);
}

TEST_F(JsonFileProviderTest, BackslashNameIsFoundInASubfolderOfTheProgramFolder)
{
    install("jsonprovider", "Provider/Tiefer/JsonSuche");
    // The installed name is JsonSuche, two folders down, so the search must ignore case and
    // descend more than one level.
    EXPECT_EQ(office::RunSendQuery("\\jsonsuche", 5000, writes("SUCCESS")), office::sqSuccess);
    const std::vector<std::string> args = providerArgs();
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[1] + "/", env.programFolder() + "Provider/Tiefer/");

    // Without such a file the name is started as given, which fails.
    EXPECT_EQ(office::RunSendQuery("\\nirgends", 5000, writes("SUCCESS")), office::sqFailure);
}

TEST(JsonResultFileName, ReplacesTheExtension)
{
    EXPECT_EQ(office::JsonResultFileName("/tmp/x/a.json"), "/tmp/x/a.jsonresult");
    // The dot in the folder name x.d is no extension; only the last part of the path counts.
    EXPECT_EQ(office::JsonResultFileName("/tmp/x.d/a"), "/tmp/x.d/a.jsonresult");
}

class FileFinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *f :
             {"a.txt", "sub1/b.txt", "sub1/c.txt", "sub2/d.txt", "sub2/inner/e.txt"}) {
            std::filesystem::create_directories(std::filesystem::path(dir.file(f)).parent_path());
            testsupport::writeFileBytes(dir.file(f), "x");
        }
    }
    std::multiset<std::string> walk(office::TDIFileFinder &finder)
    {
        // A multiset ignores the order of the walk but keeps duplicates, so a file reported twice
        // fails the comparison.
        std::multiset<std::string> seen;
        while (finder.Next())
            seen.insert(finder.FileName().substr(dir.path().size()));
        return seen;
    }
    testsupport::TempDir dir;
};

TEST_F(FileFinderTest, RecursiveWalkReportsEveryFileOnce)
{
    office::TDIFileFinder finder;
    // The folder is passed without its closing slash; walk() cuts off the length with the slash,
    // so the names match only if the finder adds it.
    finder.SetSearchFolder(dir.path().substr(0, dir.path().size() - 1));
    finder.Recurse = true;
    int progress = 0;
    finder.OnProgress = [&progress](office::TDIFileFinder &) { ++progress; };
    EXPECT_EQ(walk(finder),
              (std::multiset<std::string>{
                  "a.txt", "sub1/b.txt", "sub1/c.txt", "sub2/d.txt", "sub2/inner/e.txt"}));
    EXPECT_EQ(progress, 8); // five files and three folders looked at
}

TEST_F(FileFinderTest, FolderFilterAndFlatWalk)
{
    office::TDIFileFinder folders;
    folders.SetSearchFolder(dir.path());
    folders.Recurse = true;
    // Files are reported unless switched off and folders only when switched on, as the walk above
    // shows. Reported folders end in a slash.
    folders.FileFilter = false;
    folders.FolderFilter = true;
    EXPECT_EQ(walk(folders), (std::multiset<std::string>{"sub1/", "sub2/", "sub2/inner/"}));

    office::TDIFileFinder flat;
    flat.SetSearchFolder(dir.path());
    // Without Recurse the subfolders are reported themselves, but nothing inside them.
    flat.FolderFilter = true;
    EXPECT_EQ(walk(flat), (std::multiset<std::string>{"a.txt", "sub1/", "sub2/"}));
}

TEST_F(FileFinderTest, MissingFolderEndsAtOnce)
{
    office::TDIFileFinder finder;
    finder.SetSearchFolder(dir.file("nirgends"));
    finder.Recurse = true;
    EXPECT_FALSE(finder.Next());
}

} // namespace
