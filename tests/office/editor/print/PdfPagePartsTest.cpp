// A letter's header and footer never cover its body in the PDF export or on paper: the body
// keeps the 20 mm margins where the parts fit outside them and moves in where they do not.
#include "support/CaseNames.h"
#include "support/EnvScope.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

#include "core/FileLinksCommands.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace office;
using platform::RichEditor;

namespace {

constexpr double kPointsPerTwip = 1.0 / 20;
constexpr double kMarginPt = 20 * 72 / 25.4;
constexpr double kPaperHeightPt = 842;

using Word = testsupport::PdfWord;

std::vector<Word> words(const std::string &pdf)
{
    return testsupport::pdfWords(pdf);
}

// A square logo as RTF picture data, shown 1 cm wide and high.
std::string logo()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw40\\pich40\\picwgoal567\\pichgoal567 " + png.toHex().toStdString()
           + "}";
}

// A letter as LibreOffice writes it: paper, margins, the parts' distances and the parts, then
// "Zeile n" lines enough for two pages.
std::string letter(const std::string &page, const std::string &parts)
{
    std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n" + page + "\r\n" + parts + "\r\n";
    for (int n = 0; n < 70; ++n)
        rtf += "\\pard\\f0\\fs22 Zeile " + std::to_string(n) + " des Briefes\\par\r\n";
    return rtf + "}";
}

struct PartsCase
{
    std::string name;
    std::string rtf;
    double headerDistancePt; // where the header begins on the paper
    double logoPt;           // the header picture's height (0: none)
    int logoPages;           // the pages from the first that show it
    bool partsFit;           // header and footer fit in the 20 mm margins
};

void PrintTo(const PartsCase &c, std::ostream *out)
{
    *out << c.name;
}

class PdfPageParts : public ::testing::TestWithParam<PartsCase>
{
};

// The letter's pages as poppler reads them, through the PDF export or the print component
// printing into a PDF file.
std::vector<Word> pdfWords(const std::string &rtf, const std::string &file, bool printed)
{
    RichEditor editor;
    EXPECT_TRUE(editor.loadRtf(rtf));
    if (printed) {
        platform::TRVPrint print;
        print.AssignSource(&editor);
        print.FormatPages();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        print.Print("Brief", 1, false, printer);
    } else {
        core::setDocumentOpenerForTests([](const std::string &, const std::string &, bool) {});
        TCreatePDF pdf;
        int format = 0;
        int filter = 0;
        bool success = false;
        pdf.CustomFileOperation(nullptr, &editor, file, 2, format, filter, success);
        core::setDocumentOpenerForTests(nullptr);
        EXPECT_TRUE(success);
    }
    return words(file);
}

// On each of the first two pages, exported and printed, the body's words lie below every word
// of the header (and below the logo) and above every word of the footer; where the parts fit
// in the margins, the body begins where a letter without parts begins.
TEST_P(PdfPageParts, HeaderAndFooterNeverCoverTheBody)
{
    const PartsCase &c = GetParam();
    testsupport::TempDir dir;
    testsupport::ProgramDirScope programDir(dir.path());
    for (const bool printed : {false, true}) {
        SCOPED_TRACE(printed ? "printed" : "exported");
        const std::vector<Word> all = pdfWords(c.rtf, dir.file("brief.pdf"), printed);
        for (int page = 1; page <= 2; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            double headerBottom = c.headerDistancePt + (page <= c.logoPages ? c.logoPt : 0);
            double footerTop = kPaperHeightPt;
            double bodyTop = std::numeric_limits<double>::max();
            double bodyBottom = 0;
            int bodyWords = 0;
            for (const Word &w : all) {
                if (w.page != page)
                    continue;
                if (w.text.startsWith(QLatin1String("Kopf"))) {
                    headerBottom = std::max(headerBottom, w.box.bottom());
                } else if (w.text.startsWith(QLatin1String("Fu"))) {
                    footerTop = std::min(footerTop, w.box.top());
                } else {
                    bodyTop = std::min(bodyTop, w.box.top());
                    bodyBottom = std::max(bodyBottom, w.box.bottom());
                    ++bodyWords;
                }
            }
            ASSERT_GT(bodyWords, 20);
            ASSERT_LT(footerTop, kPaperHeightPt) << "no footer drawn";
            EXPECT_GT(bodyTop, headerBottom);
            EXPECT_LT(bodyBottom, footerTop);
            EXPECT_GE(bodyTop, kMarginPt - 1);
            EXPECT_LE(bodyBottom, kPaperHeightPt - kMarginPt + 1);
        }
        if (c.partsFit) {
            // The same letter without its parts: its body begins at the margin.
            const std::vector<Word> plain = pdfWords(letter("", ""), dir.file("ohne.pdf"), printed);
            ASSERT_FALSE(plain.empty());
            const auto first = std::find_if(
                all.begin(), all.end(), [](const Word &w) { return w.text == "Zeile"; });
            ASSERT_NE(first, all.end());
            EXPECT_NEAR(first->box.top(), plain.front().box.top(), 0.5);
        }
    }
}

std::vector<PartsCase> partsCases()
{
    // One word a line: the words of the parts are told from the body's by their beginning.
    const std::string footer = "{\\footer \\pard\\qc\\f0\\fs20 Fu\\'dfzeile1\\par "
                               "Fu\\'dfzeile2\\par Fu\\'dfzeile3\\par}";
    return {
        {"two centimetres header distance and a logo on the first page",
         letter("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
                "\\headery1134\\footery1134\\titlepg",
                "{\\header \\pard\\f0\\fs22 Kopfzeile\\par}{\\headerf \\pard\\f0\\fs22 " + logo()
                    + " Kopflogo\\par}" + footer + "{\\footerf \\pard\\qc\\f0\\fs20 "
                    + "Fu\\'dfbank\\par Fu\\'dfkonto\\par Fu\\'dfsteuer\\par}"),
         1134 * kPointsPerTwip,
         567 * kPointsPerTwip,
         1,
         false},
        {"a logo header at the default distance",
         letter("\\paperw11906\\paperh16838",
                "{\\header \\pard\\f0\\fs22 " + logo() + " Kopflogo\\par}" + footer),
         720 * kPointsPerTwip,
         567 * kPointsPerTwip,
         2,
         false},
        {"parts that fit in the margins",
         letter("\\paperw11906\\paperh16838\\headery567\\footery567",
                "{\\header \\pard\\qr\\f0\\fs20 Kopfzeile\\par}"
                "{\\footer \\pard\\qc\\f0\\fs20 Fu\\'dfzeile\\par}"),
         567 * kPointsPerTwip,
         0,
         0,
         true},
    };
}

INSTANTIATE_TEST_SUITE_P(Letters,
                         PdfPageParts,
                         ::testing::ValuesIn(partsCases()),
                         testsupport::namedBy(&PartsCase::name));

} // namespace
