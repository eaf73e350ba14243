#pragma once

#include "platform/tables/DataSet.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct MemTableCsvFormat;

// A table that lives in memory only (the result rows of a form, saved layouts, small lookup
// tables), behind the same cursor interface as the database tables. Rows keep the order they
// were inserted in; texts are cut to their field size on post.
class MemTable : public DataSet
{
public:
    MemTable() = default;
    explicit MemTable(std::vector<FieldDef> defs);
    ~MemTable() override;

    // Only while closed. A String field without a size gets 255.
    void setFieldDefinitions(std::vector<FieldDef> defs);

    // Removes every row (filtered or not); auto-increment values start again at 1.
    void emptyTable();

    // Named orders of the rows by one field, ascending or descending; rows with equal values
    // keep their table order. Names match without regard to case; adding a known name
    // replaces its order.
    void addIndex(std::string_view name, std::string_view fieldName, bool descending);
    bool hasIndex(std::string_view name) const;
    // Shows the rows in the order of that index ("" for table order); the current record stays.
    void setIndexName(std::string_view name);
    // The name the index was added with, "" for table order.
    std::string indexName() const;

    int recordCount() const override;
    int recNo() const override;

    // The CSV stream: every row, whatever the filter, in the format's settings. Loading
    // replaces the rows (and raises DataSetError, leaving them as they were, for a text that
    // is not such a stream); fields are matched by the header's names.
    std::string saveToCsv(const MemTableCsvFormat &format) const;
    void loadFromCsv(std::string_view bytes, const MemTableCsvFormat &format);
    // The file is replaced atomically; raises DataSetError on failure.
    void saveToFile(const std::string &path, const MemTableCsvFormat &format) const;
    // Read through ReadSettingsFile (regular files of at most kMaxSettingsFileBytes); raises
    // DataSetError with the reason when the file cannot be read.
    void loadFromFile(const std::string &path, const MemTableCsvFormat &format);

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
    friend class MemTableCsv;
    struct Row
    {
        std::int64_t id = 0;
        Record values;
        mutable int viewIndex = -1; // its place in m_view, valid below m_indexedUpTo
    };

    void rebuildView();
    // Puts the view into the order of the active index, when one is active.
    void sortView();
    // A post without regard to the active index.
    void postInTableOrder(Record &buffer, bool inserting, bool append);
    void setPos(int pos);
    // The row's place in the view, -1 when the filter leaves it out; amortised O(1).
    int viewIndexOf(const Row *row) const;
    const Row *rowById(std::int64_t id) const;
    // The view changed from this place on: the places kept in the rows are stale there.
    void viewChangedFrom(std::size_t pos) { m_indexedUpTo = std::min(m_indexedUpTo, pos); }
    void replaceRows(std::vector<Record> records);

    std::vector<std::unique_ptr<Row>> m_rows;       // table order
    std::vector<Row *> m_view;                      // rows that pass filter and master link
    int m_pos = -1;                                 // index into m_view
    std::unordered_map<std::int64_t, Row *> m_byId; // bookmark to row
    mutable std::size_t m_indexedUpTo = 0;          // rows of m_view[0, this) know their place
    struct Index
    {
        std::string name;
        int fieldIndex = -1;
        bool descending = false;
    };
    std::vector<Index> m_indexes;
    int m_activeIndex = -1; // into m_indexes, -1 for table order
    std::int64_t m_nextId = 1;
    std::int64_t m_nextAutoInc = 1;
};

} // namespace platform
