/*
 * Checks how provider descriptions lead to programs, how the document manager is started for a
 * customer's or an order's folder, and how those folders are kept below their base. The fixture
 * builds a temporary program folder and puts a shell script in the manager's place; the script
 * logs its arguments, and the tests wait for that log because it runs as a process of its own.
 * Parameterised tests then take folder patterns, customer numbers and order numbers through the
 * path rules, some of them with symbolic links on disk. The last test covers the file that lists
 * an order's linked documents.
 */
#include "sending/AddressProviders.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/Monitors.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::readFileBytes;
using testsupport::writeFileBytes;

// A program folder with the provider folder and its descriptions.
class AddressProviders : public testing::Test
{
protected:
    AddressProviders()
        : programDir(dir.path())
    {}

    // The slash at the end is part of the result, so callers append a file name directly.
    std::string providerFolder() const { return dir.file("ExternAdressProviderPlugin/"); }

    void describe(const std::string &file, const std::string &caption, const std::string &dll)
    {
        core::ForceFolder(providerFolder());
        // Parameters is the same -x for each description, and the listing test reads it back.
        writeFileBytes(providerFolder() + file,
                       "[GLOBAL]\r\nCaption=" + caption + "\r\nDLL=" + dll
                           + "\r\nParameters=-x\r\n");
    }

    // A document manager that appends its arguments, each ended by a zero byte, and a line
    // "#END" per start to the log.
    void writeKX7Stub(const std::string &path)
    {
        // A zero byte ends each argument because blanks and line breaks may occur inside one. The
        // script writes to a ".part" file and gives it the final name with mv after the #END line,
        // so whoever waits for the log does not find it half written.
        writeFileBytes(path,
                       "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + log()
                           + ".part'\nprintf '#END\\n' >> '" + log() + ".part'\nmv '" + log()
                           + ".part' '" + log() + "'\n");
        ::chmod(path.c_str(), 0755);
    }

    std::string log() const { return dir.file("kx7.log"); }

    // The arguments of the first start, once the stub has written them.
    std::vector<std::string> loggedArguments()
    {
        // The call that starts the manager returns before the script has run, so the log is polled
        // every 20 milliseconds, for 60 seconds at most.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!core::FileExists(log()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string bytes = readFileBytes(log());
        std::vector<std::string> args;
        std::size_t start = 0;
        // Cuts at each zero byte: "a\0b\0#END\n" gives a and b, and the end mark is no argument
        // because no zero byte follows it.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\0')
                continue;
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
        starts = 0;
        // Stepping pos past the hit is what ends the search; find would otherwise return the same
        // place again. The result goes into starts, which therefore holds a count only after this
        // method has run.
        for (std::size_t pos = 0; (pos = bytes.find("#END\n", pos)) != std::string::npos; ++pos)
            ++starts;
        return args;
    }

    testsupport::TempDir dir;
    // Built from dir.path() and so declared after dir, since members are initialised in the order
    // of their declaration. It is also undone first, while the folder still exists.
    testsupport::ProgramDirScope programDir;
    int starts = 0;
};

TEST_F(AddressProviders, ListsOnlyDescriptionsWhoseFileExists)
{
    // One program lies in the program folder and the other in the provider folder, so that both
    // places have to be searched.
    writeFileBytes(dir.file("viewer.sh"), "");
    core::ForceFolder(providerFolder());
    writeFileBytes(providerFolder() + "kx7.exe", "");
    // Only the last part of the Windows path counts, and its case does not: KX7.EXE leads to
    // kx7.exe in the provider folder.
    describe("A.INI", "Dokumente", "C:\\Programme\\Suite\\KX7.EXE");
    describe("b.ini", "Fehlt", "fehlt.dll");
    describe("C.Ini", "Anzeige", "viewer.sh");
    // Names a file that exists but does not end in .ini, so it must not be listed. A.INI and C.Ini
    // show that the case of the ending does not matter.
    writeFileBytes(providerFolder() + "D.TXT", "[GLOBAL]\r\nDLL=viewer.sh\r\n");

    // Starts with an entry in the list, to show that loading replaces the old content and does not
    // append to it.
    std::vector<office::TAddressProviderEntry> list{{"stale", {}}};
    office::LoadAddressProviders(list);
    std::vector<std::string> captions;
    for (const auto &entry : list)
        captions.push_back(entry.Item.Caption);
    // Sorted here so that the check does not depend on the order in which the folder is read.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"Anzeige", "Dokumente"}));
    for (const auto &entry : list) {
        EXPECT_EQ(entry.Item.Parameters, "-x");
        EXPECT_TRUE(entry.Path == dir.file("viewer.sh")
                    || entry.Path == providerFolder() + "kx7.exe")
            << entry.Path;
    }
    EXPECT_EQ(office::FindKX7Program(), providerFolder() + "kx7.exe");
    EXPECT_TRUE(office::IsKX7Available());
    EXPECT_EQ(office::ResolvePluginPath("D:\\x\\viewer.sh"), dir.file("viewer.sh"));
    // A name found in neither folder comes back as it was given and not as an empty text.
    EXPECT_EQ(office::ResolvePluginPath("nirgends.exe"), "nirgends.exe");
}

TEST_F(AddressProviders, NoDocumentManagerWithoutItsDescription)
{
    writeFileBytes(dir.file("KX7"), "");
    // The program file is already there, but without a description that names it the manager
    // counts as not available.
    EXPECT_FALSE(office::IsKX7Available());
    describe("KX7.INI", "Dokumente", "KX7");
    EXPECT_EQ(office::FindKX7Program(), dir.file("KX7")) << "the name without extension counts";
}

TEST_F(AddressProviders, CustomerFolderStartsTheDocumentManagerWithTwelveArguments)
{
    writeKX7Stub(dir.file("KX7.EXE"));
    describe("KX7.INI", "Dokumente", "KX7.EXE");
    const std::string connect = dir.file("daten");
    testsupport::RecordingUi ui;
    // Catches the message in a list, so that its text can be compared and no window has to be
    // closed.
    core::registerUiServices(&ui);

    // Without a customer number there is no folder to open.
    office::OpenCustomerFolder(connect, 7, "", "70173", "Stuttgart", "Firma", "Meier", 7);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"Ohne Kundennummer Verzeichnis nicht m\xF6glich."});
    // The refused call must not leave a folder behind either.
    EXPECT_FALSE(core::DirectoryExistsEx(connect + "/Dokumente"));

    office::OpenCustomerFolder(connect, 42, "4711", "70173", "Stuttgart", "Firma\xB6", "Meier", 42);
    // Taken back before ui goes out of scope, or later tests in the same process would reach a
    // destroyed object.
    core::registerUiServices(nullptr);
    const std::vector<std::string> args = loggedArguments();
    // Fatal on purpose, because the checks below read the elements up to index 11.
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(args[0], connect);
    EXPECT_EQ(args[2], "12287");
    EXPECT_EQ(args[3], " ") << "an empty value is one blank";
    EXPECT_EQ(args[4], "42");
    // The byte 0xB6 at the end of the company became a blank and a second blank joins company and
    // name, hence two in a row.
    EXPECT_EQ(args[5], "Firma  Meier");
    EXPECT_EQ(args[6], "0");
    EXPECT_EQ(args[7], "0");
    EXPECT_EQ(args[8], "4711");
    EXPECT_EQ(args[9], "42");
    EXPECT_EQ(args[10], connect + "/Dokumente/4711/");
    EXPECT_EQ(args[11], "-1") << "no main form";
    EXPECT_TRUE(core::DirectoryExistsEx(connect + "/Dokumente/4711"));
}

TEST_F(AddressProviders, ACustomerFolderOutsideDokumenteIsNeitherCreatedNorOpened)
{
    writeKX7Stub(dir.file("KX7.EXE"));
    describe("KX7.INI", "Dokumente", "KX7.EXE");
    const std::string connect = dir.file("daten/");
    core::ForceFolder(connect + "Dokumente/");
    core::ForceFolder(dir.file("fremd/"));
    // A link inside "Dokumente/" that leads elsewhere: the resolved path counts.
    ASSERT_EQ(::symlink(dir.file("fremd").c_str(), (connect + "Dokumente/aussen").c_str()), 0);
    // An empty result is how CustomerFolder refuses a folder.
    EXPECT_EQ(office::CustomerFolder(connect, "aussen", "", "", "", ""), "");
    // A broken link would let the folder be created wherever its target later appears.
    ASSERT_EQ(::symlink(dir.file("spaeter").c_str(), (connect + "Dokumente/tot").c_str()), 0);
    EXPECT_EQ(office::CustomerFolder(connect, "tot", "", "", "", ""), "");

    office::OpenCustomerFolder(connect, 5, "aussen", "", "", "", "", 5);
    office::OpenCustomerFolder(connect, 5, "tot", "", "", "", "", 5);
    office::OpenCustomerFolder(connect, 5, ".", "", "", "", "", 5);
    // This number is cleaned to x and stays inside, so the call does start the script. Without one
    // accepted call loggedArguments() would wait out its full 60 seconds.
    office::OpenCustomerFolder(connect, 6, "..\\..\\x", "", "", "", "", 6);
    const std::vector<std::string> args = loggedArguments();
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(starts, 1) << "only the folder inside was opened";
    EXPECT_EQ(args[10], connect + "Dokumente/x/");
    EXPECT_TRUE(core::DirectoryExistsEx(connect + "Dokumente/x"));
    // Followed literally from Dokumente, "..\..\x" would end at x beside daten, and a single step
    // up would end at daten/x. Neither may have come into being.
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("x")));
    EXPECT_FALSE(core::DirectoryExistsEx(connect + "x"));
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("spaeter")));
}

TEST_F(AddressProviders, OrderFolderCarriesTheMainFormsMonitorAndTheOrderKey)
{
    writeKX7Stub(dir.file("kx7.exe"));
    describe("KX7.INI", "Dokumente", "kx7.exe");
    QMainWindow main;
    main.setGeometry(10, 10, 300, 200);
    // The main form decides the last argument: with one set it is the index of its monitor,
    // without one it is -1.
    widgets::SetMainForm(&main);
    const std::uint32_t key = core::ElfHashText("A-1001");
    office::OpenOrderDocumentFolder("/daten", "A-1001", "Auftrag A-1001", key);
    // Cleared while main still exists, so that no pointer to a destroyed window stays registered.
    widgets::SetMainForm(nullptr);

    const std::vector<std::string> args = loggedArguments();
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(args[0], "/daten");
    // An order has no customer: the fields that carry 42 and 4711 in the customer test are "0" and
    // one blank here.
    EXPECT_EQ(args[4], "0");
    EXPECT_EQ(args[5], "Auftrag A-1001");
    EXPECT_EQ(args[8], " ");
    EXPECT_EQ(args[9], std::to_string(key));
    // The folder travels as the command line's UTF-8.
    EXPECT_EQ(args[10], "/daten/Dokumente Auftr\xC3\xA4ge/A-1001/");
    EXPECT_EQ(args[11], std::to_string(widgets::MonitorIndexOfForm(&main)));
    // The check before would also hold if both sides were -1; this one makes sure that a monitor
    // was found.
    EXPECT_NE(args[11], "-1");
}

struct FolderCase
{
    const char *name;
    const char *pattern; // nullptr: none stored
    std::string connect;
    std::string customer;
    // Empty when the folder is refused, as for a customer number that is a single dot.
    std::string expected;
};

class CustomerFolder : public testing::TestWithParam<FolderCase>
{
};

TEST_P(CustomerFolder, FollowsThePattern)
{
    const FolderCase &c = GetParam();
    testsupport::TempDir dir;
    testsupport::ProgramDirScope programDir(dir.path());
    const std::string settings = dir.file("Adress.Plugin.DirLnk/");
    // A stored pattern has to be in place before the call, because CustomerFolder reads it from
    // the settings below the program folder. Without one the default applies.
    if (c.pattern) {
        core::ForceFolder(settings);
        core::UserModeWriteString("Adress.Plugin.DirLnk.FormatDir", c.pattern, settings);
    }
    EXPECT_EQ(office::CustomerFolder(c.connect, c.customer, "70173", "Stuttgart", "Firma", "Meier"),
              c.expected);
    // A missing pattern is written back as the default.
    EXPECT_EQ(core::UserModeReadString("Adress.Plugin.DirLnk.FormatDir", "", settings),
              c.pattern ? c.pattern : "[FULLDBPATH]Dokumente\\[KNR]");
}

// [FULLDBPATH] puts in the path with its slashes, while [dbpath] drops them, so /srv/daten/
// becomes srvdaten. In a customer number slashes and pairs of dots are cut out, not followed:
// "a/../../b" leaves ab, "..\..\x" leaves x, and "...x" loses one pair and keeps the third dot.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CustomerFolder,
    testing::Values(
        FolderCase{"default pattern", nullptr, "/daten/", "4711", "/daten/Dokumente/4711/"},
        FolderCase{
            "connect path without slash", nullptr, "/daten", "4711", "/daten/Dokumente/4711/"},
        FolderCase{"slash in the customer number is removed",
                   nullptr,
                   "/daten/",
                   "47/11",
                   "/daten/Dokumente/4711/"},
        FolderCase{"database short path and name in any case",
                   "[dbpath]\\[Name]",
                   "/srv/daten/",
                   "4711",
                   "srvdaten/Meier/"},
        FolderCase{"slash in the pattern is removed, the database path keeps its own",
                   "[FULLDBPATH]Kunden/Akten\\[KNR]",
                   "/srv/daten/",
                   "1",
                   "/srv/daten/KundenAkten/1/"},
        FolderCase{"postcode place and company",
                   "[PLZ] [ORT]\\[FIRMA]\\",
                   "/daten/",
                   "1",
                   "70173 Stuttgart/Firma/"},
        // No customer number leads out of "Dokumente/".
        FolderCase{"backslashes and dots", nullptr, "/daten/", "..\\..\\x", "/daten/Dokumente/x/"},
        FolderCase{"dots and a slash", nullptr, "/daten/", "../x", "/daten/Dokumente/x/"},
        FolderCase{"dots between slashes", nullptr, "/daten/", "a/../../b", "/daten/Dokumente/ab/"},
        FolderCase{
            "an odd run of dots keeps one", nullptr, "/daten/", "...x", "/daten/Dokumente/.x/"},
        FolderCase{"a dot alone would be Dokumente itself", nullptr, "/daten/", ".", ""}),
    testsupport::namedBy(&FolderCase::name));

struct OrderFolderCase
{
    const char *name;
    std::string number;
    const char *inside; // the folder below "Dokumente Aufträge/"; nullptr: no folder
};

class OrderDocumentFolder : public testing::TestWithParam<OrderFolderCase>
{
};

// "Dokumente Aufträge/" holds a link to a folder outside, one to a folder inside, and broken
// links that point outside and inside.
TEST_P(OrderDocumentFolder, StaysInsideTheOrdersFolder)
{
    const OrderFolderCase &c = GetParam();
    testsupport::TempDir dir;
    const std::string connect = dir.file("daten/");
    const std::string base = connect + "Dokumente Auftr\xE4ge/";
    ASSERT_TRUE(core::ForceFolder(base + "echt/"));
    ASSERT_TRUE(core::ForceFolder(dir.file("fremd/")));
    // Calls symlink directly, so both paths pass through osPath first; the base folder's name
    // holds the byte 0xE4. A failed ASSERT in here leaves the lambda but not the test around it.
    const auto link = [&](const std::string &target, const std::string &name) {
        ASSERT_EQ(
            ::symlink(platform::osPath(target).c_str(), platform::osPath(base + name).c_str()), 0);
    };
    link(dir.file("fremd"), "aussen");
    link(base + "echt", "innen");
    link(dir.file("nirgends"), "tot");
    link(base + "spaeter", "vorab");

    // The folder need not exist: for A-1001 the path is returned although nothing of that name was
    // set up.
    const std::string folder = office::OrderDocumentFolder(connect, c.number);
    EXPECT_EQ(folder, c.inside ? base + c.inside : std::string());
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("etc"))) << "nothing is created";
    EXPECT_FALSE(core::DirectoryExistsEx(dir.file("nirgends")));
}

// Slashes and pairs of dots are cut out, so "../../../etc" gives etc/, but a control character has
// the whole number refused, even a tab at its start. A link counts by its target: innen leads
// inside and is kept, aussen leads outside and is refused. The broken links are refused whichever
// way they point.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    OrderDocumentFolder,
    testing::Values(OrderFolderCase{"plain number", "A-1001", "A-1001/"},
                    OrderFolderCase{"connect path from the order", "../../../etc", "etc/"},
                    OrderFolderCase{"backslashes and dots", "..\\..\\x", "x/"},
                    OrderFolderCase{"dots alone name the orders folder itself", "..", nullptr},
                    OrderFolderCase{"one dot", ".", nullptr},
                    OrderFolderCase{"empty", "", nullptr},
                    OrderFolderCase{"blanks", "   ", nullptr},
                    OrderFolderCase{"no-break space", "\xA0", nullptr},
                    OrderFolderCase{"line break", "A-1\n001", nullptr},
                    OrderFolderCase{"tab", "\tA-1001", nullptr},
                    OrderFolderCase{"delete character", "A-1001\x7F", nullptr},
                    OrderFolderCase{"link to a folder inside", "innen", "innen/"},
                    OrderFolderCase{"link to a folder outside", "aussen", nullptr},
                    OrderFolderCase{"broken link pointing outside", "tot", nullptr},
                    OrderFolderCase{"broken link pointing inside", "vorab", nullptr}),
    testsupport::namedBy(&OrderFolderCase::name));

TEST(OrderLinks, AreWrittenAsTheInternFileOfTheOrderNumbersHash)
{
    testsupport::TempDir dir;
    writeFileBytes(dir.file("a.pdf"), "%PDF");
    writeFileBytes(dir.file("b c.txt"), "x");
    const std::string file = office::OrderLinksFile("A-1001");
    EXPECT_EQ(file, core::TempFolder() + std::to_string(core::ElfHashText("A-1001")) + ".INTERN");
    // The temp folder lies outside dir and outlives the test, so a file left by an earlier run is
    // removed first.
    core::DeleteFileIfExists(file);

    // A link writes its blanks as "*".
    office::WriteOrderLinks("Anbei file://" + dir.file("a.pdf") + " und file://"
                                + dir.file("fehlt.pdf") + "\r\nfile://" + dir.file("b*c.txt"),
                            "A-1001");
    EXPECT_EQ(readFileBytes(file), dir.file("a.pdf") + "\r\n" + dir.file("b c.txt") + "\r\n");
    core::DeleteFileIfExists(file);

    // An order without a number gets no file, not even one named after the hash of the empty text.
    office::WriteOrderLinks("file://" + dir.file("a.pdf"), "");
    EXPECT_FALSE(
        core::FileExists(core::TempFolder() + std::to_string(core::ElfHashText("")) + ".INTERN"));
}

} // namespace
