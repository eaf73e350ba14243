#pragma once

#include "support/PrivatePostgres.h"

#include <libpq-fe.h>

#include <string>

namespace testsupport {

// A session of its own on a private server that holds a table locked (ACCESS EXCLUSIVE, in a
// transaction) until it ends or is released: every read of the table waits meanwhile.
class ServerTableLock final
{
public:
    ServerTableLock(const PrivatePostgres &server, const std::string &table)
        : m_conn(
            PQconnectdb(("host=" + server.folder().string() + " user=tarvo dbname=firma").c_str()))
    {
        // It waits for the reads already under way to end, never for ever.
        m_locked = run("SET lock_timeout = '30s'") && run("BEGIN")
                   && run("LOCK TABLE \"" + table + "\" IN ACCESS EXCLUSIVE MODE");
    }
    ~ServerTableLock() { PQfinish(m_conn); }
    ServerTableLock(const ServerTableLock &) = delete;
    ServerTableLock &operator=(const ServerTableLock &) = delete;

    bool locked() const { return m_locked; }
    // The waiting reads go on.
    void release()
    {
        if (m_locked)
            run("COMMIT");
        m_locked = false;
    }

private:
    bool run(const std::string &sql)
    {
        PGresult *r = PQexec(m_conn, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    PGconn *m_conn;
    bool m_locked = false;
};

} // namespace testsupport
