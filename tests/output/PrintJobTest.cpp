#include "OutputFixture.h"
#include "output/OutputProgram.h"
#include "support/EnvScope.h"
#include "support/PrivateCups.h"
#include "support/TempDir.h"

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

// A driver with two trays, whose jobs go to the queue's file as they come (PDF).
constexpr const char *TwoTrayPpd = "*PPD-Adobe: \"4.3\"\n"
                                   "*FormatVersion: \"4.3\"\n"
                                   "*FileVersion: \"1.0\"\n"
                                   "*LanguageVersion: German\n"
                                   "*LanguageEncoding: ISOLatin1\n"
                                   "*PCFileName: \"ZWEIFACH.PPD\"\n"
                                   "*Manufacturer: \"Test\"\n"
                                   "*Product: \"(Zweifach)\"\n"
                                   "*ModelName: \"Zweifach\"\n"
                                   "*ShortNickName: \"Zweifach\"\n"
                                   "*NickName: \"Zweifach\"\n"
                                   "*PSVersion: \"(3010.000) 0\"\n"
                                   "*cupsFilter: \"application/pdf 0 -\"\n"
                                   "*OpenUI *PageSize/Papier: PickOne\n"
                                   "*DefaultPageSize: A4\n"
                                   "*PageSize A4/A4: \"\"\n"
                                   "*CloseUI: *PageSize\n"
                                   "*OpenUI *InputSlot/Papierzufuhr: PickOne\n"
                                   "*DefaultInputSlot: Fach1\n"
                                   "*InputSlot Fach1/Fach 1: \"\"\n"
                                   "*InputSlot Fach2/Fach 2: \"\"\n"
                                   "*CloseUI: *InputSlot\n";

struct PrintCase
{
    const char *name;
    const char *printer; // empty: the server's default
    const char *tray;
    int duplex;
    int copies;
    const char *sides;
    const char *inputSlot;   // the driver's choice the job carries
    const char *mediaSource; // the IPP keyword the job carries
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
        ASSERT_TRUE(cups.addQueue("Zweifach", TwoTrayPpd));
        ASSERT_TRUE(cups.setDefault("Standard"));
    }
    void setQueueAccepting(const char *queue, bool accepting) const
    {
        const std::string command = std::string(accepting ? "cupsaccept" : "cupsreject") + " -h "
                                    + cups.socket() + " " + queue;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The ID of the newest job in the spool.
    std::int64_t newestSpoolJob()
    {
        spooltest::SpoolFiles files(spoolFolder());
        files.spool.last();
        return files.spool.isEmpty() ? 0 : files.spool.fieldByName("ID").asInteger();
    }
    // A print job of the list the user calls `caption`, to the workstation's printer.
    void spoolPrint(const std::string &caption, const std::string &printName = {})
    {
        std::unique_ptr<platform::MemTable> rows = rowsOf(2);
        shipping::TSpoolGridRequest request;
        request.kind = shipping::JobKindPrint;
        request.printName = printName;
        request.copies = 1;
        rows->first();
        shipping::TStandardTableSpoolResult result;
        spooler->SetListCaption(caption);
        spooler->SpoolDataGrid(*rows, columns(), request, result);
        ASSERT_EQ(result.Code, 1);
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
    EXPECT_EQ(jobAttribute(job, "InputSlot"), c.inputSlot);
    EXPECT_EQ(jobAttribute(job, "media-source"), c.mediaSource);
    EXPECT_EQ(jobAttribute(job, "sides"), c.sides);
    // A tray the printer does not know is said once in the log; the job prints from the
    // printer's default tray.
    EXPECT_EQ(occurrences(log(), "- it prints from its default tray"),
              *c.inputSlot || *c.mediaSource ? 0 : 1)
        << log();
    ASSERT_TRUE(
        eventually([&] { return printed(queue, job).find("R10012") != std::string::npos; }, 60s));
    const std::string text = printed(queue, job);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(text.find("R" + std::to_string(10000 + i)), std::string::npos) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Printers,
    PrintJobTest,
    ::testing::Values(
        // Queues without a driver know no trays.
        PrintCase{"NamedPrinter", "Liste", "Schacht 2", 2, 3, "two-sided-long-edge", "", ""},
        PrintCase{"DefaultPrinter", "", "Rolle", 1, 1, "two-sided-short-edge", "", ""},
        PrintCase{"OneSided", "Liste", "Fach", 0, 2, "one-sided", "", ""},
        // The driver's trays: by the name the selection shows, or by the driver's keyword.
        PrintCase{"TrayByItsName", "Zweifach", "Fach 2", 0, 1, "one-sided", "Fach2", ""},
        PrintCase{"TrayByItsKeyword", "Zweifach", "fach2", 0, 1, "one-sided", "Fach2", ""},
        PrintCase{"TrayTheDriverLacks", "Zweifach", "Rolle", 0, 1, "one-sided", "", ""}),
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

namespace {

// Every list print job is called "Listendruck", and the IDs of a spool made anew start at 1
// again: a job that failed before keeps the new job with its ID from no printer.
TEST_F(PrintJobTest, AJobThatFailedBeforeTheSpoolWasMadeAnewBlocksNoJob)
{
    settings::Settings().UserPrinterDef.DefaultPrinter = "Liste";
    setQueueAccepting("Liste", false);
    spoolPrint("Paketlisten");
    ASSERT_EQ(newestSpoolJob(), 1);
    ASSERT_TRUE(eventually([&] { return occurrences(log(), "Failed job 1 Listendruck") == 1; }))
        << log();
    // The spool is made anew while no program has it open, as the module does.
    endPrograms();
    spooler->Cleanup(true);
    setQueueAccepting("Liste", true);
    spoolPrint("Paketlisten");
    ASSERT_EQ(newestSpoolJob(), 1);
    ASSERT_TRUE(eventually([&] { return newestJob("Liste") > 0; }, 120s)) << log();
    EXPECT_EQ(cups.jobTitles("Liste"), std::vector<std::string>{"Listendruck"});
    EXPECT_TRUE(eventually([&] { return prioOf(1) == 0; })) << log();
}

struct FailureCase
{
    const char *what;
    const char *printer; // for a print job; nullptr: a PDF job
    std::vector<std::string> says;
};

// A list that could not be output is named in the message as the user chose it, by its caption
// and its printer; the reason comes in German with the printing system's own words after it,
// and the message says what to do.
TEST_F(PrintJobTest, AFailedListIsNamedAsTheUserChoseIt)
{
    setQueueAccepting("Liste", false);
    // The module's programs take no job here: the program of this test takes them all.
    testsupport::EnvScope parked("TARVO_STATION_IDENTITY", "Geparkt");
    // A file where the PDF folder should be: no folder can be made in it.
    testsupport::writeFileBytes(dir.file("KEIN-ORDNER"), "");
    output::OutputOptions options;
    options.spoolFolder = spoolFolder();
    options.station = shipping::StationIdentity();
    options.pdfBackupFolder = dir.file("KEIN-ORDNER") + "/";
    ASSERT_TRUE(spooler->OpenSpoolDatabase(false));
    output::OutputProgram program(options);
    ASSERT_TRUE(program.open());

    const FailureCase cases[] = {
        {"a printer that refuses jobs",
         "Liste",
         {"<B>Die Liste \"Paketlisten\" wurde nicht auf dem Drucker \"Liste\" gedruckt.</B><BR>"
          "Der Drucker nimmt zurzeit keine Auftr\xE4ge an.<BR>Meldung des Drucksystems: ",
          "not accepting jobs",
          "<BR><BR>Bitte pr\xFC"
          "fen Sie, ob der Drucker eingeschaltet und bereit ist und Auftr\xE4ge annimmt, und "
          "geben Sie die Liste danach erneut aus. Dieser Auftrag wird nicht wiederholt."}},
        {"a printer the printing system does not know",
         "Gibt es nicht",
         {"<B>Die Liste \"Paketlisten\" wurde nicht auf dem Drucker \"Gibt es nicht\" "
          "gedruckt.</B><BR>Den Drucker \"Gibt es nicht\" kennt das Drucksystem nicht.",
          "Bitte pr\xFC"
          "fen Sie, ob der Drucker"}},
        {"a PDF folder that cannot be made",
         nullptr,
         {"<B>Die Liste \"Paketlisten\" wurde nicht als PDF-Datei gespeichert.</B><BR>Der "
          "PDF-Ordner ",
          " kann nicht angelegt werden.<BR><BR>Bitte pr\xFC"
          "fen Sie, ob der PDF-Ordner besteht und beschrieben werden kann, und geben Sie die "
          "Liste danach erneut aus. Dieser Auftrag wird nicht wiederholt."}},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.printer != nullptr) {
            settings::Settings().UserPrinterDef.DefaultPrinter = c.printer;
            spoolPrint("Paketlisten");
        } else {
            spooler->SetListCaption("Paketlisten");
            std::unique_ptr<platform::MemTable> rows = rowsOf(2);
            spoolList(*rows, shipping::JobKindListPdf, true);
        }
        ui.messages.clear();
        EXPECT_EQ(program.work(), 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        for (const std::string &part : c.says)
            EXPECT_NE(ui.messages[0].find(part), std::string::npos) << ui.messages[0];
        // Not tried again.
        EXPECT_EQ(program.work(), 0);
    }
}

} // namespace
