/*
 * Checks which program opens a file or an address: the desktop opener, the one listed for the
 * extension, or one the user picks, and how the associated program is read from desktop entries.
 * Opening runs as a job on a worker pool, so a test starts it and then waits in argsOnceWritten()
 * for the stub's record. The fixture puts its own xdg-open first in PATH and supplies the file
 * dialog and the Ctrl key. AssociatedProgramTest starts nothing; it asks for the program within
 * private XDG folders.
 */
#include "core/ShellJobs.h"
#include "core/FileDialogServices.h"

#include "core/ProgramFolders.h"
#include "support/CaseNames.h"
#include "support/EchoArgs.h"
#include "support/EnvScope.h"
#include "support/RecordingFileDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using testsupport::recordedArgs;
using testsupport::TempDir;

namespace {

using namespace std::chrono_literals;

// The environment is changed only while no shell job reads it.
void waitForShellJobs()
{
    // The limit keeps a stuck job from hanging the test run; after it the wait simply ends without
    // a failure of its own.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (core::GlobalWorkerPool().PendingJobs() > 0
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
}

// Waits for a started stub to have written its arguments.
std::vector<std::string> argsOnceWritten(const std::string &file)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // The file can exist before it is complete, so the job is also waited for before the record is
    // read.
    waitForShellJobs();
    // A record that never came gives an empty list, so the caller's comparison fails with a
    // readable message.
    return std::filesystem::exists(file) ? recordedArgs(file) : std::vector<std::string>{};
}

// A program folder with its plug-in list, a stub "xdg-open" first in PATH and a stub reader;
// both stubs record their arguments in "args".
class ShellJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("TARVO_PROGRAM_DIR", dir.path().c_str(), 1);
        ::setenv("ECHO_ARGS_OUT", dir.file("args").c_str(), 1);
        std::filesystem::create_directories(dir.file("bin"));
        // The stub takes the opener's name, and its folder goes to the front of PATH below, so a
        // lookup by name finds it before the real one.
        std::filesystem::copy_file(testsupport::echoArgsProgram(), dir.file("bin/xdg-open"));
        std::filesystem::copy_file(testsupport::echoArgsProgram(), dir.file("reader"));
        const char *path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        ::setenv("PATH", (dir.file("bin") + ":" + m_oldPath).c_str(), 1);
        core::registerFileDialogServices(&dialogs);
        // Ctrl counts as held by default, because the user is asked for a program only then.
        core::setControlKeySourceForTests([] { return true; });
    }
    void TearDown() override
    {
        // This must come first: a running job may still use the environment, the dialogs and the
        // key source that are taken away below.
        waitForShellJobs();
        core::setControlKeySourceForTests(nullptr);
        core::registerFileDialogServices(nullptr);
        ::setenv("PATH", m_oldPath.c_str(), 1);
        ::unsetenv("ECHO_ARGS_OUT");
        ::unsetenv("TARVO_PROGRAM_DIR");
    }
    // The opener stub is replaced by one that records nothing.
    void silenceOpener()
    {
        std::filesystem::copy_file("/bin/true",
                                   dir.file("bin/xdg-open"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void writeList(const std::string &text)
    {
        // Asking for the list file's name also creates the PLUGINS folder, so the write finds its
        // folder.
        testsupport::writeFileBytes(core::OpenWithListFile(), text);
    }
    TempDir dir;
    testsupport::RecordingFileDialogs dialogs;
    std::string m_oldPath;
};

TEST(ShellJobs, UrlLikeTargets)
{
    struct Case
    {
        const char *target;
        bool url;
    };
    // Near misses matter most here: "C:\Mail@Home\brief.pdf" has an "@" but is a path, and
    // "httpdocs/index.html" starts with http but names no scheme.
    const Case cases[] = {
        {"www.tarvo.de", true},
        {"WWW.tarvo.de", true},
        {"mailto:info@tarvo.de", true},
        {"https://tarvo.de/a.pdf", true},
        {"ftp.tarvo.de", true},
        {"news:de.comp", true},
        {"info@tarvo.de", true},
        {"C:\\Mail@Home\\brief.pdf", false},
        // A path or a file link with "@" in a name is no address: its program choice applies.
        {"/home/a@b.pdf", false},
        {"/srv/mail@x/doc.pdf", false},
        {"file:///a@b.pdf", false},
        {"FILE:///srv/a@b.pdf", false},
        {"mailto:a@b.de", true},
        {"a@b.de", true},
        {"https://x", true},
        {"/home/anna/brief.pdf", false},
        {"httpdocs/index.html", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::IsUrlLike(c.target), c.url) << c.target;
}

TEST_F(ShellJobsTest, ListFileLivesInThePluginFolder)
{
    EXPECT_EQ(core::OpenWithListFile(), dir.path() + "PLUGINS/OpenFileEx.txt");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("PLUGINS")));
}

TEST_F(ShellJobsTest, AddressGoesToTheDesktopOpenerEvenWithAListEntry)
{
    // The address ends in .de, so it would fit this entry if it were taken for a file name.
    writeList(".de=" + dir.file("reader") + "\r\n");
    EXPECT_FALSE(core::ShellOpenFile("open", "www.tarvo.de", false));
    EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{"www.tarvo.de"}));
}

TEST_F(ShellJobsTest, ListedExtensionStartsItsProgramWithTheFileName)
{
    // The entry .pdf must fit the file's .PDF, so case is ignored, and the entry before it must be
    // passed over. Blanks and quotes in the file name must reach the reader within one argument.
    writeList(".txt=/nowhere/editor\r\n.pdf=" + dir.file("reader") + "\r\n");
    silenceOpener(); // only the reader can answer
    const std::string doc = dir.file("Rechnung 7 \"neu\".PDF");
    EXPECT_FALSE(core::ShellOpenFile("open", doc, false));
    EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{doc}));
}

TEST_F(ShellJobsTest, UnlistedExtensionGoesToTheDesktopOpener)
{
    writeList(".pdf=" + dir.file("reader") + "\r\n");
    std::filesystem::remove(dir.file("reader")); // only the opener can answer
    const std::string doc = dir.file("brief.odt");
    EXPECT_FALSE(core::ShellOpenFile("open", doc, false));
    EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{doc}));
}

TEST_F(ShellJobsTest, ChosenProgramIsRememberedAndUsed)
{
    writeList(".txt=/nowhere/editor\r\n");
    silenceOpener();
    // The one answer the dialog will give: the reader, which is not in the list yet.
    dialogs.answers = {dir.file("reader")};
    const std::string doc = dir.file("liste.CSV");
    core::ShellOpen("open", doc, true);
    EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{doc}));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const testsupport::RecordingFileDialogs::Request &asked = dialogs.requests[0];
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filter, "Ausf\xFChrbare Dateien|*.exe;*.com;*.bat|Alle Dateien|*.*");
    EXPECT_FALSE(asked.name.empty());
    // The dialog starts in the folder of the program found so far, not the last one chosen.
    EXPECT_TRUE(asked.folderKey.empty());
    EXPECT_EQ(asked.initialFile, "");
    // The choice is added behind the existing entry, and the extension is stored in lower case:
    // liste.CSV gives .csv.
    EXPECT_EQ(testsupport::readFileBytes(core::OpenWithListFile()),
              ".txt=/nowhere/editor\r\n.csv=" + dir.file("reader") + "\r\n");
}

TEST_F(ShellJobsTest, CancelledChoiceOpensNothing)
{
    dialogs.answers.clear(); // the dialog is cancelled
    core::ShellOpen("open", dir.file("liste.csv"), true);
    waitForShellJobs();
    // A program the job had started would write its arguments in a moment; give it that.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(std::filesystem::exists(dir.file("args")));
    // A cancelled dialog must not leave an entry behind either, or the next opening would use it.
    EXPECT_FALSE(std::filesystem::exists(core::OpenWithListFile()));
}

TEST_F(ShellJobsTest, WorkingFolderIsTheStartedProgramsCurrentFolder)
{
    struct Case
    {
        const char *name;
        std::string folder; // "" for none
        std::string expected;
    };
    std::filesystem::create_directories(dir.file("DIC"));
    // Without a folder of its own the started program takes over the current folder of this test
    // process.
    const std::string own = std::filesystem::current_path().string();
    const Case cases[] = {
        {"with a folder", dir.file("DIC/"), dir.file("DIC")},
        {"without one", "", own},
    };
    ::setenv("ECHO_ARGS_CWD_OUT", dir.file("cwd").c_str(), 1);
    for (const Case &c : cases) {
        // Without this, argsOnceWritten() would find the record of the previous case and return
        // before the new program has written.
        std::filesystem::remove(dir.file("args"));
        std::filesystem::remove(dir.file("cwd"));
        const std::string doc = dir.file("DIC/German.txt");
        EXPECT_FALSE(core::ShellOpenFile("open", doc, false, c.folder)) << c.name;
        EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{doc})) << c.name;
        // The temporary folder may be reached through a link, so the expected path is resolved
        // before comparing; this also drops the trailing slash.
        EXPECT_EQ(testsupport::readFileBytes(dir.file("cwd")),
                  std::filesystem::canonical(c.expected).string())
            << c.name;
    }
    ::unsetenv("ECHO_ARGS_CWD_OUT");
}

TEST_F(ShellJobsTest, WithoutAskingOrWithoutCtrlNobodyIsAsked)
{
    struct Case
    {
        const char *name;
        bool ask;
        bool ctrl;
    };
    const Case cases[] = {
        {"not asked", false, true},
        {"asked without Ctrl", true, false},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(dir.file("args"));
        dialogs.requests.clear();
        // An answer lies ready, so a dialog opened by mistake would go through and show up both in
        // the requests and in the list file.
        dialogs.answers = {dir.file("reader")};
        core::setControlKeySourceForTests([&c] { return c.ctrl; });
        const std::string doc = dir.file("a.txt");
        core::ShellOpen("open", doc, c.ask);
        EXPECT_EQ(argsOnceWritten(dir.file("args")), (std::vector<std::string>{doc})) << c.name;
        EXPECT_TRUE(dialogs.requests.empty()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(core::OpenWithListFile())) << c.name;
        // The key source refers to c, so no job may still be running when the loop moves on to the
        // next case.
        waitForShellJobs();
    }
}

// The desktop's association in private folders: a desktop entry for PDF files and, unless a
// case says otherwise, its default in the user's configuration.
struct AssociationCase
{
    const char *name;
    const char *fileName;
    const char *content;
    // The entry's command line, in which %f and %U mark the place for the files; neither they nor
    // options belong to the expected program.
    const char *exec;
    bool withDefault;    // the entry claims the type and is its default
    const char *program; // relative to the test folder unless it starts with "/"
};

// The first case must lose the quotes but keep the blank in the path. The empty file can be
// recognised by its name alone, the bare name has to be looked up in PATH, and without an entry
// for the type the result is empty.
const AssociationCase AssociationCases[] = {
    {"pdf content",
     "doc.pdf",
     "%PDF-1.4\n",
     "\"/opt/Tarvo Leser/leser\" --print %f",
     true,
     "/opt/Tarvo Leser/leser"},
    {"empty probe file named by its extension",
     "test.PDF",
     "",
     "/opt/leser %U",
     true,
     "/opt/leser"},
    {"program found in PATH", "doc.pdf", "%PDF-1.4\n", "tarvo-leser %f", true, "bin/tarvo-leser"},
    {"no program for the type", "doc.pdf", "%PDF-1.4\n", "/opt/leser %f", false, ""},
};

class AssociatedProgramTest : public ::testing::TestWithParam<AssociationCase>
{
protected:
    // Must stay the first member: the scopes below use its path when they are built, and they are
    // destroyed before it, so the environment is back before the folder goes.
    TempDir dir;
    // The user's and the system's search paths both lead to the same private folder, so
    // applications installed on the machine cannot influence the result.
    testsupport::EnvScope dataHome{"XDG_DATA_HOME", dir.file("data")};
    testsupport::EnvScope dataDirs{"XDG_DATA_DIRS", dir.file("data")};
    testsupport::EnvScope configHome{"XDG_CONFIG_HOME", dir.file("config")};
    testsupport::EnvScope configDirs{"XDG_CONFIG_DIRS", dir.file("config")};
    testsupport::EnvScope path{
        "PATH", dir.file("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
};

TEST_P(AssociatedProgramTest, NamesTheProgramOfTheDefaultDesktopEntry)
{
    const AssociationCase &c = GetParam();
    std::filesystem::create_directories(dir.file("data/applications"));
    // The system's type database, without the system's applications.
    if (std::filesystem::exists("/usr/share/mime"))
        std::filesystem::create_directory_symlink("/usr/share/mime", dir.file("data/mime"));
    std::filesystem::create_directories(dir.file("config"));
    std::filesystem::create_directories(dir.file("bin"));
    // The file name is the entry's id, and mimeapps.list must name exactly this id below.
    testsupport::writeFileBytes(dir.file("data/applications/tarvo-leser.desktop"),
                                std::string("[Desktop Entry]\nType=Application\nName=Leser\n"
                                            "Exec=")
                                    + c.exec
                                    + "\n"
                                    // An entry that claims the type is the fallback default.
                                    + (c.withDefault ? "MimeType=application/pdf;\n" : ""));
    if (c.withDefault)
        testsupport::writeFileBytes(
            dir.file("config/mimeapps.list"),
            "[Default Applications]\napplication/pdf=tarvo-leser.desktop\n");
    testsupport::writeFileBytes(dir.file("bin/tarvo-leser"), "#!/bin/sh\n");
    // A PATH search passes over files that are not executable, so the permission is needed
    // although the script is not run here.
    std::filesystem::permissions(dir.file("bin/tarvo-leser"), std::filesystem::perms::owner_all);
    testsupport::writeFileBytes(dir.file(c.fileName), c.content);

    // A relative name such as bin/tarvo-leser is completed with the test folder; an empty or
    // absolute one is compared as it stands.
    const std::string expected = c.program[0] == '\0' || c.program[0] == '/'
                                     ? std::string(c.program)
                                     : dir.file(c.program);
    // The test creates nothing under /opt, so those paths can come from the Exec line alone.
    EXPECT_EQ(core::AssociatedProgram(dir.file(c.fileName)), expected);
}

INSTANTIATE_TEST_SUITE_P(Associations,
                         AssociatedProgramTest,
                         ::testing::ValuesIn(AssociationCases),
                         testsupport::namedBy(&AssociationCase::name));

} // namespace
