#include "support/EnvScope.h"
#include "support/LockHolder.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include "core/FileLinksCommands.h"
#include "core/UserMode.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/Graphic.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfReader.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>

using namespace office;
using platform::DocumentPart;
using platform::ItemWriter;
using platform::RichEditor;

namespace {

constexpr double kMarginPt = 20 * 72 / 25.4;

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::string readBytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The link annotations of a PDF: page (from 1), URI and rectangle in points from the page's
// top-left corner, read from the file's objects.
struct Annotation
{
    int page;
    QString uri;
    QRectF rect;
};

using Word = testsupport::PdfWord;

std::vector<Word> words(const std::string &pdf)
{
    return testsupport::pdfWords(pdf);
}

// pdfinfo -url: page and address of every link annotation.
std::vector<std::pair<int, QString>> urls(const std::string &pdf)
{
    std::vector<std::pair<int, QString>> out;
    const QRegularExpression re("^\\s*(\\d+)\\s+Annotation\\s+(\\S+)\\s*$",
                                QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(run("pdfinfo", {"-url", QString::fromStdString(pdf)}));
         it.hasNext();) {
        const auto m = it.next();
        out.emplace_back(m.captured(1).toInt(), m.captured(2));
    }
    return out;
}

// The rectangles of the link annotations for an address, in points from the page's top-left
// corner (A4), from the objects the post-pass writes.
std::vector<QRectF> annotationRects(const std::string &pdf, const QString &uri)
{
    const QString bytes = QString::fromLatin1(readBytes(pdf));
    std::vector<QRectF> out;
    const QRegularExpression re("/URI \\(" + QRegularExpression::escape(uri)
                                + "\\)[^/]*>>[^R]*/Rect \\[ ([-\\d. ]+) \\]");
    for (auto it = re.globalMatch(bytes); it.hasNext();) {
        const QStringList n = it.next().captured(1).split(' ', Qt::SkipEmptyParts);
        if (n.size() != 4)
            continue;
        out.push_back(QRectF(QPointF(n[0].toDouble(), 842 - n[3].toDouble()),
                             QPointF(n[2].toDouble(), 842 - n[1].toDouble())));
    }
    return out;
}

void addLinkStyle(RichEditor &editor)
{
    platform::TextStyle link = editor.styles().TextStyles[0];
    link.Jump = true;
    editor.styles().TextStyles.push_back(link);
}

// Page 1: text with the link item "Verweis"; page 2: the plain-text addresses and a link item
// whose text is an address.
void buildLinkDocument(RichEditor &editor)
{
    addLinkStyle(editor);
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText(QStringLiteral("Erste Seite mit einem"), 0, 0, true);
    w.addText(QStringLiteral(" Verweis"), 1, 0, false, "https://example.org/eins");
    for (int i = 0; i < 5; ++i)
        w.addText(QStringLiteral("Absatz %1").arg(i), 0, 0, true);
    w.addText(QStringLiteral("Zweite Seite: www.beispiel.de und mailto:a@b.de hier."), 0, 0, true);
    w.setPageBreakBefore(true);
    w.addText(QStringLiteral("Doppelt "), 0, 0, true);
    w.addText(QStringLiteral("https://doppelt.de"), 1, 0, false, "https://doppelt.de");
    w.addText(QStringLiteral("Datei file://C:/x.txt bleibt"), 0, 0, true);
}

// The program folder and the opener of the test; the opener only records.
struct ExportScope
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope programDir{dir.path()};
    std::vector<std::string> opened;
    ExportScope()
    {
        core::setDocumentOpenerForTests([this](const std::string &,
                                               const std::string &target,
                                               bool) { opened.push_back(target); });
    }
    ~ExportScope() { core::setDocumentOpenerForTests(nullptr); }
};

bool exportPdf(RichEditor &editor, const std::string &file)
{
    TCreatePDF pdf;
    int format = 0;
    int filter = 0;
    bool success = false;
    pdf.CustomFileOperation(nullptr, &editor, file, 2, format, filter, success);
    return success;
}

} // namespace

TEST(CreatePDFTest, MulDivRoundsHalfAwayFromZero)
{
    struct Case
    {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {20, 96 * 5, 127, 76}, // 75.59
        {5, 3, 2, 8},          // 7.5
        {-5, 3, 2, -8},
        {5, -3, 2, -8},
        {7, 1, 3, 2}, // 2.33
        {1, 1, 0, -1},
        {2000000000, 3, 4, 1500000000}, // no overflow in the product
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCreatePDF::MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
    const int ppi = qRound(platform::RichPagination::screenPixelsPerInch());
    EXPECT_EQ(TCreatePDF::MMToScreenPixels(20), TCreatePDF::MulDiv(20, ppi * 5, 127));
}

// A4 with the five information fields and the keys written back; the ink begins at the
// margins; the file is offered to the viewer through the opener.
TEST(CreatePDFTest, ExportWritesAnA4FileWithTheSuitesInformation)
{
    ExportScope scope;
    RichEditor editor;
    buildLinkDocument(editor);
    const std::string file = scope.dir.file("brief.pdf");
    ASSERT_TRUE(exportPdf(editor, file));
    EXPECT_EQ(scope.opened, std::vector<std::string>{file});

    const QString info = run("pdfinfo", {QString::fromStdString(file)});
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2")));
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Windows User")));
    for (const char *field : {"Title", "Creator", "Subject", "Keywords"})
        EXPECT_TRUE(info.contains(QRegularExpression(QString(field) + ":\\s+Vantor-QZ\\n")))
            << field;
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1.4")));
    // A viewer opens the file fitted to its window, without side panels.
    const std::string bytes = readBytes(file);
    EXPECT_TRUE(QRegularExpression("/ViewerPreferences\\s*<<\\s*/FitWindow\\s+true\\s*>>")
                    .match(QString::fromLatin1(bytes))
                    .hasMatch());
    EXPECT_NE(bytes.find("/PageMode /UseNone"), std::string::npos);

    const std::string ini = readBytes(scope.dir.file(core::UserModeIniName));
    EXPECT_NE(ini.find("PDF.HighQuality="), std::string::npos) << ini;
    EXPECT_NE(ini.find("PDF.JPEGQuality="), std::string::npos) << ini;

    // First ink of page 1 at 72 dpi: one pixel is one point.
    run("pdftoppm",
        {"-r",
         "72",
         "-f",
         "1",
         "-l",
         "1",
         "-png",
         QString::fromStdString(file),
         QString::fromStdString(scope.dir.file("seite"))});
    QImage page(QString::fromStdString(scope.dir.file("seite-1.png")));
    ASSERT_FALSE(page.isNull());
    int left = page.width(), top = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_NEAR(left, kMarginPt, 4);
    EXPECT_NEAR(top, kMarginPt, 6);
}

// A letter running over several pages, one of them begun by a page break: every line is in
// the text of the PDF exactly once (none drawn again, clipped, into the margin of the page
// before), and the PDF has the pages the print preview shows with the same margins.
TEST(CreatePDFTest, EveryLineIsWrittenOnceOnThePagesOfThePreview)
{
    ExportScope scope;
    RichEditor editor;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    constexpr int kLines = 150;
    for (int i = 1; i <= kLines; ++i) {
        w.addText(QStringLiteral("Zeile %1").arg(i, 3, 10, QLatin1Char('0')), 0, 0, true);
        if (i == 30)
            w.setPageBreakBefore(true);
    }
    const std::string file = scope.dir.file("lang.pdf");
    ASSERT_TRUE(exportPdf(editor, file));

    platform::TRVPrint preview;
    preview.AssignSource(&editor);
    const int previewPages = preview.FormatPages();
    ASSERT_GE(previewPages, 3);
    const QRegularExpressionMatch pages
        = QRegularExpression("Pages:\\s+(\\d+)")
              .match(run("pdfinfo", {QString::fromStdString(file)}));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_EQ(pages.captured(1).toInt(), previewPages);

    const QString text = run("pdftotext", {QString::fromStdString(file), "-"});
    for (int i = 1; i <= kLines; ++i) {
        const QString line = QStringLiteral("Zeile %1").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(text.count(line), 1) << line.toStdString();
    }
}

// Return and typing after the paragraph a page break begins, with the keys as the user presses
// them: the new paragraphs follow it on its page. One page break in the document, one in the
// saved RTF, two pages in the PDF.
TEST(CreatePDFTest, ParagraphsTypedAfterAPageBreakStayOnItsPage)
{
    ExportScope scope;
    QWidget window;
    auto *editor = new RichEditor(&window);
    window.resize(600, 400);
    editor->resize(600, 400);
    {
        ItemWriter w(editor->richDocument(), DocumentPart{});
        for (const char *line : {"Sehr geehrte Frau M\xFCller,",
                                 "",
                                 "anbei der Lieferschein zu Ihrer Bestellung.",
                                 "",
                                 "Mit freundlichen Gr\xFC\xDF"
                                 "en"})
            w.addText(QString::fromLatin1(line), 0, 0, true);
        w.addText(QStringLiteral("Anlage: Lieferschein"), 0, 0, true);
        w.setPageBreakBefore(true);
    }
    ASSERT_TRUE(testsupport::showActive(&window));
    editor->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return editor->hasFocus(); }, 5000));
    const auto type = [](const QString &text) {
        for (const QChar ch : text)
            testsupport::keyClick(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    };
    const auto returnKey
        = [] { testsupport::keyClick(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    testsupport::keyClick(Qt::Key_End, Qt::ControlModifier);
    returnKey();
    type(QString::fromLatin1("Gr\xFC\xDF"
                             "e aus K\xF6ln"));
    returnKey();
    type(QStringLiteral("Ihr Versand"));

    int breaks = 0;
    for (const platform::RichItem &item : editor->richDocument().items())
        breaks += item.PageBreakBefore ? 1 : 0;
    EXPECT_EQ(breaks, 1);
    const std::string rtf = editor->saveRtf();
    std::size_t pagebb = 0;
    for (std::size_t at = rtf.find("\\pagebb"); at != std::string::npos;
         at = rtf.find("\\pagebb", at + 1))
        ++pagebb;
    EXPECT_EQ(pagebb, 1u) << rtf;

    const std::string file = scope.dir.file("brief.pdf");
    ASSERT_TRUE(exportPdf(*editor, file));
    EXPECT_TRUE(run("pdfinfo", {QString::fromStdString(file)})
                    .contains(QRegularExpression("Pages:\\s+2\\n")));
    std::vector<int> pages;
    for (const Word &word : words(file))
        if (word.text == QStringLiteral("Anlage:") || word.text == QStringLiteral("Versand"))
            pages.push_back(word.page);
    EXPECT_EQ(pages, (std::vector<int>{2, 2}));
}

// The PDF is readable as a new file is under the user's umask, and a file it replaces keeps
// its own permissions, whatever the private temporary file had.
TEST(CreatePDFTest, TheFileGetsTheModeOfANewFileOrOfTheOneItReplaces)
{
    ExportScope scope;
    RichEditor editor;
    buildLinkDocument(editor);
    const struct
    {
        const char *name;
        mode_t umask;
        int existing; // -1: no file there yet
        mode_t expected;
    } cases[] = {
        {"new, umask 022", 022, -1, 0644},
        {"new, umask 077", 077, -1, 0600},
        {"replacing 0644", 022, 0644, 0644},
        {"replacing 0664 under umask 077", 077, 0664, 0664},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = scope.dir.file(std::string(c.name) + ".pdf");
        if (c.existing >= 0) {
            std::ofstream(file) << "alt";
            ASSERT_EQ(::chmod(file.c_str(), mode_t(c.existing)), 0);
        }
        const mode_t old = ::umask(c.umask);
        const bool written = exportPdf(editor, file);
        ::umask(old);
        ASSERT_TRUE(written);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(readBytes(file).substr(0, 5), "%PDF-");
    }
}

// A letter read from RTF exports its header and footer on every page, page numbers counted
// per page, in the margins above and below the text.
TEST(CreatePDFTest, PageNumbersOfTheLettersFooterCountPerPage)
{
    ExportScope scope;
    RichEditor editor;
    ASSERT_TRUE(
        editor.loadRtf("{\\rtf1\\ansi\\paperw11906\\paperh16838\\headery567\\footery567"
                       "{\\header \\pard\\qr Blatt \\chpgn\\par}"
                       "{\\footer \\pard\\qc Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 9}} von "
                       "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
                       "\\pard Erste\\par\\page\\pard Zweite\\par}"));
    const std::string file = scope.dir.file("seiten.pdf");
    ASSERT_TRUE(exportPdf(editor, file));
    std::map<int, QString> lines;
    std::map<int, std::pair<double, double>> heights; // page: header top, footer top
    for (const Word &w : words(file)) {
        lines[w.page] += w.text + " ";
        if (w.text == "Blatt")
            heights[w.page].first = w.box.top();
        if (w.text == "Seite")
            heights[w.page].second = w.box.top();
    }
    ASSERT_EQ(lines.size(), 2u);
    for (const auto &[page, text] : lines) {
        const QString number = QString::number(page);
        EXPECT_TRUE(text.contains("Blatt " + number + " ")) << text.toStdString();
        EXPECT_TRUE(text.contains("Seite " + number + " von 2 ")) << text.toStdString();
        EXPECT_TRUE(text.contains(page == 1 ? "Erste" : "Zweite")) << text.toStdString();
    }
    for (const auto &[page, tops] : heights) {
        // 567 twips are a centimetre: in the 2 cm margins, not over the text
        EXPECT_LT(tops.first, kMarginPt) << page;
        EXPECT_GT(tops.second, 842 - kMarginPt) << page;
    }
}

// A first page of its own with a 2 cm logo in its header: the body of that page begins below
// the logo, lower than on the pages after it.
void giveFirstPageALogoHeader(RichEditor &editor)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTextFrame *root = editor.richDocument().textDocument().rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setProperty(platform::kRtfTitlePage, true);
    format.setProperty(platform::kRtfFirstHeader,
                       "{\\rtf1\\ansi {\\pict\\pngblip\\picw40\\pich40\\picwgoal1134\\pichgoal1134 "
                           + png.toHex() + "}\\par}");
    root->setFrameFormat(format);
}

// Link items and plain-text addresses become link annotations over their text: the rectangle
// is where the words are drawn, margins included, also where a first page's header moved the
// body down; a link item that reads as an address gives one annotation; "file://" addresses
// none.
TEST(CreatePDFTest, LinksAreAnnotatedWhereTheirTextIs)
{
    for (const bool logoHeader : {false, true}) {
        SCOPED_TRACE(logoHeader ? "below a first page's logo header" : "without page parts");
        ExportScope scope;
        RichEditor editor;
        buildLinkDocument(editor);
        if (logoHeader)
            giveFirstPageALogoHeader(editor);
        const std::string file = scope.dir.file("links.pdf");
        ASSERT_TRUE(exportPdf(editor, file));

        const std::vector<std::pair<int, QString>> expected = {
            {1, "https://example.org/eins"},
            {2, "http://www.beispiel.de"},
            {2, "mailto:a@b.de"},
            {2, "https://doppelt.de"},
        };
        std::vector<std::pair<int, QString>> found = urls(file);
        std::sort(found.begin(), found.end());
        std::vector<std::pair<int, QString>> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(found, sorted);

        const std::vector<Word> all = words(file);
        const auto top = [&](int page, const QString &text) {
            const auto w = std::find_if(all.begin(), all.end(), [&](const Word &w) {
                return w.page == page && w.text == text;
            });
            return w == all.end() ? -1.0 : w->box.top();
        };
        // The logo stands half an inch from the paper's top and is 2 cm high; page 2 has no
        // header and keeps the margin.
        EXPECT_GT(top(1, "Erste"), logoHeader ? 36 + 2 * 72 / 2.54 : kMarginPt - 1);
        EXPECT_LT(top(2, "Zweite"), kMarginPt + 5);
        const std::map<QString, QString> wordOf = {
            {"https://example.org/eins", "Verweis"},
            {"http://www.beispiel.de", "www.beispiel.de"},
            {"mailto:a@b.de", "mailto:a@b.de"},
            {"https://doppelt.de", "https://doppelt.de"},
        };
        for (const auto &[page, uri] : expected) {
            const std::vector<QRectF> rects = annotationRects(file, uri);
            ASSERT_EQ(rects.size(), 1u) << uri.toStdString();
            // clang 14 cannot capture structured bindings in a lambda.
            const auto onPage = page;
            const auto text = wordOf.at(uri);
            const auto word = std::find_if(all.begin(), all.end(), [&](const Word &w) {
                return w.page == onPage && w.text == text;
            });
            ASSERT_NE(word, all.end()) << uri.toStdString();
            EXPECT_TRUE(rects[0].adjusted(-2, -2, 2, 2).contains(word->box.center()))
                << uri.toStdString() << " annotation " << rects[0].x() << "," << rects[0].y()
                << " word " << word->box.x() << "," << word->box.y();
            EXPECT_NEAR(rects[0].width(), word->box.width(), 8) << uri.toStdString();
            EXPECT_GT(rects[0].left(), kMarginPt - 1);
        }
    }
}

// A failing export leaves Success as the caller set it, an older PDF of the name byte for
// byte, no temporary file, and opens nothing.
TEST(CreatePDFTest, AFailedExportKeepsTheOlderFile)
{
    ExportScope scope;
    RichEditor editor;
    buildLinkDocument(editor);
    const std::string file = scope.dir.file("alt.pdf");
    {
        std::ofstream(file, std::ios::binary) << "%PDF-1.4 altes Dokument";
    }
    const std::string before = readBytes(file);
    {
        // Another program holds the old file open: it cannot be replaced.
        testsupport::LockHolder lock(file, testsupport::LockHolder::Kind::Exclusive, 3000);
        EXPECT_FALSE(exportPdf(editor, file));
    }
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(scope.opened.empty());
    const QStringList left
        = QDir(QString::fromStdString(scope.dir.path())).entryList({"*.tmp*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // Into a folder that does not exist: nothing at all.
    EXPECT_FALSE(exportPdf(editor, scope.dir.file("fehlt/neu.pdf")));
    EXPECT_TRUE(scope.opened.empty());
}

// Two programs exporting two documents at the same moment each get their own document in
// their own file.
TEST(CreatePDFTest, TwoProgramsExportingAtOnceKeepTheirDocuments)
{
    testsupport::TempDir dir;
    const std::string go = dir.file("los");
    const QString peer = QStringLiteral(TARVO_TEST_PROGRAM_DIR "pdf_export_peer");
    const std::pair<const char *, const char *> jobs[]
        = {{"Anton", "anton.pdf"}, {"Berta", "berta.pdf"}};
    std::vector<std::unique_ptr<QProcess>> peers;
    for (const auto &[text, file] : jobs) {
        peers.push_back(std::make_unique<QProcess>());
        peers.back()->start(peer,
                            {QString::fromStdString(dir.path()),
                             QString::fromStdString(go),
                             text,
                             QString::fromStdString(dir.file(file))});
        ASSERT_TRUE(peers.back()->waitForStarted(10000));
    }
    {
        std::ofstream(go) << "1";
    }
    for (auto &p : peers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    for (const auto &[text, file] : jobs) {
        const QString content = run("pdftotext", {QString::fromStdString(dir.file(file)), "-"});
        const QString other = QString(text) == "Anton" ? "Berta" : "Anton";
        EXPECT_EQ(content.count(QString(text) + " Zeile"), 40) << file;
        EXPECT_FALSE(content.contains(other)) << file;
    }
}

namespace {

// A metafile picture with many colours and edges, so that the JPEG quality shows in the size.
std::shared_ptr<const platform::Graphic> busyMetafile()
{
    QPicture picture;
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 240, 180);
        gradient.setColorAt(0, Qt::yellow);
        gradient.setColorAt(1, Qt::darkBlue);
        painter.fillRect(QRect(0, 0, 240, 180), gradient);
        std::uint32_t seed = 7;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1664525u + 1013904223u;
            painter.setBrush(QColor::fromRgb(seed | 0xFF000000u));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(int(seed >> 8) % 230, int(seed >> 16) % 170, 9, 7);
        }
    }
    return platform::Graphic::fromPicture(picture);
}

// The sizes of the JPEG image streams of a PDF, as poppler extracts them.
std::vector<std::size_t> jpegSizes(const std::string &pdf, const std::string &prefix)
{
    run("pdfimages", {"-j", QString::fromStdString(pdf), QString::fromStdString(prefix)});
    const QFileInfo base(QString::fromStdString(prefix));
    std::vector<std::size_t> sizes;
    for (const QFileInfo &f :
         QDir(base.absolutePath())
             .entryInfoList({base.fileName() + "-*"}, QDir::Files, QDir::Name)) {
        EXPECT_EQ(f.suffix(), "jpg") << f.fileName().toStdString();
        sizes.push_back(std::size_t(f.size()));
    }
    return sizes;
}

} // namespace

// With high quality a metafile stays a vector drawing; without it the picture is a JPEG image
// whose stream follows "PDF.JPEGQuality".
TEST(CreatePDFTest, MetafilesBecomeJpegImagesAtTheQualityOfTheKey)
{
    ExportScope scope;
    RichEditor editor;
    ItemWriter w(editor.richDocument(), DocumentPart{});
    w.addText(QStringLiteral("Bild:"), 0, 0, true);
    platform::PictureInfo picture;
    picture.Graphic.graphic = busyMetafile();
    w.addPicture(picture, 0, true);

    ASSERT_TRUE(exportPdf(editor, scope.dir.file("vektor.pdf")));
    EXPECT_TRUE(jpegSizes(scope.dir.file("vektor.pdf"), scope.dir.file("v")).empty());

    core::UserModeWriteBool(PdfHighQualityKey, false);
    std::map<int, std::size_t> sizeAt;
    for (const int quality : {20, 95}) {
        core::UserModeWriteInteger(PdfJpegQualityKey, quality);
        const std::string file = scope.dir.file("q" + std::to_string(quality) + ".pdf");
        ASSERT_TRUE(exportPdf(editor, file));
        const std::vector<std::size_t> sizes
            = jpegSizes(file, scope.dir.file("j" + std::to_string(quality)));
        ASSERT_EQ(sizes.size(), 1u) << quality;
        sizeAt[quality] = sizes[0];
        EXPECT_TRUE(run("pdftotext", {QString::fromStdString(file), "-"}).contains("Bild:"));
    }
    EXPECT_GE(sizeAt[95], 2 * sizeAt[20]) << sizeAt[20] << " / " << sizeAt[95];
}
