// The real program started as the suite starts it, with a temporary program folder and
// database folder: build check, connection, install mode with the menu file and the colour
// scheme, and failures that end the module with a failing exit code.
#include "ModuleProcess.h"
#include "ShippingTestSupport.h"

#include "platform/files/SharedFile.h"
#include "shipping/DemoDatabase.h"
#include "support/NonRegularFiles.h"
#include "support/TempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

const std::string ProgramPath = shippingtest::modulePath();
const std::string VersionBox
    = "[box] info: Es wird <b>mindestens die Version 5</b> ben\xC3\xB6tigt.";
const std::string StartItBox = "[box] info: Starten Sie das Programm \xC3\xBC"
                               "ber zus\xC3\xA4tzlich > Paketlisten Ausgabe";
const std::string StartFailedBox
    = "[box] info: <B>Das Programm kann nicht gestartet werden:</B><BR>";
const std::string MenuLine = ProgramPath + ";Paketlisten Ausgabe\r\n";

struct ProgramRun : shippingtest::ModuleProcessRun
{
    std::vector<std::string> boxes; // the "[box]" lines
};

// Runs the program with the given arguments; boxes are answered and logged. With
// `closeAfterStart` the module closes itself once its start has been handled (a module that
// started would otherwise wait for the user).
ProgramRun runProgram(const std::vector<std::string> &args,
                      const std::string &programDir,
                      bool closeAfterStart,
                      const std::string &workDir = {})
{
    ProgramRun run;
    static_cast<shippingtest::ModuleProcessRun &>(run) = shippingtest::runModuleProcess(
        args,
        programDir,
        closeAfterStart
            ? std::vector<std::pair<std::string, std::string>>{{"TARVO_CLOSE_AFTER_START", "1"}}
            : std::vector<std::pair<std::string, std::string>>{},
        workDir);
    for (const std::string &box : run.lines("[box]"))
        run.boxes.push_back("[box]" + box);
    return run;
}

class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override { shippingtest::createSpoolDatabase(programDir.path()); }

    TempDir programDir;
    TempDir db;
};

TEST_F(ProgramStart, GoodBuildStartsAndConnects)
{
    // The main form's start work opens the suite's tables.
    shipping::DemoDatabase::Create(db.path());
    for (const char *server : {"1", "2"}) {
        const ProgramRun run
            = runProgram({db.path(), server, "12413", "0", "0", "0"}, programDir.path(), true);
        ASSERT_TRUE(run.finished) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.has("[start] connected=1 started=1 path=" + db.path())) << run.err;
        EXPECT_TRUE(run.boxes.empty()) << run.err;
    }
}

// The workstation file or the database's user-mode file as a pipe (which used to hold the start
// with no window) or as a link to a device that never ends (memory grew without end): the
// module starts on its defaults, the log names the file, and the entry is left as it was.
TEST_F(ProgramStart, SettingsFileThatIsAPipeOrADeviceLeavesTheStartToTheDefaults)
{
    shipping::DemoDatabase::Create(db.path());
    const std::string files[] = {programDir.file("KORVA.INI"), db.file("UserMode.INI")};
    for (const std::string &file : files) {
        const std::string kept = std::filesystem::exists(file) ? readFileBytes(file) : "";
        for (const testsupport::NonRegularFile &kind : testsupport::kNonRegularFiles) {
            SCOPED_TRACE(file + " as " + kind.what);
            ::unlink(file.c_str());
            ASSERT_EQ(kind.make(file.c_str()), 0);
            const testsupport::EntryIdentity before = testsupport::entryIdentity(file);
            ASSERT_TRUE(before.exists());
            const ProgramRun run
                = runProgram({db.path(), "1", "12413", "0", "0", "0"}, programDir.path(), true);
            ASSERT_TRUE(run.finished) << run.err;
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(run.has("[start] connected=1 started=1 path=" + db.path())) << run.err;
            EXPECT_TRUE(run.has("Settings file " + file + " is not read")) << run.err;
            EXPECT_EQ(testsupport::entryIdentity(file), before);
        }
        ::unlink(file.c_str());
        if (!kept.empty())
            writeFileBytes(file, kept);
    }
}

TEST_F(ProgramStart, OldMissingOrBadBuildShowsTheVersionMessageAndEnds)
{
    const std::vector<std::vector<std::string>> cases = {
        {db.path(), "1", "12412"},
        {db.path(), "1", "abc"},
        {db.path(), "1"},
        {},
    };
    for (const auto &args : cases) {
        // Without the close-after-start switch: the module must end by itself.
        const ProgramRun run = runProgram(args, programDir.path(), false);
        const std::string label = args.size() > 2 ? args[2] : std::to_string(args.size()) + " args";
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.boxes, std::vector<std::string>{VersionBox}) << label << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 1) << label;
    }
}

// The user is told why in one box, then the module ends by itself.
TEST_F(ProgramStart, MissingOrUnusableDatabaseFolderEndsWithTheReason)
{
    writeFileBytes(db.file("keinordner"), "x");
    for (const std::string &folder : {db.file("fehlt/"), db.file("keinordner")}) {
        const ProgramRun run = runProgram({folder, "1", "12413"}, programDir.path(), false);
        ASSERT_TRUE(run.finished) << folder;
        EXPECT_EQ(run.exitCode, 1) << folder << "\n" << run.err;
        ASSERT_EQ(run.boxes.size(), 1u) << run.err;
        EXPECT_EQ(run.boxes[0].rfind(StartFailedBox, 0), 0u) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find("nicht gefunden"), std::string::npos) << run.boxes[0];
    }
}

TEST_F(ProgramStart, LowerCaseInstallIsADatabaseFolder)
{
    TempDir work;
    shipping::DemoDatabase::Create(work.file("install/"));
    const ProgramRun run
        = runProgram({"install", "1", "12413"}, programDir.path(), true, work.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.has("[start] connected=1 started=1 path=install\n")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(programDir.file("ZS.MNU")));

    // Without such a folder it is a folder that cannot be connected, still no install mode.
    const ProgramRun missing
        = runProgram({"install", "1", "12413"}, programDir.path(), false, db.path());
    ASSERT_TRUE(missing.finished);
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.boxes.size(), 1u) << missing.err;
    EXPECT_EQ(missing.boxes[0].rfind(StartFailedBox, 0), 0u) << missing.boxes[0];
    EXPECT_FALSE(std::filesystem::exists(programDir.file("ZS.MNU")));
}

TEST_F(ProgramStart, InstallWritesTheMenuFile)
{
    struct Case
    {
        const char *name;
        const char *fileName; // the menu file as the suite left it
        std::string before;   // nullptr-like: empty means no file
        std::string after;
    };
    const Case cases[] = {
        {"created", "ZS.MNU", "", MenuLine},
        {"replaced on the trimmed exact name",
         "ZS.MNU",
         "/opt/a/auftrag;Auftr\xC3\xA4ge\r\n/opt/alt/paket;  Paketlisten Ausgabe  \r\n/x;Y\r\n",
         "/opt/a/auftrag;Auftr\xC3\xA4ge\r\n" + MenuLine + "/x;Y\r\n"},
        {"other case is appended",
         "ZS.MNU",
         "/opt/alt/paket;paketlisten ausgabe\r\n",
         "/opt/alt/paket;paketlisten ausgabe\r\n" + MenuLine},
        {"only the first match",
         "ZS.MNU",
         "/a;Paketlisten Ausgabe\n/b;Paketlisten Ausgabe",
         MenuLine + "/b;Paketlisten Ausgabe\r\n"},
        {"found without regard to case", "zs.mnu", "/alt;Paketlisten Ausgabe\r\n", MenuLine},
    };
    for (const Case &c : cases) {
        TempDir dir;
        if (!c.before.empty())
            writeFileBytes(dir.file(c.fileName), c.before);
        const ProgramRun run = runProgram({"INSTALL"}, dir.path(), false);
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.err;
        EXPECT_TRUE(run.boxes.empty()) << c.name << "\n" << run.err;
        EXPECT_EQ(readFileBytes(dir.file(c.fileName)), c.after) << c.name;
        if (std::string(c.fileName) != "ZS.MNU") {
            EXPECT_FALSE(std::filesystem::exists(dir.file("ZS.MNU"))) << c.name;
        }
    }
}

TEST_F(ProgramStart, ReadOnlyMenuFileGivesTheStartMessage)
{
    const std::string before = "/opt/alt/paket;Paketlisten Ausgabe\r\n";
    writeFileBytes(programDir.file("ZS.MNU"), before);
    ASSERT_TRUE(platform::setReadOnly(programDir.file("ZS.MNU"), true));
    const ProgramRun run = runProgram({"INSTALL"}, programDir.path(), false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.boxes, std::vector<std::string>{StartItBox}) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFileBytes(programDir.file("ZS.MNU")), before);

    // With all three arguments and an old release the start check asks for the release.
    const ProgramRun old = runProgram({"INSTALL", "1", "12000"}, programDir.path(), false);
    ASSERT_TRUE(old.finished);
    EXPECT_EQ(old.boxes,
              std::vector<std::string>{
                  "[box] info: Das Programm ben\xC3\xB6tigt mindestens  , Release 12340"})
        << old.err;
    EXPECT_EQ(old.exitCode, 1);
    platform::setReadOnly(programDir.file("ZS.MNU"), false);
}

TEST_F(ProgramStart, InstallCopiesTheActiveColorScheme)
{
    const std::string skm
        = programDir.file(std::filesystem::path(ProgramPath).filename().string() + ".SKM");
    writeFileBytes(programDir.file("COLORSHEMA_Blau.DAT"), "TFMain001|Color=clBlue\r\n");
    writeFileBytes(programDir.file("COLORSHEMA_Rot.DAT"), "TFMain001|Color=clRed\r\n");

    // No "SHEMA.INI": nothing is copied, the module's scheme file stays.
    writeFileBytes(skm, "alt");
    ProgramRun run = runProgram({"INSTALL"}, programDir.path(), false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(readFileBytes(skm), "alt");

    writeFileBytes(programDir.file("SHEMA.INI"), "[ASHEMA]\r\nVALUE=blau\r\n");
    run = runProgram({"INSTALL"}, programDir.path(), false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(skm), "TFMain001|Color=clBlue\r\n");
    EXPECT_EQ(readFileBytes(programDir.file("ZS.MNU")), MenuLine);
}

} // namespace
