// The spool folder's two tables on a connection of their own, as a test or a peer program
// writes and reads jobs beside the module.
#pragma once

#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"

#include <string>

struct SpoolTablesOpen
{
    explicit SpoolTablesOpen(const std::string &folder)
        : connection(folder)
    {
        connection.connect();
        spool.setConnection(&connection);
        spool.setTableName("SPOOL");
        det.setConnection(&connection);
        det.setTableName("DET");
        spool.open();
        det.open();
    }
    platform::DbConnection connection;
    platform::DbTable spool;
    platform::DbTable det;
};
