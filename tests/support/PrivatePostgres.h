#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder,
// reachable only through a Unix socket in that folder (no TCP port), stopped by its pid. The
// server refuses to run as root, so under root it runs as the system's "postgres" user, which
// owns the folder. User "tarvo" logs in without password; user "kennwort" only with the
// password "geheim".
class PrivatePostgres final
{
public:
    PrivatePostgres() = default;
    // Only the process that started the server stops it (not a forked child that ends).
    ~PrivatePostgres()
    {
        if (::getpid() == m_owner)
            stop();
    }
    PrivatePostgres(const PrivatePostgres &) = delete;
    PrivatePostgres &operator=(const PrivatePostgres &) = delete;

    // Empty when the server runs; otherwise why it does not (the test then fails).
    std::string start()
    {
        const std::string initdb = std::string(Bin) + "/initdb";
        if (::access(initdb.c_str(), X_OK) != 0)
            return "PostgreSQL 15 is not installed (Debian: postgresql, libpq-dev)";
        char pattern[] = "/tmp/tarvo-pg-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return "no temporary folder";
        m_dir = pattern;
        ::chmod(m_dir.c_str(), 0755);
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (pw == nullptr)
                return "no user postgres to run the server as";
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
            if (::chown(m_dir.c_str(), m_uid, m_gid) != 0)
                return "cannot hand the folder to user postgres";
        }
        const std::string data = (m_dir / "data").string();
        if (run({initdb,
                 "-D",
                 data,
                 "-U",
                 "tarvo",
                 "-A",
                 "trust",
                 "-E",
                 "UTF8",
                 "--locale=C",
                 "-N"},
                nullptr)
            != 0)
            return "initdb failed";
        // The password user is checked by password, everybody else is trusted.
        std::ofstream(m_dir / "data/pg_hba.conf", std::ios::trunc)
            << "local all kennwort scram-sha-256\nlocal all all trust\n";
        if (const std::string why = startServer(); !why.empty())
            return why;
        // One statement each: a database is never made inside a transaction.
        for (const char *statement : {"CREATE ROLE kennwort LOGIN PASSWORD 'geheim'",
                                      "CREATE DATABASE firma OWNER kennwort"}) {
            if (!sql("postgres", statement))
                return "the test database cannot be made";
        }
        return {};
    }

    // A libpq URI of a database on this server (without password).
    std::string uri(const std::string &database = "firma", const std::string &user = "tarvo") const
    {
        return "postgresql://" + user + "@/" + database + "?host=" + m_dir.string();
    }

    // Runs SQL as user tarvo; false when it fails.
    bool sql(const std::string &database, const std::string &text) const
    {
        const std::string info = "host=" + m_dir.string() + " user=tarvo dbname=" + database;
        PGconn *conn = PQconnectdb(info.c_str());
        bool ok = PQstatus(conn) == CONNECTION_OK;
        if (ok) {
            PGresult *r = PQexec(conn, text.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        PQfinish(conn);
        return ok;
    }

    // The server processes serving the connections of an application (by its name).
    std::vector<pid_t> backends(const std::string &application) const
    {
        const std::string info = "host=" + m_dir.string() + " user=tarvo dbname=postgres";
        PGconn *conn = PQconnectdb(info.c_str());
        std::vector<pid_t> pids;
        if (PQstatus(conn) == CONNECTION_OK) {
            const char *values[] = {application.c_str()};
            PGresult *r
                = PQexecParams(conn,
                               "SELECT pid FROM pg_stat_activity WHERE application_name = $1",
                               1,
                               nullptr,
                               values,
                               nullptr,
                               nullptr,
                               0);
            for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
                pids.push_back(static_cast<pid_t>(std::atoi(PQgetvalue(r, i, 0))));
            PQclear(r);
        }
        PQfinish(conn);
        return pids;
    }

    // Empties database "firma" for the next test.
    bool reset() const
    {
        return sql("firma",
                   "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public AUTHORIZATION "
                   "kennwort; GRANT ALL ON SCHEMA public TO PUBLIC");
    }

    // Stops the server (fast shutdown: open connections are ended) and waits for it.
    void stopServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGINT);
            ::kill(m_pid, SIGCONT); // a held server takes the signal too
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    // Holds the server's main process (SIGSTOP), as a server machine that hangs: new
    // connections are taken by the system but never answered; or lets it go on (SIGCONT).
    void hold(bool held) const
    {
        if (m_pid > 0)
            ::kill(m_pid, held ? SIGSTOP : SIGCONT);
    }

    // Starts the stopped server again on its data and waits until it accepts connections;
    // empty when it runs, otherwise why not.
    std::string restartServer() { return m_pid > 0 ? std::string() : startServer(); }

    const std::filesystem::path &folder() const { return m_dir; }

private:
    // Starts the server on the data folder and waits until it accepts connections; empty
    // when it does, otherwise why not.
    std::string startServer()
    {
        const std::string data = (m_dir / "data").string();
        if (run({std::string(Bin) + "/postgres",
                 "-D",
                 data,
                 "-k",
                 m_dir.string(),
                 "-c",
                 "listen_addresses=",
                 "-c",
                 "fsync=off",
                 "-c",
                 "full_page_writes=off",
                 "-c",
                 "synchronous_commit=off",
                 "-c",
                 "max_connections=40"},
                &m_pid)
            != 0)
            return "postgres cannot be started";
        // The server takes a moment to accept connections; it reports it through PQping.
        const std::string info = "host=" + m_dir.string() + " user=tarvo dbname=postgres";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PQping(info.c_str()) != PQPING_OK) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return "postgres ended at its start";
            }
            if (std::chrono::steady_clock::now() > until)
                return "postgres does not accept connections";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    void stop()
    {
        stopServer();
        if (!m_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }

    // Runs the program as the server's user; with `started` it is left running.
    int run(const std::vector<std::string> &args, pid_t *started) const
    {
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0)
            return -1;
        if (pid == 0) {
            if (m_uid != 0) {
                ::setgroups(0, nullptr);
                if (::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)
                    ::_exit(126);
            }
            // A test program that dies takes its server with it (set after the user change,
            // which clears it).
            ::prctl(PR_SET_PDEATHSIG, SIGINT);
            // The server's output is of no use to the test; the errors show in its absence.
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            if (::chdir(m_dir.c_str()) != 0)
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (started != nullptr) {
            *started = pid;
            return 0;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static constexpr const char *Bin = "/usr/lib/postgresql/15/bin";
    std::filesystem::path m_dir;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    pid_t m_pid = 0;
    pid_t m_owner = ::getpid();
};

} // namespace testsupport
