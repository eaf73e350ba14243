#include "OutputFixture.h"
#include "support/PrivateCups.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <filesystem>

namespace {

using namespace std::chrono_literals;

// A job's attribute as the server keeps it; empty when it has none.
std::string jobAttribute(int jobId, const char *name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string value;
    if (response != nullptr) {
        if (ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
            if (ippGetValueTag(a) == IPP_TAG_INTEGER)
                value = std::to_string(ippGetInteger(a, 0));
            else if (const char *text = ippGetString(a, 0, nullptr))
                value = text;
        }
        ippDelete(response);
    }
    return value;
}

// The newest job of a queue; 0 without one.
int newestJob(const std::string &queue)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < count; ++i)
        id = std::max(id, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return id;
}

struct PrintCase
{
    const char *name;
    const char *printer; // empty: the server's default
    const char *tray;
    int duplex;
    int copies;
    const char *sides;
};

class PrintJobTest : public outputtest::OutputFixture,
                     public ::testing::WithParamInterface<PrintCase>
{
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        const std::string why = cups.start();
        if (!why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(cups.addQueue("Liste"));
        ASSERT_TRUE(cups.addQueue("Standard"));
        ASSERT_TRUE(cups.setDefault("Standard"));
    }
    // The document the server holds for the job (its spool file) or has printed into the
    // queue's file.
    std::string printed(const std::string &queue, int job) const
    {
        const std::filesystem::path root = std::filesystem::path(cups.socket()).parent_path();
        char name[32];
        std::snprintf(name, sizeof name, "d%05d-001", job);
        const std::string text = pdfText((root / "spool" / name).string());
        return text.empty() ? pdfText((root / (queue + ".prn")).string()) : text;
    }
    testsupport::PrivateCups cups;
};

// A print job written by the module's spooler reaches the job's printer (or the default one)
// with its copies, tray, duplex mode and title, the document holding every row.
TEST_P(PrintJobTest, ReachesTheQueueWithItsOptions)
{
    const PrintCase &c = GetParam();
    settings::TUserPrinterDef &ws = settings::Settings().UserPrinterDef;
    ws.DefaultPrinter = c.printer;
    ws.DBIN = c.tray;
    ws.DuplexType = c.duplex;
    ws.ListCopies = c.copies;
    std::unique_ptr<platform::MemTable> rows = rowsOf(12);
    shipping::TSpoolGridRequest request;
    request.kind = shipping::JobKindPrint;
    request.printName = "Paketliste-Druck";
    request.copies = -1;
    request.landscape = true;
    rows->first();
    shipping::TStandardTableSpoolResult result;
    spooler->SpoolDataGrid(*rows, columns(), request, result);
    ASSERT_EQ(result.Code, c.copies);

    const std::string queue = *c.printer ? c.printer : "Standard";
    ASSERT_TRUE(eventually([&] { return newestJob(queue) > 0; }, 120s)) << log();
    const int job = newestJob(queue);
    EXPECT_EQ(jobAttribute(job, "job-name"), "Paketliste-Druck");
    EXPECT_EQ(jobAttribute(job, "copies"), std::to_string(c.copies));
    EXPECT_EQ(jobAttribute(job, "media-source"), c.tray);
    EXPECT_EQ(jobAttribute(job, "sides"), c.sides);
    ASSERT_TRUE(
        eventually([&] { return printed(queue, job).find("R10012") != std::string::npos; }, 60s));
    const std::string text = printed(queue, job);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(text.find("R" + std::to_string(10000 + i)), std::string::npos) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Printers,
    PrintJobTest,
    ::testing::Values(PrintCase{"NamedPrinter", "Liste", "Schacht 2", 2, 3, "two-sided-long-edge"},
                      PrintCase{"DefaultPrinter", "", "Rolle", 1, 1, "two-sided-short-edge"},
                      PrintCase{"OneSided", "Liste", "Fach", 0, 2, "one-sided"}),
    [](const auto &info) { return std::string(info.param.name); });

// A printer the server does not know, or one that refuses jobs: one message naming the list,
// the job stays in the spool.
TEST_F(PrintJobTest, RefusedJobStaysAndIsReported)
{
    ASSERT_EQ(std::system(("cupsreject -h " + cups.socket() + " Liste").c_str()), 0);
    settings::TUserPrinterDef &ws = settings::Settings().UserPrinterDef;
    std::unique_ptr<platform::MemTable> rows = rowsOf(2);
    for (const char *printer : {"Gibt es nicht", "Liste"}) {
        ws.DefaultPrinter = printer;
        shipping::TSpoolGridRequest request;
        request.kind = shipping::JobKindPrint;
        request.printName = std::string("Druck auf ") + printer;
        request.copies = 1;
        rows->first();
        shipping::TStandardTableSpoolResult result;
        spooler->SpoolDataGrid(*rows, columns(), request, result);
        ASSERT_EQ(result.Code, 1);
    }
    ASSERT_TRUE(eventually([&] { return occurrences(log(), "Failed job ") >= 2; }, 120s)) << log();
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "Failed job 1 Druck auf Gibt es nicht"), 1) << text;
    EXPECT_EQ(occurrences(text, "Failed job 2 Druck auf Liste"), 1) << text;
    EXPECT_EQ(prioOf(1), shipping::PrioPrint);
    EXPECT_EQ(prioOf(2), shipping::PrioPrint);
}

} // namespace
