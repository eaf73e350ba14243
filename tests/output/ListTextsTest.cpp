// A list's header and footer texts come from the spool as any program wrote them: a table of
// 12,000 rows, or a picture whose chunk claims 909 MB, is set within its part of the page in
// bounded time and memory, and the list under it is written whole.
#include "output/JobOutput.h"
#include "output/ListJob.h"
#include "support/PdfWords.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TempDir;

output::ListJob listWithTexts(const std::string &rtf)
{
    output::ListJob job;
    job.printName = "Paketlisten-Test";
    job.landscape = true;
    job.columns = {{"Nummer", 80, 0, 0}, {"Betrag", 80, 1, 1}};
    for (int r = 1; r <= 3; ++r) {
        job.rows.push_back("R" + std::to_string(r) + output::ListJob::CellSeparator
                           + std::to_string(r) + ",50");
        job.secondLines.emplace_back();
    }
    job.headerRtf = rtf;
    job.footerRtf = rtf;
    return job;
}

class HostileListText : public ::testing::TestWithParam<const char *>
{
};

TEST_P(HostileListText, IsSetWithinThePageAndTheListIsWhole)
{
    const std::string rtf = testsupport::readFileBytes(std::string(TARVO_HOSTILE_DIR) + GetParam());
    ASSERT_FALSE(rtf.empty());
    TempDir dir;
    const std::string pdf = dir.file("liste.pdf");
    testsupport::writeFileBytes(pdf, output::RenderListPdf(listWithTexts(rtf)).toStdString());
    const std::string text = testsupport::pdfText(pdf);
    for (const char *row : {"R1", "R2", "R3", "3,50"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
    EXPECT_NE(text.find("Seite 1 von"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files,
                         HostileListText,
                         ::testing::Values("rtf_rows_12000x2.rtf", "rtf_png_textchunk.rtf"));

} // namespace
