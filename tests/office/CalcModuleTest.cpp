/*
 * Runs calculation modules end to end through office::RunCalcModule and compares what went out
 * with what came back, after testing the table's byte form on its own. The hinge is the fixture's
 * event closure: RunCalcModule calls it with phase 1 to fill the table before the module starts,
 * and again with phase 0 to hand over the answer when the result is 2. The closure leaves what it
 * saw in the fixture's fields, which a test reads once run() has returned. The mapping name is
 * recorded there too, so the clean-up check has to follow a run.
 */
#include "ProviderTestSupport.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "sending/CalcModule.h"
#include "sending/NamedMappingView.h"
#include "sending/PipeExChange.h"
#include "sending/TarvoPipeClientConnect.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using officetest::ProviderTest;

// A file that is missing or cannot be opened gives an empty list, because the first getline fails
// at once. A comparison with the expected lines then fails in the test instead of throwing here.
std::vector<std::string> readLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // getline takes away the '\n' alone, so a line stored as "calcmod\r\n" still ends in '\r'
        // at this point.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Collects the "Ident" column in row order, which lets a test check the sequence of rows as well
// as their presence. The walk moves the table's cursor to the end, so code that needs a certain
// row afterwards has to locate it again.
std::vector<std::string> idents(platform::MemTable &table)
{
    std::vector<std::string> result;
    for (table.first(); !table.eof(); table.next())
        result.push_back(table.fieldByName("Ident").asString());
    return result;
}

// The mapping keeps its size while the tables written into it vary, so the reader must find the
// end of the data by itself. This test plays a long table followed by a short one in the same
// memory.
TEST(CalcTable, MappedBytesEndAtTheFirstNulSoAShorterTableWrittenBackReadsWhole)
{
    platform::MemTable longer(office::CalcTableFields());
    longer.open();
    // The 150 characters serve to make this table's bytes longer than those of the second table,
    // which ASSERT_LT confirms below.
    office::AppendCalcRow(longer, "Question", std::string(150, 'q'));
    office::AppendCalcRow(longer, "ACTION", "");
    platform::MemTable shorter(office::CalcTableFields());
    shorter.open();
    office::AppendCalcRow(shorter, "ACTION", "WRITE");

    const std::string first = office::CalcTableBytes(longer);
    const std::string second = office::CalcTableBytes(shorter);
    ASSERT_EQ(first.back(), '\0');
    ASSERT_LT(second.size(), first.size());
    // 4096 zero bytes stand in for the mapping. Both writes start at offset 0 and replace just as
    // many bytes as they bring, so the size stays 4096.
    std::string mapping(4096, '\0');
    mapping.replace(0, first.size(), first);
    mapping.replace(0, second.size(), second); // the longer table's tail stays behind

    platform::MemTable read(office::CalcTableFields());
    read.open();
    // All 4096 bytes are handed over, with the rest of the longer table behind the first NUL. If
    // loading went past that NUL, the leftover bytes would be parsed too and the single ACTION row
    // would not come out alone.
    office::LoadCalcTable(read, mapping);
    EXPECT_EQ(idents(read), std::vector<std::string>{"ACTION"});
    EXPECT_EQ(office::CalcTableValue(read, "ACTION"), "WRITE");
}

// Sends the same awkward list through both forms of a list row. The flag given on writing must be
// given again on reading: true for "Helper", false for "HelperFlags".
TEST(CalcTable, BinaryListsSurviveTheCsvStream)
{
    platform::MemTable table(office::CalcTableFields());
    table.open();
    // The explicit length 7 counts m, i, t, NUL, N, U, L. Without it the constructor would stop at
    // the NUL and the entry would be just "mit".
    const std::vector<std::string> list
        = {"Zeile \xE4 1", std::string("mit\0NUL", 7), "\"quote\"%"};
    office::AppendCalcListRow(table, "Helper", list, true);
    office::AppendCalcListRow(table, "HelperFlags", list, false);
    const std::string bytes = office::CalcTableBytes(table);
    // find gives the first NUL, so equality with the last index proves that the terminator is the
    // sole one. A raw NUL from the second entry would be found earlier and would cut the table
    // short on loading.
    EXPECT_EQ(bytes.find('\0'), bytes.size() - 1) << "no NUL inside the stream";

    platform::MemTable read(office::CalcTableFields());
    read.open();
    office::LoadCalcTable(read, bytes);
    // CalcRowList works on the current row, so each list is located before it is read.
    ASSERT_TRUE(read.locate("Ident", "Helper"));
    EXPECT_EQ(office::CalcRowList(read, true), list);
    ASSERT_TRUE(read.locate("Ident", "HelperFlags"));
    EXPECT_EQ(office::CalcRowList(read, false), list);
}

TEST(CalcTable, DamagedBytesRaise)
{
    platform::MemTable table(office::CalcTableFields());
    table.open();
    // The length 16 is made of 7 bytes for the quoted heading, 2 for the line end, 6 for the quote
    // and "offen", and the NUL. The quote before "offen" is still open when the data ends, and
    // that must raise instead of giving a partial table.
    EXPECT_THROW(office::LoadCalcTable(table, std::string("\"Ident\"\r\n\"offen\0", 16)),
                 platform::DataSetError);
}

// A caller that records what the module gave back.
class RecordingCaller final : public office::TCalcModuleCaller
{
public:
    // Helper is copied at the moment of the call, so the outer list's size gives the number of
    // calls and each entry the contents at that time. In the tests, result 2 arrives here and
    // result 3 in HelperReturned.
    void HelperWritten() override { written.push_back(Helper); }
    void HelperReturned() override { returned.push_back(Helper); }
    std::vector<std::vector<std::string>> written;
    std::vector<std::vector<std::string>> returned;
};

// Fixture for whole module runs. GoogleTest builds a new one for each test, so the recorded fields
// start empty, but they add up or are overwritten when one test runs several modules.
class CalcModuleTest : public ProviderTest
{
protected:
    // The table event of the tests: phase 1 asks `question` and tells the test module what
    // to answer; phase 0 keeps the rows it got back.
    office::TCalcTableEvent event(const std::string &reply)
    {
        // reply is copied into the closure, while question, connectPath and the recording fields
        // are reached through this. The closure must therefore not outlive the fixture.
        return [this, reply](const std::string &map,
                             platform::MemTable &table,
                             bool compressed,
                             int phase,
                             std::uint8_t,
                             std::string &text) {
            phases.push_back(phase);
            mapName = map;
            wasCompressed = compressed;
            if (phase == 1) {
                // Taken before the two rows below are added, so sentIdents holds just the rows
                // that were in the table when the event was called.
                sentIdents = idents(table);
                textBefore = text;
                office::AppendCalcRow(table, "Question", question);
                office::AppendCalcRow(table, "Reply", reply);
                // text goes both ways: textBefore keeps what came in, and the value set here is
                // what a pipe module later receives as its connect path.
                text = connectPath;
                return;
            }
            // Phase 0 sees the table as the module left it, so these fields stay empty when a run
            // ends without that phase.
            returnedIdents = idents(table);
            answer = office::CalcTableValue(table, "Answer");
            backingSeen = office::CalcTableValue(table, "BackingFile");
        };
    }

    // Gives the result code of one run: 2, 3 and 4 for the three answers the module can put in
    // ACTION, 1 for another or an unreadable answer, and 0 when no module ran. For example, reply
    // "WRITE" gives 2 and reply "write" gives 1.
    std::uint8_t run(const std::string &module,
                     const std::string &reply,
                     office::TCalcModuleCaller *caller = nullptr)
    {
        return office::RunCalcModule(true, module, caller, event(reply), 0);
    }

    // Nothing of the mapping is left: backing file, published name, the module's copy.
    void expectMappingGone(const std::string &moduleFolder)
    {
        // An empty name would match the start of each file name below, and the failures would
        // point at unrelated files. The assertion ends this helper, not the calling test.
        ASSERT_FALSE(mapName.empty());
        // rfind with start 0 returns 0 when the file name begins with mapName, so files that add a
        // suffix to the name count as leftovers too.
        for (const auto &entry :
             std::filesystem::directory_iterator(platform::osPath(core::PluginsTempFolder())))
            EXPECT_NE(entry.path().filename().string().rfind(mapName, 0), 0u)
                << entry.path().filename();
        // symlink_status looks at the link itself. exists on the plain path would follow it, and a
        // link left behind after its backing file was deleted would pass as gone.
        EXPECT_FALSE(std::filesystem::exists(
            std::filesystem::symlink_status(office::MappingLinkPath(mapName))));
        // The name is appended directly, so moduleFolder has to end in a slash.
        EXPECT_FALSE(core::FileExists(moduleFolder + mapName));
    }

    // The byte \xC4 lies outside ASCII, so a comparison with the returned answer also shows that
    // the text crosses the table and the module without conversion.
    std::string question = "Wie viel? \xC4nderung";
    std::string connectPath = "/daten/mandant1/";
    // One entry for each call of the event, in order. {1, 0} is a full round, {1} a run that ended
    // without handing rows back.
    std::vector<int> phases;
    std::string mapName;
    // Both phases write this field, so after a full round it holds the value from phase 0.
    bool wasCompressed = false;
    std::vector<std::string> sentIdents;
    std::vector<std::string> returnedIdents;
    std::string textBefore;
    std::string answer;
    std::string backingSeen;
};

struct ModuleKind
{
    const char *name;
    const char *built;     // the test program or library
    const char *installAs; // where it goes below the program folder
    const char *called;    // the module name the caller uses
    const char *answerer;  // how it signs its answer
};

// Joins the recording fixture with the parameter interface, so that one test body serves each
// module kind.
class CalcModuleKindTest : public CalcModuleTest, public ::testing::WithParamInterface<ModuleKind>
{
};

TEST_P(CalcModuleKindTest, ModuleReadsTheCallersRowAndWritesOneBack)
{
    const ModuleKind &kind = GetParam();
    // A built name that starts with "PIPE" marks a module that talks through the hub, so the hub
    // program has to be in place before the run.
    if (std::string(kind.built).rfind("PIPE", 0) == 0)
        env.installHub();
    install(kind.built, kind.installAs);

    EXPECT_EQ(run(kind.called, "WRITE"), 2);

    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages.front());
    EXPECT_EQ(phases, (std::vector<int>{1, 0}));
    // regex_match has to cover the whole name: one or more digits and then the fixed ending, as in
    // "1TARVO-MAP".
    EXPECT_TRUE(std::regex_match(mapName, std::regex("[0-9]+TARVO-MAP")));
    EXPECT_EQ(answer, std::string(kind.answerer) + ":" + question);
    EXPECT_EQ(backingSeen, "1") << "the backing file exists while the module runs";
    expectMappingGone(env.programFolder());
    // The debug file holds the mapping name and then the module name as the caller wrote it. For
    // the second kind that is "calcmod.DLL", although the installed file is calcmod.so.
    EXPECT_EQ(readLines(core::TempFolder() + "DEBUGCALCMODULE.TXT"),
              (std::vector<std::string>{mapName, kind.called}));
    // Both depths must be back at zero, or the user interface would stay dimmed or busy after the
    // module has ended.
    EXPECT_EQ(ui.dimDepth, 0);
    EXPECT_EQ(ui.busyDepth, 0);
}

// The second kind asks for a .DLL name while a .so file is installed, and the third gives a bare
// file name that has to be found in CalcINI. Both run the same library, so a difference between
// them comes from finding the file.
INSTANTIATE_TEST_SUITE_P(
    Kinds,
    CalcModuleKindTest,
    ::testing::Values(
        ModuleKind{"Program", "calcmodule_prog", "calcmod", "calcmod", "program"},
        ModuleKind{"LibraryAsDll", "calcmodule_test.so", "calcmod.so", "calcmod.DLL", "library"},
        ModuleKind{"LibraryInCalcIni",
                   "calcmodule_test.so",
                   "CalcINI/rechner.dll",
                   "rechner.dll",
                   "library"},
        ModuleKind{"PipeProgram", "PIPEMODULE", "PIPECALC", "PIPECALC", "pipe"}),
    testsupport::namedBy(&ModuleKind::name));

// Installs one library and lets the Reply row choose its ACTION. Of the six answers, WRITE alone
// brings the rows back through phase 0; the two WRITEEXTERN answers give their codes without it.
TEST_F(CalcModuleTest, AnswerInActionGivesTheResultCode)
{
    install("calcmodule_test.so", "calc.so");
    const struct
    {
        const char *reply;
        std::uint8_t result;
        bool phase0;
    } cases[] = {
        {"WRITE", 2, true},
        {"WRITEEXTERN", 3, false},
        {"WRITEEXTERNERROR", 4, false},
        {"write", 1, false}, // the comparison is exact
        {"", 1, false},
        {"VIELLEICHT", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        // The cases share one fixture. Without the clearing, the second case would see {1, 0, 1}
        // instead of {1}.
        phases.clear();
        EXPECT_EQ(run("calc.so", c.reply), c.result);
        EXPECT_EQ(phases, (c.phase0 ? std::vector<int>{1, 0} : std::vector<int>{1}));
        expectMappingGone(env.programFolder());
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CalcModuleTest, DebugFileThatCannotBeWrittenDoesNotStopTheModule)
{
    install("calcmodule_test.so", "calc.so");
    // A folder in the debug file's place: no write can succeed.
    ASSERT_TRUE(core::ForceFolder(core::TempFolder() + "DEBUGCALCMODULE.TXT"));
    // The debug file is a side output, so its failure may neither change the result nor hold the
    // run up. The limit of five seconds catches an attempt to write that keeps waiting for the
    // file.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("calc.so", "WRITE"), 2);
    EXPECT_EQ(answer, "library:" + question);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(ui.messages.empty());
    expectMappingGone(env.programFolder());
}

// ACTION is absent from sentIdents but follows Reply in returnedIdents, so it is added after the
// phase 1 event has run. Event rows therefore stand between the fixed rows and ACTION.
TEST_F(CalcModuleTest, CallerRowsComeFirstAndActionLast)
{
    install("calcmodule_test.so", "calc.so");
    EXPECT_EQ(run("calc.so", "WRITE"), 2);
    EXPECT_EQ(sentIdents,
              (std::vector<std::string>{"Verinfo",
                                        "Screen",
                                        "Schweiz_EinzelpreisNOT5Rappenrundung",
                                        "C.AlterCurrencySchweiz.Use",
                                        "C.AlterCurrSchweiz.EinzelpNOT5Rappen",
                                        "Servertype",
                                        "APPLICATIONHANDLE"}));
    EXPECT_TRUE(textBefore.empty()) << "without a caller there is no connect path";
    EXPECT_TRUE(wasCompressed);
    // The module dropped "Question", kept the rest in order and added its rows after ACTION.
    EXPECT_EQ(returnedIdents,
              (std::vector<std::string>{"Verinfo",
                                        "Screen",
                                        "Schweiz_EinzelpreisNOT5Rappenrundung",
                                        "C.AlterCurrencySchweiz.Use",
                                        "C.AlterCurrSchweiz.EinzelpNOT5Rappen",
                                        "Servertype",
                                        "APPLICATIONHANDLE",
                                        "Reply",
                                        "ACTION",
                                        "Answer",
                                        "BackingFile"}));
}

// With a caller, its rows follow the seven fixed ones, HelperFlags ahead of Helper, and its
// connect path is the text the event finds.
TEST_F(CalcModuleTest, CallerListsTravelCompressedAndComeBack)
{
    install("calcmodule_test.so", "calc.so");
    RecordingCaller caller;
    caller.ConnectPath = "/daten/m1/";
    caller.AdressID = "4711";
    caller.Helper = {"eins", "zwei"};
    caller.HelperFlags = {"1", "0"};
    EXPECT_EQ(run("calc.so", "WRITE", &caller), 2);
    EXPECT_EQ(sentIdents,
              (std::vector<std::string>{"Verinfo",
                                        "Screen",
                                        "Schweiz_EinzelpreisNOT5Rappenrundung",
                                        "C.AlterCurrencySchweiz.Use",
                                        "C.AlterCurrSchweiz.EinzelpNOT5Rappen",
                                        "Servertype",
                                        "APPLICATIONHANDLE",
                                        "ConnectPath",
                                        "CPAdressID",
                                        "HelperFlags",
                                        "Helper"}));
    EXPECT_EQ(textBefore, "/daten/m1/");
    // The flags went out as {"1", "0"} and the caller's list is empty after the run, so the caller
    // must not count on its own flags surviving.
    EXPECT_TRUE(caller.HelperFlags.empty());
    ASSERT_EQ(caller.written.size(), 1u);
    EXPECT_EQ(caller.written[0], (std::vector<std::string>{"eins", "zwei", "library"}));
    EXPECT_TRUE(caller.returned.empty());

    // A second caller starts with empty records. WRITEEXTERN has to reach HelperReturned and leave
    // HelperWritten uncalled, the reverse of the run above.
    RecordingCaller other;
    other.Helper = {"drei"};
    EXPECT_EQ(run("calc.so", "WRITEEXTERN", &other), 3);
    ASSERT_EQ(other.returned.size(), 1u);
    EXPECT_EQ(other.returned[0], (std::vector<std::string>{"drei", "library"}));
    EXPECT_TRUE(other.written.empty());
}

TEST_F(CalcModuleTest, ModuleThatIsNotThereGivesNotFound)
{
    // This file exists but holds plain text, so loading fails after the file was found. The two
    // other names have no file at all, and the three cases must look the same to the caller.
    testsupport::writeFileBytes(env.programFolder() + "kaputt.DLL", "keine Bibliothek");
    for (const char *module : {"fehlt.exe", "fehlt.DLL", "kaputt.DLL"}) {
        SCOPED_TRACE(module);
        phases.clear();
        EXPECT_EQ(run(module, "WRITE"), 0);
        // The event has already filled the table when the module turns out to be unusable, so
        // phase 1 is seen even with result 0.
        EXPECT_EQ(phases, std::vector<int>{1});
        expectMappingGone(env.programFolder());
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CalcModuleTest, UnreadableAnswerIsReportedAndTheFilesStillGo)
{
    install("calcmodule_prog", "calcmod");
    // The result is 1 and not 0 because the module did run; its answer could not be read. Unlike
    // an unknown ACTION, this is also shown to the user.
    EXPECT_EQ(run("calcmod", "GARBAGE"), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("<B>M\xF6glicher Fehler:</B><BR>", 0), 0u);
    expectMappingGone(env.programFolder());
}

TEST_F(CalcModuleTest, ModuleThatCutsTheMappedFileGivesADamagedAnswerNotACrash)
{
    // Reading the mapping's million bytes through the view would hit SIGBUS past the new end.
    install("calcmodule_prog", "calcmod");
    EXPECT_EQ(run("calcmod", "SHRINK"), 1);
    // The damaged answer stops the round before phase 0, so the caller gets no rows from it.
    EXPECT_EQ(phases, std::vector<int>{1});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "<B>M\xF6glicher Fehler:</B><BR>Stream-Lesefehler");
    expectMappingGone(env.programFolder());
}

TEST_F(CalcModuleTest, TableAboveTheMappingSizeIsRefusedBeforeTheModuleRuns)
{
    const std::string module = install("calcmodule_prog", "calcmod");
    // The test brings its own event because the fixture's adds just two short rows. It ignores the
    // phase, since the run is refused before a second call.
    const office::TCalcTableEvent bulky = [this](const std::string &map,
                                                 platform::MemTable &table,
                                                 bool,
                                                 int,
                                                 std::uint8_t,
                                                 std::string &) {
        mapName = map;
        // 6000 rows of 190 characters are 1,140,000 bytes of text before idents and quotes, which
        // is more than the mapping can hold.
        for (int i = 0; i < 6000; ++i)
            office::AppendCalcRow(table, "Zeile", std::string(190, 'x'));
    };
    EXPECT_EQ(office::RunCalcModule(true, module, nullptr, bulky, 0), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "<B>M\xF6glicher Fehler:</B><BR>Auftragsdaten sind zu umfangreich");
    // This test program writes its arguments to a file named after the mapping, so the absence of
    // that file shows that it was not started.
    EXPECT_FALSE(core::FileExists(env.programFolder() + mapName + ".args"))
        << "the module must not run";
    expectMappingGone(env.programFolder());
}

TEST_F(CalcModuleTest, ProgramModuleGetsOnlyTheMappingNameInItsOwnFolder)
{
    install("calcmodule_prog", "Module/pipecalc"); // "pipe" in lower case is a plain program
    EXPECT_EQ(run("Module/pipecalc", "WRITEEXTERN"), 3);
    // The file lies in Module, not in the program folder. Its first line is that folder without a
    // closing slash and its second the mapping name, with no further argument after it.
    const std::vector<std::string> args
        = readLines(env.programFolder() + "Module/" + mapName + ".args");
    EXPECT_EQ(args, (std::vector<std::string>{env.programFolder() + "Module", mapName}));
    // The module's own file named like the mapping goes with the call.
    expectMappingGone(env.programFolder() + "Module/");
}

TEST_F(CalcModuleTest, PipeModuleGetsWindowNumberTwoConnectPathAndMonitor)
{
    env.installHub();
    install("PIPEMODULE", "PIPECALC");
    EXPECT_EQ(run("PIPECALC", "WRITEEXTERN"), 3);
    const std::vector<std::string> args = readLines(env.programFolder() + "PIPEMODULE.args");
    // The size is asserted first because the checks below index the list directly.
    ASSERT_EQ(args.size(), 4u);
    // The window number is expected as signed 32-bit decimal text, so a value with the top bit set
    // appears with a minus sign.
    EXPECT_EQ(args[0],
              std::to_string(static_cast<std::int32_t>(office::ApplicationWindowNumber())));
    EXPECT_EQ(args[1], "2");
    EXPECT_EQ(args[2], connectPath); // the text as the event left it
    EXPECT_EQ(args[3], "0");
    expectMappingGone(env.programFolder());
}

// Runs both exchange classes against the same module and the same answer. They differ in what Done
// means and in whether the list is touched.
TEST_F(CalcModuleTest, DoneMessageReplacesTheListOrOnlyTellsWhetherTextCame)
{
    // The module asks for the mapping's name, finds no such mapping and reports "done"
    // without text.
    env.installHub();
    const std::string module = install("PIPEMODULE", "PIPECALC");
    std::vector<std::string> list = {"1TARVO-MAP-fehlt"};
    {
        // The inner block destroys the exchange before the list is checked and before the next one
        // is created.
        office::TPipeExChange exchange(nullptr, list);
        exchange.Run(module, connectPath, 2);
        EXPECT_TRUE(exchange.Done);
        EXPECT_EQ(exchange.Finished, 1);
    }
    EXPECT_TRUE(list.empty()) << "the list takes the module's text";

    // The first exchange emptied the list, so it needs the name again for the module to receive
    // the same request.
    list = {"1TARVO-MAP-fehlt"};
    {
        office::TExPipeExChange exchange(nullptr, list);
        exchange.Run(module, connectPath, 2);
        EXPECT_FALSE(exchange.Done) << "no text came";
        EXPECT_EQ(exchange.Finished, 1);
    }
    EXPECT_EQ(list, std::vector<std::string>{"1TARVO-MAP-fehlt"});
    EXPECT_EQ(office::TarvoPipeChannel(), nullptr) << "the channel goes with its exchange";
}

TEST_F(CalcModuleTest, ModulePathIsResolvedInTheSuitesFolders)
{
    const std::string program = env.programFolder();
    // Each folder gets one file of its own, and beide.dll lies in two of them to show which folder
    // is searched first. The content does not matter, as the files are looked up and not loaded.
    for (const char *f : {"direkt.dll",
                          "LineCalculatorProviders/prov.dll",
                          "CalcINI/calc.dll",
                          "AdressPlugin/adr.dll",
                          "CalcINI/beide.dll",
                          "AdressPlugin/beide.dll"}) {
        std::filesystem::create_directories(std::filesystem::path(program + f).parent_path());
        testsupport::writeFileBytes(program + f, "x");
    }
    EXPECT_EQ(office::ResolveModulePath("direkt.dll"), program + "direkt.dll");
    // The folder in the given path does not exist, so the bare file name is looked up in the
    // suite's folders. The backslash has to count as a separator for that.
    EXPECT_EQ(office::ResolveModulePath("irgendwo\\prov.dll"),
              program + "LineCalculatorProviders/prov.dll");
    EXPECT_EQ(office::ResolveModulePath("calc.dll"), program + "CalcINI/calc.dll");
    EXPECT_EQ(office::ResolveModulePath("adr.dll"), program + "AdressPlugin/adr.dll");
    // CalcINI wins over AdressPlugin when both hold the name.
    EXPECT_EQ(office::ResolveModulePath("beide.dll"), program + "CalcINI/beide.dll");
    // A name found nowhere comes back unchanged, not as an empty string.
    EXPECT_EQ(office::ResolveModulePath("fehlt.dll"), "fehlt.dll");

    testsupport::TempDir debug;
    testsupport::writeFileBytes(debug.file("prov.dll"), "x");
    // prov.dll now exists in both the debug folder and LineCalculatorProviders. The setting makes
    // ProviderFolder return the debug folder, and the same name that resolved to the suite's copy
    // above now resolves there.
    core::UserModeWriteString("LineCalculatorProviderPath.DebugPath", debug.path(), program);
    EXPECT_EQ(office::ProviderFolder(), debug.path());
    EXPECT_EQ(office::ResolveModulePath("prov.dll"), debug.file("prov.dll"));
}

} // namespace
