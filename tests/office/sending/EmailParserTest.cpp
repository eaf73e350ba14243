/*
 * Checks how address text passes from a bracketed destination line to the five address lines of a
 * record. ParseLine cuts the line at blanks and gathers the words under the tag before them;
 * ParseDestination adds the look-up of the account by its caption. The tests on the address text
 * itself cover finding, refusing, formatting and splitting addresses in free text with names,
 * quotes and separators. Non-ASCII letters are written as cp1252 bytes. The larger tests walk a
 * table of cases and build a new parser for each row, because a parser keeps some values between
 * lines.
 */
#include "sending/EmailParser.h"
#include "sending/AccountStore.h"

#include <gtest/gtest.h>

namespace {

using office::TEmailLineParser;
using office::TEmailParser;

} // namespace

TEST(EmailParser, DestinationLines)
{
    // Tags match in any ASCII letter case, but their values do not: "PRIORITY: Niedrig" gives 1,
    // while "priority: wichtig" gives 0. A repeated priority tag counts again, so an unknown word
    // after "Wichtig" sets 2 back to 0. In "[ ]" the closing bracket is the first word and
    // therefore becomes the untagged value.
    const struct
    {
        const char *line;
        const char *untagged, *to, *cc, *bcc, *account;
        bool receipt;
        int priority;
    } cases[] = {
        {"[ a@b to: c@d ac: B\xFCro ]", "a@b", "c@d", "", "", "B\xFCro", false, 0},
        // The word after "[" is always a value, even a tag.
        {"[ to: c@d ]", "to: c@d", "", "", "", "", false, 0},
        {"[ x@y priority: wichtig ]", "x@y", "", "", "", "", false, 0},
        {"[ x@y priority: Wichtig ]", "x@y", "", "", "", "", false, 2},
        {"[ x@y PRIORITY: Niedrig ]", "x@y", "", "", "", "", false, 1},
        {"[ x@y Lesebest\xE4tigung: Ja ]", "x@y", "", "", "", "", true, 0},
        {"[ x@y LESEBEST\xC4TIGUNG: ja ]", "x@y", "", "", "", "", false, 0},
        {"a@b to: c@d", "", "", "", "", "", false, 0}, // no "[": nothing is inside
        {"vor [ a@b ] nach to: c@d", "a@b", "", "", "", "", false, 0},
        {"[ cc: a@b b@c bcc: d@e ]", "cc: a@b b@c", "", "", "d@e", "", false, 0},
        {"[ x cc: a@b b@c bcc: d@e ]", "x", "", "a@b b@c", "d@e", "", false, 0},
        {"[ x priority: Wichtig priority: egal ]", "x", "", "", "", "", false, 0},
        {"[ x  to: a@b ]", "x ", "a@b", "", "", "", false, 0}, // two blanks: an empty word
        {"[ x to:", "x", "", "", "", "", false, 0},
        {"[ ]", "]", "", "", "", "", false, 0},
        {"", "", "", "", "", "", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The parser must be new for each row: a receipt or priority set by one row would
        // otherwise show up in the next.
        TEmailParser parser;
        parser.ParseLine(c.line);
        EXPECT_EQ(parser.Untagged, c.untagged);
        EXPECT_EQ(parser.To, c.to);
        EXPECT_EQ(parser.Cc, c.cc);
        EXPECT_EQ(parser.Bcc, c.bcc);
        EXPECT_EQ(parser.AccountCaption, c.account);
        EXPECT_EQ(parser.ReadReceipt, c.receipt);
        EXPECT_EQ(parser.Priority, c.priority);
    }
}

TEST(EmailParser, SplitWordsCutsAtEverySingleBlank)
{
    // A blank at the end closes the last word without opening an empty one, while a blank at the
    // start gives an empty first word. A tab is no separator here. Both parser classes must cut
    // alike, so each row runs through both.
    const struct
    {
        const char *text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {"a ", {"a"}},
        {" a", {"", "a"}},
        {"a\tb", {"a\tb"}},
    };
    for (const auto &c : cases) {
        TEmailParser parser;
        parser.SplitWords(c.text);
        EXPECT_EQ(parser.Words, c.words) << '"' << c.text << '"';
        TEmailLineParser lineParser;
        lineParser.SplitWords(c.text);
        EXPECT_EQ(lineParser.Words, c.words) << '"' << c.text << '"';
    }
}

TEST(EmailParser, TheParserKeepsReceiptAndPriorityOfAnEarlierLine)
{
    TEmailParser parser;
    parser.ParseLine("[ x priority: Wichtig lesebest\xE4tigung: Ja to: a@b ]");
    // The second line replaces the untagged text and empties To, but names neither receipt nor
    // priority, and both keep the values of the first line. Whoever reuses a parser has to expect
    // this.
    parser.ParseLine("[ y ]");
    EXPECT_EQ(parser.Untagged, "y");
    EXPECT_EQ(parser.To, "");
    EXPECT_TRUE(parser.ReadReceipt);
    EXPECT_EQ(parser.Priority, 2);
}

TEST(EmailParser, DestinationObjectsTakeTheAccountByCaption)
{
    office::TACC office1;
    office1.Name = "konto1";
    office1.Caption = "B\xFCro";
    office::TACC office2;
    office2.Name = "konto2";
    office2.Caption = "b\xFCro";
    // The two captions differ only in the case of the first letter, and the wrong one comes first.
    // A search that ignored case would stop at konto2.
    const office::TAccountList accounts = {{"b\xFCro", &office2}, {"B\xFCro", &office1}};
    office::TSDObject destination;
    destination.AutoBcc = "auto@x";
    destination.ParseDestination("[ a@b ac: B\xFCro priority: Niedrig ]", &accounts);
    EXPECT_EQ(destination.Account, "konto1"); // case-sensitive
    EXPECT_EQ(destination.Untagged, "a@b");
    EXPECT_EQ(destination.Priority, 1);
    EXPECT_EQ(destination.AutoBcc, "auto@x");
    // Without a list the account found before is emptied, not kept. The line has no priority tag,
    // so the 1 of the first line stays and is still there after Clear below.
    destination.ParseDestination("[ a@b ac: B\xFCro ]", nullptr);
    EXPECT_EQ(destination.Account, "");
    destination.Clear();
    EXPECT_EQ(destination.AutoBcc, "");
    EXPECT_EQ(destination.AccountCaption, "");
    EXPECT_EQ(destination.Priority, 1);
    EXPECT_FALSE(destination.ReadReceipt);
}

TEST(EmailLineParser, FindInvalidAddress)
{
    // The expected number is the index of the first field that holds no usable address, or -1 if
    // there is none; empty fields are passed over. {"a@b", "Müller", ""} gives 1 because the
    // second field has text without an "@". Some literals are cut after \xA0 or \xAD because a hex
    // escape takes in as many hex digits as follow: "\xA0c" would be read as one number.
    const struct
    {
        std::vector<std::string> fields;
        int expected;
    } cases[] = {
        {{"a@b", "M\xFCller", ""}, 1},
        {{"a@b", "", ""}, -1},
        {{"x @ y"}, 0},
        {{"<a@b>, \"Eva\" e@f"}, -1},
        {{"a@b", "@x", "y@"}, -1}, // text on one side is enough
        {{"a@b", "Fax 0711"}, 1},
        {{}, -1},
        // Control characters would reach the job's address lines.
        {{"a@b", "c@d\r\nbcc=x@y"}, 1},
        {{"a@b\tc@d"}, 0},
        {{"a@b\x7F"}, 0},
        {{"a@b\x81"}, 0},
        {{"a@b;c@d", "a@b; c@d"}, -1},
        // A no-break space separates: two addresses, and a lone "@" after one is no address.
        {{"a@b\xA0"
          "c@d",
          "\xA0"
          "Eva\xA0"
          "e@f\xA0"},
         -1},
        {{"a@b", "c@d\xA0@"}, 1},
        // Two "@" in one word are two addresses run together; a soft hyphen between two
        // addresses separates them, inside one it goes.
        {{"a@b.dec@d.de"}, 0},
        {{"a@b.de", "x@y@z.de"}, 1},
        {{"a@b.de\xAD"
          "c@d.de"},
         -1},
        {{"a@b.de\xAD"
          "c@d\xAD.de"},
         0},
    };
    for (const auto &c : cases) {
        TEmailLineParser parser;
        EXPECT_EQ(parser.FindInvalidAddress(c.fields), c.expected)
            << testing::PrintToString(c.fields);
    }
}

TEST(EmailLineParser, FormatAddresses)
{
    // The words before an address become its name, and the address goes into angle brackets. Words
    // after the last address are dropped, so "a@b Gruss" gives "<a@b>", but a text without any
    // address comes back as it was. A soft hyphen inside a word vanishes; between two addresses it
    // separates them.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Hans Meier h@f, Eva e@f", "Hans Meier <h@f>, Eva <e@f>"},
        {"Fax 0711 123", "Fax 0711 123"},
        {"a@b Gruss", "<a@b>"},
        {"a@b Gruss Gott", "<a@b>"},
        {"<a@b>,,  \"c@d\"", "<a@b>, <c@d>"},
        // A semicolon separates as a comma does.
        {"a@b.de;c@d.de", "<a@b.de>, <c@d.de>"},
        {"kunde@firma.example; chef@firma.example", "<kunde@firma.example>, <chef@firma.example>"},
        {"  ", ""},
        {"", ""},
        {"a@b.de\xA0"
         "c@d.de",
         "<a@b.de>, <c@d.de>"},
        {"\xA0"
         "Eva\xA0"
         "e@f\xA0",
         "Eva <e@f>"},
        {"a@b.de\xAD"
         "c@d.de",
         "<a@b.de>, <c@d.de>"},
        {"M\xFCl\xADler info@versand\xAD"
         "abteilung.de",
         "M\xFCller <info@versandabteilung.de>"},
    };
    for (const auto &c : cases) {
        TEmailLineParser parser;
        // The old content shows that the result is replaced, also where the input is empty.
        std::string result = "alt";
        parser.FormatAddresses(c.text, result);
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST(EmailLineParser, SplitFirstAddress)
{
    // The first part runs up to the end of the first address and includes the name before it. In
    // the rest, commas turn into blanks and words after the last address are lost: "a@b, c@d, e@f
    // Gruss" leaves " c@d  e@f".
    const struct
    {
        const char *text;
        const char *first;
        const char *rest;
    } cases[] = {
        {"Hans a@b Eva c@d", "Hans a@b", "Eva c@d"},
        {"a@b", "a@b", ""},
        {"a@b, c@d, e@f Gruss", "a@b", " c@d  e@f"}, // the comma's blank stays with the part
        {"kein Adresse", "", ""},
        {"<a@b> c@d", "a@b", "c@d"},
        {"a@b;c@d", "a@b", "c@d"},
        {"a@b\xA0"
         "c@d",
         "a@b",
         "c@d"},
    };
    for (const auto &c : cases) {
        TEmailLineParser parser;
        // Both targets start filled, so the row without an address proves that they are emptied
        // and not left alone.
        std::string first = "x";
        std::string rest = "y";
        parser.SplitFirstAddress(c.text, first, rest);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(EmailLineParser, AddressSpansCountOnTheTextItself)
{
    using Spans = std::vector<std::pair<int, int>>;
    // Each pair is the start and the position just after the end, counted in the unchanged text.
    // In "a@b c@d" the blank at 3 belongs to neither span.
    EXPECT_EQ(office::AddressSpans("a@b c@d"), (Spans{{0, 3}, {4, 7}}));
    EXPECT_EQ(office::AddressSpans("Hans a@b"), (Spans{{0, 8}}));
    EXPECT_EQ(office::AddressSpans("0711 123"), Spans{});
    // A word with two "@" is still one span here, although FindInvalidAddress refuses such a word.
    // The "d" after it lies outside.
    EXPECT_EQ(office::AddressSpans("a@b@c d"), (Spans{{0, 5}}));
    EXPECT_EQ(office::AddressSpans("a@b;c@d"), (Spans{{0, 3}, {4, 7}}));
    // The span after the comma starts at 4, on the blank, so it holds " c@d".
    EXPECT_EQ(office::AddressSpans("a@b, c@d"), (Spans{{0, 3}, {4, 8}}));
    EXPECT_EQ(office::AddressSpans("a@b\xA0"
                                   "c@d"),
              (Spans{{0, 3}, {4, 7}}));
}

TEST(AddressLines, FiveLinesForTheSpoolRecord)
{
    office::TSDObject empty;
    std::string text;
    office::TAccountsEx store;
    // An empty destination still gives its five lines, each with nothing after the equals sign.
    store.GetAddressLines(empty, text);
    EXPECT_EQ(text, "to=\r\ncc=\r\nbcc=\r\nac=\r\nautobcc=\r\n");
    office::TSDObject d;
    d.To = "Eva e@f";
    d.Cc = "a@b, c@d";
    // The comma in the account name must survive: the account is written as it stands, while the
    // address fields go through the formatting.
    d.Account = "B\xFCro, Nord";
    d.AutoBcc = "x@y";
    office::GetAddressLines(d, text);
    EXPECT_EQ(text,
              "to=Eva <e@f>\r\ncc=<a@b>, <c@d>\r\nbcc=\r\nac=B\xFCro, Nord\r\n"
              "autobcc=<x@y>\r\n");
}

TEST(CollapseBlanks, RunsOfBlanksBecomeOne)
{
    std::string result;
    office::CollapseBlanks("  a   b c  ", result);
    // Runs at the ends shrink to one blank but are not trimmed away.
    EXPECT_EQ(result, " a b c ");
    std::string text = "<a@b>,\"c\"";
    office::NormalizeAddressText(text);
    // The three signs between the address and the "c" leave a single blank, and those at the two
    // ends leave none.
    EXPECT_EQ(text, "a@b c");
}
