#pragma once

#include "platform/tables/DataSet.h"
#include "platform/tables/DbEngine.h"
#include "platform/tables/SqliteStatement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SqliteConnection;

// The table files engine of one DbTable: a SQLite file "<name>.ADT" in the connection's folder
// holding the SQL table <name> (see docs/tables.md). The cursor reads bounded windows of rows
// in the order of the current index and asks again from the last key for the next window, so
// it never loads the whole table, never keeps a read open between calls and sees what other
// processes post. Each post is committed at once unless the connection is in a transaction.
class SqliteTable final : public TableEngine
{
public:
    SqliteTable(DbTable &owner, SqliteConnection *connection);
    ~SqliteTable() override;

    bool exists() const override;

    // Orders the records by the index's field (empty: by record number). Names match without
    // regard to case; an unknown name raises DataSetError.
    void setIndexName(std::string_view name) override;
    const std::string &indexName() const { return m_indexName; }
    std::vector<IndexDef> indexes() const override { return m_indexes; }

    // Creates the table file with these fields. Raises DatabaseError when the table already
    // exists, that is when its file exists, whatever it holds, or when the file cannot be
    // written. The table stays closed.
    void createTable(const std::vector<FieldDef> &fields) override;
    // On the open table: an SQL index with this name on one field.
    void addIndex(std::string_view name, std::string_view fieldName, unsigned options) override;

    // The current record's field as stored, read from the file itself.
    RawField readFieldRaw(std::string_view fieldName) override;

    // How many records the current index holds from the key `from` (inclusive; without it,
    // from the start, empty keys included) up to the key `before` (exclusive; without it, to
    // the end): what a soft seek to `from` followed by a walk that stops at `before` visits.
    int countKeyRange(const std::optional<FieldValue> &from,
                      const std::optional<FieldValue> &before) const override;

    // What an exact seek for `key` followed by reading field `resultField` gives (nullopt when
    // the seek finds nothing), read without the record's other fields and without moving.
    std::optional<FieldValue> seekValue(std::string_view key, int resultField) const override;

    // Rows read at once by walks that do not wait for the user (0: the usual window). A walk
    // that works through a whole range reads it in fewer, larger windows; each is still one
    // read that is closed before the rows are used.
    void setWalkWindow(std::size_t rows) override { m_walkWindow = rows; }

    // While on, posting a new record does not read it back from the file: the record stays as
    // posted, with the number the file gave its auto-increment field. For jobs that append many
    // records and read none of them back (the lines of a spool job).
    void setBulkAppend(bool on) override { m_bulkAppend = on; }

    int recordCount() const override;
    int recNo() const override;

    bool scanWindow(std::int64_t after,
                    const std::vector<int> &fields,
                    std::size_t limit,
                    const ScanTest &keep,
                    ScanWindow &window) const override;

    void doOpen() override;
    void doClose() override;
    bool doFirst() override;
    bool doLast() override;
    bool doNext() override;
    bool doPrior() override;
    bool doSetRecNo(int recNo) override;
    void doRefresh() override;
    Bookmark doBookmark() const override;
    bool doGotoBookmark(const Bookmark &bookmark) override;
    bool doBookmarkValid(const Bookmark &bookmark) const override;
    bool doLocate(int fieldIndex,
                  const FieldValue &value,
                  std::string_view text,
                  LocateOptions options) override;
    bool doSeek(std::string_view key, bool soft, bool &found) override;
    Record doEditRecord() override;
    void doPost(Record &buffer, bool inserting, bool append) override;
    int doDelete() override;
    void doFilterChanged() override;

private:
    struct Row
    {
        std::int64_t rowid = 0;
        SqlKey key;
        Record values;
    };
    // A parameter: a value bound as field `field` stores it, or a raw key value.
    struct Param
    {
        int field = -1;
        FieldValue value;
        SqlKey key;
    };
    // Part of a WHERE clause with its parameters, in placeholder order.
    struct Condition
    {
        std::string sql;
        std::vector<Param> params;
    };
    enum class Bound { None, After, Before, AtOrAfter };

    void checkConnected() const;
    const std::string &table() const;
    std::string columnName(int fieldIndex) const;
    std::string orderKey() const;
    const std::string &selectList() const;
    void readSchema();
    SqliteStatement &statement(const std::string &sql) const;
    // A read of rows: "SELECT <every column>" followed by `tail`.
    SqliteStatement &rowsStatement(const std::string &tail) const;
    void forgetStatements();
    std::string orderBy(bool forward) const;
    // The read of a window without filter, link or extra condition, prepared once per shape:
    // walks and grids ask for the next window again and again.
    SqliteStatement &windowStatement(bool forward, Bound bound, bool nullKey, bool offset) const;
    void bindBound(SqliteStatement &st, int &index, Bound bound, const Row &from) const;
    // Up to `limit` rows whose field equals `value`, in the current order: what fetch gives
    // for that condition, with the statement prepared once per field when no filter or link
    // applies (lookups by key come once per row of a search).
    std::vector<Row> fetchEqual(int fieldIndex, const FieldValue &value, std::size_t limit) const;
    const std::string &readFailure() const;
    SqliteStatement &insertStatement(const Record &buffer);
    SqlKey keyOf(const Record &values) const;
    void bind(SqliteStatement &st, int index, const Param &param) const;
    Row readRow(sqlite3_stmt *st) const;
    // Column `col` of the current result row as a field of this kind stores it (NULL: unset).
    static void readColumn(sqlite3_stmt *st, int col, FieldKind kind, FieldValue &value);
    // The filter and the master link (when `filters`) and the extra parts, as one condition.
    Condition where(bool filters, std::initializer_list<const Condition *> extra) const;
    Condition boundCondition(Bound bound, const Row &from) const;
    // Reads up to `limit` accepted rows in the direction, from the bound; runs again from the
    // last row read while the record handler drops the rows of a batch.
    std::vector<Row> fetch(bool forward,
                           Bound bound,
                           const Row *from,
                           const Condition *extra,
                           std::size_t limit,
                           std::size_t offset = 0,
                           bool filters = true) const;
    std::size_t windowRows() const { return m_walkWindow ? m_walkWindow : m_windowSize; }
    void setWindow(std::vector<Row> rows, bool reversed);
    void clearWindow();
    std::optional<Row> rowById(std::int64_t rowid, bool filters) const;
    int countBefore(const Row *row) const;

    // What the known record numbers were read against: a commit by another connection, any
    // change through this connection or another master record makes them stale.
    struct RankStamp
    {
        std::int64_t dataVersion = -1; // PRAGMA data_version: other connections' commits
        std::int64_t changes = -1;     // this connection's changes
        bool linked = false;
        FieldValue master;
        bool operator==(const RankStamp &) const = default;
    };
    // Record numbers known without counting, so that moving by record number and asking for it
    // cost the same at any row: how many records come before and after the window, the count,
    // and rows whose position is known (key and rowid only) to start a relative read from.
    struct Ranks
    {
        RankStamp stamp;
        std::optional<int> first; // records before m_window.front()
        std::optional<int> after; // records after m_window.back()
        std::optional<int> count;
        std::map<int, Row> anchors;
        // The window read before the current one (its first record's rank): drawing a view
        // that straddles two windows goes back and forth between them.
        std::vector<Row> spare;
        int spareFirst = 0;
        // The file's version as this connection last read it (no read needed to ask): while
        // it holds, a move inside the windows needs no look at the file.
        unsigned pagerVersion = 0;
        // The window was read under this stamp. A window read before another connection's
        // change may miss its rows, so only its current record's number is counted then.
        bool fresh = false;
    };
    RankStamp rankStamp() const;
    // Checks the stamp (forgetting stale numbers); false where records are counted by walking
    // because a record handler decides row by row. A quick check trusts the file's version as
    // the connection last read it, as a step inside a window trusts the window's rows.
    bool ranksUsable(bool quick = false) const;
    unsigned pagerVersion() const;
    std::optional<int> firstRank() const;
    int countedRecords() const;
    // Makes `rows` the window (as setWindow) with what is known of its position.
    void placeWindow(std::vector<Row> rows,
                     bool reversed,
                     std::optional<int> first,
                     std::optional<int> after);
    void swapSpare();
    bool setRecNoRelative(int target);
    // The records that meet the conditions, counted by SQL.
    int countWhere(const Condition &all) const;

    SqliteConnection *m_connection = nullptr;
    const std::string &m_tableName; // the owner's
    std::string m_schema;           // attachment of the file on the connection
    std::string m_sqlTable;         // schema.table, quoted
    std::string m_indexName;
    int m_indexField = -1;
    std::vector<IndexDef> m_indexes;
    std::vector<Row> m_window; // ascending in the current order
    // Rows per read: fewer when memos and blobs make rows large.
    std::size_t m_windowSize = 256;
    std::size_t m_walkWindow = 0;
    int m_pos = -1;
    Record m_editOriginal;
    bool m_bulkAppend = false;
    mutable std::map<std::string, SqliteStatement> m_statements;
    mutable std::string m_selectList;
    // Into m_statements: reads of rows by what follows their column list.
    mutable std::map<std::string, SqliteStatement *> m_rowsStatements;
    // Into m_statements: by direction, bound, empty key and offset.
    mutable std::array<SqliteStatement *, 32> m_windowStatements{};
    // Into m_statements: the reads by one field's value, by field.
    mutable std::map<int, SqliteStatement *> m_equalStatements;
    // Into m_statements: the reads of one field by the index key, by field.
    mutable std::map<int, SqliteStatement *> m_seekValueStatements;
    // Into m_statements: the read of one record by its number (a bookmark's row).
    mutable SqliteStatement *m_rowIdStatement = nullptr;
    mutable std::string m_readFailure;
    // Into m_statements: the insert with and without a value for the auto-increment field.
    std::array<SqliteStatement *, 2> m_insertStatements{};
    mutable Ranks m_ranks;
};

} // namespace platform
