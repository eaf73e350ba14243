// A second process on the suite's tables, for the tests: appends a record or counts them.
//   table_peer <folder> <table> append <field> <value> <busy timeout ms>
//   table_peer <folder> <table> count

#include "platform/tables/DataSet.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    try {
        // The remote server type: a folder whose "DBSERVER.INI" names a server is used there.
        platform::DbConnection conn(argv[1], platform::ServerType::Remote);
        const std::string command = argv[3];
        if (command == "append" && argc >= 7)
            conn.setBusyTimeout(std::atoi(argv[6]));
        conn.connect();
        platform::DbTable table(&conn, argv[2]);
        table.open();
        if (command == "append" && argc >= 7) {
            table.append();
            table.fieldByName(argv[4]).setAsString(argv[5]);
            table.post();
            std::printf("%lld\n", static_cast<long long>(table.fieldByName("ID").asInteger()));
        } else if (command == "count") {
            std::printf("%d\n", table.recordCount());
        } else {
            return 2;
        }
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return 0;
}
