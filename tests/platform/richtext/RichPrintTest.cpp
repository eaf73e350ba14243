#include "platform/desktop/PrinterSource.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RVReportHelper.h"
#include "platform/richtext/RichEditor.h"

#include "richtext/RichTestSupport.h"
#include "richtext/RtfTestSupport.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextTable>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace platform;
using testsupport::TempDir;

constexpr double kMmPerInch = 25.4;

double mmToScreen(double mm)
{
    return mm * RichPagination::screenPixelsPerInch() / kMmPerInch;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF file, as poppler reads it back.
QStringList pdfPages(const std::string &pdf)
{
    QStringList pages = run("pdftotext", {QString::fromStdString(pdf), "-"}).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    return pages;
}

// Every match of the pattern's first group on each page, in reading order.
std::vector<std::vector<QString>> tokensByPage(const QStringList &pages, const QString &pattern)
{
    std::vector<std::vector<QString>> out;
    const QRegularExpression re(pattern);
    for (const QString &page : pages) {
        out.emplace_back();
        for (auto it = re.globalMatch(page); it.hasNext();)
            out.back().push_back(it.next().captured(1));
    }
    return out;
}

// A link style (number 1) besides the plain one.
void addLinkStyle(RichDocument &doc)
{
    TextStyle link = doc.styles().TextStyles[0];
    link.Jump = true;
    link.Color = clBlue;
    doc.styles().TextStyles.push_back(link);
}

QImage redBlock()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Three sections of 30 paragraphs, each after the first beginning a new page; the first and
// the third hold a link, the second begins with a red picture.
void buildSections(RichDocument &doc)
{
    addLinkStyle(doc);
    ItemWriter w(doc, DocumentPart{});
    for (int s = 1; s <= 3; ++s) {
        if (s == 2) {
            PictureInfo picture;
            picture.Graphic.graphic = Graphic::fromImage(redBlock());
            w.addPicture(picture, 0, true);
            w.setPageBreakBefore(true);
        }
        for (int k = 0; k < 30; ++k) {
            w.addText(QStringLiteral("Seite %1 Absatz %2").arg(s).arg(k), 0, 0, true);
            if (s == 3 && k == 0)
                w.setPageBreakBefore(true);
            if (k == 10 && s != 2)
                w.addText(QStringLiteral(" Verweis"),
                          1,
                          0,
                          false,
                          s == 1 ? "https://example.org/eins" : "https://example.org/drei");
        }
    }
}

// Paragraphs "Absatz n" that flow over several pages.
void buildFlowing(RichDocument &doc, int count)
{
    ItemWriter w(doc, DocumentPart{});
    for (int n = 0; n < count; ++n)
        w.addText(
            QStringLiteral("Absatz %1 mit etwas Text, der die Zeile füllt").arg(n), 0, 0, true);
}

std::unique_ptr<QPrinter> pdfPrinter(const std::string &file)
{
    TPdfPrinterSource source("PDF", file);
    std::string error;
    std::unique_ptr<QPrinter> printer = source.CreatePrinter("PDF", error);
    EXPECT_TRUE(printer) << error;
    return printer;
}

struct HookCall
{
    int pageNo;
    bool preview;
    QRect pageRect;
    QRect printArea;
};

// A three-section document on A4 with 20 mm margins: three pages, the hook once per page with
// the paper and the print area, the picture drawn at the top of the second page's print area.
TEST(RichPrintTest, SectionsPaginateWithTheHookOncePerPage)
{
    RichEditor editor;
    buildSections(editor.richDocument());
    TRVPrint print;
    print.AssignSource(&editor);
    std::vector<HookCall> calls;
    print.OnPagePaint = [&calls](TRVPrint &,
                                 int pageNo,
                                 QPainter &,
                                 bool preview,
                                 const QRect &pageRect,
                                 const QRect &printArea) {
        calls.push_back({pageNo, preview, pageRect, printArea});
    };
    ASSERT_EQ(print.FormatPages(), 3);

    const QSize a4(qRound(mmToScreen(210)), qRound(mmToScreen(297)));
    std::vector<QImage> pages;
    for (int i = 1; i <= 3; ++i) {
        QImage image(a4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        print.DrawPage(i, painter, true);
        pages.push_back(image);
    }
    ASSERT_EQ(calls.size(), 3u);
    const double margin = mmToScreen(20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].pageNo, i + 1);
        EXPECT_TRUE(calls[i].preview);
        EXPECT_NEAR(calls[i].pageRect.width(), a4.width(), 1.5);
        EXPECT_NEAR(calls[i].pageRect.height(), a4.height(), 1.5);
        EXPECT_NEAR(calls[i].printArea.left(), margin, 1.5);
        EXPECT_NEAR(calls[i].printArea.top(), margin, 1.5);
        EXPECT_NEAR(calls[i].printArea.right(), a4.width() - margin, 1.5);
        EXPECT_NEAR(calls[i].printArea.bottom(), a4.height() - margin, 1.5);
    }
    const QPoint inPicture = calls[1].printArea.topLeft() + QPoint(10, 10);
    EXPECT_EQ(pages[1].pixelColor(inPicture), QColor(Qt::red));
    EXPECT_NE(pages[0].pixelColor(inPicture), QColor(Qt::red));
    // Nothing is drawn in the margins.
    for (const QImage &page : pages)
        for (int x = 0; x < page.width(); x += 3)
            ASSERT_EQ(page.pixelColor(x, qRound(margin) - 3), QColor(Qt::white));
}

// The report helper, for a print area in screen pixels, reports each link on the page it is
// drawn on, where its text is.
TEST(RichPrintTest, ReportHelperReportsEachLinkOnItsPage)
{
    TRVReportHelper helper;
    buildSections(helper.RichView());
    const int width = qRound(mmToScreen(170));
    const int height = qRound(mmToScreen(257));
    ASSERT_EQ(helper.Format(width, height), 3);
    std::map<int, std::vector<std::pair<std::string, QRect>>> links;
    int page = 0;
    helper.OnDrawHyperlink = [&](TRVReportHelper &, const RichLinkItem &item, const QRect &r) {
        links[page].push_back({item.Tag, r});
    };
    for (page = 1; page <= 3; ++page) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        helper.DrawPage(page, painter);
        painter.end();
        for (const auto &[tag, r] : links[page]) {
            ASSERT_TRUE(QRect(0, 0, width, height).contains(r)) << tag;
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += image.pixelColor(x, y).blue() > image.pixelColor(x, y).red() + 60;
            EXPECT_GT(ink, 10) << "no link text inside the rectangle of " << tag;
        }
    }
    ASSERT_EQ(links[1].size(), 1u);
    EXPECT_EQ(links[1][0].first, "https://example.org/eins");
    EXPECT_TRUE(links[2].empty());
    ASSERT_EQ(links[3].size(), 1u);
    EXPECT_EQ(links[3][0].first, "https://example.org/drei");
}

// Text that flows over pages reaches the PDF printer whole and in order, every paragraph
// once, with the hook's header on each page; poppler reads the file.
TEST(RichPrintTest, FlowingTextPrintsWholeAndInOrder)
{
    TempDir dir;
    const std::string file = dir.file("druck.pdf");
    RichEditor editor;
    buildFlowing(editor.richDocument(), 200);
    TRVPrint print;
    print.AssignSource(&editor);
    print.OnPagePaint = [](TRVPrint &sender,
                           int pageNo,
                           QPainter &painter,
                           bool,
                           const QRect &,
                           const QRect &printArea) {
        const int gap = painter.device()->logicalDpiY() / 20;
        painter.drawText(QRect(printArea.left(), 0, printArea.width(), printArea.top() - gap),
                         Qt::AlignBottom | Qt::AlignHCenter,
                         QStringLiteral("Kopf %1 von %2").arg(pageNo).arg(sender.PagesCount()));
    };
    const int count = print.FormatPages();
    ASSERT_GE(count, 3);
    auto printer = pdfPrinter(file);
    print.Print("Brief an M\xFCller", 1, false, *printer);

    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), count);
    int next = 0;
    const auto numbers = tokensByPage(pages, QStringLiteral("Absatz (\\d+)"));
    for (int p = 0; p < count; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Kopf %1 von %2").arg(p + 1).arg(count)))
            << pages[p].toStdString();
        EXPECT_FALSE(numbers[p].empty()) << "page " << p + 1 << " has no text";
        for (const QString &n : numbers[p])
            ASSERT_EQ(n.toInt(), next++) << "on page " << p + 1;
    }
    EXPECT_EQ(next, 200);
    const QString info = run("pdfinfo", {QString::fromStdString(file)});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(count))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Brief an Müller"))) << info.toStdString();
}

// The editor's document printed into a PDF file, each page as poppler reads it back.
QStringList printedPages(RichEditor &editor)
{
    TempDir dir;
    const std::string file = dir.file("seiten.pdf");
    TRVPrint print;
    print.AssignSource(&editor);
    print.FormatPages();
    auto printer = pdfPrinter(file);
    print.Print("Seiten", 1, false, *printer);
    return pdfPages(file);
}

// A letter whose footer and header hold page-number fields prints each page's own number,
// and its page count, in a PDF as other programs read it.
TEST(RichPrintTest, PageNumberFieldsOfHeaderAndFooterPrintPerPage)
{
    RichEditor editor;
    ASSERT_TRUE(editor.loadRtf(rtftest::fixture("page numbers").rtf));
    const QStringList pages = printedPages(editor);
    ASSERT_EQ(pages.size(), 2);
    const auto tokens = tokensByPage(pages, QStringLiteral("((?:Seite|Blatt) \\d( von \\d)?)"));
    EXPECT_EQ(tokens[0], (std::vector<QString>{"Blatt 1", "Seite 1 von 2"}))
        << pages[0].toStdString();
    EXPECT_EQ(tokens[1], (std::vector<QString>{"Blatt 2", "Seite 2 von 2"}))
        << pages[1].toStdString();
}

// A letter whose first page has a footer of its own (bank details) and no header prints that
// footer on page 1 only; the following pages carry the header with their own numbers and
// their footer. The same after the letter went through the own format.
TEST(RichPrintTest, AFirstPageOfItsOwnPrintsItsFooterOnPageOneOnly)
{
    const struct
    {
        int page;
        std::vector<const char *> shown;
        std::vector<const char *> notShown;
    } expected[] = {
        {1, {"Erste Seite", "Sparkasse Musterstadt"}, {"Folgeseite", "Seite 1 von 3", "Vorlage"}},
        {2, {"Zweite Seite", "Seite 2 von 3", "Folgeseite"}, {"Sparkasse", "Vorlage"}},
        {3, {"Dritte Seite", "Seite 3 von 3", "Folgeseite"}, {"Sparkasse", "Vorlage"}},
    };
    for (const bool throughOwnFormat : {false, true}) {
        SCOPED_TRACE(throughOwnFormat ? "through the own format" : "as read");
        RichEditor editor;
        ASSERT_TRUE(editor.loadRtf(rtftest::fixture("first page footer").rtf));
        if (throughOwnFormat) {
            const std::string bytes = SaveNative(editor.richDocument());
            ASSERT_TRUE(LoadNative(editor.richDocument(), bytes));
        }
        const QStringList pages = printedPages(editor);
        ASSERT_EQ(pages.size(), 3);
        for (const auto &e : expected) {
            const QString text = pages[e.page - 1].simplified();
            for (const char *shown : e.shown)
                EXPECT_TRUE(text.contains(QLatin1String(shown)))
                    << "page " << e.page << " lacks " << shown << ": " << text.toStdString();
            for (const char *notShown : e.notShown)
                EXPECT_FALSE(text.contains(QLatin1String(notShown)))
                    << "page " << e.page << " shows " << notShown << ": " << text.toStdString();
        }
    }
}

struct CopiesCase
{
    const char *name;
    int from;
    int to;
    int copies;
    bool collate;
    std::vector<int> sequence;
};

class RichPrintCopiesTest : public ::testing::TestWithParam<CopiesCase>
{
};

// A page range with copies, collated or not, gives the pages in the order a printer outputs
// them; a range beyond the document is cut to it.
TEST_P(RichPrintCopiesTest, PageSequenceInThePdf)
{
    const CopiesCase &c = GetParam();
    TempDir dir;
    const std::string file = dir.file("kopien.pdf");
    RichEditor editor;
    buildSections(editor.richDocument());
    TRVPrint print;
    print.AssignSource(&editor);
    ASSERT_EQ(print.FormatPages(), 3);
    auto printer = pdfPrinter(file);
    print.PrintPages(c.from, c.to, "Kopien", c.copies, c.collate, *printer);

    std::vector<int> sequence;
    for (const auto &page :
         tokensByPage(pdfPages(file), QStringLiteral("Seite (\\d) Absatz 0\\b"))) {
        ASSERT_EQ(page.size(), 1u);
        sequence.push_back(page[0].toInt());
    }
    EXPECT_EQ(sequence, c.sequence);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichPrintCopiesTest,
    ::testing::Values(CopiesCase{"two collated copies", 2, 3, 2, true, {2, 3, 2, 3}},
                      CopiesCase{"two uncollated copies", 2, 3, 2, false, {2, 2, 3, 3}},
                      CopiesCase{"range beyond the document", 0, 9, 1, false, {1, 2, 3}}),
    testsupport::namedBy(&CopiesCase::name));

// A table longer than a page after a page break: the break starts a new page, and the table
// continues on the next pages with whole rows, each cell's lines on its row's page.
TEST(RichPrintTest, LongTableContinuesWithWholeRows)
{
    TempDir dir;
    const std::string file = dir.file("tabelle.pdf");
    RichEditor editor;
    RichDocument &doc = editor.richDocument();
    constexpr int kRows = 40;
    QTextTable *table = nullptr;
    {
        ItemWriter w(doc, DocumentPart{});
        w.addText(QStringLiteral("Vorher"), 0, 0, true);
        table = w.addTable(kRows, 2, TableProperties{}, 0);
        w.setPageBreakBefore(true);
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c) {
            ItemWriter cell(doc, DocumentPart{table, r, c});
            for (int k = 0; k < 3; ++k)
                cell.addText(QStringLiteral("Z%1S%2L%3").arg(r).arg(c).arg(k), 0, 0, true);
        }
    TRVPrint print;
    print.AssignSource(&editor);
    const int count = print.FormatPages();
    ASSERT_GE(count, 3);
    auto printer = pdfPrinter(file);
    print.Print("Tabelle", 1, true, *printer);

    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), count);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Vorher")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Z0S0L0")));
    std::map<int, std::set<int>> pagesOfRow;
    std::multiset<QString> seen;
    const auto cells = tokensByPage(pages, QStringLiteral("(Z\\d+S\\dL\\d)"));
    for (int p = 1; p < count; ++p)
        EXPECT_FALSE(cells[p].empty()) << "page " << p + 1 << " has no row";
    for (int p = 0; p < count; ++p)
        for (const QString &t : cells[p]) {
            seen.insert(t);
            pagesOfRow[t.mid(1, t.indexOf('S') - 1).toInt()].insert(p);
        }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows * 6));
    ASSERT_EQ(pagesOfRow.size(), static_cast<std::size_t>(kRows));
    for (const auto &[row, on] : pagesOfRow)
        EXPECT_EQ(on.size(), 1u) << "row " << row << " is split over pages";
    EXPECT_EQ(*pagesOfRow[0].begin(), 1);
    EXPECT_EQ(*pagesOfRow[kRows - 1].begin(), count - 1);
    // Each page after the table's first begins with a row's first cell.
    const std::vector<int> &starts = print.pagination().pageStarts();
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(count - 1));
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const QTextTableCell cell = table->cellAt(starts[i]);
        ASSERT_TRUE(cell.isValid());
        EXPECT_EQ(cell.column(), 0);
        EXPECT_EQ(starts[i], cell.firstPosition());
    }
}

// A numbered list over several pages prints each paragraph with its marker, counting on
// across the page breaks.
TEST(RichPrintTest, ListMarkersPrintWithTheirParagraphs)
{
    TempDir dir;
    const std::string file = dir.file("liste.pdf");
    RichEditor editor;
    const int listNo = editor.styles().addListStyle(richtest::numbering());
    constexpr int kItems = 150;
    {
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (int n = 1; n <= kItems; ++n) {
            w.addText(QStringLiteral("Punkt %1").arg(n), 0, 0, true);
            w.setList(ListMarker{listNo, 0});
        }
    }
    TRVPrint print;
    print.AssignSource(&editor);
    const int count = print.FormatPages();
    ASSERT_GE(count, 2);
    auto printer = pdfPrinter(file);
    print.Print("Liste", 1, false, *printer);

    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), count);
    const QRegularExpression item(QStringLiteral("(\\d+)\\.\\s+Punkt (\\d+)"));
    int next = 1;
    for (const QString &page : pages)
        for (auto it = item.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_EQ(m.captured(1), m.captured(2)) << "marker of another paragraph";
            ASSERT_EQ(m.captured(2).toInt(), next++);
        }
    EXPECT_EQ(next, kItems + 1);
}

struct TinyAreaCase
{
    const char *name;
    int width;
    int height;
};

class RichPrintTinyAreaTest : public ::testing::TestWithParam<TinyAreaCase>
{
};

// A print area too small for a line is raised to the least one, so the text still lays out
// on a bounded number of pages, all of it.
TEST_P(RichPrintTinyAreaTest, RaisedToTheLeastArea)
{
    TRVReportHelper helper;
    buildFlowing(helper.RichView(), 10);
    const int pages = helper.Format(GetParam().width, GetParam().height);
    EXPECT_EQ(helper.pagination().printArea().size(),
              QSizeF(std::max(GetParam().width, 50), std::max(GetParam().height, 50)));
    ASSERT_GE(pages, 1);
    EXPECT_LT(pages, 400);
    EXPECT_EQ(helper.pagination().pageStarts().size(), static_cast<std::size_t>(pages - 1));
    QImage image(50, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int p = 1; p <= pages; ++p)
        helper.DrawPage(p, painter);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         RichPrintTinyAreaTest,
                         ::testing::Values(TinyAreaCase{"zero", 0, 0},
                                           TinyAreaCase{"negative", -20, -5},
                                           TinyAreaCase{"one pixel high", 600, 1}),
                         testsupport::namedBy(&TinyAreaCase::name));

// A printer that cannot take the job raises a printer error naming the printer.
TEST(RichPrintTest, PrinterThatCannotStartRaisesAnError)
{
    RichEditor editor;
    buildFlowing(editor.richDocument(), 3);
    TRVPrint print;
    print.AssignSource(&editor);
    ASSERT_EQ(print.FormatPages(), 1);
    auto printer = pdfPrinter("/nonexistent-folder/druck.pdf");
    try {
        print.Print("Brief", 1, false, *printer);
        FAIL() << "printing succeeded";
    } catch (const PrinterError &e) {
        EXPECT_NE(std::string(e.what()).find("kann nicht drucken"), std::string::npos);
    }
}

// The rows of the editor's viewport that differ between two paintings.
std::set<int> changedRows(const QImage &a, const QImage &b)
{
    std::set<int> rows;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.insert(y);
                break;
            }
    return rows;
}

// After a pagination the editor shows where the pages begin, at the lines that begin them, and
// forgets the breaks when the text changes.
TEST(RichPrintTest, EditorShowsSoftPageBreaksUntilTheTextChanges)
{
    RichEditor editor;
    editor.resize(500, 3000);
    buildFlowing(editor.richDocument(), 150);
    editor.show();
    QApplication::processEvents();
    TRVPrint print;
    print.AssignSource(&editor);
    ASSERT_GE(print.FormatPages(), 2);
    const QImage before = editor.viewport()->grab().toImage();
    print.AssignSoftPageBreaks();
    ASSERT_EQ(editor.softPageBreaks(), print.pagination().pageStarts());
    const QImage after = editor.viewport()->grab().toImage();

    // The first page ends within the paragraphs of the first page's text.
    const int first = editor.softPageBreaks().front();
    QTextCursor at(&editor.richDocument().textDocument());
    at.setPosition(first);
    const int y = editor.cursorRect(at).top();
    const std::set<int> rows = changedRows(before, after);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(std::abs(*rows.begin() - y), 2)
        << "break drawn at " << *rows.begin() << ", line at " << y;

    editor.setCaretCharCount(0);
    editor.insertTextAsTyped(QStringLiteral("x"));
    EXPECT_TRUE(editor.softPageBreaks().empty());
}

} // namespace
