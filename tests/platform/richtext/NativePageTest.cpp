// The own format keeps a letter's page (setup, headers, footers) and its tables' column widths,
// and reads files of the version before them.
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include "richtext/RtfTestSupport.h"
#include "support/RtfTables.h"
#include "support/TempDir.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Each part of a document's page by itself: the setup's numbers, the first page's own flag and
// every header and footer as the reader shows it (page-number fields marked).
std::map<std::string, std::string> pageParts(const RichDocument &document)
{
    const QTextFrameFormat root = document.textDocument().rootFrame()->frameFormat();
    std::map<std::string, std::string> parts;
    std::string setup;
    for (const QVariant &v : root.property(kRtfPageSetup).toList())
        setup += " " + std::to_string(v.toInt());
    parts["page setup"] = setup;
    parts["title page"] = root.boolProperty(kRtfTitlePage) ? "yes" : "no";
    for (const auto &[property, name] : {std::pair{kRtfHeader, "header"},
                                         std::pair{kRtfFooter, "footer"},
                                         std::pair{kRtfFirstHeader, "first header"},
                                         std::pair{kRtfFirstFooter, "first footer"}}) {
        const QByteArray rtf = root.property(property).toByteArray();
        parts[name] = rtf.isEmpty() ? "" : rtftest::dump(*ReadRtfDocument(rtf.toStdString()));
    }
    return parts;
}

// The letter of an office program: A4 with its margins, "Seite {PAGE} von {NUMPAGES}" above
// the following pages, a footer of their own and the first page's bank details; here also a
// letterhead as the first page's own header.
void loadLetter(RichDocument &letter)
{
    ASSERT_TRUE(LoadRtf(letter, rtftest::fixture("first page footer").rtf));
    QTextFrameFormat root = letter.textDocument().rootFrame()->frameFormat();
    root.setProperty(kRtfFirstHeader, QByteArray("{\\rtf1\\ansi{\\pard\\qc\\b Muster GmbH\\par}}"));
    letter.textDocument().rootFrame()->setFrameFormat(root);
}

TEST(NativePageTest, TheLettersPageSurvivesASaveAndALoadPartByPart)
{
    RichDocument letter;
    loadLetter(letter);
    const std::map<std::string, std::string> before = pageParts(letter);
    // The letter holds what the check is about.
    const struct
    {
        const char *part;
        const char *holds;
    } cases[] = {
        {"page setup", " 11906 16838 1134 1134 1701 1701 -1 567"},
        {"title page", "yes"},
        {"header", "\"Seite \" font=Arial"},
        {"header", "\"2\" font=Arial size=12 PAGE\n"},
        {"header", "\"2\" font=Arial size=12 NUMPAGES\n"},
        {"footer", "\"Folgeseite\""},
        {"first header", "\"Muster GmbH\""},
        {"first footer", "\"Sparkasse Musterstadt IBAN DE02 1205 0000 0000 2051 00\""},
    };
    for (const auto &c : cases)
        EXPECT_NE(before.at(c.part).find(c.holds), std::string::npos)
            << c.part << " " << c.holds << "\n"
            << before.at(c.part);

    const std::string bytes = SaveNative(letter);
    RichDocument loaded;
    std::string error;
    ASSERT_TRUE(LoadNative(loaded, bytes, kAllNativeOptions, &error)) << error;
    const std::map<std::string, std::string> after = pageParts(loaded);
    for (const auto &[part, text] : before) {
        SCOPED_TRACE(part);
        EXPECT_EQ(after.at(part), text);
    }
    EXPECT_EQ(loaded.textDocument().toPlainText(), letter.textDocument().toPlainText());
    // Nothing was lost or added on the way.
    EXPECT_EQ(SaveNative(loaded), bytes);
    // The next RTF save writes the page, its fields as fields.
    const std::string rtf = SaveRtf(loaded);
    for (const char *written : {"\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1701"
                                "\\margb1701\\footery567\\titlepg",
                                "{\\headerf ",
                                "{\\footerf ",
                                "{\\field{\\*\\fldinst PAGE }",
                                "{\\field{\\*\\fldinst NUMPAGES }"})
        EXPECT_NE(rtf.find(written), std::string::npos) << written << "\n" << rtf;
}

// The page goes with the document's properties: saved and read only when the options say so,
// and a load always leaves the page of the document loaded before behind.
TEST(NativePageTest, ThePageGoesWithTheDocumentProperties)
{
    RichDocument letter;
    loadLetter(letter);
    const struct
    {
        const char *name;
        unsigned save;
        unsigned load;
        bool kept;
    } cases[] = {
        {"all", kAllNativeOptions, kAllNativeOptions, true},
        {"not saved", kAllNativeOptions & ~rvfoSaveDocProperties, kAllNativeOptions, false},
        {"not read", kAllNativeOptions, kAllNativeOptions & ~rvfoLoadDocProperties, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument target;
        loadLetter(target);
        ASSERT_TRUE(LoadNative(target, SaveNative(letter, c.save), c.load));
        EXPECT_EQ(pageParts(target) == pageParts(letter), c.kept);
        if (!c.kept) {
            EXPECT_EQ(pageParts(target).at("header"), "");
            EXPECT_EQ(pageParts(target).at("page setup"), "");
        }
    }
}

// A file the version before wrote (a letter read from RTF with its page setup and header, saved
// then, which dropped them, and a table of 100 % whose cells have best widths of 60, 240 and 90
// pixels) reads with today's defaults: no page of its own, so A4 with 2 cm margins, and the
// columns as the cells' widths give them.
TEST(NativePageTest, AFileOfTheVersionBeforeReadsWithTheDefaults)
{
    const std::string bytes
        = testsupport::readFileBytes(std::string(TARVO_TEST_DATA_DIR) + "native/letter-v3.rvf");
    ASSERT_GT(bytes.size(), 12u);
    ASSERT_EQ(bytes[8], 3) << "the fixture is a version 3 file";
    RichDocument document;
    std::string error;
    ASSERT_TRUE(LoadNative(document, bytes, kAllNativeOptions, &error)) << error;
    EXPECT_EQ(document.textDocument().toPlainText().toStdString(),
              "Sehr geehrte Damen und Herren,\nPos.\nArtikel\nMenge\nMit freundlichen Grüßen");
    const std::map<std::string, std::string> page = pageParts(document);
    for (const char *part : {"page setup", "header", "footer", "first header", "first footer"})
        EXPECT_EQ(page.at(part), "") << part;
    EXPECT_EQ(page.at("title page"), "no");
    EXPECT_EQ(PageTextTwips(document.textDocument()), 9638);
    EXPECT_EQ(document.margins(), (RVRect{5, 5, 5, 5}));
    QTextTable *table = nullptr;
    for (const RichItem &item : document.items())
        if (item.StyleNo == rvsTable)
            table = item.Table;
    ASSERT_NE(table, nullptr);
    // The table is 100 % wide: its columns share that in the cells' proportions.
    std::vector<long> percent;
    for (const QTextLength &w : table->format().columnWidthConstraints()) {
        EXPECT_EQ(w.type(), QTextLength::PercentageLength);
        percent.push_back(std::lround(w.rawValue() * 390));
    }
    EXPECT_EQ(percent, (std::vector<long>{6000, 24000, 9000}));
    // Saved again, it is a file of today's version and reads back the same.
    RichDocument again;
    const std::string saved = SaveNative(document);
    EXPECT_EQ(saved[8], native::kVersion);
    ASSERT_TRUE(LoadNative(again, saved));
    EXPECT_EQ(again.textDocument().toPlainText(), document.textDocument().toPlainText());
}

QTextTable *onlyTable(RichDocument &document)
{
    for (const RichItem &item : document.items())
        if (item.StyleNo == rvsTable)
            return item.Table;
    return nullptr;
}

// Where each cell's text begins on the line, laid out.
std::vector<double> cellLefts(RichDocument &document, QTextTable *table)
{
    QTextDocument &text = document.textDocument();
    text.setPageSize(QSizeF(1200, 1e6));
    std::vector<double> lefts;
    for (int c = 0; c < table->columns(); ++c)
        lefts.push_back(text.documentLayout()
                            ->blockBoundingRect(text.findBlock(table->cellAt(0, c).firstPosition()))
                            .left());
    return lefts;
}

// A table of 1.5, 8, 2, 2.5 and 2.5 cm from an office program keeps its columns through the own
// format: laid out the same and written to RTF within a twip per column. LibreOffice moves the
// row left by its cell gap and gives the edges from there.
TEST(NativePageTest, ColumnWidthsFromRtfSurviveTheOwnFormat)
{
    const std::vector<int> widths = {850, 4536, 1134, 1417, 1417};
    const struct
    {
        const char *name;
        const char *row;
        std::vector<int> edges;
    } cases[] = {
        {"from the margin", "\\trowd\\trgaph70", {850, 5386, 6520, 7937, 9354}},
        {"LibreOffice's", "\\trowd\\trql\\trleft-108", {742, 5278, 6412, 7829, 9246}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838"
                          "\\margl1134\\margr1134";
        rtf += c.row;
        for (const int edge : c.edges)
            rtf += "\\cellx" + std::to_string(edge);
        rtf += "\\pard\\intbl Pos\\cell Artikel\\cell Menge\\cell Preis\\cell Summe\\cell\\row"
               "\\pard\\par}";
        RichDocument read;
        ASSERT_TRUE(LoadRtf(read, rtf));
        ASSERT_EQ(testsupport::rtfColumnWidths(SaveRtf(read)), widths);

        RichDocument loaded;
        std::string error;
        ASSERT_TRUE(LoadNative(loaded, SaveNative(read), kAllNativeOptions, &error)) << error;
        QTextTable *table = onlyTable(loaded);
        ASSERT_NE(table, nullptr);
        const std::vector<int> written = testsupport::rtfColumnWidths(SaveRtf(loaded));
        ASSERT_EQ(written.size(), widths.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            EXPECT_NEAR(written[i], widths[i], 1) << i;
        const std::vector<double> lefts = cellLefts(loaded, table);
        const std::vector<double> expected = cellLefts(read, onlyTable(read));
        for (std::size_t i = 0; i < lefts.size(); ++i)
            EXPECT_NEAR(lefts[i], expected[i], 0.5) << i;
        // 1.5 cm of 8 cm: the layout keeps the proportion.
        EXPECT_NEAR((lefts[2] - lefts[1]) / (lefts[1] - lefts[0]), 4536.0 / 850, 0.05);
    }
}

// Each kind of column width comes back as it was: fixed pixels, a percentage of the table, or
// left to the layout.
TEST(NativePageTest, EachKindOfColumnWidthComesBackAsItWas)
{
    const QTextLength automatic;
    const QTextLength fixed(QTextLength::FixedLength, 56.6667);
    const QTextLength percent(QTextLength::PercentageLength, 30);
    const struct
    {
        const char *name;
        QList<QTextLength> widths;
    } cases[] = {
        {"none of their own", {}},
        {"fixed", {fixed, QTextLength(QTextLength::FixedLength, 302.36)}},
        {"percentages", {percent, QTextLength(QTextLength::PercentageLength, 70)}},
        {"mixed", {fixed, automatic, percent}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument document;
        const int columns = std::max(2, int(c.widths.size()));
        QTextTable *table
            = ItemWriter(document, DocumentPart{}).addTable(1, columns, TableProperties(), 0);
        QTextTableFormat f = table->format();
        f.setColumnWidthConstraints(c.widths);
        table->setFormat(f);
        RichDocument loaded;
        ASSERT_TRUE(LoadNative(loaded, SaveNative(document)));
        QTextTable *back = onlyTable(loaded);
        ASSERT_NE(back, nullptr);
        const QList<QTextLength> widths = back->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), c.widths.size());
        for (qsizetype i = 0; i < widths.size(); ++i) {
            EXPECT_EQ(widths[i].type(), c.widths[i].type()) << i;
            EXPECT_NEAR(widths[i].rawValue(), c.widths[i].rawValue(), 0.001) << i;
        }
    }
}

} // namespace
