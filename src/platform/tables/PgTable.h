#pragma once

#include "platform/tables/DbEngine.h"
#include "platform/tables/PgConnection.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// The database server engine of one DbTable: the table of that name on the PostgreSQL server.
// Reads go in bounded windows by (index key, record number) as on the table files, one request
// each, and no read stays open between calls; each post is committed at once unless the
// connection is in a transaction. The record number is the auto-increment field, or a hidden
// identity column "_recno" in tables without one.
class PgTable final : public TableEngine
{
public:
    PgTable(DbTable &owner, PgConnection *connection);
    ~PgTable() override
    {
        dropSoon();
        dropScanSoon();
    }

    bool exists() const override;
    void setIndexName(std::string_view name) override;
    std::vector<IndexDef> indexes() const override { return m_indexes; }
    void createTable(const std::vector<FieldDef> &fields) override;
    void addIndex(std::string_view name, std::string_view fieldName, unsigned options) override;
    RawField readFieldRaw(std::string_view fieldName) override;
    int countKeyRange(const std::optional<FieldValue> &from,
                      const std::optional<FieldValue> &before) const override;
    std::optional<FieldValue> seekValue(std::string_view key, int resultField) const override;
    void setWalkWindow(std::size_t rows) override { m_walkWindow = rows; }
    void setBulkAppend(bool on) override { m_bulkAppend = on; }
    int recordCount() const override;
    int estimatedRecordCount() const override;
    int recNo() const override;
    bool scanWindow(std::int64_t after,
                    const std::vector<int> &fields,
                    std::size_t limit,
                    const ScanTest &keep,
                    ScanWindow &window) const override;
    void scanNextSoon(std::size_t limit) override;

    std::vector<HeldRecord> recordsAhead(const std::vector<int> &fields,
                                         std::size_t max) const override;
    std::vector<HeldRecord> expectKeys(int field,
                                       const std::vector<FieldValue> &keys,
                                       const std::vector<int> &fields,
                                       bool wholeRecords) override;
    std::vector<HeldRecord> expectBookmarks(const std::vector<std::int64_t> &bookmarks,
                                            const std::vector<int> &fields) override;
    void forgetBookmarks(const std::vector<std::int64_t> &bookmarks) override;
    void expectKeysSoon(int field,
                        const std::vector<FieldValue> &keys,
                        const std::vector<int> &fields,
                        bool wholeRecords) override;
    bool expectedArrived() const override
    {
        return !m_soon || !m_connection->awaits(m_soon->request)
               || m_connection->answered(m_soon->request);
    }
    void forgetExpected() override
    {
        dropSoon();
        m_expected.reset();
    }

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

    // The column type of a field kind on the server (docs/tables.md).
    static std::string columnType(const FieldDef &def);

private:
    struct Row
    {
        std::int64_t recno = 0;
        Record values;
    };
    // Part of a WHERE clause with "?" for its parameters, in order.
    struct Condition
    {
        std::string sql;
        std::vector<PgParam> params;
    };
    enum class Bound { None, After, Before, AtOrAfter };

    void checkOpen() const;
    std::string column(int field) const;
    // The column as results read it.
    std::string selected(int field) const;
    // The column as conditions and the order compare it: texts by their bytes.
    std::string compared(int field) const;
    PgParam param(int field, const FieldValue &value) const;
    PgParam recnoParam(std::int64_t recno) const;
    Condition where(bool filters, std::initializer_list<const Condition *> extra) const;
    Condition boundCondition(Bound bound, const Row &from) const;
    // The tests a scan lets the server apply (ScanWindow::storeTests), as one condition.
    Condition storeTests(const std::vector<ScanBound> &bounds) const;
    std::string orderBy(bool forward) const;
    PgResult
    run(std::string sql, const std::vector<PgParam> &params, const std::string &what) const;
    // The request's answer; a lock another program held longer than the lock time limit is
    // reported with this table's name.
    PgResult lockReported(const std::function<PgResult()> &request, const std::string &what) const;
    // A field as a scan's store test compares it (empty as 0), and a bound of that test.
    std::string scanOperand(int field) const;
    PgParam scanBound(int field, double bound) const;
    // The type a field's value is cast to in an insert or update (empty: the column's).
    std::string writtenType(std::size_t field) const;
    // A text that would be cut at a NUL on the server is refused, naming the field and record.
    void refuseNul(std::size_t field, const PgParam &value, const std::string &record) const;
    // How a message names a record being inserted.
    std::string newRecord(const Record &buffer) const;
    Row readRow(const PgResult &r, int row) const;
    void readValue(const PgResult &r, int row, int col, int field, FieldValue &value) const;
    std::vector<Row> fetch(bool forward,
                           Bound bound,
                           const Row *from,
                           const Condition *extra,
                           std::size_t limit,
                           std::size_t offset = 0,
                           bool filters = true) const;
    std::optional<Row> rowByRecno(std::int64_t recno, bool filters) const;
    int countWhere(const Condition &all) const;
    int countBefore(const Row &row) const;
    std::size_t windowRows() const { return m_walkWindow ? m_walkWindow : m_windowSize; }
    void setWindow(std::vector<Row> rows, bool reversed, std::optional<int> first);
    void clearWindow();
    void readSchema();
    // After a post: the posted record current, in the order of the index.
    void showRecord(const Row &row);

    // Records read ahead for the calls of one chunk of work (expectKeys, expectBookmarks).
    struct Expected
    {
        int field = -1; // -1: by bookmark
        // Each key asked for: the index of its first record in the current order, or npos
        // when no record has it. Numbers (and bookmarks) apart from texts: a search looks up
        // a key for every row, so no number is turned into text for it.
        std::unordered_map<std::int64_t, std::size_t> numbers;
        std::unordered_map<std::string, std::size_t> texts;
        bool empty() const { return numbers.empty() && texts.empty(); }
        std::vector<Row> rows;
        // Per row: the fields read, empty when the whole record was.
        std::vector<std::vector<int>> fieldsRead;
        std::uint64_t writes = 0; // the connection's writes when read
        std::string scope;        // the index, filter and master link read under
        // The row shown as the window (moved there, not copied): it comes back when the
        // window changes.
        std::optional<std::size_t> lent;
        std::size_t dropped = 0; // rows emptied by forgetBookmarks, still in `rows`
    };
    std::string expectScope() const;
    // A look-ahead to be read: the keys asked for and the request that reads them.
    struct ExpectPlan
    {
        Expected expected;
        // What still holds for the same field when the answer is filed, merged with it.
        std::optional<Expected> kept;
        std::vector<int> fields;      // the values returned per record
        std::vector<int> partial;     // the fields read; empty: whole records
        std::vector<HeldRecord> held; // the kept records asked for again
        std::string sql;              // empty: nothing to read
        std::vector<PgParam> params;
        std::uint64_t request = 0; // the connection's number of a request sent ahead
        // False for a request sent ahead: its records are only held, none is returned.
        bool returned = true;
    };
    // The keys of `keys` not held yet and the request for them (no SQL when every key is held:
    // what was read ahead then stays); nullopt where the field or table reads nothing ahead.
    // `returned` false: a request sent ahead, which returns no records (ExpectPlan::returned).
    std::optional<ExpectPlan> planKeys(int field,
                                       const std::vector<FieldValue> &keys,
                                       const std::vector<int> &fields,
                                       bool wholeRecords,
                                       bool returned = true);
    void planRequest(ExpectPlan &plan,
                     const std::string &column,
                     std::string keyArray,
                     std::string arrayType,
                     bool wholeRecords) const;
    // Reads what the plan asks for (nothing when every key is held) and files it; returns the
    // records asked for.
    std::vector<HeldRecord> readPlanned(std::optional<ExpectPlan> plan);
    // Whether what is read ahead is for `field` and still holds (no write on the connection
    // since, the same order, filter and master link).
    bool holdsFor(int field) const;
    // Files the answer as what was read ahead; returns the records asked for, where the plan
    // returns any.
    std::vector<HeldRecord> takeExpected(const PgResult &r, ExpectPlan plan) const;
    // Holds records read whole for gotoBookmark and expectBookmarks, beside the bookmarks
    // still held.
    void holdBookmarked(std::vector<Row> rows) const;
    // The answer of the request expectKeysSoon sent, taken and filed when something needs it.
    void settleSoon() const;
    // The same for the connection: the answer is taken now, the returned work files it.
    std::function<void()> takeSoon() const;
    // The request expectKeysSoon sent is no longer wanted.
    void dropSoon() const;
    // What a read of the table says it was doing, in its messages.
    std::string readingWhat() const;
    // SQL with "?" turned into numbered parameters cast to their types.
    std::string numbered(const std::string &sql, const std::vector<PgParam> &params) const;
    // The record read ahead for `key` of `field` (-1: a bookmark): nullopt when it was not
    // read ahead (or no longer holds, or lacks field `needed`; -1: the whole record), a null
    // pointer when no record has the key.
    std::optional<const Row *> expectedRow(int field, const FieldValue &key, int needed = -1) const;
    // The same from what is held now, taking no answer sent ahead.
    std::optional<const Row *> heldRow(int field, const FieldValue &key, int needed) const;
    // After a call answered from what was read ahead: that record alone is the window.
    void showExpected(const Row &row);
    // The row lent to the window goes back to what was read ahead: moved when the window
    // changes, copied when the window keeps it.
    void returnLent(bool keepWindow);
    // The same, keeping the window's copy.
    void copyLentBack() const;

    PgConnection *m_connection;
    const std::string &m_tableName; // the owner's
    std::string m_sqlName;          // the table's real name, quoted
    std::string m_recno;            // the record number's column, quoted
    int m_recnoField = -1;          // the auto-increment field, -1: the hidden column
    // Each field's column type on the server, as its values are cast (pgParamType).
    std::vector<std::string> m_types;
    // How each field's values are read from an answer, by its kind and column type.
    enum class ValueRead : std::uint8_t { Integer, Boolean, Real, Text, Bytes };
    std::vector<ValueRead> m_reads;
    std::string m_selectList;
    std::string m_indexName;
    int m_indexField = -1;
    std::vector<IndexDef> m_indexes;
    std::vector<Row> m_window;
    std::optional<int> m_first; // records before the window, when known
    int m_pos = -1;
    std::size_t m_windowSize = 256;
    std::size_t m_walkWindow = 0;
    bool m_bulkAppend = false;
    Record m_editOriginal;
    // Records were posted with their own auto-increment numbers (a copy): the server's counter
    // is moved past them when the table closes.
    bool m_numbersGiven = false;
    // Cached reads: filled by the const lookups too.
    mutable std::optional<Expected> m_expected;
    mutable std::optional<ExpectPlan> m_soon;
    // The cursor a scan inside a snapshot reads on from (scanWindow).
    struct ScanCursor
    {
        std::string name;
        std::string query;          // its columns and tests, without the first window's start
        std::uint64_t snapshot = 0; // PgConnection::snapshotNumber() it was declared in
        std::int64_t next = 0;      // the record number the next window starts after
        Row last;                   // in the index's order: the last record read
        // The next window asked for ahead (scanNextSoon): its request and, once taken, answer.
        std::uint64_t request = 0;
        std::size_t soonLimit = 0;
        std::shared_ptr<std::optional<PgResult>> answer;
    };
    // The window asked for ahead is no longer wanted.
    void dropScanSoon() const;
    // The answer of the window asked for ahead, when it is the one wanted; none otherwise.
    std::optional<PgResult> takeScanSoon(std::size_t limit) const;
    mutable std::optional<ScanCursor> m_scan;
};

} // namespace platform
