// The real paketlisten-dbcopy moving a database folder to the test's private server: all or
// nothing, a rerun after a failure works, the copied table files move aside so a workstation
// started with the local server type fails visibly; and no password is ever taken, by the
// copy or by the demo writer.
#include "ModuleProcess.h"
#include "ShippingTestSupport.h"

#include "platform/tables/DbConnection.h"
#include "shipping/DemoDatabase.h"
#include "support/TableEngines.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs one of the tools to its end (a minute at most).
ToolRun runTool(const char *program, const QStringList &args)
{
    QProcess process;
    process.start(QString::fromUtf8(program), args);
    ToolRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

ToolRun runDbCopy(const std::string &folder, const std::string &uri)
{
    return runTool(TARVO_DBCOPY_PATH,
                   {QString::fromStdString(folder), QString::fromStdString(uri)});
}

const std::vector<std::string> kTables = {"Adressen", "Auftraege", "setup"};

// The demo's tables that the server holds.
std::vector<std::string> tablesOnServer(const std::string &uri)
{
    TempDir any;
    platform::DbConnection conn(any.path());
    conn.setServerConnection(uri);
    conn.connect();
    std::vector<std::string> found;
    for (const std::string &t : kTables)
        if (conn.tableExists(t))
            found.push_back(t);
    return found;
}

// The table files in a folder.
std::vector<std::string> tableFiles(const std::string &folder)
{
    std::vector<std::string> found;
    for (const std::string &t : kTables)
        if (std::filesystem::exists(folder + t + ".ADT"))
            found.push_back(t);
    return found;
}

class DbCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        server = testsupport::sharedPostgres(&why);
        ASSERT_NE(server, nullptr) << why;
        ASSERT_TRUE(server->reset());
        shippingtest::createSpoolDatabase(programDir.path());
        shipping::DemoDatabase::Create(folder.path());
    }

    // The module on the folder, unattended: its start line and its log.
    shippingtest::ModuleProcessRun startModule(const char *serverType, const std::string &bounds)
    {
        return shippingtest::runModuleProcess(
            {folder.path(), serverType, "12413", "0", "0", "0"},
            programDir.path(),
            {{bounds.empty() ? "TARVO_CLOSE_AFTER_START" : "TARVO_SEARCH_AFTER_START",
              bounds.empty() ? "1" : bounds}});
    }

    testsupport::PrivatePostgres *server = nullptr;
    TempDir folder;
    TempDir programDir;
};

// The server refuses the third table half-way (another object holds its name): the tables
// copied before it are gone again, the folder is as it was; once the name is free, the copy
// runs again and the module lists the same invoices from the server. The table files moved
// aside, a workstation started with the local server type ends its start with the reason.
TEST_F(DbCopy, ACopyThatFailsHalfWayLeavesNothingAndARerunSucceeds)
{
    const shippingtest::ModuleProcessRun onFiles = startModule("1", ";");
    ASSERT_TRUE(onFiles.finished) << onFiles.err;
    const std::vector<std::string> rows = onFiles.lines("[row] ");
    ASSERT_EQ(rows.size(), 16u) << onFiles.err;

    ASSERT_TRUE(server->sql("firma", "CREATE VIEW \"setup\" AS SELECT 1 AS x"));
    const ToolRun failed = runDbCopy(folder.path(), server->uri());
    ASSERT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_NE(failed.out.find("Auftraege: "), std::string::npos) << failed.out; // half-way
    EXPECT_NE(failed.err.find("Tabelle 'setup' anlegen"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("Nichts wurde kopiert"), std::string::npos) << failed.err;
    EXPECT_EQ(tablesOnServer(server->uri()), std::vector<std::string>{});
    EXPECT_EQ(tableFiles(folder.path()), kTables);
    EXPECT_EQ(tableFiles(folder.file("AUF_SERVER_KOPIERT/")), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(folder.file("DBSERVER.INI")));

    ASSERT_TRUE(server->sql("firma", "DROP VIEW \"setup\""));
    const ToolRun copied = runDbCopy(folder.path(), server->uri());
    ASSERT_TRUE(copied.finished);
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_NE(copied.out.find("Die kopierten Tabellendateien liegen jetzt in " + folder.path()
                              + "AUF_SERVER_KOPIERT/"),
              std::string::npos)
        << copied.out;
    EXPECT_EQ(tablesOnServer(server->uri()), kTables);
    EXPECT_EQ(tableFiles(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(tableFiles(folder.file("AUF_SERVER_KOPIERT/")), kTables);
    std::ifstream file(folder.file("DBSERVER.INI"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "[PostgreSQL]\r\nConnection=" + server->uri() + "\r\n");

    const shippingtest::ModuleProcessRun onServer = startModule("2", ";");
    ASSERT_TRUE(onServer.finished) << onServer.err;
    EXPECT_EQ(onServer.lines("[row] "), rows) << onServer.err;

    const shippingtest::ModuleProcessRun local = startModule("1", {});
    ASSERT_TRUE(local.finished) << local.err;
    EXPECT_TRUE(local.has("[start] connected=1 started=0")) << local.err;
    EXPECT_TRUE(local.has("setup.ADT")) << local.err;
    EXPECT_EQ(tableFiles(folder.path()), std::vector<std::string>{}); // none made empty
}

struct PasswordCase
{
    const char *name;
    std::string (*uri)(const testsupport::PrivatePostgres &server);
};

const PasswordCase kPasswordCases[] = {
    {"in the user part",
     [](const testsupport::PrivatePostgres &s) {
         return "postgresql://tarvo:xq7-geheim@" + s.uri().substr(19);
     }},
    {"as a parameter",
     [](const testsupport::PrivatePostgres &s) { return s.uri() + "&password=xq7-geheim"; }},
    {"in key and value form",
     [](const testsupport::PrivatePostgres &s) {
         return "host=" + s.folder().string() + " user=tarvo password=xq7-geheim dbname=firma";
     }},
};

// The test's user needs no password, so a copy that took the text would succeed: the text is
// refused first, nothing goes to the server, no file names it, and the password shows nowhere.
TEST_F(DbCopy, APasswordInTheConnectionIsRefusedByTheCopyAndTheDemoWriter)
{
    ASSERT_EQ(server->uri().substr(0, 19), "postgresql://tarvo@");
    for (const PasswordCase &c : kPasswordCases) {
        SCOPED_TRACE(c.name);
        const std::string uri = c.uri(*server);
        const ToolRun copy = runDbCopy(folder.path(), uri);
        ASSERT_TRUE(copy.finished);
        EXPECT_EQ(copy.exitCode, 1) << copy.out << copy.err;
        EXPECT_NE(copy.err.find("enth\xC3\xA4lt ein Kennwort"), std::string::npos) << copy.err;
        EXPECT_NE(copy.err.find("~/.pgpass"), std::string::npos) << copy.err;
        EXPECT_EQ((copy.out + copy.err).find("xq7-geheim"), std::string::npos)
            << copy.out << copy.err;
        EXPECT_FALSE(std::filesystem::exists(folder.file("DBSERVER.INI")));
        EXPECT_EQ(tableFiles(folder.path()), kTables);

        TempDir demo;
        const ToolRun writer = runTool(TARVO_DEMO_PATH,
                                       {QString::fromStdString(demo.path()),
                                        QStringLiteral("--server"),
                                        QString::fromStdString(uri)});
        ASSERT_TRUE(writer.finished);
        EXPECT_EQ(writer.exitCode, 1) << writer.out << writer.err;
        EXPECT_NE(writer.err.find("~/.pgpass"), std::string::npos) << writer.err;
        EXPECT_EQ((writer.out + writer.err).find("xq7-geheim"), std::string::npos)
            << writer.out << writer.err;
        EXPECT_FALSE(std::filesystem::exists(demo.file("DBSERVER.INI")));

        EXPECT_EQ(tablesOnServer(server->uri()), std::vector<std::string>{});
    }
}

} // namespace
