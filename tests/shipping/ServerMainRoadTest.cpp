// The main road on both engines in one run: the demo database on the table files and on the
// test's private PostgreSQL, the module started on each with the remote server type, "Finden"
// by number and by date, then the found rows output through the list dialog as a PDF (written
// by the output program the module starts) and as a CSV file. Everything the user gets is the
// same: the rows, the CSV byte for byte, the spooled list job and what a reader sees of the PDF.
#include "ModuleFormDriver.h"
#include "ShippingTestSupport.h"
#include "SpoolTablesOpen.h"

#include "controls/edits/ChoiceEdit.h"
#include "platform/desktop/PrinterSource.h"
#include "platform/files/Process.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "settings/Settings.h"
#include "shipping/DemoDatabase.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridPrinter.h"
#include "shipping/MainForm.h"
#include "shipping/OutputPrograms.h"
#include "shipping/PrinterList.h"
#include "support/DialogDriver.h"
#include "support/EnvScope.h"
#include "support/PdfWords.h"
#include "support/RecordingUi.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using shipping::TFMain001;
using testsupport::TempDir;

std::string readBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every text in `text` replaced by `by`.
std::string replaced(std::string text, const std::string &what, const std::string &by)
{
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

// The printer the printer list offers, so no system queue is asked.
class OnePrinter final : public platform::TPrinterSource
{
public:
    std::vector<std::string> PrinterNames() override { return {"Laser 1"}; }
    std::vector<std::string> BinNames(const std::string &) override { return {"Schacht 1"}; }
};

// What one engine's run gave the user.
struct RoadResult
{
    std::vector<std::string> byNumber; // the grid's rows, every field
    std::vector<std::string> byDate;
    std::vector<std::string> messages;
    std::string csv;
    std::string job; // the spooled PDF job: its SPOOL record and DET lines
    std::string pdfText;
    std::string pdfPages; // pdfinfo's page count and size
    std::string log;      // for failures
};

// One run of the module on a database folder, with a program folder of its own (spool, output
// program, PDF folder).
class ModuleRun final
{
public:
    ModuleRun(const std::string &database, const std::string &programFolder)
        : m_db(database)
        , m_program(programFolder)
        , m_programScope(programFolder)
    {
        shippingtest::createSpoolDatabase(m_program);
        for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"})
            std::filesystem::create_symlink(TARVO_OUTPUT_PATH, m_program + name);
        std::filesystem::create_directories(pdfFolder());
        std::ofstream(m_program + "KORVA.INI") << "[PDF]\r\nBackupDir=" << pdfFolder() << "\r\n";
        shipping::setProcessScopeForTests(m_program);
        shipping::setThisProgramPathForTests(m_program + "paketlisten");
        core::registerUiServices(&m_ui);
        m_saved = settings::Settings().UserPrinterDef;
    }
    ~ModuleRun()
    {
        if (m_form)
            m_form->close();
        m_form.reset();
        shipping::FreeExtSpooler();
        // The output program the module started ends with the run (it would idle for minutes).
        for (const platform::ProcessInfo &p : platform::listProcesses()) {
            for (const std::string &arg : p.arguments) {
                if (arg.rfind(m_program, 0) == 0 && arg.find(".EXE") != std::string::npos) {
                    platform::terminateProcess(p.pid, 5000);
                    break;
                }
            }
        }
        settings::Settings().UserPrinterDef = m_saved;
        core::registerUiServices(nullptr);
        shipping::setThisProgramPathForTests({});
        shipping::setProcessScopeForTests({});
    }
    ModuleRun(const ModuleRun &) = delete;
    ModuleRun &operator=(const ModuleRun &) = delete;

    // Starts the module as the suite does, with the remote server type; true once started.
    bool start()
    {
        m_args = std::make_unique<shippingtest::CommandLineScope>(
            std::vector<std::string>{m_db, "2", "12413"});
        m_form = shipping::CreateModuleForm<TFMain001>();
        return shippingtest::showAndAwaitStart(*m_form) && m_form->StartWorkDone();
    }

    // "Finden" with the bounds; the grid's rows once the search has ended.
    std::vector<std::string> find(const std::string &first, const std::string &last)
    {
        if (!shippingtest::clickFinden(*m_form, first, last))
            return {"the search did not end"};
        return shippingtest::gridRows(*m_form);
    }

    // "Drucken" in the list dialog with "Ausgabe in PDF-Datei" and "Als CSV(Excel)
    // exportieren": the module spools the PDF job, waits for the output program's file and
    // asks where the CSV file goes.
    void output(RoadResult &result)
    {
        settings::TUserPrinterDef &workstation = settings::Settings().UserPrinterDef;
        workstation.PdfBackupDir = pdfFolder();
        workstation.ListCopies = 1;
        workstation.UsePrinterDialog = false;
        shipping::ExtSpooler().setPrinterListForTests(&m_printers);
        const std::string csv = m_program + "paketliste.csv";
        {
            QObject watch;
            testsupport::whenShown<shipping::TFGridPrinterClass>(
                [](auto &dialog) {
                    dialog.checkprint->setChecked(false);
                    dialog.checkPDF->setChecked(true);
                    dialog.checkPDFOpen->setChecked(false);
                    dialog.checkCSV->setChecked(true);
                    dialog.checkCSVOpen->setChecked(false);
                    dialog.Fgo->Click();
                },
                &watch);
            testsupport::answerFileDialog(csv, &watch);
            m_form->fprint->Click();
        }
        result.messages = m_ui.messages;
        result.csv = readBytes(csv);

        // The job is done once the output program has marked it (PRIO 0).
        SpoolTablesOpen files(m_program + "SPOOLER/");
        const bool done = testsupport::waitFor([&files] {
            files.spool.refresh();
            files.spool.first();
            return !files.spool.isEmpty() && files.spool.fieldByName("PRIO").asInteger() == 0;
        });
        result.log = readBytes(m_program + "output.log");
        if (!done) {
            result.job = "the PDF job was not output";
            return;
        }
        for (files.spool.first(); !files.spool.eof(); files.spool.next())
            result.job += record(files.spool) + "\n";
        for (files.det.first(); !files.det.eof(); files.det.next())
            result.job += record(files.det) + "\n";
        result.job = replaced(result.job, m_program, "<Programmordner>/");

        for (const auto &entry : std::filesystem::recursive_directory_iterator(pdfFolder())) {
            if (!entry.is_regular_file())
                continue;
            const std::string pdf = entry.path().string();
            result.pdfText += testsupport::pdfText(pdf);
            for (const std::string &line : lines(testsupport::pdfInfo(pdf)))
                if (line.rfind("Pages:", 0) == 0 || line.rfind("Page size:", 0) == 0)
                    result.pdfPages += line + "\n";
        }
    }

private:
    std::string pdfFolder() const { return m_program + "PDF/"; }

    static std::string record(platform::DbTable &table)
    {
        std::string text;
        for (int i = 0; i < table.fieldCount(); ++i) {
            const platform::DataSetField &f = table.field(i);
            text += f.fieldName() + "=" + (f.isBlob() ? f.asBytes() : f.asString()) + "|";
        }
        return text;
    }
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> all;
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start))
            all.push_back(text.substr(start, end - start));
        return all;
    }

    std::string m_db;
    std::string m_program;
    testsupport::ProgramDirScope m_programScope;
    testsupport::EnvScope m_autoAnswer{"TARVO_AUTO_ANSWER", "yes"};
    testsupport::EnvScope m_outputLog{"TARVO_OUTPUT_LOG", m_program + "output.log"};
    testsupport::RecordingUi m_ui;
    shipping::TXPrinters m_printers{std::make_shared<OnePrinter>()};
    settings::TUserPrinterDef m_saved;
    std::unique_ptr<shippingtest::CommandLineScope> m_args;
    std::unique_ptr<TFMain001> m_form;
};

class ServerMainRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        server = testsupport::sharedPostgres(&why);
        ASSERT_NE(server, nullptr) << why;
        ASSERT_TRUE(server->reset());
        // One day for both databases and both runs: the demo dates its documents from today,
        // and the list's header names the time of the output.
        platform::Clock::setFixed(platform::EncodeDate(2026, 11, 20) + (9 * 60 + 15) / 1440.0);
    }
    void TearDown() override { platform::Clock::reset(); }

    // The module on `database` (named "Firma" on both engines: the list names the folder).
    RoadResult drive(const std::string &database, const std::string &programFolder)
    {
        RoadResult result;
        ModuleRun run(database, programFolder);
        if (!run.start()) {
            result.byNumber = {"the module did not start"};
            return result;
        }
        result.byNumber = run.find("7001", "7010");
        const double today = platform::Clock::today();
        result.byDate = run.find(platform::DateToStr(today - 30), platform::DateToStr(today));
        run.output(result);
        return result;
    }

    testsupport::PrivatePostgres *server = nullptr;
    TempDir files;
    TempDir remote;
    TempDir filesProgram;
    TempDir remoteProgram;
};

TEST_F(ServerMainRoad, RowsCsvAndListPdfAreTheSameOnTheServerAsOnTheFiles)
{
    const std::string onFiles = files.path() + "Firma/";
    const std::string onServer = remote.path() + "Firma/";
    shipping::DemoDatabase::Create(onFiles);
    shipping::DemoDatabase::Create(onServer, server->uri());
    ASSERT_TRUE(std::filesystem::exists(onServer + "DBSERVER.INI"));
    ASSERT_FALSE(std::filesystem::exists(onServer + "Auftraege.ADT"));

    const RoadResult a = drive(onFiles, filesProgram.path());
    const RoadResult b = drive(onServer, remoteProgram.path());

    // The files' run is what the user expects: rows of both searches, one message (where the
    // PDF goes), a CSV with a line per row, a PDF with the rows' numbers.
    ASSERT_GT(a.byNumber.size(), 3u) << a.byNumber.front();
    ASSERT_GT(a.byDate.size(), a.byNumber.size() / 2);
    EXPECT_NE(a.byDate, a.byNumber);
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_NE(a.messages[0].find("Eine PDF-Datei wird unter folgenden Namen erzeugt"),
              std::string::npos)
        << a.messages[0];
    EXPECT_EQ(std::count(a.csv.begin(), a.csv.end(), '\n'),
              static_cast<std::ptrdiff_t>(a.byDate.size() + 1));
    EXPECT_NE(a.pdfText.find("Seite 1 von 1"), std::string::npos) << a.pdfText << a.log;
    EXPECT_NE(a.pdfPages.find("Pages:"), std::string::npos) << a.log;

    // The server's run gives the same, byte for byte where the user gets bytes.
    EXPECT_EQ(b.byNumber, a.byNumber);
    EXPECT_EQ(b.byDate, a.byDate);
    EXPECT_EQ(replaced(b.messages.at(0), remoteProgram.path(), filesProgram.path()), a.messages[0]);
    EXPECT_EQ(b.csv, a.csv);
    EXPECT_EQ(b.job, a.job);
    EXPECT_EQ(b.pdfText, a.pdfText) << b.log;
    EXPECT_EQ(b.pdfPages, a.pdfPages);
}

} // namespace
