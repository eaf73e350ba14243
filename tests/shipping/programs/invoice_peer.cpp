// Test peer: a second workstation that writes an invoice into the database folder's order
// table, on the server the folder's "DBSERVER.INI" names (or its table files).
// Usage: invoice_peer <folder> <number> <customer id> <date dd.mm.yyyy>
// Prints the new record's ID; exit code 1 with the reason when the post fails.
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    try {
        platform::DbConnection conn(argv[1], platform::ServerType::Remote);
        conn.connect();
        platform::DbTable orders(&conn, "Auftraege");
        orders.open();
        orders.append();
        orders.fieldByName("ID_ORDER").setAsInteger(std::atoll(argv[2]));
        orders.fieldByName("POT").setAsInteger(1); // an invoice
        orders.fieldByName("STATUS").setAsInteger(2);
        orders.fieldByName("AdressID").setAsInteger(std::atoll(argv[3]));
        orders.fieldByName("DATE").setAsString(argv[4]);
        orders.post();
        std::printf("%lld\n", static_cast<long long>(orders.fieldByName("ID").asInteger()));
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return 0;
}
