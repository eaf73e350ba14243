// The real program on the database server: started with the remote server type on a folder
// whose "DBSERVER.INI" names the test's private PostgreSQL, it lists the same rows as on the
// table files; a server it cannot use ends the start with the reason in the log.
#include "ModuleProcess.h"
#include "ShippingTestSupport.h"

#include "platform/tables/DbConnection.h"
#include "shipping/DemoDatabase.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

struct ProgramRun : shippingtest::ModuleProcessRun
{
    std::vector<std::string> rows; // the "[row]" lines
};

// How a run meets the user: unattended (it closes once its start was handled, or searches),
// or as a user starts it, whose message boxes are answered and logged as "[box]" lines.
enum class Run { Unattended, Attended };

// Runs the module on `folder` with server type `server`; with `bounds` ("first;last") it
// searches once started and prints the rows, else, unattended, it closes once its start was
// handled.
ProgramRun runModule(const std::string &folder,
                     const std::string &server,
                     const std::string &programDir,
                     const std::string &bounds,
                     const std::string &password = {},
                     Run mode = Run::Unattended)
{
    std::vector<std::pair<std::string, std::string>> env;
    if (!bounds.empty())
        env.emplace_back("TARVO_SEARCH_AFTER_START", bounds);
    else if (mode == Run::Unattended)
        env.emplace_back("TARVO_CLOSE_AFTER_START", "1");
    if (!password.empty())
        env.emplace_back("PGPASSWORD", password);
    ProgramRun run;
    static_cast<shippingtest::ModuleProcessRun &>(run)
        = shippingtest::runModuleProcess({folder, server, "12413", "0", "0", "0"}, programDir, env);
    run.rows = run.lines("[row] ");
    return run;
}

class ServerStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shippingtest::createSpoolDatabase(programDir.path());
        std::string why;
        server = testsupport::sharedPostgres(&why);
        ASSERT_NE(server, nullptr) << why;
        ASSERT_TRUE(server->reset());
    }

    testsupport::PrivatePostgres *server = nullptr;
    TempDir programDir;
    TempDir files;
    TempDir remote;
};

// "Finden" by number and by date lists the same rows from the server as from the files.
TEST_F(ServerStart, TheDemoOnTheServerListsTheRowsOfTheDemoOnTheFiles)
{
    shipping::DemoDatabase::Create(files.path());
    shipping::DemoDatabase::Create(remote.path(), server->uri());
    ASSERT_TRUE(std::filesystem::exists(remote.file("DBSERVER.INI")));
    ASSERT_FALSE(std::filesystem::exists(remote.file("Auftraege.ADT")));
    for (const char *bounds : {";", "7001;7010", "01.01.2000;31.12.2099"}) {
        SCOPED_TRACE(bounds);
        const ProgramRun onFiles = runModule(files.path(), "2", programDir.path(), bounds);
        const ProgramRun onServer = runModule(remote.path(), "2", programDir.path(), bounds);
        ASSERT_TRUE(onFiles.finished && onServer.finished) << onServer.err;
        EXPECT_TRUE(onServer.has("[start] connected=1 started=1")) << onServer.err;
        EXPECT_FALSE(onFiles.rows.empty()) << onFiles.err;
        EXPECT_EQ(onServer.rows, onFiles.rows) << onServer.err;
    }
}

// What a case does to the test's other server (see otherServer) before the start.
enum class Other { None, Stopped, Held };

struct FaultCase
{
    const char *name;
    // The folder's connection text for the server at `socketFolder`.
    std::string (*connection)(const testsupport::PrivatePostgres &server);
    const char *password;
    const char *logged; // words of the reason in the log
    // The table dropped from the demo database on the server, or none (an empty database).
    const char *dropped = nullptr;
    const char *start = "[start] connected=0"; // how the start ended
    Other other = Other::None;
    // The folder's "DBSERVER.INI" as written by hand, "%s" standing for the connection; none:
    // as the suite writes it.
    const char *file = nullptr;
    // Also started as a user starts it: the reason in a message box.
    bool attended = false;
};

// A server of the test's own besides the shared one, which a case stops or holds, as an
// office machine where the server is down or hangs; nullptr when it cannot run (`why` says
// why).
testsupport::PrivatePostgres *otherServer(std::string *why = nullptr)
{
    static std::string failure;
    static const std::unique_ptr<testsupport::PrivatePostgres> server = [] {
        auto s = std::make_unique<testsupport::PrivatePostgres>();
        failure = s->start();
        return failure.empty() ? std::move(s) : nullptr;
    }();
    if (why != nullptr)
        *why = failure;
    return server.get();
}

std::string otherServerUri(const testsupport::PrivatePostgres &)
{
    return otherServer()->uri();
}

const FaultCase kFaults[] = {
    {"no server at that place",
     [](const testsupport::PrivatePostgres &) {
         return std::string("postgresql://tarvo@/firma?host=/nonexistent-socket-folder");
     },
     "",
     "Der Datenbankserver ist nicht erreichbar"},
    {"server stopped",
     otherServerUri,
     "",
     "Der Datenbankserver ist nicht erreichbar",
     nullptr,
     "[start] connected=0",
     Other::Stopped,
     nullptr,
     true},
    // libpq's connection time limit (10 s) ends the wait.
    {"server hangs",
     otherServerUri,
     "",
     "Der Datenbankserver antwortet nicht",
     nullptr,
     "[start] connected=0",
     Other::Held},
    {"no tables on the server",
     [](const testsupport::PrivatePostgres &s) { return s.uri(); },
     "",
     "Tabelle 'setup' fehlt auf dem Datenbankserver",
     nullptr,
     "[start] connected=1 started=0"},
    {"order table missing on the server",
     [](const testsupport::PrivatePostgres &s) { return s.uri(); },
     "",
     "Tabelle 'Auftraege' fehlt auf dem Datenbankserver",
     "Auftraege",
     "[start] connected=1 started=0",
     Other::None,
     nullptr,
     true},
    {"wrong password",
     [](const testsupport::PrivatePostgres &s) { return s.uri("firma", "kennwort"); },
     "xq7-verkehrt",
     "Benutzer oder Kennwort ist falsch",
     nullptr,
     "[start] connected=0",
     Other::None,
     nullptr,
     true},
    // A typo in the file never sends the module to the folder's table files.
    {"misspelt section in the file",
     [](const testsupport::PrivatePostgres &s) { return s.uri(); },
     "",
     "nennt keinen Datenbankserver",
     nullptr,
     "[start] connected=0",
     Other::None,
     "[PostgeSQL]\r\nConnection=%s\r\n",
     true},
    {"password in the file",
     [](const testsupport::PrivatePostgres &s) {
         return "postgresql://kennwort:xq7-verkehrt@" + s.uri().substr(19);
     },
     "xq7-verkehrt",
     "~/.pgpass",
     nullptr,
     "[start] connected=0",
     Other::None,
     // Written by hand: the program's own writer refuses it.
     "[PostgreSQL]\r\nConnection=%s\r\n"},
    {"missing database",
     [](const testsupport::PrivatePostgres &s) { return s.uri("fehlt"); },
     "",
     "Die Datenbank gibt es auf dem Datenbankserver nicht"},
};

// The start's failure path: the reason in the log (in German, never the password), the module
// closes at once, or after the connection's time limit when the server hangs. Started as a user
// starts it, the module shows the reason in one message box before it closes.
TEST_F(ServerStart, AServerItCannotUseEndsTheStartWithTheReason)
{
    for (const FaultCase &c : kFaults) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->reset());
        std::filesystem::remove(remote.file("DBSERVER.INI"));
        if (c.dropped) {
            shipping::DemoDatabase::Create(remote.path(), server->uri());
            ASSERT_TRUE(server->sql("firma", std::string("DROP TABLE \"") + c.dropped + "\""));
            std::filesystem::remove(remote.file("DBSERVER.INI"));
        }
        testsupport::PrivatePostgres *other = nullptr;
        if (c.other != Other::None) {
            std::string why;
            other = otherServer(&why);
            ASSERT_NE(other, nullptr) << why;
            ASSERT_TRUE(other->restartServer().empty());
            if (c.other == Other::Stopped)
                other->stopServer();
            else
                other->hold(true);
        }
        if (c.file == nullptr) {
            platform::DbConnection::writeServerFile(remote.path(), c.connection(*server));
        } else {
            // The folder holds table files, which a typo must not open instead.
            if (!std::filesystem::exists(remote.file("Auftraege.ADT")))
                shipping::DemoDatabase::Create(remote.path());
            std::string text = c.file;
            text.replace(text.find("%s"), 2, c.connection(*server));
            std::ofstream(remote.file("DBSERVER.INI"), std::ios::binary) << text;
        }
        std::vector<ProgramRun> runs
            = {runModule(remote.path(), "2", programDir.path(), {}, c.password)};
        if (c.attended)
            runs.push_back(
                runModule(remote.path(), "2", programDir.path(), {}, c.password, Run::Attended));
        if (other != nullptr)
            other->hold(false);
        for (const ProgramRun &run : runs) {
            ASSERT_TRUE(run.finished) << run.err;
            EXPECT_TRUE(run.has(c.logged)) << run.err;
            EXPECT_EQ(run.exitCode, 1) << run.err;
            if (*c.password) {
                EXPECT_FALSE(run.has(c.password)) << run.err;
            }
        }
        // Unattended: the reason in the log and how the start ended, no box.
        EXPECT_TRUE(runs[0].has(c.start)) << runs[0].err;
        EXPECT_TRUE(runs[0].lines("[box]").empty()) << runs[0].err;
        if (c.attended) {
            // As a user starts it: one box with the reason, then the module ends by itself.
            const std::vector<std::string> boxes = runs[1].lines("[box] info: ");
            ASSERT_EQ(boxes.size(), 1u) << runs[1].err;
            EXPECT_EQ(boxes[0].rfind("<B>Das Programm kann nicht gestartet werden:</B><BR>", 0), 0u)
                << boxes[0];
            EXPECT_NE(boxes[0].find(c.logged), std::string::npos) << boxes[0];
        }
    }
    // The local server type keeps to the folder's files whatever the folder's server file
    // says.
    const ProgramRun local = runModule(remote.path(), "1", programDir.path(), {});
    ASSERT_TRUE(local.finished) << local.err;
    EXPECT_TRUE(local.has("[start] connected=1 started=1")) << local.err;
    EXPECT_FALSE(local.has("Datenbankserver")) << local.err;
}

} // namespace
