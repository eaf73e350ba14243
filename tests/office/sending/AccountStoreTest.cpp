/*
 * Checks how mail accounts are loaded from a database folder, assigned to users and written to a
 * temporary account file, and how their names are split, compared and sorted. The store tests put
 * files into temporary folders first and then call LoadAccounts, because the lists and the written
 * file are made from what it has loaded. Account rows come from quoted(), go to disk through
 * writeAccounts(), and come back through GetUserAccounts as lists that names() reduces to their
 * texts. The remaining tests call the text functions directly with tables of cases. Umlauts are
 * written as single bytes, such as \xFC for ü.
 */
#include "sending/AccountStore.h"
#include "core/ProgramFolders.h"
#include "support/EnvScope.h"
#include "support/LogCapture.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using office::TAccountList;
using office::TAccountsEx;
using testsupport::TempDir;

// Builds one row of the account file with every column in quotes and followed by a comma. Only
// column 16 (kind), 18 (name) and 34 (caption) are filled, counted from 0. Quotes inside a value
// are not doubled, so callers must pass texts without them.
std::string quoted(const std::string &name, int kind, const std::string &caption = {})
{
    std::string text;
    for (int i = 0; i < office::AccountColumnCount; ++i) {
        std::string value = i == 18   ? name
                            : i == 16 ? std::to_string(kind)
                            : i == 34 ? caption
                                      : "";
        text += "\"" + value + "\",";
    }
    return text + "\r\n";
}

// Returns the texts as a user would be offered them, in list order. An account with a caption
// appears under it, so "nord" below is expected as "B\xFCro Nord".
std::vector<std::string> names(const TAccountList &list)
{
    std::vector<std::string> result;
    for (const auto &entry : list)
        result.push_back(entry.Text);
    return result;
}

// A database folder and a program folder of their own.
class AccountStoreTest : public ::testing::Test
{
protected:
    TempDir programDir;
    TempDir dataDir;
    // Must stay below programDir: it is built from that folder's path, and members are destroyed
    // in reverse order, so the scope ends before the folder goes.
    testsupport::ProgramDirScope programScope{programDir.path()};

    std::string accountFolder() const { return dataDir.file("EmailAccounts/"); }
    // Creates the account folder when needed. The result of mkdir is ignored, so a folder that
    // already exists does no harm.
    void writeAccounts(const std::string &bytes)
    {
        ::mkdir(accountFolder().c_str(), 0700);
        testsupport::writeFileBytes(accountFolder() + "all_accounts_qz.txt", bytes);
    }
};

} // namespace

TEST_F(AccountStoreTest, AnEmptyStoreWithoutLegacyFileGivesTheStandardAccount)
{
    writeAccounts("");
    TAccountsEx store;
    EXPECT_TRUE(store.LoadAccounts(dataDir.path()));
    ASSERT_EQ(store.Accounts.Count(), 1);
    const office::TACC &a = store.Accounts.Items(0);
    EXPECT_EQ(a.Name, "Standard");
    EXPECT_EQ(a.PopPort, "110");
    EXPECT_EQ(a.SmtpPort, "25");
    EXPECT_TRUE(a.SmtpOption1);
    EXPECT_EQ(a.ColorA, 0); // the defaults step is not applied to it
}

TEST_F(AccountStoreTest, TheLegacyFileIsNamedAfterTheDatabaseFolder)
{
    // The blank, both brackets and the dot each become "_", which turns "Firma (Nord).2024" into
    // "Firma__Nord__2024", the name of the INI file written below.
    const std::string database = dataDir.file("Firma (Nord).2024/");
    ::mkdir(database.c_str(), 0700);
    ::mkdir(programDir.file("PLUGINS").c_str(), 0700);
    testsupport::writeFileBytes(programDir.file("PLUGINS/Firma__Nord__2024.INI"),
                                "[smtp]\r\nport=465\r\n[Last]\r\nfrom=a@b.de\r\nserver=mx\r\n"
                                "[BCC]\r\nadresses=c@d.de\r\n[pop]\r\nuese=1\r\n");
    // A second legacy file with another port. If it were taken instead of the one named after the
    // folder, SmtpPort would be "1" and not "465".
    testsupport::writeFileBytes(programDir.file("PLUGINS/SMTPTARVO.INI"), "[smtp]\r\nport=1\r\n");
    TAccountsEx store;
    store.LoadAccounts(database);
    ASSERT_EQ(store.Accounts.Count(), 1);
    const office::TACC &a = store.Accounts.Items(0);
    EXPECT_EQ(a.SmtpPort, "465");
    EXPECT_EQ(a.FromAddress, "a@b.de");
    EXPECT_EQ(a.SmtpServer, "mx");
    EXPECT_EQ(a.BccAddresses, "c@d.de");
    EXPECT_TRUE(a.PopUse);
    // The legacy file names no POP port, so the standard value stays.
    EXPECT_EQ(a.PopPort, "110");
}

TEST(LegacyShortName, ReplacesWhatAFileNameCannotCarry)
{
    // Each character that is replaced gives its own "_", so " & " becomes three. The last case
    // shows the length limit: 26 letters and "0123" make 30 characters, and the rest is cut off.
    const struct
    {
        const char *folder;
        const char *name;
    } cases[] = {
        {"D:\\Daten\\Firma (Nord).2024\\", "Firma__Nord__2024"},
        {"/srv/daten/Firma (Nord).2024/", "Firma__Nord__2024"},
        {"/srv/M\xFCller & S\xF6hne", "M_ller___S_hne"},
        {"/srv/abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(office::LegacyShortName(c.folder), c.name) << c.folder;
}

TEST_F(AccountStoreTest, AssignedAccountsKeepTheFirstFirstWhenSorted)
{
    // "nord" has kind 10 and is still offered below because it is assigned by name; without an
    // assignment that kind is left out.
    writeAccounts(quoted("Zeta", 0) + quoted("nord", 10, "B\xFCro Nord") + quoted("Alpha", 0)
                  + quoted("\xC4rger", 0) + quoted("Beta", 1));
    ::mkdir(accountFolder().c_str(), 0700);
    // The key is in capitals, so it must be found regardless of case. The blank between the quoted
    // name and Alpha separates two names just as a comma does.
    testsupport::writeFileBytes(accountFolder() + "accounts_qz.txt",
                                "eva=Alpha\r\nSTANDARDBENUTZER=Zeta, \"B\xFCro Nord\",fehlt,"
                                "\"\xC4rger\" Alpha,nord\r\n");
    TAccountsEx store;
    EXPECT_FALSE(store.LoadAccounts(dataDir.path()));
    TAccountList list;
    // No permissions: the default user counts; names are account names, not captions, so the
    // caption "Büro Nord" and the missing "fehlt" find nothing.
    store.GetUserAccounts("eva", list, false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Zeta", "\xC4rger", "Alpha", "B\xFCro Nord"}));
    store.GetUserAccounts("eva", list, true);
    // Zeta stays in front as the first assigned account, and only the rest is sorted. Ä comes
    // before B here, while byte order would put it last. The list is refilled, not appended to.
    EXPECT_EQ(names(list), (std::vector<std::string>{"Zeta", "Alpha", "\xC4rger", "B\xFCro Nord"}));
    EXPECT_EQ(list.front().Account, store.Accounts.FindAccount("zeta"));
}

TEST_F(AccountStoreTest, WithoutAssignmentEveryAccountBelowKindTwoIsOffered)
{
    // Kinds 0 and 1 are offered and kind 10 is not. No assignment file exists in this folder.
    writeAccounts(quoted("b", 0) + quoted("a", 10) + quoted("c", 1));
    TAccountsEx store;
    store.LoadAccounts(dataDir.path());
    TAccountList list;
    store.GetUserAccounts("wer", list, true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b", "c"}));
}

TEST_F(AccountStoreTest, TheTemporaryFilePutsTheChosenAccountFirstAndKeepsTheOrder)
{
    writeAccounts(quoted("A", 0) + quoted("B", 0) + quoted("C", 0));
    TAccountsEx store;
    store.LoadAccounts(dataDir.path());
    // With a mask of 0 the system takes no permission bits away, so the 0600 checked below must
    // come from WriteAccountFile itself.
    const mode_t oldMask = ::umask(0);
    std::string fileName;
    store.WriteAccountFile("c", false, fileName);
    ::umask(oldMask);
    ASSERT_FALSE(fileName.empty());
    EXPECT_EQ(fileName.rfind(core::TempFolder(), 0), 0u);
    EXPECT_EQ(fileName.substr(fileName.size() - 4), ".sac");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(fileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string bytes = testsupport::readFileBytes(fileName);
    ::unlink(fileName.c_str());
    office::TAccounts written;
    platform::MemoryStream stream(bytes);
    written.LoadFromStream(stream);
    ASSERT_EQ(written.Count(), 3);
    EXPECT_EQ(written.Items(0).Name, "C");
    // Only the written copy has C in front; the store itself must keep A, B, C.
    EXPECT_EQ(store.Accounts.Items(0).Name, "A");
    EXPECT_EQ(store.Accounts.Items(1).Name, "B");
    EXPECT_EQ(store.Accounts.Items(2).Name, "C");

    // fileName still holds the earlier path here, so the empty result shows that it is reset. The
    // second argument decides whether an unknown name is reported by an exception.
    store.WriteAccountFile("Unbekannt", false, fileName);
    EXPECT_EQ(fileName, "");
    try {
        store.WriteAccountFile("Unbekannt", true, fileName);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Account \"Unbekannt\" not found");
    }
}

TEST_F(AccountStoreTest, AnEmptyNameTakesTheUsersFirstAccount)
{
    writeAccounts(quoted("A", 0) + quoted("B", 0));
    ::mkdir(accountFolder().c_str(), 0700);
    // The two files disagree on the first account. B in front of A in the result means that the
    // local assignment goes before the general one.
    testsupport::writeFileBytes(accountFolder() + "local_accounts_qz.txt",
                                "Standardbenutzer=B,A\r\n");
    testsupport::writeFileBytes(accountFolder() + "accounts_qz.txt", "Standardbenutzer=A\r\n");
    TAccountsEx store;
    store.LoadAccounts(dataDir.path());
    std::string fileName;
    store.WriteAccountFile("", true, fileName);
    ASSERT_FALSE(fileName.empty());
    const std::string bytes = testsupport::readFileBytes(fileName);
    ::unlink(fileName.c_str());
    EXPECT_NE(bytes.find("\"B\""), std::string::npos);
    EXPECT_LT(bytes.find("\"B\""), bytes.find("\"A\""));
}

TEST_F(AccountStoreTest, AnUnreadableAssignmentFileKeepsTheOldOneAndLoadsTheAccounts)
{
    writeAccounts(quoted("A", 0));
    const std::string assignment = accountFolder() + "accounts_qz.txt";
    testsupport::writeFileBytes(assignment, "Standardbenutzer=A\r\n");
    TAccountsEx store;
    // A value that is in no file, so it can be recognised afterwards as the one kept from before
    // the load.
    store.Assignment = {"vorher=A"};
    {
        // The slash sets this name apart from all_accounts_qz.txt, which ends the same way and has
        // to open for the accounts to load. The block ends the fault before the file is read again
        // below.
        testsupport::OpenFaultScope noPermission("/accounts_qz.txt", EACCES);
        testsupport::LogCapture log;
        EXPECT_NO_THROW(store.LoadAccounts(dataDir.path()));
        EXPECT_GE(noPermission.failed(), 1);
        EXPECT_TRUE(log.hasWarning("tarvo.office", {"accounts_qz.txt", "not read"})) << log.dump();
    }
    EXPECT_EQ(store.Assignment, std::vector<std::string>{"vorher=A"});
    EXPECT_EQ(store.Accounts.Count(), 1);
    EXPECT_EQ(testsupport::readFileBytes(assignment), "Standardbenutzer=A\r\n");
}

TEST(GermanCompareText, UmlautsSortBesideTheirBaseLetters)
{
    // sign is the expected order of a against b. "stra\xDF" and "e" are separate literals because
    // e is a hex digit and would otherwise be read as part of the escape.
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        {"\xC4rger", "Arger", 1},  // the accent decides only when all else is equal
        {"\xC4rger", "Birne", -1}, // Ä before B, not after Z as in byte order
        {"m\xFCller", "Muller", 1},
        {"M\xFC", "mz", -1},
        {"abc", "ABC", 0}, // without regard to case
        {"stra\xDF"
         "e",
         "strasse",
         1},
        {"stra\xDF"
         "e",
         "strast",
         -1}, // ß as "ss"
        {"", "a", -1},
    };
    for (const auto &c : cases) {
        // Only the sign is compared, as the size of the result is not fixed: 7 gives 1 - 0 = 1 and
        // -3 gives 0 - 1 = -1. The reverse call must give the opposite sign, which sorting relies
        // on.
        const int result = office::GermanCompareText(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        const int reverse = office::GermanCompareText(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(CommaTextNames, SplitsAtCommasAndBlanksOutsideQuotes)
{
    // Covers the edges: blanks around a name are dropped, a doubled quote stands for one, a comma
    // at the end adds an empty name, an open quote runs to the end, and an empty text gives no
    // names.
    const struct
    {
        const char *text;
        std::vector<std::string> names;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {" a , \"B\xFCro Nord\",c d", {"a", "B\xFCro Nord", "c", "d"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"a,", {"a", ""}},
        {"\"offen", {"offen"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(office::CommaTextNames(c.text), c.names) << c.text;
}

TEST(SortStrings, SortsOnlyTheGivenRangeInGermanOrder)
{
    const std::vector<std::string> texts = {"zuerst",
                                            "Zander",
                                            "\xC4pfel",
                                            "apfel",
                                            "Birne",
                                            "\xD6l",
                                            "Ofen",
                                            "\xFC"
                                            "ber",
                                            "Abend",
                                            "zuletzt"};
    TAccountList list;
    for (const std::string &text : texts)
        list.push_back({text, nullptr});
    // Both bounds are included: of the indexes 0 to 9 only 1 to 8 are sorted. "zuerst" would move
    // behind "Zander" if index 0 took part. "apfel" goes before "\xC4pfel" because the accent
    // decides between otherwise equal words.
    TAccountsEx::SortStrings(list, 1, 8);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"zuerst",
                                        "Abend",
                                        "apfel",
                                        "\xC4pfel",
                                        "Birne",
                                        "Ofen",
                                        "\xD6l",
                                        "\xFC"
                                        "ber",
                                        "Zander",
                                        "zuletzt"}));
}
