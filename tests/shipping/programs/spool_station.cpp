// Test peer: the module on another workstation sharing the program folder (TARVO_PROGRAM_DIR)
// and its spool database.
// Usage: spool_station <mode> <name> <ready file> <go file>
//   start:  creates <ready file>, waits until <go file> exists, opens the spool database as the
//           module's start does and writes one print job (one line "<name>") in one
//           transaction. Exit code 0 when the database opened and the job was written, 3 when
//           the database was refused.
//   hold:   opens both spool tables and keeps them open, creates <ready file>, waits until
//           <go file> exists, then writes one finished job (PRIO 0) "<name>" through the
//           tables it kept open and reads it back from the files at the tables' paths. Exit
//           code 0 when it is there.
//   reopen: opens and closes both tables again and again, each time reading them, until
//           <go file> is removed; creates <ready file> after the first round. Exit code 0 when
//           every round found both tables whole, 3 at the first one that did not.
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "core/WorkerThreadPool.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/OutputPrograms.h"

#include "../SpoolTablesOpen.h"
#include "shipping/SpoolDatabase.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void touch(const std::string &file)
{
    if (FILE *f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
}

bool exists(const std::string &file)
{
    return ::access(file.c_str(), F_OK) == 0;
}

void waitFor(const std::string &file)
{
    while (!exists(file))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void addJob(platform::DbConnection &connection,
            platform::DbTable &spool,
            platform::DbTable &det,
            const std::string &name,
            int prio)
{
    platform::DbTransaction job(connection);
    spool.append();
    spool.fieldByName("PRIO").setAsInteger(prio);
    spool.fieldByName("COMPUTER").setAsString(name);
    spool.post();
    det.append();
    det.fieldByName("d1").setAsString(name);
    det.fieldByName("idmain").setAsInteger(spool.fieldByName("ID").asInteger());
    det.post();
    job.commit();
}

using Tables = SpoolTablesOpen;

bool hasJob(const std::string &folder, const std::string &name)
{
    Tables files(folder);
    return files.spool.locate("COMPUTER", name) && files.det.locate("d1", name);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    QCoreApplication app(argc, argv);
    const std::string mode = argv[1];
    const std::string name = argv[2];
    const std::string ready = argv[3];
    const std::string go = argv[4];
    // Output programs are looked for only in the shared folder, never among the machine's.
    shipping::setProcessScopeForTests(core::ProgramFolder());
    const std::string folder = core::SpoolerFolder();
    try {
        if (mode == "start") {
            core::TWorkerThreadPool pool(1, 5);
            touch(ready);
            waitFor(go);
            shipping::SpoolDatabase db(pool);
            if (!db.OpenSpoolDatabase(false))
                return 3;
            addJob(db.Connection(), db.Spool(), db.Det(), name, 2);
            pool.TerminateAll();
            return 0;
        }
        if (mode == "hold") {
            Tables held(folder);
            touch(ready);
            waitFor(go);
            addJob(held.connection, held.spool, held.det, name, 0);
            return hasJob(folder, name) ? 0 : 3;
        }
        if (mode == "reopen") {
            for (int round = 0; round == 0 || exists(go); ++round) {
                {
                    Tables files(folder);
                    if (files.spool.fieldCount() == 0 || files.det.fieldCount() == 0)
                        return 3;
                    files.spool.recordCount();
                    files.det.recordCount();
                }
                if (round == 0)
                    touch(ready);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "spool_station %s: %s\n", mode.c_str(), e.what());
        return 3;
    }
    return 2;
}
