// The module on a database server shared with another workstation, and a server that fails it
// while it works: a server that stops in the middle of a search, a read the server cancels at
// its time limit, a server that stops answering. Each stops the search with one German
// message, the grid keeps the rows that came, nothing hangs, and the next search lists
// everything again. A session the server ends between two reads is opened again and the
// search goes on.
// A post in flight when the server goes is wholly there afterwards or not at all. The server is
// one of these tests' own, so stopping it touches no other test.
#include "ModuleFormDriver.h"
#include "OrderFixture.h"
#include "ShippingTestSupport.h"

#include "controls/edits/ChoiceEdit.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "platform/tables/PgConnection.h"
#include "platform/text/Cp1252.h"
#include "shipping/ExtSpooler.h"
#include "shipping/MainForm.h"
#include "shipping/OutputPrograms.h"
#include "support/EnvScope.h"
#include "support/PrivatePostgres.h"
#include "support/RecordingUi.h"
#include "support/ServerTableLock.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using shipping::TFMain001;
using testsupport::PrivatePostgres;
using testsupport::TempDir;

constexpr int kInvoices = 10000;

using TableLock = testsupport::ServerTableLock;

// What a case does to the server at the search's first progress (or before the search), and
// how it is healed.
struct Scene
{
    PrivatePostgres &server;
    std::unique_ptr<TableLock> lock;
    std::vector<pid_t> held; // the module's server processes, stopped
};

struct SearchFault
{
    const char *name;
    bool (*cause)(Scene &scene); // false when the fault could not be brought about
    bool (*heal)(Scene &scene);
    const char *message; // words of the one message the search ends with
    // Brought about before the search: the search's first read meets it.
    bool beforeSearch = false;
};

const SearchFault kSearchFaults[] = {
    {"server stopped",
     [](Scene &s) {
         s.server.stopServer(); // waits for the server's exit
         return true;
     },
     [](Scene &s) { return s.server.restartServer().empty(); },
     "die Verbindung zum Datenbankserver ist abgebrochen"},
    // The search's snapshot ends with its session: the next search connects anew.
    {"session ended by the server",
     [](Scene &s) {
         // Waits until the module's session has ended.
         return s.server.sql("postgres",
                             "SELECT pg_terminate_backend(pid, 30000) FROM pg_stat_activity "
                             "WHERE application_name = 'paketlisten'");
     },
     [](Scene &) { return true; },
     "die Verbindung zum Datenbankserver ist abgebrochen"},
    // Before the search: a search reads in one snapshot, whose tables no other program can lock
    // while it runs (a lock waits for the search's end).
    {"read cancelled at the time limit",
     [](Scene &s) {
         s.lock = std::make_unique<TableLock>(s.server, "Auftraege");
         return s.lock->locked();
     },
     [](Scene &s) {
         s.lock.reset();
         return true;
     },
     "der Datenbankserver hat die Abfrage abgebrochen (Zeitlimit)",
     true},
    {"server stops answering",
     [](Scene &s) {
         // No answer and no word of it, as from a machine that stopped: only the program's
         // own limit (short here) ends the wait.
         platform::setServerAnswerLimitForTests(std::chrono::seconds(3));
         s.held = s.server.backends("paketlisten");
         for (const pid_t pid : s.held)
             ::kill(pid, SIGSTOP);
         return !s.held.empty();
     },
     [](Scene &s) {
         for (const pid_t pid : s.held)
             ::kill(pid, SIGCONT);
         platform::setServerAnswerLimitForTests(std::chrono::seconds(30));
         return true;
     },
     "der Datenbankserver antwortet nicht"},
};

class ServerModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<PrivatePostgres>();
        s_why = s_server->start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_why.empty()) << s_why;
        ASSERT_TRUE(s_server->restartServer().empty());
        ASSERT_TRUE(s_server->reset());
        core::registerUiServices(&ui);
        shipping::setProcessScopeForTests(programDir.path());
        shipping::setThisProgramPathForTests(programDir.file("paketlisten"));
        shippingtest::createSpoolDatabase(programDir.path());
        // The server ends any statement after 2 s: a read waiting for a lock is cancelled.
        std::ofstream(db.file("DBSERVER.INI")) << "[PostgreSQL]\nConnection=" << s_server->uri()
                                               << "&options=-c%20statement_timeout%3D2000\n";
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        shipping::FreeExtSpooler();
        shipping::setThisProgramPathForTests({});
        shipping::setProcessScopeForTests({});
        core::registerUiServices(nullptr);
    }

    // The settings, one customer and `kInvoices` invoices of it, 1000 and up.
    void writeDatabase()
    {
        testsupport::SuiteTable("setup")
            .autoInc("ID")
            .integer("Ident")
            .memo("MemoItem")
            .text("StringItem", 100)
            .blob("Logo")
            .index("IDENT", "Ident")
            .row({{"Ident", 1}, {"StringItem", "Testfirma"}})
            .create(db.path());
        shippingtest::AddressesTable()
            .row({{"Abt", "Muster GmbH"},
                  {"NName", "Muster"},
                  {"Strasse", "Hauptstr. 1"},
                  {"ADR_42_", "80331"},
                  {"Ort", "M\xFCnchen"},
                  {"ADR_43_", "D"}})
            .create(db.path());
        shippingtest::OrdersTable()
            .row({{"ID_ORDER", 1000},
                  {"POT", 1},
                  {"STATUS", 2},
                  {"OPEN_", 12.5},
                  {"AdressID", 1},
                  {"DATE", "03.11.2026"}})
            .create(db.path());
        ASSERT_TRUE(s_server->sql(
            "firma",
            "INSERT INTO \"Auftraege\" (\"ID_ORDER\", \"POT\", \"STATUS\", \"OPEN_\", "
            "\"AdressID\", \"DATE\") SELECT \"ID_ORDER\" + g, \"POT\", \"STATUS\", \"OPEN_\", "
            "\"AdressID\", \"DATE\" FROM \"Auftraege\", generate_series(1, "
                + std::to_string(kInvoices - 1) + ") g"));
    }

    // Starts the module on the folder with the remote server type.
    void start()
    {
        // The old scope's end resets the command line: it goes before the new one is made.
        args.reset();
        args = std::make_unique<shippingtest::CommandLineScope>(
            std::vector<std::string>{db.path(), "2", "12413"});
        form = shipping::CreateModuleForm<TFMain001>();
        ASSERT_TRUE(shippingtest::showAndAwaitStart(*form));
        ASSERT_TRUE(form->StartWorkDone());
    }

    // "Finden" over all numbers; false when the search did not end.
    bool find() { return shippingtest::clickFinden(*form, {}, {}); }

    // Another workstation posts an invoice of customer 1 (a process of its own); its exit
    // code, and what it printed in `out`.
    int postFromAnotherProcess(int number, std::string &out)
    {
        QProcess peer;
        peer.start(QString::fromStdString(testsupport::testProgramDir() + "invoice_peer"),
                   {QString::fromStdString(db.path()),
                    QString::number(number),
                    QStringLiteral("1"),
                    QStringLiteral("04.11.2026")});
        if (!peer.waitForFinished(60000)) {
            peer.kill();
            peer.waitForFinished();
            return -1;
        }
        out = peer.readAllStandardOutput().toStdString();
        return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    }

    std::vector<std::string> numbers()
    {
        std::vector<std::string> values;
        platform::MemTable &km = form->KM();
        for (km.first(); !km.eof(); km.next())
            values.push_back(km.fieldByName("ID_ORDER").asString() + " "
                             + km.fieldByName("ADRESSORT").asString());
        return values;
    }

    // The grid's rows with every field.
    std::vector<std::string> wholeRows() { return shippingtest::gridRows(*form); }

    static std::unique_ptr<PrivatePostgres> s_server;
    static std::string s_why;
    testsupport::RecordingUi ui;
    TempDir db;
    TempDir programDir;
    testsupport::ProgramDirScope programScope{programDir.path()};
    std::unique_ptr<shippingtest::CommandLineScope> args;
    std::unique_ptr<TFMain001> form;
};

std::unique_ptr<PrivatePostgres> ServerModule::s_server;
std::string ServerModule::s_why;

// Two workstations on one server: an invoice another process posts while the module's search
// walks the orders is not listed by that search, which lists the invoices as they stood at its
// start, but by the next; one posted between two searches by the next, without a new start.
TEST_F(ServerModule, InvoicesAnotherProcessPostsAreListedByTheNextSearch)
{
    writeDatabase();
    start();
    const int beyond = 1000 + kInvoices + 1; // after every number walked so far
    int during = -1;
    std::string out;
    const auto hook
        = QObject::connect(form->PG, &QProgressBar::valueChanged, form.get(), [&](int value) {
              if (value > 1 && during < 0)
                  during = postFromAnotherProcess(beyond, out);
          });
    ASSERT_TRUE(find()) << "the search hangs";
    QObject::disconnect(hook);
    ASSERT_EQ(during, 0) << out;
    std::vector<std::string> rows = numbers();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInvoices));
    EXPECT_EQ(rows.back(), std::to_string(1000 + kInvoices - 1) + " M\xFCnchen");

    ASSERT_TRUE(find()) << "the search hangs";
    rows = numbers();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInvoices + 1));
    EXPECT_EQ(rows.back(), std::to_string(beyond) + " M\xFCnchen");

    ASSERT_EQ(postFromAnotherProcess(999, out), 0) << out;
    ASSERT_TRUE(find()) << "the search hangs";
    rows = numbers();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInvoices + 2));
    EXPECT_EQ(rows.front(), "999 M\xFCnchen");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// What an office's server meets: a customer another program wrote with characters
// Windows-1252 lacks, an administrator who made the order date a timestamp, a nightly restart
// between two searches of one module. The module starts, the date search lists every invoice
// with its date and the city with the table files' stand-in, and the search after the restart
// lists the same rows without a message.
TEST_F(ServerModule, AForeignCityATimestampDateAndARestartBetweenSearchesListTheRows)
{
    writeDatabase();
    ASSERT_TRUE(
        s_server->sql("firma",
                      "UPDATE \"Adressen\" SET \"Ort\" = '\xC5\x81\xC3\xB3"
                      "d\xC5\xBA'; ALTER TABLE \"Auftraege\" ALTER \"DATE\" TYPE "
                      "timestamp USING timestamp '1899-12-30' + \"DATE\" * interval '1 day'"));
    start();
    ASSERT_TRUE(shippingtest::clickFinden(*form, "03.11.2026", "04.11.2026")) << "the search hangs";
    const std::vector<std::string> rows = wholeRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kInvoices));
    EXPECT_NE(rows.front().find("=?\xF3"
                                "d?|"),
              std::string::npos)
        << rows.front();
    EXPECT_NE(rows.front().find("=03.11.2026|"), std::string::npos) << rows.front();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();

    s_server->stopServer();
    ASSERT_TRUE(s_server->restartServer().empty());
    ASSERT_TRUE(shippingtest::clickFinden(*form, "03.11.2026", "04.11.2026")) << "the search hangs";
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(wholeRows(), rows);
}

// The fault comes between two chunks of the search, when the bar moves for the first time
// (rows have come by then); the search ends with the message, and the next one, after the
// fault is healed, connects again and lists every invoice.
TEST_F(ServerModule, AFaultInASearchStopsItKeepsTheRowsAndTheNextSearchListsAll)
{
    writeDatabase();
    for (const SearchFault &c : kSearchFaults) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        start();
        Scene scene{*s_server, nullptr, {}};
        int rowsAtFault = -1;
        bool caused = false;
        if (c.beforeSearch) {
            rowsAtFault = 0;
            caused = c.cause(scene);
        }
        const auto hook
            = QObject::connect(form->PG, &QProgressBar::valueChanged, form.get(), [&](int value) {
                  if (value <= 1 || rowsAtFault >= 0)
                      return;
                  rowsAtFault = form->KM().recordCount();
                  caused = c.cause(scene);
              });
        ASSERT_TRUE(find()) << "the search hangs";
        QObject::disconnect(hook);
        ASSERT_TRUE(caused);
        ASSERT_GT(rowsAtFault, c.beforeSearch ? -1 : 0);
        ASSERT_LT(rowsAtFault, kInvoices);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.message), std::string::npos) << ui.messages[0];
        const std::vector<std::string> kept = wholeRows();
        EXPECT_GE(static_cast<int>(kept.size()), rowsAtFault);
        ASSERT_LT(static_cast<int>(kept.size()), kInvoices);

        ASSERT_TRUE(c.heal(scene));
        ASSERT_TRUE(find()) << "the search hangs";
        EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back();
        EXPECT_EQ(numbers().front(), "1000 M\xFCnchen");
        const std::vector<std::string> all = wholeRows();
        ASSERT_EQ(all.size(), static_cast<std::size_t>(kInvoices));
        // The rows kept are the list's first rows, whole.
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.begin()));
        form->close();
        form.reset();
        shipping::FreeExtSpooler();
    }
}

// Another program holds the order table locked, so the search waits for the server. The window
// stays alive meanwhile: the bar shows, "Finden" reads "Abbrechen", input other than Esc and
// that button is kept away. Esc or a click on "Abbrechen" ends the search without a message,
// and the next "Finden" lists every invoice.
TEST_F(ServerModule, EscOrAbbrechenEndsASearchThatWaitsForTheServer)
{
    writeDatabase();
    start();
    struct Case
    {
        const char *name;
        void (*end)(TFMain001 &form);
    };
    const Case cases[] = {
        {"Esc",
         [](TFMain001 &form) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(form.dcfirstnum, &esc);
         }},
        {"Abbrechen",
         [](TFMain001 &form) { testsupport::mouseClick(form.fgo, form.fgo->rect().center()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableLock lock(*s_server, "Auftraege");
        ASSERT_TRUE(lock.locked());
        bool acted = false;
        bool barShown = false;
        std::string caption;
        QString typed;
        // Asked again at every message pass until the module's read waits for the lock.
        std::function<void()> whileWaiting = [&] {
            const bool waits = s_server->sql(
                "postgres",
                "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_stat_activity WHERE application_name "
                "= 'paketlisten' AND wait_event_type = 'Lock') THEN RAISE 'none'; END IF; END $$");
            if (!waits) {
                QMetaObject::invokeMethod(form.get(), whileWaiting, Qt::QueuedConnection);
                return;
            }
            acted = true;
            barShown = form->PG->isVisible();
            caption = form->fgo->Caption();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(form->dcfirstnum, &key);
            typed = form->dcfirstnum->text();
            c.end(*form);
        };
        QMetaObject::invokeMethod(form.get(), whileWaiting, Qt::QueuedConnection);
        ASSERT_TRUE(find()) << "the search hangs";
        ASSERT_TRUE(acted);
        EXPECT_TRUE(barShown);
        EXPECT_EQ(caption, "Abbrechen");
        EXPECT_EQ(typed, QStringLiteral("0")); // the bounds as read, untouched
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        EXPECT_TRUE(numbers().empty());
        EXPECT_EQ(form->fgo->Caption(), "Finden");
        EXPECT_FALSE(form->PG->isVisible());

        lock.release();
        ASSERT_TRUE(find()) << "the search hangs";
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        EXPECT_EQ(numbers().size(), static_cast<std::size_t>(kInvoices));
    }
}

// Posts on the server when it stops: a post made before is there afterwards; the posts of a
// transaction still open are none of them there, and the failing post says why in German.
// The connection serves again once the server is back.
TEST_F(ServerModule, APostInFlightWhenTheServerGoesIsWhollyThereOrNotAtAll)
{
    writeDatabase();
    platform::DbConnection conn(db.path(), platform::ServerType::Remote);
    conn.connect();
    platform::DbTable orders(&conn, "Auftraege");
    orders.open();
    const auto add = [&orders](int number) {
        orders.append();
        orders.fieldByName("ID_ORDER").setAsInteger(number);
        orders.fieldByName("POT").setAsInteger(1);
        orders.post();
    };
    add(90000);
    std::string message;
    try {
        platform::DbTransaction job(conn);
        for (int number = 90001; number <= 90003; ++number)
            add(number);
        s_server->stopServer();
        add(90004);
        job.commit();
    } catch (const platform::DatabaseError &e) {
        message = e.what();
    }
    EXPECT_NE(message.find("die Verbindung zum Datenbankserver ist abgebrochen"), std::string::npos)
        << message;
    orders.cancel();

    ASSERT_TRUE(s_server->restartServer().empty());
    orders.close();
    orders.setIndexName("ID_ORDER");
    orders.open();
    EXPECT_EQ(orders.recordCount(), kInvoices + 1);
    orders.last();
    EXPECT_EQ(orders.fieldByName("ID_ORDER").asInteger(), 90000);
}

} // namespace
