// The print command's page line and footer line stand in the page's margin outside the letter's
// own header and footer, on paper and in the preview alike; where the margin has no room for
// them, the letter moves in rather than be printed over.
#include "support/CaseNames.h"
#include "support/DialogDriver.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/print/RVPrintActions.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/editorpack/TfrmRVPreview.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Clock.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace office;
using platform::RichEditor;

namespace {

// 15.03.2026 14:30 on the one clock.
constexpr double kFixedNow = 46096.0 + 14.5 / 24;
const QString kDate = QStringLiteral("15.03.2026");
constexpr double kPointsPerTwip = 1.0 / 20;

// A square logo as RTF picture data, 1.5 cm wide and high.
std::string logo()
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw60\\pich60\\picwgoal850\\pichgoal850 " + png.toHex().toStdString()
           + "}";
}

// A two-page letter as LibreOffice writes it: a header with the logo and "Seite n von m" beside
// it and a footer, both red so the preview tells them from the black print lines; the header's
// distance from the paper's edge as given ("" for RTF's default of half an inch).
std::string letter(const std::string &headerDistance)
{
    std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
          "{\\colortbl;\\red200\\green0\\blue0;}\r\n"
          "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
          + headerDistance + "\r\n{\\header \\pard\\f0\\fs22\\cf1 " + logo()
          + " Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} von "
            "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 2}}\\par}\r\n"
            "{\\footer \\pard\\qc\\f0\\fs20\\cf1 Beispiel GmbH Bankverbindung\\par}\r\n";
    for (int n = 0; n < 62; ++n)
        rtf += "\\pard\\f0\\fs22 Zeile " + std::to_string(n) + " des Briefes\\par\r\n";
    return rtf + "}";
}

struct LineCase
{
    std::string name;
    std::string headerDistance;
    double headerTopPt; // where the letter's header stands without the print lines
    bool roomInMargin;  // the lines fit in the margin without moving the letter
};

void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.name;
}

// A form with an editor holding the letter, the command layer started, the printer a PDF file;
// the print command's header line as at program start, a footer line of its own.
class PrintLinePlacement : public ::testing::TestWithParam<LineCase>
{
protected:
    PrintLinePlacement()
    {
        InitRVActions();
        platform::Clock::setFixed(kFixedNow);
        SetRVPrinterSource(std::make_shared<platform::TPdfPrinterSource>("PDF", pdf));
        (new QVBoxLayout(&window))->addWidget(editor);
        panel.setDefaultControl(editor);
        HeaderInfo().Text = " &p von &P &d";
        FooterInfo().Text = "Druckzeile &p";
    }
    ~PrintLinePlacement() override
    {
        HeaderInfo().Text = " &p von &P &d";
        FooterInfo().Text.clear();
        SetRVPrinterSource(nullptr);
        platform::Clock::reset();
        DoneRVActions();
    }

    std::vector<testsupport::PdfWord> quickPrint()
    {
        TrvActionQuickPrint quick(&window);
        quick.ExecuteTarget(editor);
        return testsupport::pdfWords(pdf);
    }

    testsupport::TempDir dir;
    std::string pdf = dir.file("druck.pdf");
    QWidget window;
    RichEditor *editor = new RichEditor(&window);
    TRVAControlPanel panel;
};

// Rows of a drawn page: those holding the letter's red header or footer and those holding
// the black or grey ink of the print lines and the body.
struct InkRows
{
    std::vector<int> coloured;
    std::vector<int> grey;
};

InkRows inkRows(const QImage &image)
{
    InkRows rows;
    for (int y = 0; y < image.height(); ++y) {
        bool coloured = false;
        bool grey = false;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int low = std::min({c.red(), c.green(), c.blue()});
            const int high = std::max({c.red(), c.green(), c.blue()});
            if (high - low > 60)
                coloured = true;
            else if (high < 160)
                grey = true;
        }
        if (coloured)
            rows.coloured.push_back(y);
        if (grey)
            rows.grey.push_back(y);
    }
    return rows;
}

// On a drawn page (preview or printed), no ink of the print lines (grey) in the rows of the
// letter's header or footer (red, the logo blue), and some above the header and below the
// footer.
void checkInk(const QImage &page)
{
    const InkRows rows = inkRows(page);
    const int half = page.height() / 2;
    std::vector<int> top;
    std::vector<int> bottom;
    for (const int y : rows.coloured)
        (y < half ? top : bottom).push_back(y);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    const auto greyIn = [&](int from, int to) {
        return std::count_if(
            rows.grey.begin(), rows.grey.end(), [&](int y) { return y >= from && y <= to; });
    };
    EXPECT_GT(greyIn(0, top.front() - 1), 0) << "no page line above the header";
    EXPECT_EQ(greyIn(top.front(), top.back()), 0) << "the page line is in the header";
    EXPECT_EQ(greyIn(bottom.front(), bottom.back()), 0) << "the footer line is in the footer";
    EXPECT_GT(greyIn(bottom.back() + 1, page.height() - 1), 0) << "no footer line below";
}

// What a printed page holds: the print command's two lines and every other word.
struct PrintedPage
{
    QRectF header; // the page line: the words on the date's line
    QRectF footer; // the footer line
    double othersTop = std::numeric_limits<double>::max();
    double othersBottom = 0;
    double bodyTop = std::numeric_limits<double>::max();
};

PrintedPage readPage(const std::vector<testsupport::PdfWord> &words, int page)
{
    PrintedPage p;
    std::optional<double> dateLine;
    std::optional<double> footerLine;
    for (const auto &w : words)
        if (w.page == page && w.text == kDate)
            dateLine = w.box.center().y();
        else if (w.page == page && w.text == QLatin1String("Druckzeile"))
            footerLine = w.box.center().y();
    EXPECT_TRUE(dateLine && footerLine) << "page " << page << " lacks a print line";
    for (const auto &w : words) {
        if (w.page != page)
            continue;
        if (dateLine && std::abs(w.box.center().y() - *dateLine) < 2) {
            p.header = p.header.isNull() ? w.box : p.header.united(w.box);
        } else if (footerLine && std::abs(w.box.center().y() - *footerLine) < 2) {
            p.footer = p.footer.isNull() ? w.box : p.footer.united(w.box);
        } else {
            p.othersTop = std::min(p.othersTop, w.box.top());
            p.othersBottom = std::max(p.othersBottom, w.box.bottom());
            if (w.text == QLatin1String("Zeile"))
                p.bodyTop = std::min(p.bodyTop, w.box.top());
        }
    }
    return p;
}

// On pages 1 and 2 of the printed PDF the page line stands above the letter's header (above the
// logo and "Seite n von 2") and the footer line below the letter's footer, both on the paper, as
// poppler reads the words and draws the pages; where the margin had room, the letter stands
// where it stands without the lines, else it moved down.
TEST_P(PrintLinePlacement, PrintedLinesStandOutsideTheLettersHeaderAndFooter)
{
    const LineCase &c = GetParam();
    ASSERT_TRUE(editor->loadRtf(letter(c.headerDistance)));
    const std::vector<testsupport::PdfWord> words = quickPrint();
    const QString prefix = QString::fromStdString(dir.file("seite"));
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("pdftoppm"),
                  {"-r", "60", "-f", "1", "-l", "2", "-png", QString::fromStdString(pdf), prefix}),
              0);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const QImage image(prefix + QStringLiteral("-%1.png").arg(page));
        ASSERT_FALSE(image.isNull());
        checkInk(image);
        const PrintedPage p = readPage(words, page);
        ASSERT_FALSE(p.header.isNull());
        ASSERT_FALSE(p.footer.isNull());
        EXPECT_GE(p.header.top(), 0);
        EXPECT_LE(p.footer.bottom(), 842);
        // The logo is no word: it begins where the header does (the rendered pages show it).
        const double letterTop
            = c.roomInMargin ? std::min(p.othersTop, c.headerTopPt) : p.othersTop;
        EXPECT_LT(p.header.bottom(), letterTop) << "the page line stands in the header";
        EXPECT_GT(p.footer.top(), p.othersBottom) << "the footer line stands in the footer";
    }

    // Where the margin had room, nothing of the letter moved for the lines.
    HeaderInfo().Text.clear();
    FooterInfo().Text.clear();
    const std::vector<testsupport::PdfWord> plain = quickPrint();
    for (int page = 1; page <= 2; ++page) {
        PrintedPage with = readPage(words, page);
        double plainTop = std::numeric_limits<double>::max();
        for (const auto &w : plain)
            if (w.page == page && w.text == QLatin1String("Zeile"))
                plainTop = std::min(plainTop, w.box.top());
        if (c.roomInMargin)
            EXPECT_NEAR(with.bodyTop, plainTop, 0.5) << "page " << page;
        else
            EXPECT_GT(with.bodyTop, plainTop + 5) << "page " << page;
    }
}

// In "Seitenansicht" the page line is drawn above the letter's header and the footer line below
// its footer, on pages 1 and 2: no black ink in the rows of the header or footer.
TEST_P(PrintLinePlacement, PreviewedLinesStandOutsideTheLettersHeaderAndFooter)
{
    ASSERT_TRUE(editor->loadRtf(letter(GetParam().headerDistance)));
    TrvActionPrintPreview preview(&window);
    std::vector<QImage> pages;
    testsupport::whenShown<platform::TfrmRVPreview>([&](platform::TfrmRVPreview &form) {
        auto *zoom = form.findChild<QComboBox *>();
        if (zoom && zoom->findData(100) >= 0)
            zoom->setCurrentIndex(zoom->findData(100));
        for (int page = 1; page <= std::min(form.PageCount(), 2); ++page)
            pages.push_back(form.PageImage(page));
        form.reject();
    });
    preview.ExecuteTarget(editor);
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        checkInk(pages[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Letters,
    PrintLinePlacement,
    ::testing::Values(LineCase{"HeaderAtTwoCentimetres",
                               "\\headery1134\\footery1134",
                               1134 * kPointsPerTwip,
                               true},
                      LineCase{"HeaderAtTheDefaultDistance", "", 720 * kPointsPerTwip, true},
                      LineCase{"HeaderAtThePapersEdge", "\\headery0\\footery0", 0, false}),
    testsupport::namedBy(&LineCase::name));

} // namespace
