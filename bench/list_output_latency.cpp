// The output program's answer time: from the last update of a PDF job of the module's own
// fifteen-column result list (ModuleList.h) of 1,000 rows (its PRIO, as the module's spooler
// gives it last) to the PDF's copy in "SPOOLER/PDFX/", which ends the module's wait (whose
// timer looks every 100 ms). The output program runs beside the
// benchmark, idle and waiting on the spool folder, as the module leaves it.
#include "BenchSupport.h"
#include "support/ModuleList.h"

#include "platform/files/Process.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/SpoolDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

benchsupport::TempFolder &folder()
{
    static benchsupport::TempFolder f;
    return f;
}

std::string spoolFolder()
{
    return folder().path() + "SPOOLER/";
}

// Writes a job of `rows` rows with PRIO 0 in one transaction; its ID.
std::int64_t writeJob(platform::DbConnection &c,
                      platform::DbTable &spool,
                      platform::DbTable &det,
                      const std::string &name,
                      int rows)
{
    return modulelist::writeSpoolJob(c, spool, det, rows, [&name](platform::DbTable &job) {
        job.fieldByName("COMPUTER").setAsString("Bench");
        job.fieldByName("PrintName").setAsString(name);
        job.fieldByName("X5").setAsString(" 0 Firma");
    });
}

void BM_PrioToPdfCopy(benchmark::State &state)
{
    platform::DbConnection connection(spoolFolder());
    connection.connect();
    platform::DbTable spool(&connection, "SPOOL");
    platform::DbTable det(&connection, "DET");
    spool.open();
    det.open();
    // Google Benchmark calls this once per repetition: the job names go on counting across
    // them, so no wait ends at a copy an earlier repetition left.
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = "Bench-" + std::to_string(++n);
        const std::int64_t id = writeJob(connection, spool, det, name, 1000);
        const std::string copy = spoolFolder() + "PDFX/" + name + ".PDF";
        spool.setFilter("ID=" + std::to_string(id));
        spool.setFiltered(true);
        spool.first();
        state.ResumeTiming();
        spool.edit();
        spool.fieldByName("PRIO").setAsInteger(560);
        spool.post();
        while (!std::filesystem::exists(copy))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.PauseTiming();
        spool.setFiltered(false);
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_PrioToPdfCopy, .repetitions = 5, .unit = benchmark::kMillisecond);

int g_program = 0;

} // namespace

int main(int argc, char **argv)
{
    ::setenv("TARVO_PROGRAM_DIR", folder().path().c_str(), 1);
    ::setenv("TARVO_STATION_IDENTITY", "Bench", 1);
    std::filesystem::create_directories(folder().path() + "PDF");
    std::filesystem::create_directories(spoolFolder() + "PDFX");
    std::ofstream(folder().path() + "KORVA.INI")
        << "[PDF]\r\nBackupDir=" << folder().path() << "PDF/\r\n";
    shipping::CreateSpoolTables(spoolFolder(), false);
    g_program = platform::spawnProcess({TARVO_OUTPUT_PATH});
    return benchsupport::runProgram(
        argc, argv, {.application = benchsupport::Application::Core, .finish = [] {
                         platform::terminateProcess(g_program, 5000);
                     }});
}
