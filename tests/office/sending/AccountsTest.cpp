/*
 * Loads and saves account lists through in-memory streams and compares the result field by field
 * or byte by byte. Small helpers build a line from a sparse column map, feed bytes into a
 * TAccounts and collect what it writes. The tests cover hand-written bytes, a round trip of
 * awkward texts, the exact output for two records, damaged input, sorting and lookup. The closing
 * test sets a shared path and a local folder, because saving and loading then also copy the
 * account files themselves between folders.
 */
#include "sending/Accounts.h"
#include "core/Cipher.h"
#include "core/TextEscapes.h"
#include "platform/files/Stream.h"
#include "platform/paint/CanvasColors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using office::TACC;
using office::TAccounts;

// One account line of 37 quoted columns; `columns` gives the raw (already escaped) texts.
std::string line(const std::map<int, std::string> &columns)
{
    std::string text;
    // Columns missing from the map go out as empty quoted texts, so a test names just the ones it
    // needs: {{18, "A"}} gives 37 columns with A in the nineteenth. The last column is followed by
    // a comma too, and the line end is left to the caller.
    for (int i = 0; i < office::AccountColumnCount; ++i) {
        const auto it = columns.find(i);
        text += "\"" + (it == columns.end() ? std::string() : it->second) + "\",";
    }
    return text;
}

void load(TAccounts &accounts, const std::string &bytes)
{
    platform::MemoryStream stream(bytes);
    accounts.LoadFromStream(stream);
}

// Takes the list non-const because saving can change the records: a full path in AccountFile is
// cut down to the bare name.
std::string save(TAccounts &accounts)
{
    platform::MemoryStream stream;
    accounts.SaveToStream(stream);
    return stream.bytes();
}

} // namespace

TEST(Accounts, HandMadeFileLoadsToTheExpectedRecords)
{
    // The password is encrypted first and escaped second, so loading has to unescape before it
    // decrypts. The plain text holds a percent sign and a quote, two characters the file format
    // uses itself.
    const std::string secret
        = core::EscapeControlChars(core::EncryptText("geh\xE4im%\"", office::AccountsKey));
    // Written as the suite's account editor writes it: cp1252, "" for a quote, %-escapes.
    const std::string file
        = "\"1\",\" 110 \",\"hans\",\"pop.firma.de\",\"" + secret
          + "\",\"0\",\" smtp.firma.de\",\"hans\",\"587\",\"\",\"1\",\"C:\\Mail\\konto.dat\","
            "\"clNone\",\"$00FF8000\",\"<b size=%|3%|>[NAME]\",\"\",\"2\",\"1\","
            "\"B\xFCro, \"\"Nord\"\"\",\"0\",\"1\",\"0\",\"keine Adresse\",\"h@firma.de\","
            "\"Hans%cM\xFCller%n100%%\",\" imap \",\"\",\"\",\"v4\",\"1\",\"0\",\"v5\",\"t32\","
            "\"t33\",\"B\xFCro Nord\",\"t35\",\"t36\",\r\n"
          + line({{12, "clBlack"}, {13, "$00000000"}, {16, "-1"}, {18, "Zweit"}, {22, "b@x.de"}})
          + "\r\n";
    TAccounts accounts;
    load(accounts, file);
    ASSERT_EQ(accounts.Count(), 2);
    const TACC &a = accounts.Items(0);
    EXPECT_TRUE(a.Option0);
    // Blanks around the value go on loading: " 110 " becomes "110". The SMTP server and the first
    // Imap text below are trimmed in the same way.
    EXPECT_EQ(a.PopPort, "110");
    EXPECT_EQ(a.PopServer, "pop.firma.de");
    EXPECT_EQ(a.PopPassword, "geh\xE4im%\"");
    EXPECT_EQ(a.SmtpServer, "smtp.firma.de");
    EXPECT_EQ(a.SmtpPort, "587");
    EXPECT_TRUE(a.SmtpOption1);
    // Of the Windows path just the name after the last backslash stays. No folders are set in this
    // test, so nothing is put in front of it.
    EXPECT_EQ(a.AccountFile, "konto.dat");
    EXPECT_EQ(a.ColorA, platform::clNone);
    EXPECT_EQ(a.ColorB, 0x00FF8000);
    // In a template %| stands for a quote, so size=%|3%| in the file comes back as size="3".
    EXPECT_EQ(a.ItemTemplate, "<b size=\"3\">[NAME]");
    EXPECT_NE(a.CaptionTemplate.find("[CALLFROM]"), std::string::npos); // the built-in one
    EXPECT_EQ(a.Kind, 0);
    EXPECT_TRUE(a.PopUse);
    // The doubled quotes shrink to single ones, and the comma inside the quoted column does not
    // end it.
    EXPECT_EQ(a.Name, "B\xFCro, \"Nord\"");
    EXPECT_TRUE(a.PopOption2);
    EXPECT_EQ(a.BccAddresses, "");
    // %c, %n and %% decode to a carriage return, a line feed and one percent sign.
    EXPECT_EQ(a.FromName, "Hans\rM\xFCller\n100%");
    EXPECT_EQ(a.Imap.Value1, "imap");
    EXPECT_TRUE(a.Imap.Flag1);
    EXPECT_EQ(a.Imap.Value5, "v5");
    EXPECT_EQ(a.Caption, "B\xFCro Nord");
    EXPECT_EQ(a.Text36, "t36");
    const TACC &b = accounts.Items(1);
    EXPECT_EQ(b.ColorA, platform::clNone); // "clBlack" is 0, and 0 means no colour
    EXPECT_EQ(b.ColorB, platform::clNone);
    EXPECT_EQ(b.Kind, 0);
    EXPECT_EQ(b.BccAddresses, "b@x.de");
}

// An account without its own templates shows in the built-in ones, in the suite's font.
TEST(Accounts, EmptyTemplatesTakeTheBuiltInOnes)
{
    TAccounts accounts;
    load(accounts, line({{18, "A"}}) + "\r\n");
    ASSERT_EQ(accounts.Count(), 1);
    const TACC &a = accounts.Items(0);
    // Both templates are compared whole, down to the double blank after FONT, so a small tidying
    // of the built-in markup already fails here.
    EXPECT_EQ(a.CaptionTemplate,
              "<FONT  color=\"#000099FF\" size=\"20\" face=\"Tahoma\"><B>[NAME]</FONT><BR></B>"
              "<FONT  color=\"#000099FF\" size=\"10\" face=\"Tahoma\"><IND "
              "x=\"20\"><b>[CALLFROM]</b>");
    EXPECT_EQ(a.ItemTemplate,
              "<FONT  color=\"#000099FF\" size=\"14\" face=\"Tahoma\"><B>[NAME]</FONT><BR></B>"
              "<IMG src=\"idx:2\" align=\"middle\"><FONT  color=\"#000099FF\" size=\"10\" "
              "face=\"Tahoma\"><IND x=\"22\"><b>[CALLFROM]</b><BR><IND "
              "x=\"20\">Account:[CALLTO]");
}

TEST(Accounts, OnlyKindsZeroOneAndTenAreKept)
{
    const struct
    {
        const char *stored;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"10", 10}, {"2", 0}, {"-1", 0}, {"11", 0}, {"x", 0}, {"", 0}};
    for (const auto &c : cases) {
        // The trace names the stored text when a check fails. A new list per case keeps the
        // expected count of one independent of the cases before.
        SCOPED_TRACE(c.stored);
        TAccounts accounts;
        load(accounts, line({{16, c.stored}, {18, "A"}}) + "\r\n");
        ASSERT_EQ(accounts.Count(), 1);
        EXPECT_EQ(accounts.Items(0).Kind, c.expected);
    }
}

TEST(Accounts, AwkwardValuesSurviveWritingAndReading)
{
    // Packs together what the writer has to escape: quotes, a comma, CR and LF, and percent signs
    // before a digit, before another percent sign and before a bar. The closing %| matters most in
    // the templates, where the file uses that pair for a quote: it must come back as two
    // characters.
    const std::string awkward = "\xE4, \"q\" \r\n%0 %% 100%|";
    TAccounts accounts;
    TACC &a = accounts.Add();
    // This list and the one in the reading loop below must name the same fields; one added here
    // alone would be set but not compared.
    for (std::string *field : {&a.PopUser,
                               &a.PopPassword,
                               &a.SmtpPassword,
                               &a.FromAddress,
                               &a.FromName,
                               &a.ItemTemplate,
                               &a.CaptionTemplate,
                               &a.Name,
                               &a.Caption,
                               &a.Text32,
                               &a.Text33,
                               &a.Text35,
                               &a.Text36,
                               &a.Imap.Password,
                               &a.Imap.Value4,
                               &a.Imap.Value5})
        *field = awkward;
    // Starts with an address, since a text such as "keine Adresse" loads as empty in this field.
    a.BccAddresses = "x@y " + awkward;
    a.Kind = 10;
    a.ColorA = 0x00123456;
    const std::string bytes = save(accounts);
    // find gives the first line feed, so finding it at the last index proves that the \r\n inside
    // the values was not written raw.
    EXPECT_EQ(bytes.find('\n'), bytes.size() - 1); // escaped: one line
    TAccounts back;
    load(back, bytes);
    ASSERT_EQ(back.Count(), 1);
    const TACC &b = back.Items(0);
    for (const std::string *field : {&b.PopUser,
                                     &b.PopPassword,
                                     &b.SmtpPassword,
                                     &b.FromAddress,
                                     &b.FromName,
                                     &b.ItemTemplate,
                                     &b.CaptionTemplate,
                                     &b.Name,
                                     &b.Caption,
                                     &b.Text32,
                                     &b.Text33,
                                     &b.Text35,
                                     &b.Text36,
                                     &b.Imap.Password,
                                     &b.Imap.Value4,
                                     &b.Imap.Value5})
        EXPECT_EQ(*field, awkward);
    EXPECT_EQ(b.BccAddresses, a.BccAddresses);
    EXPECT_EQ(b.Kind, 10);
    EXPECT_EQ(b.ColorA, 0x00123456);
}

TEST(Accounts, TwoAccountsGiveTheExpectedBytes)
{
    TAccounts accounts;
    TACC &a = accounts.Add();
    a.Name = "Eins";
    a.SmtpPort = "25";
    a.SmtpOption1 = true;
    a.ItemTemplate = "<i a=\"1\">";
    a.CaptionTemplate = "c";
    a.AccountFile = "/home/x/eins.dat";
    a.Kind = 1;
    // The first record is completely filled before this second Add, so nothing here relies on the
    // earlier reference staying valid.
    TACC &b = accounts.Add();
    b.Name = "Zwei";
    b.FromName = "A, \"B\"";
    b.ColorA = 0x00FF8000;
    b.ItemTemplate = "i";
    b.CaptionTemplate = "c";
    // With DropFile set the name is left out: column 11 of the second line is empty although
    // AccountFile holds zwei.dat.
    b.DropFile = true;
    b.AccountFile = "zwei.dat";
    // The bytes fix the written form: false is "0", an unset colour is clNone, a set one is $ with
    // eight hex digits. A quote becomes %| in a template but a doubled quote in FromName, and
    // /home/x/eins.dat shrinks to eins.dat.
    const std::string expected
        = "\"0\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\",\"25\",\"\",\"1\",\"eins.dat\",\"clNone\","
          "\"clNone\",\"<i a=%|1%|>\",\"c\",\"1\",\"0\",\"Eins\",\"0\",\"0\",\"0\",\"\",\"\",\"\","
          "\"\",\"\",\"\",\"\",\"0\",\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n"
          "\"0\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\",\"\",\"\",\"0\",\"\",\"$00FF8000\","
          "\"clNone\",\"i\",\"c\",\"0\",\"0\",\"Zwei\",\"0\",\"0\",\"0\",\"\",\"\","
          "\"A, \"\"B\"\"\",\"\",\"\",\"\",\"\",\"0\",\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n";
    EXPECT_EQ(save(accounts), expected);
}

TEST(Accounts, BadInputReadsWhatCanBeReadWithoutCrashing)
{
    // Since 131 is odd, 256 steps in a row reach each byte value once, so the 2048 bytes hold
    // every value eight times and are the same on each run.
    std::string binary;
    for (int i = 0; i < 2048; ++i)
        binary += static_cast<char>((i * 131 + 7) % 256);
    const std::string good = line({{18, "Gut"}, {8, "25"}});
    // The zero bytes case passes its length because the literal would otherwise end at the
    // embedded zero: 3 characters for "0", a comma, 4 for the next column, a comma and CRLF make
    // 11.
    const struct
    {
        const char *name;
        std::string bytes;
        // A lower bound, because the number of records that damaged input yields beyond the intact
        // ones is left open.
        int minimumAccounts;
        // nullptr leaves the name unchecked, whereas "" demands an empty one, as for the line of
        // two columns that still loads as an account.
        const char *firstName;
    } cases[] = {
        {"binary", binary, 0, nullptr},
        {"truncated", good + "\r\n" + good.substr(0, 60), 1, "Gut"},
        {"few columns", "\"1\",\"110\"\r\n" + good + "\r\n", 2, ""},
        {"many columns", good + "\"extra\",\"more\",\r\n", 1, "Gut"},
        {"unterminated quote", good + "\r\n\"0\",\"open", 1, "Gut"},
        {"zero bytes", std::string("\"0\",\"1\0\",\r\n", 11) + good + "\r\n", 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TAccounts accounts;
        load(accounts, c.bytes);
        EXPECT_GE(accounts.Count(), c.minimumAccounts);
        if (c.firstName != nullptr) {
            // Items throws std::out_of_range past the end, so the count is settled before the
            // first record is read.
            ASSERT_GE(accounts.Count(), 1);
            EXPECT_EQ(accounts.Items(0).Name, c.firstName);
        }
        // Whatever was read writes out again in the file's own form.
        const std::string again = save(accounts);
        EXPECT_EQ(again.empty(), accounts.Count() == 0);
    }
}

TEST(Accounts, SortByCaptionOrNameInByteOrder)
{
    TAccounts accounts;
    accounts.Add().Name = "b";
    TACC &c = accounts.Add();
    c.Name = "a";
    c.Caption = "Z";
    accounts.Add().Name = "B";
    // The key is the caption if there is one, else the name, compared by bytes: "B" is 0x42, "Z"
    // 0x5A and "b" 0x62, so capitals come before small letters.
    accounts.Sort();
    EXPECT_EQ(accounts.Items(0).Name, "B");
    EXPECT_EQ(accounts.Items(1).Name, "a"); // shown as "Z"
    EXPECT_EQ(accounts.Items(2).Name, "b");
    EXPECT_EQ(accounts.FindAccount("zWEI"), nullptr);
    // The first match in list order wins: "B" at index 0 is returned, although "b" at index 2 has
    // the exact spelling.
    EXPECT_EQ(accounts.FindAccount("b"), &accounts.Items(0)); // without regard to case
    EXPECT_THROW(accounts.Items(3), std::out_of_range);
}

TEST(Accounts, AccountFilesTravelThroughTheSharedFolder)
{
    testsupport::TempDir shared;
    testsupport::TempDir local;
    testsupport::TempDir own;
    testsupport::writeFileBytes(own.file("konto.dat"), "eigene Daten");
    TAccounts accounts;
    // Names a file, not a folder; account files are exchanged beside it, so konto.dat ends up next
    // to all_accounts_qz.txt.
    accounts.SharedPath = shared.file("all_accounts_qz.txt");
    accounts.LocalFolder = local.path();
    TACC &a = accounts.Add();
    a.Name = "A";
    a.AccountFile = own.file("konto.dat");
    const std::string bytes = save(accounts);
    EXPECT_EQ(testsupport::readFileBytes(shared.file("konto.dat")), "eigene Daten");
    EXPECT_EQ(a.AccountFile, "konto.dat"); // the record keeps only the name
    EXPECT_NE(bytes.find("\"konto.dat\""), std::string::npos);

    TAccounts other;
    // Both folders must be set before the load, because the copying from the shared to the local
    // folder happens during it.
    other.SharedPath = accounts.SharedPath;
    other.LocalFolder = local.path();
    load(other,
         line({{11, "C:\\Mail\\konto.dat"}, {18, "A"}}) + "\r\n"
             + line({{11, "fehlt.dat"}, {18, "B"}}) + "\r\n");
    ASSERT_EQ(other.Count(), 2);
    // The path in the file leads to C:\Mail, but its last part is looked up in the shared folder,
    // and the record then points to the local copy.
    EXPECT_EQ(other.Items(0).AccountFile, local.file("konto.dat"));
    EXPECT_EQ(testsupport::readFileBytes(local.file("konto.dat")), "eigene Daten");
    EXPECT_EQ(other.Items(1).AccountFile, "fehlt.dat"); // nothing shared under that name
}
