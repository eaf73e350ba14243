/*
 * Runs TRootClass on real table files in a temporary folder and checks what it creates, opens,
 * reports and deletes. The class works through the platform connection, while a separate SQLite
 * handle seeds rows and reads back what is on disk, so a result doesn't rest on the class's own
 * view of its tables. A recording UI stands in for message boxes, and failures are judged by the
 * messages it collected. The deletion tests share one data set, made by creating the tables,
 * closing them, filling them from outside and opening them again.
 */
#include "shipping/RootClass.h"

#include "platform/ClassRegistry.h"
#include "platform/tables/DbConnection.h"
#include "platform/tables/DbTable.h"
#include "shipping/SpoolDatabase.h"
#include "support/CaseNames.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

// The suite's stock movements: a descendant names its tables.
class StockRoot final : public shipping::TRootClass
{
public:
    // Drops the name it is given, so whichever name a caller passes, the pair of tables is LAGER
    // and S_LAGER. The file names and SQL below depend on that.
    void SetRootName(const std::string &) override { TRootClass::SetRootName("LAGER"); }
};

// A second connection on one table file, as another program of the suite would open it.
class RawFile final
{
public:
    // Without SQLITE_OPEN_CREATE a missing file fails the check here; otherwise SQLite would make
    // an empty database and hide that the table was not created.
    explicit RawFile(const std::string &path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
            << path;
    }
    // SQLite hands out a handle even when most opens fail, so closing is needed in that case too;
    // closing a null handle does nothing.
    ~RawFile() { sqlite3_close(m_db); }
    RawFile(const RawFile &) = delete;
    RawFile &operator=(const RawFile &) = delete;

    void exec(const std::string &sql)
    {
        // SQLite allocates this text on failure and the caller must release it. It stays null on
        // success, which sqlite3_free accepts.
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Returns the first result column as text. NULL and empty text both come back as "", so a test
    // can't tell them apart through this helper.
    std::vector<std::string> column(const std::string &sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        // If the prepare failed, the statement is null and the first step returns an error code,
        // so the loop ends with an empty list. The text is copied because SQLite's pointer holds
        // only until the next step.
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            out.emplace_back(t ? t : "");
        }
        // An unfinalized statement would make sqlite3_close refuse to close the handle.
        sqlite3_finalize(st);
        return out;
    }
    // "name TYPE" of every column, in order.
    std::vector<std::string> columns(const std::string &table)
    {
        std::vector<std::string> out;
        sqlite3_stmt *st = nullptr;
        const std::string sql = "PRAGMA table_info(\"" + table + "\")";
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        // In a table_info row, column 1 is the name and column 2 the declared type. An unknown
        // table gives no rows, hence an empty list, not an error.
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                          + " " + reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        sqlite3_finalize(st);
        return out;
    }
    // "name(field)" with " UNIQUE" of every named index, sorted.
    std::vector<std::string> indexes(const std::string &table)
    {
        std::vector<std::string> out;
        // Indexes SQLite makes itself for constraints are named sqlite_..., and are left out so
        // that the list holds just those the table definition asked for.
        for (const std::string &name : column("SELECT name FROM pragma_index_list('" + table
                                              + "') WHERE name NOT LIKE 'sqlite_%'")) {
            const auto fields = column("SELECT name FROM pragma_index_info('" + name + "')");
            // The column name is quoted because UNIQUE is an SQL keyword.
            const auto unique = column("SELECT \"unique\" FROM pragma_index_list('" + table
                                       + "') WHERE name='" + name + "'");
            std::string entry = name + "(";
            for (std::size_t i = 0; i < fields.size(); ++i)
                entry += (i ? "," : "") + fields[i];
            entry += ")";
            if (!unique.empty() && unique.front() == "1")
                entry += " UNIQUE";
            out.push_back(entry);
        }
        // Sorts by byte value, capitals before small letters: "ADRESSIDF" comes before
        // "AdressName". The expected lists must be written in that order.
        std::sort(out.begin(), out.end());
        return out;
    }
    int count(const std::string &sql) { return std::stoi(column(sql).at(0)); }

private:
    sqlite3 *m_db = nullptr;
};

// Compared as a whole, so order and spelling count. SQLite keeps a declared type as written, which
// is why "MEMO TEXT" and "CHAR(100)" can be checked literally.
const std::vector<std::string> ExpectedMasterColumns = {
    "ID INTEGER",
    "ADRESSIDF INTEGER",
    "ADRESSIDC INTEGER",
    "ID_ORDER INTEGER",
    "ID_ORG_ORDER INTEGER",
    "DATE DATETIME",
    "OKDATE DATETIME",
    "INFO1 CHAR(100)",
    "INFO2 CHAR(100)",
    "INFO3 CHAR(100)",
    "INFO4 CHAR(100)",
    "INFO5 CHAR(100)",
    "CLOSED INTEGER",
    "MEM MEMO TEXT",
    "SMEM MEMO TEXT",
    "ARTMENGEIN DOUBLE",
    "ARTMENGECURRENT DOUBLE",
    "ARTMENGEOUT DOUBLE",
    "AdressName CHAR(100)",
    "Einheit CHAR(10)",
    "Bezeichnung1 CHAR(50)",
    "Bezeichnung2 CHAR(50)",
    "BestellNummer CHAR(50)",
    "Seriennummer CHAR(50)",
    "Artikelnummer CHAR(50)",
    "Einzelbetrag DOUBLE",
    "intern CHAR(10)",
    "ID_Artikel INTEGER",
    "Rabatt DOUBLE",
    "Steuer DOUBLE",
};

// ID_ORDER_M holds the ID of the master a detail belongs to; ID_ORDER is a separate field and
// doesn't link the two tables in these tests.
const std::vector<std::string> ExpectedDetailColumns = {
    "ID INTEGER",
    "ADRESSIDF INTEGER",
    "ADRESSIDC INTEGER",
    "ID_ORDER INTEGER",
    "ID_ORDER_M INTEGER",
    "INID INTEGER",
    "DATE DATETIME",
    "OKDATE DATETIME",
    "INFO CHAR(20)",
    "ARTMENGEOUT DOUBLE",
    "Bezeichnung1 CHAR(50)",
    "Seriennummer CHAR(50)",
    "Artikelnummer CHAR(50)",
};

class RootTables : public ::testing::Test
{
protected:
    // The UI object is a member of the fixture, so TearDown must unregister it before it is
    // destroyed.
    void SetUp() override { core::registerUiServices(&ui); }
    void TearDown() override { core::registerUiServices(nullptr); }

    std::string masterFile() const { return dir.file("LAGER.ADT"); }
    std::string detailFile() const { return dir.file("S_LAGER.ADT"); }

    // Masters 1..4: ID_ORDER 4711, 4711, 815, 4711 with CLOSED 0, 1, 0, 1; each with two
    // details, and one detail of a master that is gone.
    void fillTables()
    {
        {
            RawFile master(masterFile());
            master.exec("INSERT INTO LAGER (ID, ID_ORDER, ADRESSIDF, ADRESSIDC, ID_ORG_ORDER, "
                        "CLOSED) VALUES (1, 4711, 10, 20, 30, 0), (2, 4711, 11, 21, 31, 1), "
                        "(3, 815, 12, 22, 32, 0), (4, 4711, 13, 23, 33, 1)");
        }
        // The detail rows give no ID. The expected lists below rely on the IDs rising in the order
        // of insertion, since detailInfos() sorts by them.
        RawFile detail(detailFile());
        detail.exec("INSERT INTO S_LAGER (ID_ORDER_M, INFO) VALUES (1, 'a'), (1, 'b'), (2, 'c'), "
                    "(2, 'd'), (3, 'e'), (3, 'f'), (4, 'g'), (4, 'h'), (99, 'orphan')");
    }

    // Creates both tables, fills them as fillTables() does, then opens them through `root`.
    void openFilledRoot(StockRoot &root)
    {
        connection.connect();
        {
            // The creator goes out of scope before the rows are written, so the final Create()
            // meets existing, filled files and has to open them without making them anew.
            StockRoot creator;
            creator.Create(&connection);
        }
        fillTables();
        root.Create(&connection);
    }

    // Reads the file and not root.Master(), whose filter stays set after a deletion and would hide
    // the remaining rows.
    std::vector<std::string> masterIds()
    {
        RawFile master(masterFile());
        return master.column("SELECT ID FROM LAGER ORDER BY ID");
    }
    std::vector<std::string> detailInfos()
    {
        RawFile detail(detailFile());
        return detail.column("SELECT INFO FROM S_LAGER ORDER BY ID");
    }

    // Order matters: the connection is built from the folder's path, and members are destroyed in
    // reverse, so it goes before the folder is removed.
    TempDir dir;
    testsupport::RecordingUi ui;
    platform::DbConnection connection{dir.path()};
};

TEST_F(RootTables, MissingTablesAreCreatedWithEveryFieldAndIndexThenOpened)
{
    connection.connect();
    StockRoot root;
    root.Create(&connection);

    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_TRUE(root.Master()->active());
    EXPECT_TRUE(root.Detail()->active());
    // The second detail table is set to the same table name but left closed by Create().
    EXPECT_FALSE(root.Detail2()->active());
    EXPECT_EQ(root.Detail2()->tableName(), root.Detail()->tableName());
    EXPECT_EQ(root.Detail()->master(), root.Master());
    // Depth zero after at least one switch-on means the busy display was switched off as often as
    // it was switched on.
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_GT(ui.busyOnCalls, 0);

    RawFile master(masterFile());
    EXPECT_EQ(master.columns("LAGER"), ExpectedMasterColumns);
    EXPECT_EQ(master.indexes("LAGER"),
              (std::vector<std::string>{"ADRESSIDC(ADRESSIDC)",
                                        "ADRESSIDF(ADRESSIDF)",
                                        "AdressName(AdressName)",
                                        "CLOSED(CLOSED)",
                                        "DATE(DATE)",
                                        "ID(ID) UNIQUE",
                                        "ID_ORDER(ID_ORDER)",
                                        "INFO1(INFO1)",
                                        "Seriennummer(Seriennummer)"}));
    RawFile detail(detailFile());
    EXPECT_EQ(detail.columns("S_LAGER"), ExpectedDetailColumns);
    EXPECT_EQ(detail.indexes("S_LAGER"),
              (std::vector<std::string>{"ADRESSIDC(ADRESSIDC)",
                                        "ADRESSIDF(ADRESSIDF)",
                                        "DATE(DATE)",
                                        "ID(ID) UNIQUE",
                                        "ID_ORDER(ID_ORDER)",
                                        "ID_ORDER_M(ID_ORDER_M)",
                                        "Seriennummer(Seriennummer)"}));
}

// Moving the master is enough to change which details are seen: with ID 2 current, the walk gives
// the rows whose ID_ORDER_M is 2, "c" and "d".
TEST_F(RootTables, DetailFollowsItsMaster)
{
    StockRoot root;
    openFilledRoot(root);
    root.Master()->first();
    root.Master()->next(); // ID 2
    std::vector<std::string> infos;
    for (root.Detail()->first(); !root.Detail()->eof(); root.Detail()->next())
        infos.push_back(root.Detail()->fieldByName("INFO").asString());
    EXPECT_EQ(infos, (std::vector<std::string>{"c", "d"}));
}

// A master without its detail is an error, not a reason to create the missing half. The message is
// headed with LAGER although S_LAGER is the absent file.
TEST_F(RootTables, OnlyTheMasterFileCreatesNothingAndReportsTheDetail)
{
    {
        platform::DbConnection own(dir.path());
        own.connect();
        platform::DbTable table(&own, "LAGER");
        table.createTable(shipping::TRootClass::MasterFields());
    }
    connection.connect();
    StockRoot root;
    root.Create(&connection);

    EXPECT_FALSE(std::filesystem::exists(detailFile()));
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind(text, 0) == 0 tests for a beginning. The literal is split after \xF6, the Windows-1252
    // "ö", because a hex escape would otherwise take in the two f's that follow.
    EXPECT_EQ(ui.messages.front().rfind("<B>LAGER kann nicht ge\xF6"
                                        "ffnet werden:<BR></B>",
                                        0),
              0u)
        << ui.messages.front();
    EXPECT_FALSE(root.Detail()->active());
}

// The reverse case is repaired: the master is created with its full set of fields, and the
// existing detail is opened as it is, which the two surviving rows show.
TEST_F(RootTables, OnlyTheDetailFileGetsItsMasterAndKeepsItsRecords)
{
    {
        platform::DbConnection own(dir.path());
        own.connect();
        platform::DbTable table(&own, "S_LAGER");
        table.createTable(shipping::TRootClass::DetailFields());
    }
    {
        RawFile detail(detailFile());
        detail.exec("INSERT INTO S_LAGER (ID_ORDER_M, INFO) VALUES (1, 'kept'), (2, 'too')");
    }
    connection.connect();
    StockRoot root;
    root.Create(&connection);

    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_TRUE(root.Master()->active());
    EXPECT_TRUE(root.Detail()->active());
    EXPECT_EQ(detailInfos(), (std::vector<std::string>{"kept", "too"}));
    RawFile master(masterFile());
    EXPECT_EQ(master.columns("LAGER"), ExpectedMasterColumns);
}

// An existing file that can't be opened must not be replaced by a new table; the byte comparison
// would catch that.
TEST_F(RootTables, AFileThatIsNoTableIsKeptAndReported)
{
    testsupport::writeFileBytes(masterFile(), "not a database, but somebody's data");
    connection.connect();
    StockRoot root;
    root.Create(&connection);

    EXPECT_EQ(testsupport::readFileBytes(masterFile()), "not a database, but somebody's data");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().rfind("<B>LAGER kann nicht ge\xF6"
                                        "ffnet werden:<BR></B>",
                                        0),
              0u);
}

TEST_F(RootTables, AMissingDatabaseFolderIsReported)
{
    // The folder is not created and the connection is not connected beforehand, so the failure has
    // to surface inside Create() as one message, not as an exception.
    platform::DbConnection elsewhere(dir.file("gone/"));
    StockRoot root;
    root.Create(&elsewhere);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().rfind("<B>LAGER kann nicht ge\xF6"
                                        "ffnet werden:<BR></B>",
                                        0),
              0u);
    EXPECT_FALSE(root.Master()->active());
}

TEST_F(RootTables, DeleteByOrderRemovesItsMastersWithTheirDetailsAndKeepsTheFilter)
{
    StockRoot root;
    openFilledRoot(root);
    // Kind 3 selects by ID_ORDER. Masters 1, 2 and 4 carry 4711 and go with "a" to "d", "g" and
    // "h"; master 3 keeps "e" and "f", and the detail of the absent master 99 is untouched.
    root.DeleteRecords(std::make_unique<shipping::TRootFilter>(shipping::TRootFilter{3, "4711"}));

    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(masterIds(), (std::vector<std::string>{"3"}));
    EXPECT_EQ(detailInfos(), (std::vector<std::string>{"e", "f", "orphan"}));
    EXPECT_TRUE(root.Master()->filtered());
    EXPECT_EQ(root.Master()->filter(), "ID_ORDER=4711");
}

TEST_F(RootTables, DeleteOpenOnesRemovesTheUnclosed)
{
    StockRoot root;
    openFilledRoot(root);
    // Kind 5 takes the masters with CLOSED 0, which are 1 and 3. Its value is not looked at:
    // "ignored" is no number, yet no message comes.
    root.DeleteRecords(
        std::make_unique<shipping::TRootFilter>(shipping::TRootFilter{5, "ignored"}));

    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(masterIds(), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(detailInfos(), (std::vector<std::string>{"c", "d", "g", "h", "orphan"}));
}

// A default filter means the current record. Masters 1 and 4 share order 4711 with master 2 and
// must stay, so the deletion has to go by ID and not by order.
TEST_F(RootTables, DeleteCurrentRemovesOnlyThatRecordAndItsDetails)
{
    StockRoot root;
    openFilledRoot(root);
    root.Master()->first();
    root.Master()->next(); // ID 2
    root.DeleteRecords(std::make_unique<shipping::TRootFilter>());

    EXPECT_EQ(masterIds(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(detailInfos(), (std::vector<std::string>{"a", "b", "e", "f", "g", "h", "orphan"}));
}

TEST_F(RootTables, DeleteCurrentOnAnEmptyMasterDeletesNothing)
{
    connection.connect();
    StockRoot root;
    root.Create(&connection);
    {
        RawFile detail(detailFile());
        // With no current master its ID could read as 0 or NULL. These two details would match
        // such a value, so they show that nothing is deleted on its behalf.
        detail.exec("INSERT INTO S_LAGER (ID_ORDER_M, INFO) VALUES (0, 'x'), (NULL, 'y')");
    }
    root.DeleteRecords(std::make_unique<shipping::TRootFilter>());
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(detailInfos(), (std::vector<std::string>{"x", "y"}));
}

// One filter that must be refused; kind and value go unchanged into TRootFilter, and name labels
// the test case.
struct BadValue
{
    std::string name;
    int kind;
    std::string value;
};

class RootTablesBadValue : public RootTables, public ::testing::WithParamInterface<BadValue>
{
};

TEST_P(RootTablesBadValue, DeletesNothingAndReports)
{
    StockRoot root;
    openFilledRoot(root);
    root.DeleteRecords(std::make_unique<shipping::TRootFilter>(
        shipping::TRootFilter{GetParam().kind, GetParam().value}));

    EXPECT_EQ(masterIds(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Eight details of the four masters plus the orphan.
    EXPECT_EQ(detailInfos().size(), 9u);
    ASSERT_EQ(ui.messages.size(), 1u);
    std::string prefix;
    core::ErrorMessagePrefix(prefix);
    EXPECT_EQ(ui.messages.front().rfind(prefix, 0), 0u) << ui.messages.front();
    // The message must carry a reason after the common prefix, not the prefix alone.
    EXPECT_GT(ui.messages.front().size(), prefix.size());
}

// Used as filter text, "0 OR ADRESSIDC>0" would match all four masters, whose ADRESSIDC runs from
// 20 to 23, and "OR 1=1" would match any row. 99999999999 lies above 2147483647, the largest
// signed 32-bit number, and kind 6 has a valid number, so its refusal comes from the kind.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    RootTablesBadValue,
    ::testing::Values(BadValue{"address f with or clause", 1, "4711 OR 1=1"},
                      BadValue{"address c with or clause", 2, "0 OR ADRESSIDC>0"},
                      BadValue{"order with or clause", 3, "4711 OR 1=1"},
                      BadValue{"original order with or clause", 4, "33 OR 1=1"},
                      BadValue{"address f with quote", 1, "x'"},
                      BadValue{"order with quote", 3, "x'"},
                      BadValue{"address c empty", 2, ""},
                      BadValue{"original order empty", 4, ""},
                      BadValue{"order beyond 32 bits", 3, "99999999999"},
                      BadValue{"unknown kind", 6, "1"}),
    testsupport::namedBy(&BadValue::name));

// Registration has to come before the lookup by name. The cast gives null for a missing object as
// well as for one of another class, so one check covers both.
TEST(RootClassRegistry, IsFoundByNameAfterRegistration)
{
    shipping::RegisterRootClass();
    auto object = platform::ClassRegistry::create("TRootClass");
    EXPECT_NE(qobject_cast<shipping::TRootClass *>(object.get()), nullptr);
}

} // namespace
