#pragma once

#include "platform/tables/DataSet.h"
#include "platform/tables/DbTypes.h"
#include "platform/tables/FilterExpression.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DbTable;
class TableEngine;

// What a database engine does for a DbConnection: reach the tables' store, keep transactions,
// and make the engine of each table. The SQLite table files and the PostgreSQL server are the
// two engines.
class ConnectionEngine
{
public:
    virtual ~ConnectionEngine() = default;

    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    virtual bool tableExists(std::string_view tableName) const = 0;

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual void whenTransactionEnds(std::function<void(bool committed)> done) = 0;

    // One read transaction over the reads of a chunk of work; false when none was begun.
    virtual bool beginRead() = 0;
    virtual void endRead() = 0;

    // One consistent view of the store for the reads of a piece of work (see DbSnapshot);
    // false where the engine keeps none (the table files) or a transaction is open.
    virtual bool beginSnapshot() { return false; }
    // `completed` false: the work failed or was given up.
    virtual void endSnapshot(bool completed) { (void)completed; }
    virtual bool inSnapshot() const { return false; }
    // Called while a request waits for the store's answer (DbConnection::setWaitHook); engines
    // that never wait for a peer ignore it.
    virtual void setWaitHook(std::function<bool()> hook) { (void)hook; }

    virtual std::unique_ptr<TableEngine> createTableEngine(DbTable &owner) = 0;
};

// What a database engine does for one DbTable: the cursor over the table's records in bounded
// windows, the writes, and the table's definition. It works on its DbTable's data set state
// (fields, current record, filter, master link) through the protected helpers below, so the
// engines read like the data set they serve.
class TableEngine
{
public:
    explicit TableEngine(DbTable &owner)
        : m_owner(owner)
    {}
    virtual ~TableEngine() = default;
    TableEngine(const TableEngine &) = delete;
    TableEngine &operator=(const TableEngine &) = delete;

    virtual bool exists() const = 0;
    virtual void setIndexName(std::string_view name) = 0;
    virtual std::vector<IndexDef> indexes() const = 0;
    virtual void createTable(const std::vector<FieldDef> &fields) = 0;
    virtual void addIndex(std::string_view name, std::string_view fieldName, unsigned options) = 0;
    virtual RawField readFieldRaw(std::string_view fieldName) = 0;
    virtual int countKeyRange(const std::optional<FieldValue> &from,
                              const std::optional<FieldValue> &before) const = 0;
    virtual std::optional<FieldValue> seekValue(std::string_view key, int resultField) const = 0;
    virtual void setWalkWindow(std::size_t rows) = 0;
    virtual void setBulkAppend(bool on) = 0;
    virtual int recordCount() const = 0;
    // A cheap count for a progress bar (DbTable::estimatedRecordCount).
    virtual int estimatedRecordCount() const { return recordCount(); }
    virtual int recNo() const = 0;
    virtual bool scanWindow(std::int64_t after,
                            const std::vector<int> &fields,
                            std::size_t limit,
                            const ScanTest &keep,
                            ScanWindow &window) const = 0;

    // Look-ahead (see DbTable); engines that pay little per read keep the defaults: nothing.
    virtual std::vector<HeldRecord> recordsAhead(const std::vector<int> &, std::size_t) const
    {
        return {};
    }
    virtual std::vector<HeldRecord>
    expectKeys(int, const std::vector<FieldValue> &, const std::vector<int> &, bool)
    {
        return {};
    }
    virtual std::vector<HeldRecord> expectBookmarks(const std::vector<std::int64_t> &,
                                                    const std::vector<int> &)
    {
        return {};
    }
    virtual void scanNextSoon(std::size_t) {}
    virtual void forgetBookmarks(const std::vector<std::int64_t> &) {}
    virtual void
    expectKeysSoon(int, const std::vector<FieldValue> &, const std::vector<int> &, bool)
    {}
    virtual bool expectedArrived() const { return true; }
    virtual void forgetExpected() {}

    virtual void doOpen() = 0;
    virtual void doClose() = 0;
    virtual bool doFirst() = 0;
    virtual bool doLast() = 0;
    virtual bool doNext() = 0;
    virtual bool doPrior() = 0;
    virtual bool doSetRecNo(int recNo) = 0;
    virtual void doRefresh() = 0;
    virtual Bookmark doBookmark() const = 0;
    virtual bool doGotoBookmark(const Bookmark &bookmark) = 0;
    virtual bool doBookmarkValid(const Bookmark &bookmark) const = 0;
    virtual bool
    doLocate(int fieldIndex, const FieldValue &value, std::string_view text, LocateOptions options)
        = 0;
    virtual bool doSeek(std::string_view key, bool soft, bool &found) = 0;
    virtual std::vector<FieldValue> doEditRecord() = 0;
    virtual void doPost(std::vector<FieldValue> &buffer, bool inserting, bool append) = 0;
    virtual int doDelete() = 0;
    virtual void doFilterChanged() = 0;

protected:
    using Record = std::vector<FieldValue>;
    struct MasterRange
    {
        int fieldIndex = -1;
        FieldValue value;
    };

    // The owning data set's state.
    DbTable &owner() const { return m_owner; }
    bool active() const;
    DataSetState state() const;
    void checkActive() const;
    int fieldCount() const;
    DataSetField &field(int index) const;
    DataSetField &fieldByName(std::string_view name) const;
    DataSetField *findField(std::string_view name) const;
    const std::vector<FieldDef> &fieldDefs() const;
    void setFieldDefs(std::vector<FieldDef> defs);
    void setCurrentRecord(const Record *record);
    const Record *currentRecord() const;
    bool acceptRecord(const Record &record, bool withExpression = true);
    const FilterExpression *activeFilter() const;
    std::optional<MasterRange> masterRange() const;
    bool hasFilterRecordHandler() const;
    bool filtered() const;
    void noteContentChanged();
    void first();

    // --- What both SQL engines share.
    // A filter only the record handler decides: no statement can hold it.
    bool usesHandler() const;
    // A scan reads by statement alone: raises DataSetError when the filter needs the handler.
    void checkScannable(const std::string &tableName) const;
    // The kind of the active index's field for a seek; raises DataSetError without an index.
    FieldKind seekKind(const std::string &tableName, int indexField) const;
    // The kind of field number `field`; raises DataSetError when the table has none.
    FieldKind fieldKind(const std::string &tableName, int field) const;
    // The field the index `name` of `indexes` orders by, -1 for no name; raises DataSetError
    // when the table has no such index.
    int indexField(const std::vector<IndexDef> &indexes, std::string_view name) const;
    // A statement's WHERE clause: with `filters` the filter's text (passed through
    // `adjustFilter` when given) and the master link, then the `extra` parts, each in brackets
    // and joined by AND. `column` names a field in a condition; `param` makes a field's value
    // a parameter.
    template<typename Condition, typename Column, typename Param>
    Condition sqlWhere(bool filters,
                       std::initializer_list<const Condition *> extra,
                       Column column,
                       Param param,
                       const std::function<void(std::string &)> &adjustFilter = {}) const
    {
        Condition all;
        std::vector<std::string> parts;
        if (filters) {
            if (const FilterExpression *f = activeFilter()) {
                std::string sql;
                std::vector<std::pair<int, FieldValue>> params;
                f->appendSql(sql, params, column);
                if (adjustFilter)
                    adjustFilter(sql);
                parts.push_back(sql);
                for (auto &[field, value] : params)
                    all.params.push_back(param(field, value));
            }
            if (auto range = masterRange()) {
                parts.push_back(column(range->fieldIndex) + " = ?");
                all.params.push_back(param(range->fieldIndex, range->value));
            }
        }
        for (const Condition *c : extra) {
            if (!c || c->sql.empty())
                continue;
            parts.push_back(c->sql);
            all.params.insert(all.params.end(), c->params.begin(), c->params.end());
        }
        for (std::size_t i = 0; i < parts.size(); ++i)
            all.sql += (i ? " AND (" : " WHERE (") + parts[i] + ")";
        return all;
    }

private:
    DbTable &m_owner;
};

} // namespace platform
