#pragma once

#include "platform/tables/DataSet.h"
#include "platform/tables/DbForward.h"
#include "platform/tables/DbTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TableEngine;

// One table of the suite's database, on whichever engine its connection uses (a SQLite file
// "<name>.ADT" in the folder, or a table on the database server; see docs/tables.md). The
// cursor reads bounded windows of rows in the order of the current index and asks again from
// the last key for the next window, so it never loads the whole table, never keeps a read open
// between calls and sees what other processes post. Each post is committed at once unless the
// connection is in a transaction.
class DbTable final : public DataSet
{
public:
    DbTable();
    explicit DbTable(DbConnection *connection, std::string_view tableName = {});
    ~DbTable() override;

    // Only while closed.
    void setConnection(DbConnection *connection);
    DbConnection *connection() const { return m_connection; }
    // With or without ".ADT"; found without regard to case.
    void setTableName(std::string_view name);
    const std::string &tableName() const { return m_tableName; }
    bool exists() const;

    // Orders the records by the index's field (empty: by record number). Names match without
    // regard to case; an unknown name raises DataSetError.
    void setIndexName(std::string_view name);
    const std::string &indexName() const { return m_indexName; }
    std::vector<IndexDef> indexes() const;

    // Creates the table with these fields. Raises DatabaseError when the table already exists
    // or cannot be written. The table stays closed.
    void createTable(const std::vector<FieldDef> &fields);
    // On the open table: an index with this name on one field.
    void addIndex(std::string_view name, std::string_view fieldName, unsigned options = IndexNone);

    // The current record's field as stored, read from the store itself.
    RawField readFieldRaw(std::string_view fieldName);

    // How many records the current index holds from the key `from` (inclusive; without it,
    // from the start, empty keys included) up to the key `before` (exclusive; without it, to
    // the end): what a soft seek to `from` followed by a walk that stops at `before` visits.
    int countKeyRange(const std::optional<FieldValue> &from,
                      const std::optional<FieldValue> &before) const;

    // What an exact seek for `key` followed by reading field `resultField` gives (nullopt when
    // the seek finds nothing), read without the record's other fields and without moving.
    std::optional<FieldValue> seekValue(std::string_view key, int resultField) const;

    // Rows read at once by walks that do not wait for the user (0: the usual window).
    void setWalkWindow(std::size_t rows);

    // While on, posting a new record does not read it back: the record stays as posted, with
    // the number its auto-increment field got. For jobs that append many records and read none
    // of them back (the lines of a spool job).
    void setBulkAppend(bool on);

    int recordCount() const override;
    int recNo() const override;
    // About as many records as recordCount, for a progress bar, where the store can tell
    // without counting: the server's statistics of the table, scaled to its size now (a
    // table it has no statistics of yet, or a filtered one, is counted); exact on the files.
    int estimatedRecordCount() const;

    using SqlKey = platform::SqlKey;
    using ScanRecord = platform::ScanRecord;
    using ScanTest = platform::ScanTest;
    using ScanWindow = platform::ScanWindow;
    static bool
    indexOrderBefore(const SqlKey &a, std::int64_t rowidA, const SqlKey &b, std::int64_t rowidB)
    {
        return platform::indexOrderBefore(a, rowidA, b, rowidB);
    }

    // Reads up to `limit` records after record number `after` (0: from the first) in storage
    // order in one read, which is closed before it returns, and keeps those that pass `keep`
    // (which reads `fields`, field indexes, through the record); the filter and the master link
    // apply. False when no record is left. A filter decided record by record in code raises
    // DataSetError: the scan has no record to hand it. Inside a DbSnapshot on the database
    // server the windows after the first (each `after` the `next` of the one before, with the
    // same fields and tests) come from one cursor, so the server plans the scan once.
    bool scanWindow(std::int64_t after,
                    const std::vector<int> &fields,
                    std::size_t limit,
                    const ScanTest &keep,
                    ScanWindow &window) const;
    // Where the windows come from a cursor: the window after the one read last (of `limit`
    // records) is asked for now, so the program works on while the store reads it; the next
    // scanWindow that continues the scan takes it. Elsewhere nothing.
    void scanNextSoon(std::size_t limit);

    // --- Look-ahead, for work that walks many records and seeks others for each of them (a
    // search). Engines that answer every read with a request (the server) use it to read what
    // a chunk of work will seek in one request; the table files ignore it. Results never
    // depend on it: what was not read ahead is read as usual.

    // The records the cursor has already read from the current one on (the current first, at
    // most `max`), as bookmarks and the values of `fields`; reads nothing. Empty where the
    // engine holds no rows.
    std::vector<HeldRecord> recordsAhead(const std::vector<int> &fields, std::size_t max) const;
    // The next calls will ask for the records whose field `field` holds one of `keys` (an
    // exact seek or seekValue on an index of that field, a locate on it without options): an
    // engine that pays per request reads them now, in one, and answers those calls from what
    // it read until forgetExpected(), the next call of expectBookmarks, a write on the
    // connection, or a change of the index, filter or master link. Returns the records read
    // (bookmark and the values of `fields`), empty where nothing was read ahead.
    // `wholeRecords` false: only `fields` are read, for seekValue of them (a seek or locate of
    // such a key reads as usual). A call for the same field while what was read ahead still
    // holds adds to it; one for another field starts anew.
    std::vector<HeldRecord> expectKeys(int field,
                                       const std::vector<FieldValue> &keys,
                                       const std::vector<int> &fields,
                                       bool wholeRecords = true);
    // As expectKeys, but the program works on while the server answers: the records are taken
    // when a call needs them (expectKeys for them returns them without a request), or when the
    // connection sends its next request. Returns nothing.
    void expectKeysSoon(int field,
                        const std::vector<FieldValue> &keys,
                        const std::vector<int> &fields = {},
                        bool wholeRecords = true);
    // Whether what expectKeysSoon asked for can be taken without waiting (true when nothing
    // is asked for): work that may wait for it goes on with other work until then. Never
    // waits.
    bool expectedArrived() const;
    // The same for gotoBookmark to these records.
    std::vector<HeldRecord> expectBookmarks(const std::vector<std::int64_t> &bookmarks,
                                            const std::vector<int> &fields);
    // Drops what was read ahead for these records (work done with them), keeping the rest and
    // what is on its way: work that reads ahead window by window for a long time (inside a
    // DbSnapshot, which drops nothing by itself) holds only the windows at hand.
    void forgetBookmarks(const std::vector<std::int64_t> &bookmarks);
    // What was read ahead is read again when asked for. The caller ends each chunk of work
    // with it (before it pumps messages or waits), so nothing read ahead is older than the
    // chunk that asked for it; inside a DbSnapshot nothing read ahead goes stale, and it is
    // dropped when the snapshot ends.
    void forgetExpected();

protected:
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
    friend class TableEngine;
    friend class DbConnection; // drops the engines when its own engine goes

    // The engine of the connection's kind, made on first use.
    TableEngine &engine() const;
    void dropEngine();

    DbConnection *m_connection = nullptr;
    std::string m_tableName;
    std::string m_indexName;
    std::size_t m_walkWindow = 0;
    bool m_bulkAppend = false;
    mutable std::unique_ptr<TableEngine> m_engine;
};

} // namespace platform
