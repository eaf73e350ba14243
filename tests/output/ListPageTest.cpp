// The page of a list reads whole: the module's result list, with the narrow widths its grid
// gives the columns on the screen (sized for the grid's 8-point font), is set in the job font
// on A4, landscape and portrait. Every head and every amount stands whole in the PDF's text;
// text cells may still be cut, and the rows keep the job font where heads alone could give way.
#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "support/ModuleList.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::TempDir;

struct PageCase
{
    const char *name;
    bool landscape;
    int fontSize;
    // The amounts of the rows, in the amount column.
    std::vector<std::string> amounts;
    // The least and the most the heads may be set in, in points.
    std::pair<double, double> headPoints;
    // True where the rows must still be set in the job font: only heads had to give way.
    bool rowsInJobFont;
};

output::ListJob moduleList(const PageCase &c)
{
    output::ListJob job;
    job.printName = "Paketlisten-Test";
    job.landscape = c.landscape;
    job.fontName = "Arial";
    job.fontSize = c.fontSize;
    for (const modulelist::Column &g : modulelist::Columns)
        job.columns.push_back({g.head, g.width, 0, 0});
    job.columns[modulelist::AmountColumn].headAlignment = 1;
    job.columns[modulelist::AmountColumn].dataAlignment = 1;
    for (std::size_t r = 0; r < c.amounts.size(); ++r) {
        const std::string n = std::to_string(7001 + r);
        const std::vector<std::string> cells = {n,
                                                "14.12.2026",
                                                "Brauerei Huber GmbH",
                                                "Industriestr. 8",
                                                "Maximilian",
                                                "Schneider-Hoffmann",
                                                "80331",
                                                "Wiener Neudorf",
                                                "DE",
                                                c.amounts[r],
                                                "Huber Anna",
                                                "versand@huber-brauerei.example",
                                                "+43 1 5236655",
                                                "10001",
                                                "Bestellung " + n};
        std::string row = cells.front();
        for (std::size_t i = 1; i < cells.size(); ++i)
            row += output::ListJob::CellSeparator + cells[i];
        job.rows.push_back(row);
        job.secondLines.emplace_back();
    }
    return job;
}

class ListPage : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(ListPage, HeadsAndAmountsStandWhole)
{
    const PageCase &c = GetParam();
    TempDir dir;
    const std::string pdf = dir.file("liste.pdf");
    testsupport::writeFileBytes(pdf, output::RenderListPdf(moduleList(c)).toStdString());
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    ASSERT_FALSE(words.empty());

    std::map<QString, const testsupport::PdfWord *> found;
    for (const testsupport::PdfWord &w : words)
        found.emplace(w.text, &w);
    for (const modulelist::Column &g : modulelist::Columns)
        EXPECT_TRUE(found.count(QString::fromLatin1(g.head))) << "head cut: " << g.head;
    for (const std::string &amount : c.amounts)
        EXPECT_TRUE(found.count(QString::fromStdString(amount))) << "amount cut: " << amount;
    // Text cells still give way: the long e-mail address is cut, the page is not made tiny
    // to hold every text.
    EXPECT_FALSE(found.count(QStringLiteral("versand@huber-brauerei.example")));

    // The sizes the heads and rows are set in, by their words' height against the page
    // number's, which is set in 8 points of the same face.
    const testsupport::PdfWord *pageNumber = found[QStringLiteral("Seite")];
    const testsupport::PdfWord *amount = found[QString::fromStdString(c.amounts.front())];
    const testsupport::PdfWord *head = found[QStringLiteral("Nachname")];
    ASSERT_TRUE(pageNumber && amount && head);
    const auto points = [&](const testsupport::PdfWord *w) {
        return 8.0 * w->box.height() / pageNumber->box.height();
    };
    EXPECT_GE(points(head), c.headPoints.first - 0.1);
    EXPECT_LE(points(head), c.headPoints.second + 0.1);
    if (c.rowsInJobFont)
        EXPECT_NEAR(points(amount), c.fontSize, 0.1) << "rows set smaller";
    else
        EXPECT_LT(points(amount), c.fontSize - 0.5) << "list not set smaller";
}

INSTANTIATE_TEST_SUITE_P(
    ModuleList,
    ListPage,
    ::testing::Values(
        // Heads in the job font: the text columns give up the room they need.
        PageCase{
            "Landscape", true, 10, {"11.234,56", "249,90", ",50", "-1.234,00"}, {10, 10}, true},
        // Heads set smaller, the rows stay in the job font.
        PageCase{
            "Portrait", false, 10, {"11.234,56", "249,90", ",50", "-1.234,00"}, {7, 9.9}, true},
        // Heads at their least and amounts of 22 digits do not fit a portrait page in 16
        // points: the whole list is set smaller.
        PageCase{"PortraitLargeFontLongAmounts",
                 false,
                 16,
                 {"1.234.567.890.123.456.789,00", "1.234.567.890,12", "9,99"},
                 {6.9, 7},
                 false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
