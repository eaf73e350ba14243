// Colour-scheme lists and copy, menu lines and the installer's registration and start check,
// run in this process against a temporary program folder.
#include "shipping/InstallMode.h"
#include "shipping/CommandLine.h"

#include "ShippingTestSupport.h"
#include "core/FileAccess.h"
#include "core/UiServices.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/files/SharedFile.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using shippingtest::CommandLineScope;
using testsupport::ProgramDirScope;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::writeFileBytes;

TEST(ColorSchemes, ListStartsWithNoSchemeAndCutsPrefixAndExtension)
{
    TempDir dir;
    writeFileBytes(dir.file("COLORSHEMA_Blau.DAT"), "b");
    writeFileBytes(dir.file("colorshema_Gr\xC3\xBCn.dat"), "g"); // matched without regard to case
    writeFileBytes(dir.file("COLORSHEMARot.DAT"), "r");          // no underscore: first letter lost
    writeFileBytes(dir.file("COLORSHEMA_Blau.TXT"), "x");
    writeFileBytes(dir.file("SCHEMA_Gelb.DAT"), "x");

    // Filled beforehand to show that the function appends and does not clear the caller's list.
    std::vector<std::string> list{"vorher"};
    shipping::ListColorSchemes(list, dir.path());
    // One old entry, the "no scheme" entry and three files; the .TXT file and the SCHEMA_ file do
    // not count. This is an ASSERT because the lines below index into the list.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], "vorher");
    EXPECT_EQ(list[1], "Kein Farbschema");
    // The order in which a folder yields its files is not fixed, so the names are sorted before
    // they are compared.
    std::vector<std::string> names(list.begin() + 2, list.end());
    std::sort(names.begin(), names.end());
    // Eleven characters, the length of "COLORSHEMA_", are cut whatever the eleventh one is, which
    // turns "COLORSHEMARot" into "ot". The UTF-8 file name comes back as Cp1252, with \xFC for the
    // two bytes \xC3\xBC.
    EXPECT_EQ(names, (std::vector<std::string>{"Blau", "Gr\xFCn", "ot"}));
}

TEST(ColorSchemes, MissingFolderGivesOnlyTheNoSchemeEntry)
{
    TempDir dir;
    std::vector<std::string> list;
    // A folder that does not exist is no error, and entry 0 is still there for callers that select
    // by index.
    shipping::ListColorSchemes(list, dir.file("fehlt/"));
    EXPECT_EQ(list, std::vector<std::string>{"Kein Farbschema"});
}

TEST(ColorSchemes, ActiveSchemeIsFoundWithoutRegardToCase)
{
    struct Case
    {
        const char *iniName;
        const char *ini; // nullptr: no SHEMA.INI
        int expected;
    };
    // The result is an index into this list. Position 0 is both "Kein Farbschema" and the answer
    // when the file, the section or the scheme is not found. \xDC has to match \xFC, so ignoring
    // case must cover Cp1252 umlauts and not just ASCII.
    const std::vector<std::string> list{"Kein Farbschema", "Blau", "Gr\xFCn"};
    const Case cases[] = {
        {"SHEMA.INI", "[ASHEMA]\r\nVALUE=Blau\r\n", 1},
        {"SHEMA.INI", "[ASHEMA]\r\nVALUE=blau\r\n", 1},
        {"SHEMA.INI", "[ASHEMA]\r\nVALUE=GR\xDCN\r\n", 2},
        {"shema.ini", "[ashema]\r\nvalue=Gr\xFCn\r\n", 2},
        {"SHEMA.INI", "[ASHEMA]\r\nVALUE=Lila\r\n", 0},
        {"SHEMA.INI", "[ANDERS]\r\nVALUE=Blau\r\n", 0},
        {"SHEMA.INI", nullptr, 0},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so that an INI file from the round before cannot answer for
        // the case without one.
        TempDir dir;
        if (c.ini)
            writeFileBytes(dir.file(c.iniName), c.ini);
        EXPECT_EQ(shipping::ReadActiveColorScheme(list, dir.path()), c.expected)
            << (c.ini ? c.ini : "(no file)");
    }
}

TEST(ColorSchemes, CopyPutsTheActiveSchemeInPlaceOfTheModulesFile)
{
    TempDir schemes;
    TempDir target;
    writeFileBytes(schemes.file("COLORSHEMA_Blau.DAT"), "TFMain001|Color=clBlue\r\n");
    writeFileBytes(schemes.file("COLORSHEMA_Rot.DAT"), "TFMain001|Color=clRed\r\n");
    // Written in lower case although the file is COLORSHEMA_Blau.DAT: the choice has to be matched
    // against the listed schemes before the copy.
    writeFileBytes(schemes.file("SHEMA.INI"), "[ASHEMA]\r\nVALUE=blau\r\n");
    const std::string skm = target.file(shipping::ProgramFileName() + ".SKM");
    // Old content in the target shows that an existing file is replaced, not kept or appended to.
    writeFileBytes(skm, "alt");

    shipping::CopyColorScheme(schemes.path(), target.path());
    EXPECT_EQ(readFileBytes(skm), "TFMain001|Color=clBlue\r\n");
}

TEST(ColorSchemes, WithoutAnActiveSchemeTheModulesFileStays)
{
    struct Case
    {
        const char *ini; // nullptr: no SHEMA.INI
        bool schemeFile;
    };
    // All three cases resolve to index 0, "Kein Farbschema", which has no file behind it, so
    // nothing may be copied even though a scheme file lies ready.
    const Case cases[] = {
        {nullptr, true},                                 // no SHEMA.INI: "Kein Farbschema"
        {"[ASHEMA]\r\nVALUE=Lila\r\n", true},            // unknown scheme
        {"[ASHEMA]\r\nVALUE=Kein Farbschema\r\n", true}, // no scheme chosen
    };
    for (const Case &c : cases) {
        TempDir dir;
        if (c.ini)
            writeFileBytes(dir.file("SHEMA.INI"), c.ini);
        if (c.schemeFile)
            writeFileBytes(dir.file("COLORSHEMA_Blau.DAT"), "neu");
        const std::string skm = dir.file(shipping::ProgramFileName() + ".SKM");
        writeFileBytes(skm, "alt");
        shipping::CopyColorScheme(dir.path(), dir.path());
        // The old file must be neither overwritten nor emptied nor deleted.
        EXPECT_EQ(readFileBytes(skm), "alt") << (c.ini ? c.ini : "(no file)");
    }
}

TEST(ColorSchemes, EmptyFoldersMeanTheProgramFolder)
{
    TempDir dir;
    // Redirects the program folder to the temporary one, so the empty arguments below read from
    // and write to it.
    ProgramDirScope programDir(dir.path());
    writeFileBytes(dir.file("COLORSHEMA_Blau.DAT"), "blau");
    writeFileBytes(dir.file("SHEMA.INI"), "[ASHEMA]\r\nVALUE=Blau\r\n");
    shipping::CopyColorScheme({}, {});
    EXPECT_EQ(readFileBytes(dir.file(shipping::ProgramFileName() + ".SKM")), "blau");
}

TEST(MenuLines, SplitAtTheFirstSeparator)
{
    struct Case
    {
        const char *line;
        const char *path;
        const char *name;
    };
    const Case cases[] = {
        {"/opt/suite/a;Modul A", "/opt/suite/a", "Modul A"},
        {"/opt/a;  Modul A  ", "/opt/a", "Modul A"},
        {"/opt/a;Modul;B", "/opt/a", "Modul;B"},
        {";Name", "", "Name"},
        {"/opt/a;", "/opt/a", ""},
        {"ohne Trenner", "alt-pfad", "alt-name"}, // unchanged
    };
    for (const Case &c : cases) {
        // Both outputs get a known value in each round, because a line without a separator must
        // leave them untouched, and leftovers from the round before would hide that.
        std::string path = "alt-pfad";
        std::string name = "alt-name";
        shipping::SplitMenuLine(c.line, ";", path, name);
        EXPECT_EQ(path, c.path) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST(MenuLines, NameIsCutAt200Characters)
{
    std::string path;
    std::string name;
    shipping::SplitMenuLine("p;" + std::string(250, 'x'), ";", path, name);
    EXPECT_EQ(name, std::string(200, 'x'));
    // 199 letters, three spaces and a "z" make 203 characters. Cutting to 200 leaves one trailing
    // space, which trimming removes, giving 199. Trimming first would find nothing to remove, and
    // the space would stay in the name.
    shipping::SplitMenuLine("p;" + std::string(199, 'y') + "   z", ";", path, name);
    EXPECT_EQ(name, std::string(199, 'y')); // cut first, then trimmed
}

// Runs the installer against a recording user interface and a form that counts close messages
// instead of closing. The registered pointer refers to a member, so TearDown withdraws it before
// the members are destroyed.
class Installer : public ::testing::Test
{
protected:
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    // Runs the installer and delivers the messages it posted to the form.
    bool install(const std::string &subFolder, int minRelease = 12340)
    {
        const bool result = shipping::RunModuleInstaller(
            "Paketlisten Ausgabe", "unbenutzt", subFolder, &form, minRelease);
        // A posted message waits in Qt's queue and no event loop runs here; without this call the
        // close count would stay 0.
        QCoreApplication::sendPostedEvents(&form);
        return result;
    }

    std::string line() const { return shipping::ProgramFilePath() + ";Paketlisten Ausgabe"; }

    // Counts the closes the installer posts to the form.
    class Form final : public QWidget
    {
    public:
        int closes = 0;
        bool event(QEvent *event) override
        {
            if (event->type() == platform::MessageEvent::eventType()) {
                // The comparison adds 1 for a close and 0 for another message. Returning true ends
                // the handling here, so the form stays usable for the next round of a test.
                closes += static_cast<platform::MessageEvent *>(event)->message().msg
                          == platform::WM_CLOSE;
                return true;
            }
            return QWidget::event(event);
        }
    };

    testsupport::RecordingUi ui;
    Form form;
    TempDir dir;
};

TEST_F(Installer, RegistersInTheMenuFileAndClosesTheForm)
{
    ProgramDirScope programDir(dir.path());
    CommandLineScope args({"INSTALL"});
    EXPECT_TRUE(install(""));
    // Compares the whole file, so a second line or a missing line break would fail as well.
    EXPECT_EQ(readFileBytes(dir.file("ZS.MNU")), line() + "\r\n");
    EXPECT_EQ(form.closes, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Installer, MenuFileOfTheSuiteFolderAboveTheSubFolder)
{
    // The program lies two folders below the suite folder. Taking "module/versand" off its path
    // has to lead back to dir, where the menu file is expected.
    const std::string programFolder = dir.path() + "Module/Versand/";
    ASSERT_TRUE(core::ForceFolder(programFolder));
    ProgramDirScope programDir(programFolder);
    CommandLineScope args({"INSTALL"});
    EXPECT_TRUE(install("module/versand")); // taken out without regard to case
    EXPECT_EQ(readFileBytes(dir.file("ZS.MNU")), line() + "\r\n");
    EXPECT_FALSE(core::FileExists(programFolder + "ZS.MNU"));
}

TEST_F(Installer, StartCheckWhenNotInInstallMode)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The literal is split after \xFC because "b" and "e" are hex digits and would otherwise be
    // read as part of the escape.
    const std::string startIt = "Starten Sie das Programm \xFC"
                                "ber zus\xE4tzlich > Paketlisten Ausgabe";
    const std::string tooOld = "Das Programm ben\xF6tigt mindestens  , Release 12340";
    // The third argument is the release compared with 12340: 12339 is too low, "abc" is no number
    // and counts as too low, and 12340 itself passes. The lower-case "install" does not switch
    // install mode on.
    const Case cases[] = {
        {{}, startIt},
        {{"install"}, startIt},
        {{"/db", "1", "12339"}, tooOld},
        {{"/db", "1", "abc"}, tooOld},
        {{"/db", "1", "12340"}, startIt},
        {{"/db", "", "100"}, startIt}, // an empty argument skips the release test
    };
    ProgramDirScope programDir(dir.path());
    for (const Case &c : cases) {
        // The recorder and the form live through the whole loop, so both are cleared to make the
        // exact comparisons count one round only.
        ui.messages.clear();
        form.closes = 0;
        CommandLineScope args(c.args);
        EXPECT_FALSE(install(""));
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(form.closes, 1);
        // The busy display must have been switched on at least once and be fully switched off
        // again when the call returns.
        EXPECT_EQ(ui.busyDepth, 0);
        EXPECT_GE(ui.busyOnCalls, 1);
    }
    EXPECT_FALSE(core::FileExists(dir.file("ZS.MNU")));
}

TEST_F(Installer, StartCheckWithoutFormShowsNothing)
{
    // With a form, release 1 would bring the "too old" message; without one the call must return
    // false silently.
    CommandLineScope args({"/db", "1", "1"});
    EXPECT_FALSE(shipping::RunModuleInstaller("X", "", "", nullptr, 12340));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Installer, ReadOnlyMenuFileFallsIntoTheStartCheckAndStaysUnchanged)
{
    ProgramDirScope programDir(dir.path());
    // The entry has the same name but another path, so any attempt to register would show up as a
    // changed line.
    writeFileBytes(dir.file("ZS.MNU"), "/alt;Paketlisten Ausgabe\r\n");
    // An ASSERT, since without the write protection the installer would simply register and the
    // rest would test nothing.
    ASSERT_TRUE(platform::setReadOnly(dir.file("ZS.MNU"), true));
    CommandLineScope args({"INSTALL"});
    EXPECT_FALSE(install(""));
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Starten Sie das Programm \xFC"
                                       "ber zus\xE4tzlich > Paketlisten Ausgabe"});
    EXPECT_EQ(readFileBytes(dir.file("ZS.MNU")), "/alt;Paketlisten Ausgabe\r\n");
    EXPECT_EQ(form.closes, 1);
    // Cleared again so that removing the folder does not meet a read-only file, which Windows
    // refuses to delete.
    platform::setReadOnly(dir.file("ZS.MNU"), false);
}

} // namespace
