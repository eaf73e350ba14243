// Test peer: another program writing the spool database at the same time.
// Usage: spool_writer <spool folder> <milliseconds> <job|exclusive|rebuild>
//   job:       writes one print job (a SPOOL record and three DET lines) in one transaction
//              and holds the transaction open for the given time before giving it PRIO 2.
//   exclusive: holds an exclusive lock on both tables for the given time.
//   rebuild:   deletes both tables' files and creates them anew, as a program outside the
//              suite's file layer does, which does not ask whether they are open (the
//              milliseconds are not used).
// Creates "<folder>writer.held" once the transaction is open, so the test knows when to go on.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/SpoolDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

void signalHeld(const std::string &folder)
{
    const std::string marker = folder + "writer.held";
    if (FILE *f = std::fopen(marker.c_str(), "w"))
        std::fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string folder = std::string(argv[1]);
    const int holdMs = std::atoi(argv[2]);
    try {
        if (std::strcmp(argv[3], "rebuild") == 0) {
            for (const char *name : {"DET.ADT", "SPOOL.ADT"}) {
                std::error_code ec;
                std::filesystem::remove(folder + name, ec);
                if (ec)
                    return 3;
            }
            shipping::CreateSpoolTables(folder, false);
            return 0;
        }
        platform::DbConnection connection(folder);
        connection.connect();
        platform::DbTable spool(&connection, "SPOOL");
        platform::DbTable det(&connection, "DET");
        spool.open();
        det.open();
        if (std::strcmp(argv[3], "exclusive") == 0) {
            if (sqlite3_exec(connection.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return 3;
            signalHeld(folder);
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            connection.commit();
            return 0;
        }
        platform::DbTransaction job(connection);
        spool.append();
        spool.fieldByName("PRIO").setAsInteger(0);
        spool.fieldByName("COMPUTER").setAsString("writer");
        spool.post();
        const std::int64_t id = spool.fieldByName("ID").asInteger();
        for (int line = 1; line <= 3; ++line) {
            det.append();
            det.fieldByName("d1").setAsString("Zeile " + std::to_string(line));
            det.fieldByName("idmain").setAsInteger(id);
            det.post();
        }
        signalHeld(folder);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        spool.edit();
        spool.fieldByName("PRIO").setAsInteger(2);
        spool.post();
        job.commit();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "spool_writer: %s\n", e.what());
        return 1;
    }
}
