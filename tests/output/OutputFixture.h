/*
 * Gives tests of the output program a complete workstation in a temporary folder, with helpers to
 * drive it. SetUp() links the program, points the shared settings at the folder, writes the
 * module's database and attaches a spooler to it. A test then writes jobs with spoolList(), starts
 * the program with startProgram() and follows the outcome through prioOf(), log() and the PDF
 * helpers. TearDown() ends programs still running and puts the settings back, so a test class that
 * overrides either method must call this one too.
 */
#pragma once

#include "core/BlobCompression.h"
#include "platform/files/Process.h"
#include "platform/files/Stream.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/MemTable.h"
#include "settings/Settings.h"
#include "shipping/ExtSpooler.h"
#include "shipping/OutputColumns.h"
#include "shipping/SpoolFixture.h"
#include "shipping/StationIdentity.h"
#include "support/PdfWords.h"
#include "support/SuiteTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace outputtest {

// A program folder with the output program linked in under both names, the workstation's
// PDF folder, the module's database with its layouts and the module's spooler, as the module
// holds it; the program's log lines and message boxes go to a file.
class OutputFixture : public spooltest::SpoolFixture
{
protected:
    // The grid's columns the next jobs are written with.
    std::vector<shipping::TOutputColumn> m_columns = columns();

    void SetUp() override
    {
        SpoolFixture::SetUp();
        for (const char *name : {"ZAPR1.EXE", "ZAPR2.EXE"})
            std::filesystem::create_symlink(TARVO_OUTPUT_PATH, dir.file(name));
        ::setenv("TARVO_OUTPUT_LOG", logFile().c_str(), 1);
        ::setenv("TARVO_AUTO_ANSWER", "yes", 1);
        ::setenv("TARVO_OUTPUT_IDLE_SECONDS", "300", 1);
        // `ws` below refers straight into the shared settings, so the old values must be copied
        // before the first change or TearDown() would have nothing to restore.
        m_saved = settings::Settings().UserPrinterDef;
        m_savedShortName = settings::Settings().DatabaseShortName;
        settings::TUserPrinterDef &ws = settings::Settings().UserPrinterDef;
        ws.PdfBackupDir = pdfFolder();
        ws.UsePrinterDialog = false;
        ws.ListCopies = 1;
        settings::Settings().DatabaseShortName = "Firma";
        std::filesystem::create_directories(pdfFolder());
        std::ofstream(dir.file("KORVA.INI")) << "[PDF]\r\nBackupDir=" << pdfFolder() << "\r\n";

        const std::string moduleFolder = dir.path() + "DB/";
        std::filesystem::create_directories(moduleFolder);
        // Row 31 gets its blob through CompressStream(), row 32 gets plain lines, so the two rows
        // hold their layouts in different forms.
        platform::MemoryStream plain("REPORT");
        platform::MemoryStream packed;
        core::CompressStream(plain, packed);
        testsupport::SuiteTable("setup")
            .integer("Ident")
            .text("stringItem", 100)
            .memo("MemoItem")
            .blob("logo")
            .index("IDENT", "Ident")
            .row({{"Ident", 31}, {"logo", testsupport::Cell::bytes(packed.bytes())}})
            .row({{"Ident", 32}, {"logo", testsupport::Cell::bytes(layoutLines())}})
            .create(moduleFolder);
        module = std::make_unique<platform::DbConnection>(moduleFolder);
        module->connect();
        spooler = std::make_unique<shipping::TExtSpooler>();
        spooler->AttachDatabase(module.get());
    }

    // TARVO_STATION_IDENTITY is removed here although SetUp() does not set it, so a test may set
    // it without passing it on to the next one. The variables are deleted, not put back to earlier
    // values.
    void TearDown() override
    {
        // The spooler goes before the connection, which it was given as a bare pointer and does
        // not own.
        spooler.reset();
        module.reset();
        endPrograms();
        settings::Settings().UserPrinterDef = m_saved;
        settings::Settings().DatabaseShortName = m_savedShortName;
        ::unsetenv("TARVO_OUTPUT_LOG");
        ::unsetenv("TARVO_AUTO_ANSWER");
        ::unsetenv("TARVO_OUTPUT_IDLE_SECONDS");
        ::unsetenv("TARVO_STATION_IDENTITY");
        SpoolFixture::TearDown();
    }

    // The output programs started from this program folder (by their links).
    std::vector<int> programs() const
    {
        std::vector<int> pids;
        for (const platform::ProcessInfo &p : platform::listProcesses()) {
            for (const std::string &arg : p.arguments) {
                // rfind() with position 0 can match only at the start, so this is a prefix test: a
                // link in this folder counts, a program of the same name elsewhere does not. The
                // break keeps a process with two matching arguments from being listed twice.
                if (arg.rfind(dir.path(), 0) == 0 && arg.find(".EXE") != std::string::npos) {
                    pids.push_back(p.pid);
                    break;
                }
            }
        }
        return pids;
    }
    void endPrograms()
    {
        for (const int pid : programs())
            platform::terminateProcess(pid, 5000);
    }
    // Starts the program as the module does: its link, no arguments.
    int startProgram(const std::string &name = "ZAPR1.EXE")
    {
        return platform::spawnProcess({dir.file(name)});
    }

    std::string pdfFolder() const { return dir.path() + "PDF/"; }
    std::string logFile() const { return dir.path() + "output.log"; }
    std::string log() const
    {
        // Reads the file afresh on each call, so a test can poll it while the program runs.
        // Without a file the result is empty text.
        std::ifstream in(logFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int occurrences(const std::string &text, const std::string &what)
    {
        int n = 0;
        // The search goes on behind each hit, so overlapping ones are not counted: "aa" is found
        // twice in "aaaa". `what` must not be empty, as its length is what moves the search on.
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + what.size()))
            ++n;
        return n;
    }

    // The layout lines: Liberation Sans 9 in black.
    static std::string layoutLines()
    {
        std::string text;
        for (int i = 0; i < 22; ++i) {
            if (i == 6)
                text += "Arial";
            else if (i == 19)
                text += "9";
            else if (i == 20)
                text += "clBlack";
            text += "\r\n";
        }
        return text;
    }

    // `count` rows: a number, a name and an amount each.
    static std::unique_ptr<platform::MemTable> rowsOf(int count, int nameLength = 0)
    {
        testsupport::SuiteTable table("KM");
        table.text("NR", 10).text("NAME", 400).text("BETRAG", 20);
        for (int i = 1; i <= count; ++i) {
            std::string name = "Kunde-" + std::to_string(i);
            // Pads or cuts to the exact length: with 10, Kunde-1 becomes Kunde-1xxx. With 0 the
            // name stays as it is.
            if (nameLength > 0)
                name.resize(static_cast<std::size_t>(nameLength), 'x');
            // Counting from 10001 keeps the numbers equally long up to row 89999, so a text search
            // for one does not also hit another, as R1 would in R10.
            table.row({{"NR", "R" + std::to_string(10000 + i)},
                       {"NAME", name},
                       {"BETRAG", std::to_string(i) + ",50"}});
        }
        return table.memTable();
    }

    static std::vector<shipping::TOutputColumn> columns()
    {
        return {{"NR", nullptr, "Nummer", 80, 0, 0},
                {"NAME", nullptr, "Empf\xE4nger", 250, 0, 0},
                {"BETRAG", nullptr, "Betrag", 90, 1, 1}};
    }

    // Writes a list job through the module's spooler; with kind 560 a PDF job. The header
    // and footer are plain texts made RTF.
    shipping::TStandardTableSpoolResult spoolList(platform::DataSet &rows,
                                                  int kind,
                                                  bool landscape,
                                                  const std::string &header = "Kopf der Liste",
                                                  const std::string &footer = "Ende der Liste")
    {
        shipping::TSpoolGridRequest request;
        request.kind = kind;
        request.pdfMode
            = kind == shipping::JobKindListPdf ? shipping::PdfModeFile : shipping::PdfModeNone;
        request.landscape = landscape;
        // The counter tells the jobs of one test apart: the first is Paketlisten-Test-1, the next
        // Paketlisten-Test-2.
        request.printName = "Paketlisten-Test-" + std::to_string(++m_jobs);
        request.copies = 1;
        // The lambda holds references to this call's parameters, so the request must not be kept
        // beyond it.
        request.headerFooter = [&](shipping::TExtSpooler &s) {
            s.Spool().fieldByName("HTEXT").setAsBytes(rtf(header));
            s.Spool().fieldByName("FTEXT").setAsBytes(rtf(footer));
            s.Spool().fieldByName("Header").setAsBoolean(true);
            s.Spool().fieldByName("Footer").setAsBoolean(true);
        };
        // Lets a caller spool the same rows again after an earlier pass has moved the cursor.
        rows.first();
        shipping::TStandardTableSpoolResult result;
        spooler->SpoolDataGrid(rows, m_columns, request, result);
        return result;
    }
    static std::string rtf(const std::string &text)
    {
        // The text goes in unescaped, so a backslash or brace in it would act as RTF. \fs20 counts
        // half points, which makes 10-point type.
        return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + text + "\\par}";
    }

    // The PRIO of a job, -1 when it is gone.
    long long prioOf(std::int64_t id)
    {
        spooltest::SpoolFiles files(spoolFolder());
        // The filter must be in force before the row is read, so that isEmpty() tells whether this
        // one job is gone, whatever else the spool holds.
        files.spool.setFilter("ID=" + std::to_string(id));
        files.spool.setFiltered(true);
        files.spool.first();
        return files.spool.isEmpty() ? -1 : files.spool.fieldByName("PRIO").asInteger();
    }

    // The text of a PDF (pdftotext, layout kept) and its page boxes (pdfinfo).
    static std::string pdfText(const std::string &file) { return testsupport::pdfText(file); }
    static std::string pdfInfo(const std::string &file) { return testsupport::pdfInfo(file); }

    // Declared before `spooler` because members are destroyed in reverse order, which keeps the
    // connection alive longer than its user.
    std::unique_ptr<platform::DbConnection> module;
    std::unique_ptr<shipping::TExtSpooler> spooler;

private:
    settings::TUserPrinterDef m_saved;
    std::string m_savedShortName;
    int m_jobs = 0;
};

} // namespace outputtest
