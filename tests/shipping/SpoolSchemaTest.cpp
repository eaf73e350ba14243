#include "shipping/SpoolSchema.h"
#include "shipping/SpoolDatabase.h"

#include "SpoolFixture.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using spooltest::SpoolFiles;
using testsupport::TempDir;

// Columns as "name TYPE", typed from the format the output programs read.
std::vector<std::string>
numbered(const std::string &prefix, int first, int last, const std::string &type)
{
    // Both ends are included: first 0 and last 9 give ten entries, and a last below first gives
    // none.
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(prefix + std::to_string(i) + " " + type);
    return out;
}

// Lists the columns in table order, because the test compares vectors position by position. A
// column added to or moved in the table must be changed here at the same place. Odd spellings such
// as DATAGRIDCOLUMNSWIDHTS are part of the comparison.
std::vector<std::string> expectedSpoolColumns()
{
    // Each string must match what readSchema puts together: the name, one space, the declared type
    // as written (so "MEMO TEXT" stays two words), and for ID the key suffix.
    std::vector<std::string> c = {"ID INTEGER PRIMARY KEY AUTOINCREMENT",
                                  "PRIO INTEGER",
                                  "Adress MEMO TEXT",
                                  "AdressNotEmptyLines MEMO TEXT",
                                  "AdressSingleLine MEMO TEXT",
                                  "PrintName CHAR(100)",
                                  "ID_ORDER INTEGER",
                                  "Date DATE",
                                  "DateEx CHAR(30)",
                                  "KNR CHAR(40)",
                                  "FromText CHAR(100)",
                                  "FromDate DATE",
                                  "FromDateEx CHAR(30)",
                                  "HTEXT BLOB",
                                  "ABSCHLAG CHAR(200)",
                                  "VERSAND CHAR(100)",
                                  "VERSAND2 CHAR(100)",
                                  "SUMME00 CHAR(100)",
                                  "SUMME10 CHAR(100)",
                                  "SUMME20 CHAR(100)",
                                  "SUMME01 CHAR(100)",
                                  "TRUENETTOSUMMELABEL CHAR(150)",
                                  "SUMME11 CHAR(100)",
                                  "SUMME21 CHAR(100)",
                                  "SUMME02 CHAR(100)",
                                  "TRUENETTOSUMME CHAR(100)",
                                  "SUMME12 CHAR(100)",
                                  "SUMME22 CHAR(100)",
                                  "PARTWEIGHT_KG CHAR(30)",
                                  "PARTWEIGHT_POUNDS CHAR(30)",
                                  "FTEXT BLOB",
                                  "ZZL CHAR(200)",
                                  "Sk CHAR(200)",
                                  "LabelOrderKundennummer CHAR(100)",
                                  "LabelOrderNumber CHAR(100)",
                                  "LabelOrderDate CHAR(100)",
                                  "LabelOrder_auftrag_ CHAR(100)",
                                  "LabelOrder_auftragvom_ CHAR(100)",
                                  "UmsatzID CHAR(200)",
                                  "ETEXT BLOB"};
    // Ten columns, ETEXT0 to ETEXT9, directly after the plain ETEXT blob that closes the list
    // above.
    for (const std::string &s : numbered("ETEXT", 0, 9, "CHAR(100)"))
        c.push_back(s);
    for (const char *s : {"VTNAME CHAR(100)",
                          "VTCOMPLETEINFO BLOB",
                          "CAREOFADRESSNAME CHAR(200)",
                          "CAREOFADRESSCOMPLETEINFO BLOB",
                          "Adressname CHAR(200)",
                          "Adress2 MEMO TEXT",
                          "LieferNotEmptyLines MEMO TEXT",
                          "LieferSingleLine MEMO TEXT",
                          "EX_STEUERLOWVALUE CHAR(20)",
                          "EX_STEUERHIGHVALUE CHAR(20)",
                          "EX_STEUERSUMMEVALUE CHAR(20)",
                          "EX_STEUERLOWSET CHAR(20)",
                          "EX_STEUERHIGHSET CHAR(20)",
                          "EX_WW0 CHAR(20)",
                          "EX_WWL CHAR(20)",
                          "EX_WWH CHAR(20)",
                          "EX_BRUTTO_NOAK CHAR(20)",
                          "Auftragstyp_Nummer CHAR(100)"})
        c.push_back(s);
    // This run counts from 1, so it ends with Info10 and there is no Info0.
    for (const std::string &s : numbered("Info", 1, 10, "CHAR(100)"))
        c.push_back(s);
    for (const char *s : {"Anrede CHAR(100)",
                          "Anrede2 CHAR(100)",
                          "Vname CHAR(100)",
                          "Nname CHAR(100)",
                          "Abtl CHAR(100)",
                          "Strasse CHAR(100)",
                          "PLZ CHAR(50)",
                          "Ort CHAR(100)",
                          "Region CHAR(100)"})
        c.push_back(s);
    // All ten L columns come before the first R column; the two runs are not interleaved.
    for (const std::string &s : numbered("L", 1, 10, "CHAR(300)"))
        c.push_back(s);
    for (const std::string &s : numbered("R", 1, 10, "CHAR(300)"))
        c.push_back(s);
    // Eighteen more columns up to AdrMatch complete the group of 123 that the test counts after ID
    // and PRIO: 38 + 10 + 18 + 10 + 9 + 20 + 18. The 37 job fields follow in the same list.
    for (const char *s : {"memo MEMO TEXT",
                          "region2 CHAR(100)",
                          "NName2 CHAR(100)",
                          "Anrede1_2 CHAR(100)",
                          "Anrede2_2 CHAR(100)",
                          "VName2 CHAR(100)",
                          "Abtl2 CHAR(100)",
                          "Strasse2 CHAR(100)",
                          "Plz2 CHAR(50)",
                          "Ort2 CHAR(100)",
                          "VERSANDBRUTTOTEXT CHAR(100)",
                          "VERSANDBRUTTOVALUE CHAR(100)",
                          "VERSANDNETTOTEXT CHAR(100)",
                          "VERSANDNETTOVALUE CHAR(100)",
                          "Faxnumber CHAR(100)",
                          "FIdentity CHAR(30)",
                          "LIdentity CHAR(30)",
                          "AdrMatch CHAR(100)",
                          // the job fields
                          "RPT BLOB",
                          "DATAGRIDDATA BLOB",
                          "DATAGRIDCOLUMNSCAPTION BLOB",
                          "DATAGRIDCOLUMNSWIDHTS CHAR(250)",
                          "DEST CHAR(100)",
                          "DESTINFO CHAR(100)",
                          "FAXSCRIPT CHAR(100)",
                          "PRINTERNAME CHAR(200)",
                          "SECONDPAGEHEADINFO BLOB",
                          "SUMMARYDATA BLOB",
                          "SUMMARYLIST MEMO TEXT",
                          "DESTADRESS MEMO TEXT",
                          "MAILADDINFOS MEMO TEXT",
                          "ADDTEXTS MEMO TEXT",
                          "RTPID CHAR(100)",
                          "UseLochmark BOOLEAN",
                          "UseFalzmark BOOLEAN",
                          "DataGridSecondLowWidth BOOLEAN",
                          "Caption CHAR(200)",
                          "DataGrid BOOLEAN",
                          "dataingrid BOOLEAN",
                          "data_netto BOOLEAN",
                          "Summe BOOLEAN",
                          "InfoSumme BOOLEAN",
                          "Header BOOLEAN",
                          "Endt BOOLEAN",
                          "Footer BOOLEAN",
                          "ZZ BOOLEAN",
                          "USESK BOOLEAN",
                          "ZZD DATE",
                          "Title BOOLEAN",
                          "DocHeader BOOLEAN",
                          "X3 CHAR(100)",
                          "X4 CHAR(200)",
                          "X5 CHAR(50)",
                          "SubPath CHAR(255)",
                          "X6 CHAR(50)"})
        c.push_back(s);
    // h0 to h15 come first and hw0 to hw15 after them, 32 columns together. Only the hw run is
    // INTEGER.
    for (const std::string &s : numbered("h", 0, 15, "CHAR(50)"))
        c.push_back(s);
    for (const std::string &s : numbered("hw", 0, 15, "INTEGER"))
        c.push_back(s);
    c.push_back("RightEndSecond INTEGER");
    c.push_back("LeftStartSecond INTEGER");
    // Unlike h and hw, these runs start at 1, so aligh and aligd have fifteen columns each, 30
    // together.
    for (const std::string &s : numbered("aligh", 1, 15, "INTEGER"))
        c.push_back(s);
    for (const std::string &s : numbered("aligd", 1, 15, "INTEGER"))
        c.push_back(s);
    // The last group has 40 columns: 31 here, five EXP_WORKER columns and the four at the end.
    // ISMAIL and COMPUTER are indexed, which the test checks separately.
    for (const char *s : {"ISMAIL BOOLEAN",
                          "MAILTYPE CHAR(20)",
                          "ATTACH MEMO TEXT",
                          "PRINTERBIN1 CHAR(100)",
                          "PRINTERBIN2 CHAR(255)",
                          "BinFirstPrinterPage2_Name CHAR(50)",
                          "BinSecondPrinterPage2_Name CHAR(50)",
                          "SECONDPAGE INTEGER",
                          "COPIES INTEGER",
                          "LANDSCAPE BOOLEAN",
                          "AFTERMSG BOOLEAN",
                          "HTML_OtherPart MEMO TEXT",
                          "HTML_TextPart MEMO TEXT",
                          "LK CHAR(100)",
                          "MathBrutto CHAR(100)",
                          "MathBruttoLeft CHAR(100)",
                          "MathBruttoRigth CHAR(100)",
                          "LK2 CHAR(100)",
                          "FOREDOC BLOB",
                          "ENDDOC BLOB",
                          "FirstDoc_Layout BLOB",
                          "EndDoc_Layout BLOB",
                          "TlbBoundsA MEMO TEXT",
                          "SMTP_S_INI CHAR(255)",
                          "COMPUTER CHAR(50)",
                          "Sign BLOB",
                          "ReadReceiptTo BOOLEAN",
                          "MessagePriority INTEGER",
                          "UseLONGTEXT2 BOOLEAN",
                          "MACROPDFFILENAME CHAR(255)",
                          "EXP_EAN CHAR(50)"})
        c.push_back(s);
    for (const std::string &s : numbered("EXP_WORKER", 1, 5, "CHAR(50)"))
        c.push_back(s);
    for (const char *s : {"EXP_PARTWEIGHT_KG CHAR(50)",
                          "EXP_PARTWEIGHT_POUNDS CHAR(50)",
                          "EXP_MINSTOCK CHAR(50)",
                          "EXP_PACKUNIT CHAR(50)"})
        c.push_back(s);
    return c;
}

// Gives the 22 columns of the line table: dsecondfont, d0 to d15 and five more.
std::vector<std::string> expectedDetailColumns()
{
    std::vector<std::string> c = {"dsecondfont BOOLEAN"};
    for (const std::string &s : numbered("d", 0, 15, "CHAR(400)"))
        c.push_back(s);
    // The key column id stands in the middle of the table, not at its start. A line belongs to a
    // job through idmain, which addJob fills with the ID of the SPOOL record.
    for (const char *s : {"ds BLOB",
                          "id INTEGER PRIMARY KEY AUTOINCREMENT",
                          "idmain INTEGER",
                          "BreakName CHAR(20)",
                          "ADDITIVESUMME CHAR(50)"})
        c.push_back(s);
    return c;
}

// The schema of a table file as SQLite reports it, read with a handle of the test's own.
struct FileSchema
{
    // Tables without SQLite's own, such as sqlite_sequence, which SQLite adds to a file as soon as
    // a table uses AUTOINCREMENT.
    std::vector<std::string> tables;
    std::vector<std::string> columns; // "name TYPE" (+ " PRIMARY KEY AUTOINCREMENT")
    std::vector<std::string> indexes; // "name(column)" (+ " UNIQUE"), sorted by name
};

// Collects the schema in the notation of the expected lists. The checks inside are EXPECT and not
// ASSERT, because GoogleTest's ASSERT macros return without a value and cannot stand in a function
// that returns one.
FileSchema readSchema(const std::string &file, const std::string &table)
{
    FileSchema schema;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Runs one query and hands each row to the callback. If the prepare fails, the statement stays
    // null: the failure is recorded with its SQL text, the step returns no row and the finalize
    // does nothing.
    const auto rows = [&](const std::string &sql, auto onRow) {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW)
            onRow(st);
        sqlite3_finalize(st);
    };
    // Copies the column text into a string at once, because SQLite's pointer is valid only until
    // the next step or finalize. A NULL value becomes an empty string, as a std::string must not
    // be built from a null pointer.
    const auto text = [](sqlite3_stmt *st, int col) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        return std::string(t ? t : "");
    };
    rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'",
         [&](sqlite3_stmt *st) { schema.tables.push_back(text(st, 0)); });
    const bool autoinc = [&] {
        bool found = false;
        rows("SELECT sql FROM sqlite_master WHERE name='" + table + "'", [&](sqlite3_stmt *st) {
            found = text(st, 0).find("AUTOINCREMENT") != std::string::npos;
        });
        return found;
    }();
    // Result columns 1, 2 and 5 are the name, the declared type and the position within the
    // primary key, which is 0 outside the key. ID with type INTEGER and position 1 thus becomes
    // "ID INTEGER PRIMARY KEY AUTOINCREMENT".
    rows("PRAGMA table_info(\"" + table + "\")", [&](sqlite3_stmt *st) {
        std::string col = text(st, 1) + " " + text(st, 2);
        if (sqlite3_column_int(st, 5) == 1)
            col += std::string(" PRIMARY KEY") + (autoinc ? " AUTOINCREMENT" : "");
        schema.columns.push_back(col);
    });
    std::vector<std::pair<std::string, bool>> names;
    // Column 1 is the index name and column 2 its unique flag. Indexes that SQLite makes by itself
    // for constraints have names starting with "sqlite_" and are left out, so only those created
    // by name are compared.
    rows("PRAGMA index_list(\"" + table + "\")", [&](sqlite3_stmt *st) {
        if (text(st, 1).rfind("sqlite_", 0) != 0)
            names.emplace_back(text(st, 1), sqlite3_column_int(st, 2) != 0);
    });
    // Result column 2 of index_info is the name of an indexed column. An index over several
    // columns would read "name(a,b)", while a unique one over ID alone reads "ID(ID) UNIQUE".
    for (const auto &[name, unique] : names) {
        std::string cols;
        rows("PRAGMA index_info(\"" + name + "\")",
             [&](sqlite3_stmt *st) { cols += (cols.empty() ? "" : ",") + text(st, 2); });
        schema.indexes.push_back(name + "(" + cols + ")" + (unique ? " UNIQUE" : ""));
    }
    // Sorted by the whole string, so the expected lists do not depend on the order in which SQLite
    // reports the indexes.
    std::sort(schema.indexes.begin(), schema.indexes.end());
    // Each statement has been finalized by now; with one still open, sqlite3_close would refuse
    // and leave the handle open.
    sqlite3_close(db);
    return schema;
}

// Creates both tables in an empty folder without force and compares tables, columns, indexes and
// file names. Each table has a file of its own, which is also why both can have an index called
// ID: index names must be unique within one SQLite database.
TEST(SpoolSchema, TablesOnDiskMatchTheOutputProgramsFormat)
{
    TempDir dir;
    shipping::CreateSpoolTables(dir.path(), false);

    const FileSchema spool = readSchema(dir.file("SPOOL.ADT"), "SPOOL");
    EXPECT_EQ(spool.tables, std::vector<std::string>{"SPOOL"});
    const std::vector<std::string> spoolColumns = expectedSpoolColumns();
    // Checks the expected list itself, so that a line lost from it shows as a wrong count and not
    // only as a long vector difference. The groups add up to 266 columns.
    EXPECT_EQ(spoolColumns.size(), 2u + 123u + 37u + 32u + 2u + 30u + 40u);
    EXPECT_EQ(spool.columns, spoolColumns);
    EXPECT_EQ(spool.indexes,
              (std::vector<std::string>{
                  "COMPUTER(COMPUTER)", "ID(ID) UNIQUE", "ISMAIL(ISMAIL)", "PRIO(PRIO)"}));

    const FileSchema det = readSchema(dir.file("DET.ADT"), "DET");
    EXPECT_EQ(det.tables, std::vector<std::string>{"DET"});
    EXPECT_EQ(det.columns, expectedDetailColumns());
    EXPECT_EQ(det.indexes, (std::vector<std::string>{"ID(id) UNIQUE", "IDMAIN(idmain)"}));

    // No other file is made: the memo and index files of the old format do not exist here.
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted before the comparison. A
    // journal left behind by the creation would show up here as an extra file.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"DET.ADT", "SPOOL.ADT"}));
}

// Goes through three states: tables with one job, a second create without force that must keep it,
// and a forced create that must replace the tables.
TEST(SpoolSchema, CreateKeepsExistingTablesUnlessForced)
{
    TempDir dir;
    shipping::CreateSpoolTables(dir.path(), false);
    {
        // The block ends this connection before the tables are created again. The job has two
        // lines, hence one SPOOL record and two DET records below.
        SpoolFiles files(dir.path());
        files.addJob(2, false, 2);
    }
    shipping::CreateSpoolTables(dir.path(), false);
    {
        SpoolFiles files(dir.path());
        EXPECT_EQ(files.spool.recordCount(), 1);
        EXPECT_EQ(files.det.recordCount(), 2);
    }
    // SQLite takes a file named like the database plus "-journal" as the rollback journal of an
    // interrupted write, so one belonging to the old table must not remain beside the new one.
    testsupport::writeFileBytes(dir.file("DET.ADT-journal"), "stale");
    shipping::CreateSpoolTables(dir.path(), true);
    // Checked before a new connection opens the files, because SQLite may deal with a journal
    // itself on first access.
    EXPECT_FALSE(std::filesystem::exists(dir.file("DET.ADT-journal")));
    // Counts alone would not tell new tables from emptied ones. AUTOINCREMENT remembers the
    // highest ID given, so after merely deleting the rows the next job would get 2.
    SpoolFiles files(dir.path());
    EXPECT_EQ(files.spool.recordCount(), 0);
    EXPECT_EQ(files.det.recordCount(), 0);
    // A fresh table numbers its jobs from 1 again.
    EXPECT_EQ(files.addJob(2, false, 0), 1);
}

} // namespace
