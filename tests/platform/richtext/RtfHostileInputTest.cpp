/*
 * Feeds damaged, oversized and random RTF to the reader, as plain text and as a document.
 * Hand-written cases fix the exact text that survives and the warning logged with it. Two table
 * tests count rows, columns and letters, so that limits on the work do not cost text. The last two
 * tests use the shared fixtures as raw material and check only that the reader returns and that
 * its output stays in proportion to the input.
 */
#include "platform/richtext/RtfReader.h"

#include "richtext/RtfTestSupport.h"
#include "support/LogCapture.h"

#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <random>

namespace {

// Damaged and hostile bytes give what was read before the damage, and a warning.
TEST(RtfHostileInputTest, DamagedInputGivesWhatWasReadBeforeTheDamage)
{
    // The "x" lies far below the depth limit and is lost, but " b" after the closing braces must
    // come through. The reader therefore has to keep matching the braces of groups it no longer
    // follows.
    const std::string deep
        = "{\\rtf1 a" + std::string(100000, '{') + "x" + std::string(100000, '}') + " b}";
    struct Case
    {
        const char *name;
        std::string rtf;
        std::string plain;
        const char *warning; // nullptr: the input is sound
    } cases[] = {
        {"100,000 nested groups", deep, "a b", "nested deeper than 1000"},
        {"\\bin beyond the end", "{\\rtf1 before\\bin999999999 xyz}", "before", "ends before"},
        {"\\bin inside the text", "{\\rtf1 a\\bin3 {}}b}", "ab", nullptr},
        {"odd-length picture hex", "{\\rtf1 a{\\pict\\pngblip 89504e470}b}", "ab", "picture"},
        {"picture that is no PNG", "{\\rtf1 a{\\pict\\pngblip 0102030405}b}", "ab", "picture"},
        {"bad hex escape", "{\\rtf1 x\\'zzy}", "xzzy", "escape"},
        {"escape cut off", "{\\rtf1 x\\'e", "x", "ends before"},
        {"\\uc5 skips five", "{\\rtf1\\uc5 a\\u228 bcdefgh}", "a\xE4gh", nullptr},
        {"negative \\uc",
         "{\\rtf1\\uc-3\\u228 b}",
         "\xE4"
         "b",
         nullptr},
        {"\\u beyond 16 bits", "{\\rtf1 \\u-99999999999?x}", "x", nullptr},
        {"\\u skipping an escape", "{\\rtf1 \\u8364\\'80 y}", "\x80 y", nullptr},
        {"more closing braces", "{\\rtf1 a}} b", "a", nullptr},
        {"no closing brace", "{\\rtf1 {\\b a", "a", "ends before"},
        {"huge parameters", "{\\rtf1\\fs99999999999\\li-99999999999\\cf99999 z}", "z", nullptr},
        {"cells without a row", "{\\rtf1 \\cell\\cell x\\row y}", "\r\nxy", nullptr},
        {"long control word",
         "{\\rtf1 \\" + std::string(5000, 'a') + " q}",
         std::string(5000 - 32, 'a') + " q",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case and before the read, so a warning counts only for the input
        // that caused it.
        testsupport::LogCapture log;
        EXPECT_EQ(platform::RtfToPlainText(c.rtf), c.plain);
        // Sound input has to stay silent altogether; damaged input must give a warning containing
        // the stated words.
        if (c.warning)
            EXPECT_TRUE(log.hasWarning("tarvo.platform", {c.warning})) << log.dump();
        else
            EXPECT_TRUE(log.warnings("tarvo.platform").empty()) << log.dump();
    }
}

TEST(RtfHostileInputTest, TableCellsStayWithinTheReadsBudget)
{
    // Sixty-four cells defined once, then rows of a few bytes each.
    std::string rtf = "{\\rtf1\\trowd";
    for (int c = 1; c <= 64; ++c)
        rtf += "\\cellx" + std::to_string(c * 100);
    // No row repeats \trowd, so each takes over the 64 cells defined above, and fewer than twenty
    // bytes ask for 64 cells.
    for (int r = 0; r < 200; ++r)
        rtf += "\\intbl x\\cell\\row";
    rtf += "}";
    platform::RtfReadLimits limits;
    // All 200 rows would need 12,800 cells. This budget of 3,200 is used up after 50 full rows.
    limits.maxTableCells = 64 * 50;
    testsupport::LogCapture log;
    const auto document = platform::ReadRtfDocument(rtf, limits);
    // value(0) gives null when there is no frame, and the cast passes null on, so a missing table
    // ends at the assertion below.
    const auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 50);
    // The rows beyond the budget keep their text as paragraphs.
    EXPECT_EQ(document->toPlainText().count(u'x'), 200);
}

// A long table of one wide cell, then a row that splits it into 63 columns: widening every row
// before for each new column would take the engine hours; the read bounds that work, keeps
// every cell's text and still reads the split row's first edges as columns.
TEST(RtfHostileInputTest, LateRowsSplittingALongTableStayBounded)
{
    std::string rtf = "{\\rtf1";
    for (int r = 0; r < 1500; ++r)
        rtf += "\\trowd\\cellx6400\\intbl x\\cell\\row";
    // A new \trowd drops the single wide cell. The last of the 64 new edges is again 6400, so the
    // other 63 fall inside the cell of the earlier rows.
    rtf += "\\trowd";
    for (int c = 1; c <= 64; ++c)
        rtf += "\\cellx" + std::to_string(c * 100);
    for (int c = 0; c < 64; ++c)
        rtf += "\\intbl y\\cell";
    rtf += "\\row}";
    const auto document = platform::ReadRtfDocument(rtf);
    const auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 1501);
    EXPECT_GT(table->columns(), 1);
    // Fewer columns than cells, yet all 64 "y" are counted below: cells that get no column of
    // their own still have to keep their text.
    EXPECT_LT(table->columns(), 64);
    EXPECT_EQ(document->toPlainText().count(u'x'), 1500);
    EXPECT_EQ(document->toPlainText().count(u'y'), 64);
}

// Bounded fuzzing: mutations of every fixture and plain random bytes are all read without a
// crash, and the document stays in proportion to the input.
TEST(RtfHostileInputTest, RandomAndMutatedInputNeverCrashesTheReader)
{
    // Damaged pictures make the PNG decoder complain too.
    const testsupport::LogRulesScope quiet(
        QStringLiteral("tarvo.platform.warning=false\nqt.gui.imageio.warning=false\n"
                       "default.warning=false"));
    // With a fixed seed a failing round can be repeated. The raw generator gives the same numbers
    // with every standard library, which the distributions do not promise, hence the remainders
    // below.
    std::mt19937 rng(38);
    const char *pieces[] = {"{",
                            "}",
                            "\\",
                            "\\'",
                            "\\'8",
                            "\\bin5 ",
                            "\\u-5",
                            "\\uc9",
                            "\\cell",
                            "\\row",
                            "\\trowd\\clvmrg\\cellx100",
                            "\\clmrg\\cellx200",
                            "\\intbl",
                            "\\par",
                            "\\page",
                            "{\\pict\\pngblip ",
                            "{\\field",
                            "\\fldrslt",
                            "{\\*\\fldinst HYPERLINK \"",
                            "{\\listtext",
                            "\\ls1\\ilvl7",
                            "\\*",
                            "\\pard",
                            "\\plain",
                            "\\f9999",
                            "{\\fonttbl",
                            "\\line",
                            "\\'ff"};
    const auto &seeds = rtftest::fixtures();
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seeds[std::size_t(round) % seeds.size()].rtf;
        const int mutations = 1 + int(rng() % 6);
        // Cutting or erasing can empty the string, and the remainder by a size of zero just below
        // would be undefined.
        for (int k = 0; k < mutations && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = static_cast<char>(rng());
                break;
            case 1:
                bytes.resize(at);
                break;
            case 2:
                // The position is inside the string, and erase stops at the end by itself, so a
                // count running past it is fine.
                bytes.erase(at, rng() % 16);
                break;
            default:
                bytes.insert(at, pieces[rng() % std::size(pieces)]);
                break;
            }
        }
        // Every tenth round throws the mutated fixture away for random bytes. The 7 characters of
        // the RTF header stay in front, so that the bytes reach the parser and are not refused at
        // the start.
        if (round % 10 == 0) {
            bytes = "{\\rtf1 ";
            bytes.resize(7 + rng() % 200);
            for (std::size_t i = 7; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(rng());
        }
        const auto document = platform::ReadRtfDocument(bytes);
        ASSERT_NE(document, nullptr);
        // Rows of empty cells are the largest growth a byte can buy.
        EXPECT_LE(document->characterCount(), int(bytes.size()) * 64 + 2) << bytes;
        // The document stays usable.
        EXPECT_NO_THROW(platform::DocumentToPlainText(*document));
    }
}

TEST(RtfHostileInputTest, EveryPrefixOfAFixtureReads)
{
    const testsupport::LogRulesScope quiet(QStringLiteral("tarvo.platform.warning=false"));
    for (const rtftest::Fixture &fixture : rtftest::fixtures()) {
        // Long fixtures are sampled: 3000 bytes give steps of 20 and 151 prefixes. Below 150 bytes
        // the division gives 0, and without the minimum of 1 the loop would never advance.
        const std::size_t step = std::max<std::size_t>(1, fixture.rtf.size() / 150);
        for (std::size_t length = 0; length <= fixture.rtf.size(); length += step) {
            const std::string prefix = fixture.rtf.substr(0, length);
            const std::string plain = platform::RtfToPlainText(prefix);
            // Length 0 is among the prefixes, and there the bound demands empty text.
            EXPECT_LE(plain.size(), prefix.size() * 2) << fixture.name << " at " << length;
        }
    }
}

} // namespace
