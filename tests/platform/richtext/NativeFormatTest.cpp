/*
 * Takes rich documents through the native format by SaveNative, LoadNative and InsertNative, and
 * checks that input which does not fit is refused without leaving traces. The round trips fill a
 * document from the shared sample, an ItemWriter or an RTF file, load its bytes into a second one
 * and compare dumps, sheets or single items. The refusals cut or flip the sample's bytes, or build
 * files field by field with header(), i32() and nestedTables(). These hand-built files repeat the
 * field order of the format, so a change of its layout has to be made here too. No document is
 * shared between tests.
 */
#include "platform/richtext/NativeFormat.h"

#include "platform/files/LittleEndian.h"
#include "platform/files/Stream.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTextFiles.h"
#include "richtext/RichTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace platform;

// Every property of both sheets, `Standard` included (equality leaves it out on purpose).
void expectSameSheet(const StyleSheet &a, const StyleSheet &b)
{
    EXPECT_TRUE(a == b);
    // The loop indexes both sheets with one counter, so unequal sizes must stop here. ASSERT
    // leaves just this helper; the calling test runs on.
    ASSERT_EQ(a.TextStyles.size(), b.TextStyles.size());
    for (std::size_t i = 0; i < a.TextStyles.size(); ++i)
        EXPECT_EQ(a.TextStyles[i].Standard, b.TextStyles[i].Standard) << i;
    ASSERT_EQ(a.ParaStyles.size(), b.ParaStyles.size());
    for (std::size_t i = 0; i < a.ParaStyles.size(); ++i)
        EXPECT_EQ(a.ParaStyles[i].Standard, b.ParaStyles[i].Standard) << i;
    EXPECT_EQ(a.DefCodePage, b.DefCodePage);
    EXPECT_EQ(a.SpacesInTab, b.SpacesInTab);
}

// Compares in three ways: the dump for items and layout, expectSameSheet for the Standard fields
// that operator== passes over, and the bytes of a second save for whatever neither of these shows.
TEST(NativeFormatTest, SaveAndLoadKeepEveryItemAndStyle)
{
    RichDocument saved;
    richtest::buildSample(saved);
    // Taken before SaveNative, so the later comparison would also notice if the loaded document
    // matched a source changed by saving.
    const std::string before = richtest::dump(saved);
    // The sample holds what the check is about.
    for (const char *expected : {"kind -10",
                                 "kind -3",
                                 "kind -1",
                                 "page-break",
                                 "list 0/1 start 3 used",
                                 "span 2x2",
                                 "table 2x2",
                                 "name \"Innen\"",
                                 "tag \"https://example.com/a b\"",
                                 "text \"\"",
                                 "margins 30,20,30,25"})
        EXPECT_NE(before.find(expected), std::string::npos) << expected << "\n" << before;

    const std::string bytes = SaveNative(saved);
    EXPECT_TRUE(IsNativeFormat(bytes));
    RichDocument loaded;
    std::string error;
    // The options are spelled out because the error pointer comes after them in the argument list.
    // ASSERT stops here on failure, as comparing a refused document would add nothing but noise.
    ASSERT_TRUE(LoadNative(loaded, bytes, kAllNativeOptions, &error)) << error;
    EXPECT_EQ(richtest::dump(loaded), before);
    expectSameSheet(loaded.styles(), saved.styles());
    // What is shown follows the loaded styles and items.
    EXPECT_EQ(loaded.textDocument().toPlainText(), saved.textDocument().toPlainText());
    // Saving again gives the same bytes: nothing was lost or added on the way.
    EXPECT_EQ(SaveNative(loaded), bytes);
}

TEST(NativeFormatTest, ItemsOfTheEngineAreShownAsTheCommandsExpectThem)
{
    RichDocument doc;
    richtest::buildSample(doc);
    // A copy taken before the writer appends. Three addText calls then add two items: "a" and "b"
    // share style 0 and an empty tag and become "ab", while "c" has the same style but the tag "t"
    // and stays apart.
    const std::vector<RichItem> items = doc.items();
    // Adjacent runs of one style and tag are one item, as after normalisation.
    ItemWriter w(doc, DocumentPart());
    w.addText("a", 0, 0, true);
    w.addText("b", 0, 0, false);
    w.addText("c", 0, 0, false, "t");
    const std::vector<RichItem> after = doc.items();
    ASSERT_EQ(after.size(), items.size() + 2);
    EXPECT_EQ(after[items.size()].Text, "ab");
    EXPECT_EQ(after[items.size() + 1].Text, "c");
    EXPECT_EQ(after[items.size() + 1].Tag, "t");
    // A link style makes the text an anchor with the tag as its target.
    const RichItem &link = items[3];
    // Guards the rest of the test: index 3 and style 2 depend on the order in which buildSample
    // adds its items and styles.
    ASSERT_EQ(link.StyleNo, 2);
    // The counter-example: the first fragment of the document is ordinary text and must not have
    // become an anchor.
    const QTextCharFormat f = doc.textDocument().begin().begin().fragment().charFormat();
    QTextCursor c(&doc.textDocument());
    // A Qt cursor inside a block reports the format of the character before it. At link.Position
    // that would be the text in front of the link, so the cursor goes one further, behind the
    // link's first character.
    c.setPosition(link.Position + 1);
    EXPECT_TRUE(c.charFormat().isAnchor());
    EXPECT_EQ(c.charFormat().anchorHref(), "https://example.com/a b");
    EXPECT_FALSE(f.isAnchor());
}

TEST(NativeFormatTest, OptionsDecideWhatIsWrittenAndRead)
{
    RichDocument saved;
    richtest::buildSample(saved);

    RichDocument plain;
    // The writer gets the two style flags and nothing else, while the reader keeps its default
    // options. What is missing below was therefore left out on saving: the sample's margins of
    // 30,20,30,25 come back as zeros.
    ASSERT_TRUE(LoadNative(plain, SaveNative(saved, rvfoSaveTextStyles | rvfoSaveParaStyles)));
    const std::string dump = richtest::dump(plain);
    EXPECT_NE(dump.find("margins 0,0,0,0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("colour 536870911 background style 0 properties\n"), std::string::npos)
        << dump;
    // Without their bodies, pictures keep kind, name and size and show as invalid.
    EXPECT_NE(dump.find("name \"Logo\" picture 0 0 bytes invalid"), std::string::npos) << dump;

    // Saved but not read: the target's own layout stays.
    RichDocument target;
    // Margins unlike those of the sample, so that a layout read by mistake would show. Color is
    // not set here; the value expected below is the one the document had before loading.
    target.setMargins({1, 2, 3, 4});
    // The mask clears the one layout bit and leaves the others set. The layout is thus present in
    // the bytes, and the reader has to step over it to find the items behind it.
    ASSERT_TRUE(LoadNative(target, SaveNative(saved), kAllNativeOptions & ~rvfoLoadLayout));
    EXPECT_EQ(target.margins(), (RVRect{1, 2, 3, 4}));
    EXPECT_EQ(target.Color, clCream);

    // Without styles the target's sheet stays; numbers it does not have fall back to 0.
    RichDocument bare;
    ASSERT_TRUE(LoadNative(bare, SaveNative(saved, 0)));
    EXPECT_EQ(bare.styles().TextStyles.size(), 1u);
    EXPECT_EQ(bare.textDocument().toPlainText(), saved.textDocument().toPlainText());
    // At most 0 rather than equal to 0, since items that are not text carry negative kinds such as
    // -1, -3 and -10 in the same field. Text items must have ended at style 0.
    for (const RichItem &item : bare.items())
        EXPECT_LE(item.StyleNo, 0);
}

// Gives source and target different sheets so that the numbers have to move. Text styles 1, 2 and
// 3 of the source become 2, 3 and 4 in the target, paragraph style 1 stays 1 because the target
// has just its style 0, and the list style is appended as 0.
TEST(NativeFormatTest, InsertingMergesStylesAndMapsTheNumbers)
{
    RichDocument source;
    StyleSheet &s = source.styles();
    TextStyle red = s.TextStyles[0];
    red.Color = clRed;
    s.TextStyles.push_back(red); // 1: the target has it at 2
    TextStyle big = s.TextStyles[0];
    big.Size = 20;
    s.TextStyles.push_back(big); // 2: missing in the target
    TextStyle bigLink = big;
    bigLink.Jump = true;
    // The number is that of big in the source. Once big is appended to the target at 3, this
    // reference has to follow it from 2 to 3, which is checked after the insert.
    bigLink.NextStyleNo = 2;
    s.TextStyles.push_back(bigLink); // 3: missing, its plain style too
    ParaStyle right = s.ParaStyles[0];
    right.Alignment = ParaAlignment::Right;
    s.ParaStyles.push_back(right); // 1: missing
    ListStyle list;
    list.Levels.resize(1);
    s.ListStyles.push_back(list);
    source.restyle();
    ItemWriter sw(source, DocumentPart());
    sw.addText("rot", 1, 0, true);
    // Paragraph style 1 is passed, but the text begins no paragraph. It joins the one "rot" began
    // with style 0, which is why items[2].ParaNo is expected to be 0 below.
    sw.addText("gro\xC3\x9F", 2, 1, false);
    sw.addText("normal", 0, 1, true);
    sw.setList({0, 0, 1, false});

    RichDocument target;
    // A reference, not a copy: the checks after the insert read the merged sheet through it.
    StyleSheet &t = target.styles();
    TextStyle italic = t.TextStyles[0];
    italic.Style = rvfsItalicBit;
    t.TextStyles.push_back(italic); // 1
    t.TextStyles.push_back(red);    // 2
    target.restyle();
    ItemWriter tw(target, DocumentPart());
    tw.addText("vorher", 1, 0, true);

    QTextCursor end(&target.textDocument());
    end.movePosition(QTextCursor::End);
    std::string error;
    ASSERT_TRUE(InsertNative(target, end, SaveNative(source), &error)) << error;
    // Equal styles reused, missing ones appended.
    ASSERT_EQ(t.TextStyles.size(), 5u);
    EXPECT_EQ(t.TextStyles[3], big);
    // The appended link leads back to the plain style by the document's number.
    EXPECT_EQ(t.TextStyles[4].NextStyleNo, 3);
    ASSERT_EQ(t.ParaStyles.size(), 2u);
    EXPECT_EQ(t.ParaStyles[1], right);
    ASSERT_EQ(t.ListStyles.size(), 1u);

    const std::vector<RichItem> items = target.items();
    // "vorher", "rot", "groß" and "normal". The first two stay separate items even where they
    // meet, because their styles 1 and 2 differ.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].StyleNo, 1);
    EXPECT_EQ(items[1].StyleNo, 2);
    EXPECT_EQ(items[1].Text, "rot");
    EXPECT_EQ(items[2].StyleNo, 3);
    EXPECT_EQ(items[2].ParaNo, 0);
    EXPECT_EQ(items[3].ParaNo, 1);
    EXPECT_EQ(items[3].List.ListNo, 0);
    // The inserted text shows in its mapped style.
    QTextCursor c(&target.textDocument());
    c.setPosition(items[2].Position + 1);
    EXPECT_EQ(c.charFormat().fontPointSize(), 20);

    // Inserting the same again adds no style.
    ASSERT_TRUE(InsertNative(target, end, SaveNative(source)));
    EXPECT_EQ(t.TextStyles.size(), 5u);
    EXPECT_EQ(t.ParaStyles.size(), 2u);
}

TEST(NativeFormatTest, InsertingInsideAParagraphKeepsItsTail)
{
    RichDocument source;
    ItemWriter sw(source, DocumentPart());
    // Begins no paragraph, so the insert has no break to bring along.
    sw.addText("mitte", 0, 0, false);
    RichDocument target;
    ItemWriter tw(target, DocumentPart());
    tw.addText("anfangende", 0, 0, true);
    QTextCursor at(&target.textDocument());
    // Between "anfang" and "ende", so the insert has to split a run of a single style.
    at.setPosition(6);
    ASSERT_TRUE(InsertNative(target, at, SaveNative(source)));
    EXPECT_EQ(target.textDocument().toPlainText(), "anfangmitteende");
}

TEST(NativeFormatTest, SavesToAndLoadsFromAFile)
{
    testsupport::TempDir dir;
    RichDocument saved;
    richtest::buildSample(saved);
    const std::string path = dir.path() + "Brief.rvf";
    {
        // The inner scope ends the output stream before the same path is opened for reading.
        FileStream out(path, FileMode::create());
        SaveNative(saved, out);
    }
    FileStream in(path, FileMode::openRead());
    RichDocument loaded;
    ASSERT_TRUE(LoadNative(loaded, in));
    EXPECT_EQ(richtest::dump(loaded), richtest::dump(saved));
}

// ---- hostile files -------------------------------------------------------------------------

std::string sampleBytes()
{
    RichDocument doc;
    richtest::buildSample(doc);
    return SaveNative(doc);
}

// A failed load leaves an empty document and says why.
void expectCleanFailure(std::string_view bytes, const char *why = nullptr)
{
    RichDocument doc;
    ItemWriter w(doc, DocumentPart());
    w.addText("alter Inhalt", 0, 0, true);
    std::string error;
    testsupport::LogCapture log;
    EXPECT_FALSE(LoadNative(doc, bytes, kAllNativeOptions, &error));
    // The user reads the reason in German with the byte it was met at; the log says what the
    // reader found there.
    EXPECT_EQ(error.rfind("die Datei ist ", 0), 0u) << error;
    EXPECT_NE(error.find("(Byte "), std::string::npos) << error;
    if (why) {
        EXPECT_TRUE(log.hasWarning("tarvo.platform", {"native document", why})) << log.dump();
    }
    EXPECT_TRUE(doc.items().empty());
    EXPECT_TRUE(doc.textDocument().toPlainText().isEmpty());
}

TEST(NativeFormatTest, EveryPrefixOfAFileFailsCleanly)
{
    // Covers the InsertNative calls, which run outside the capture that expectCleanFailure sets up
    // for itself.
    testsupport::LogCapture quiet;
    const std::string bytes = sampleBytes();
    // One target serves all rounds: anything a refused insert left behind would still be there for
    // the two checks after the loop.
    RichDocument target;
    ItemWriter w(target, DocumentPart());
    w.addText("bleibt", 0, 0, true);
    // Runs from the empty file to the file short of its last byte. The whole file is left out
    // because it loads.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        expectCleanFailure(std::string_view(bytes).substr(0, n));
        // Inserting (a paste) changes nothing, not even the style sheet.
        EXPECT_FALSE(InsertNative(
            target, QTextCursor(&target.textDocument()), std::string_view(bytes).substr(0, n)));
    }
    EXPECT_EQ(target.textDocument().toPlainText(), "bleibt");
    EXPECT_EQ(target.styles(), StyleSheet());
}

TEST(NativeFormatTest, RandomAndBitFlippedFilesNeverCrash)
{
    testsupport::LogCapture quiet;
    const std::string bytes = sampleBytes();
    // A fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(48);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = bytes;
        // One to four flips. Two of them can hit the same bit and cancel out, so a round may load
        // unharmed bytes; both outcomes are accepted, each with its own checks.
        const int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[rng() % damaged.size()] ^= char(1u << (rng() % 8));
        RichDocument doc;
        std::string error;
        if (LoadNative(doc, damaged, kAllNativeOptions, &error)) {
            ++loaded;
            // Whatever loads must save and load again.
            RichDocument again;
            EXPECT_TRUE(LoadNative(again, SaveNative(doc)));
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(doc.items().empty());
        }
    }
    // Flips in texts and colours load; most do not.
    EXPECT_GT(loaded, 0);
    for (int round = 0; round < 500; ++round) {
        std::string noise(std::string(native::kSignature, 8) + "\x01\0\0\0"
                          + std::string(rng() % 400, '\0'));
        // The noise starts at offset 12, behind the 8 bytes of the signature and the 4 of the
        // version, so that the reader is not stopped at the signature but goes on into random
        // contents. Strings of 12 bytes or fewer get no noise.
        for (std::size_t i = 12; i < noise.size(); ++i)
            noise[i] = char(rng());
        RichDocument doc;
        // The result is ignored, since noise may be refused or accepted; what counts is that the
        // call returns.
        LoadNative(doc, noise);
    }
}

// Gives the first 16 bytes of a file: 8 of signature, 4 of version, 4 of contents flags. With
// flags 0 no styles or layout follow, and the count of items comes next.
std::string header(unsigned contents)
{
    std::string out(native::kSignature, 8);
    appendLittleEndian(out, 1, 4);
    appendLittleEndian(out, contents, 4);
    return out;
}

// The wide parameter takes signed and unsigned constants alike, and the cast wraps negative ones
// modulo 2^32: -1 becomes FF FF FF FF and -7 becomes F9 FF FF FF in the file.
std::string i32(std::int64_t v)
{
    std::string out;
    appendLittleEndian(out, static_cast<std::uint32_t>(v), 4);
    return out;
}

// A table item in a part of one item, nested `depth` times, with the given size.
std::string nestedTables(int depth, int rows = 1, int columns = 1)
{
    std::string item = i32(0); // an empty part
    // Builds from the inside out: each round puts the part made so far into the one cell of a new
    // table and sets a count of 1 before it. Depth 0 returns just the empty part, depth 2 a table
    // within a table.
    for (int d = 0; d < depth; ++d) {
        std::string table = i32(rvsTable) + i32(0) + "\x01" + i32(0) + i32(0);
        // Single non-zero bytes can be added as plain literals. The two zero bytes at the end need
        // a string with an explicit length, because a literal added directly stops at its first
        // zero.
        table += i32(0) + i32(0) + i32(0) + i32(clNone) + i32(0) + i32(1) + i32(0) + i32(0) + "\x02"
                 + i32(2) + i32(2) + i32(1) + i32(0) + i32(0) + "\x02" + i32(1) + i32(2) + i32(2)
                 + i32(0) + i32(0) + i32(0) + i32(0) + std::string("\0\0", 2);
        // The size is written as given, but one cell follows whatever it says. Sizes other than 1
        // x 1 therefore make a file that promises more cells than it holds.
        table += i32(rows) + i32(columns);
        table += "\x01" + i32(1) + i32(1) + i32(clNone) + "\x03\x0F" + i32(0) + item;
        item = i32(1) + table;
    }
    return item;
}

// Each case is broken at one chosen place, and the expected words from the log prove that the
// reader stopped there and not at some other check. The item count of a billion, for instance,
// stands at the end of a file of 20 bytes and must be refused as a count.
TEST(NativeFormatTest, CraftedFilesFailWithAClearError)
{
    testsupport::LogCapture quiet;
    const std::string bytes = sampleBytes();
    struct Case
    {
        const char *name;
        // Owns its bytes, since they are put together from temporaries and expectCleanFailure
        // takes a mere view of them.
        std::string bytes;
        const char *why;
    } cases[] = {
        {"empty", "", "ends inside"},
        {"RTF", "{\\rtf1\\ansi hallo}", "no native signature"},
        {"PNG", richtest::smallPng().toStdString(), "no native signature"},
        {"later version",
         std::string(native::kSignature, 8) + i32(native::kVersion + 1) + i32(0),
         "is not known"},
        {"unknown contents", header(0x80) + i32(0), "unknown contents"},
        {"a billion items", header(0) + i32(1000000000), "count of items"},
        {"negative count", header(0) + i32(-1), "count of items"},
        {"a text longer than the file",
         header(0) + i32(1) + i32(0) + i32(0) + "\x01" + i32(0) + i32(0x7FFFFFF0),
         "bytes of a text"},
        {"a million text styles",
         header(1) + i32(1252) + i32(0) + i32(0) + i32(0) + i32(1000000),
         "text styles"},
        {"unknown item kind",
         header(0) + i32(1) + i32(-7) + i32(0) + "\x01" + i32(0) + i32(0),
         "unknown item kind -7"},
        {"a table of 10000 x 10000",
         header(0) + nestedTables(1, 10000, 10000),
         "larger than the file"},
        {"tables nested one too deep",
         header(0) + nestedTables(native::kMaxDepth + 1),
         "nested too deep"},
        {"bytes after the document", bytes + "x", "bytes follow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectCleanFailure(c.bytes, c.why);
    }
    // The nesting just within the bound loads.
    RichDocument deep;
    std::string error;
    EXPECT_TRUE(
        LoadNative(deep, header(0) + nestedTables(native::kMaxDepth), kAllNativeOptions, &error))
        << error;
}

TEST(NativeFormatTest, MergedCellsThatDoNotFitTheTableAreRefused)
{
    testsupport::LogCapture quiet;
    // A 1 x 2 table whose first cell spans both columns, then claims a second main cell.
    std::string table = i32(1) + i32(rvsTable) + i32(0) + "\x01" + i32(0) + i32(0);
    table += i32(0) + i32(0) + i32(0) + i32(clNone) + i32(0) + i32(1) + i32(0) + i32(0) + "\x02"
             + i32(2) + i32(2) + i32(1) + i32(0) + i32(0) + "\x02" + i32(1) + i32(2) + i32(2)
             + i32(0) + i32(0) + i32(0) + i32(0) + std::string("\0\0", 2);
    const std::string cell = i32(clNone) + "\x03\x0F" + i32(0) + i32(0);
    // One row, two columns, then a main cell (byte 1) with row span 1 and column span 2. The
    // second position still needs its own byte: 1 claims another main cell and is refused, 0 marks
    // it as covered and loads.
    const std::string spanning = table + i32(1) + i32(2) + "\x01" + i32(1) + i32(2) + cell;
    expectCleanFailure(header(0) + spanning + "\x01" + i32(1) + i32(1) + cell, "do not fit");
    // A column span of 3 in a table of 2 columns. No second cell follows, so the span itself has
    // to be what the reader objects to.
    expectCleanFailure(header(0) + table + i32(1) + i32(2) + "\x01" + i32(1) + i32(3) + cell,
                       "column span");
    RichDocument ok;
    std::string error;
    ASSERT_TRUE(
        LoadNative(ok, header(0) + spanning + std::string(1, '\0'), kAllNativeOptions, &error))
        << error;
    // A copy, because items() returns a temporary vector that is gone after this statement.
    const RichItem item = ok.items().at(0);
    EXPECT_EQ(ok.cellSpan(item.Table, 0, 0), std::make_pair(1, 2));
}

// ---- large tables --------------------------------------------------------------------------

QString cellText(const RichDocument &doc, QTextTable *t, int row, int column)
{
    QString text;
    for (const RichItem &item : doc.items(DocumentPart{t, row, column}))
        text += item.Text;
    return text;
}

TEST(NativeFormatTest, ALongTableReadsBackWithAllItsRows)
{
    // 12,000 rows of two cells: beyond any row limit of ten thousand, far below the cells of a
    // file.
    RichDocument doc;
    ASSERT_TRUE(LoadRtf(doc,
                        testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR)
                                                   + "hostile/rtf_rows_12000x2.rtf")));
    ASSERT_EQ(doc.items().size(), 1u);
    ASSERT_EQ(doc.items()[0].Table->rows(), 12000);

    RichDocument loaded;
    std::string error;
    ASSERT_TRUE(LoadNative(loaded, SaveNative(doc), kAllNativeOptions, &error)) << error;
    const std::vector<RichItem> items = loaded.items();
    ASSERT_EQ(items.size(), 1u);
    QTextTable *t = items[0].Table;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 12000);
    EXPECT_EQ(t->columns(), 2);
    // Row n holds n in column 0 and "Paket n" in column 1. Looking at the first and the last row
    // would reveal rows that were lost or shifted on the way.
    EXPECT_EQ(cellText(loaded, t, 0, 1), "Paket 0");
    EXPECT_EQ(cellText(loaded, t, 11999, 0), "11999");
    EXPECT_EQ(cellText(loaded, t, 11999, 1), "Paket 11999");
}

TEST(NativeFormatTest, TablesBeyondTheFilesBoundsAreSavedAsTheirText)
{
    testsupport::LogCapture quiet;
    // Tables nested one deeper than a file holds: the deepest gives its text to its cell.
    RichDocument deep;
    {
        ItemWriter top(deep, DocumentPart());
        QTextTable *t = top.addTable(1, 1, TableProperties(), 0);
        // The table made above is level 1, and round d adds level d + 1 inside it. The last round,
        // d = kMaxDepth, adds the level that is one too many, with two cells so that the order and
        // separation of their texts can be checked.
        for (int d = 1; d <= native::kMaxDepth; ++d) {
            ItemWriter cell(deep, DocumentPart{t, 0, 0});
            if (d < native::kMaxDepth) {
                t = cell.addTable(1, 1, TableProperties(), 0);
            } else {
                QTextTable *last = cell.addTable(1, 2, TableProperties(), 0);
                ItemWriter(deep, DocumentPart{last, 0, 0}).addText("ganz", 0, 0, true);
                ItemWriter(deep, DocumentPart{last, 0, 1}).addText("innen", 0, 0, true);
            }
        }
    }
    RichDocument loaded;
    std::string error;
    ASSERT_TRUE(LoadNative(loaded, SaveNative(deep), kAllNativeOptions, &error)) << error;
    QTextTable *t = loaded.items().at(0).Table;
    // Steps down from level 1 to level kMaxDepth, expecting a single item, the next table, in each
    // cell on the way.
    for (int d = 1; d < native::kMaxDepth; ++d) {
        ASSERT_NE(t, nullptr) << d;
        const std::vector<RichItem> cell = loaded.items(DocumentPart{t, 0, 0});
        ASSERT_EQ(cell.size(), 1u) << d;
        t = cell[0].Table;
    }
    ASSERT_NE(t, nullptr);
    const std::vector<RichItem> innermost = loaded.items(DocumentPart{t, 0, 0});
    // Two text items instead of a table: the cells of the dropped level follow each other in
    // order, and the second begins a paragraph, so their words do not run together.
    ASSERT_EQ(innermost.size(), 2u);
    EXPECT_EQ(innermost[0].Text, "ganz");
    EXPECT_EQ(innermost[1].Text, "innen");
    EXPECT_TRUE(innermost[1].BeginsParagraph);
}

// The bound the writer and the reader share: rows and columns limited by the cells alone.
TEST(NativeFormatTest, TheTableBoundCountsCellsAndDepth)
{
    const struct
    {
        const char *name;
        int depth;
        // Cells already taken by earlier tables; they count against the same limit as rows times
        // columns.
        long long before;
        long long rows;
        // Where this is kMaxCells / 250, the division rounds down, so 250 such rows cannot exceed
        // the limit, while one column more always does.
        long long columns;
        bool fits;
    } cases[] = {
        {"a long table of two columns", 1, 0, 12000, 2, true},
        {"one row as wide as the cells", 1, 0, 1, native::kMaxCells, true},
        {"exactly the cells", 1, 0, 250, native::kMaxCells / 250, true},
        {"a column too many", 1, 0, 250, native::kMaxCells / 250 + 1, false},
        {"after earlier tables", 2, native::kMaxCells - 23999, 12000, 2, false},
        {"after earlier tables, within", 2, native::kMaxCells - 24000, 12000, 2, true},
        {"the deepest nesting", native::kMaxDepth, 0, 1, 1, true},
        {"one level deeper", native::kMaxDepth + 1, 0, 1, 1, false},
        {"no rows", 1, 0, 0, 5, false},
        {"a row count past the cells", 1, 0, native::kMaxCells + 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(native::tableFits(c.depth, c.before, c.rows, c.columns), c.fits);
    }
}

} // namespace
