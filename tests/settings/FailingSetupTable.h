/*
 * Gives the settings tests a data set in memory that can be read but not changed, and that throws
 * a database error when one chosen number is looked up. Rows are added with addRow before open(),
 * because the base class is handed a pointer into the row vector and a later addition could move
 * the rows. Each change of position goes through moveTo, and lookups scan the rows in doLocate.
 */
#pragma once

#include "platform/tables/DataSet.h"

#include <string>
#include <vector>

namespace settingstest {

// A settings table in memory whose database fails when one setting number is looked up, as a
// damaged or vanished table file does in the middle of a load.
class FailingSetupTable final : public platform::DataSet
{
public:
    explicit FailingSetupTable(int failingIdent)
        : m_failingIdent(failingIdent)
    {
        // The order must match the values in addRow, since doLocate uses the field index directly
        // as the position in a row.
        setFieldDefs({{"ID", platform::FieldKind::AutoInc},
                      {"Ident", platform::FieldKind::Integer},
                      {"StringItem", platform::FieldKind::String, 100},
                      {"MemoItem", platform::FieldKind::Memo},
                      {"Logo", platform::FieldKind::Blob}});
    }

    // The ID counts from 1, and memo and logo stay empty.
    void addRow(int ident, std::string text)
    {
        const auto id = static_cast<std::int64_t>(m_rows.size() + 1);
        m_rows.push_back({id, std::int64_t(ident), std::move(text), {}, {}});
    }

    int recordCount() const override { return static_cast<int>(m_rows.size()); }
    int recNo() const override { return m_pos + 1; }

protected:
    void doOpen() override { moveTo(m_rows.empty() ? -1 : 0); }
    void doClose() override { setCurrentRecord(nullptr); }
    bool doFirst() override { return moveTo(0); }
    bool doLast() override { return moveTo(recordCount() - 1); }
    bool doNext() override { return moveTo(m_pos + 1); }
    bool doPrior() override { return moveTo(m_pos - 1); }
    bool doSetRecNo(int recNo) override { return moveTo(recNo - 1); }
    void doRefresh() override {}
    platform::Bookmark doBookmark() const override { return {m_pos}; }
    bool doGotoBookmark(const platform::Bookmark &bookmark) override
    {
        return moveTo(static_cast<int>(bookmark.id));
    }
    bool doBookmarkValid(const platform::Bookmark &bookmark) const override
    {
        return bookmark.id >= 0 && bookmark.id < recordCount();
    }
    bool doLocate(int fieldIndex,
                  const platform::FieldValue &value,
                  std::string_view,
                  platform::LocateOptions) override
    {
        // Tested before the scan and without regard to the field, so the failure comes whether or
        // not a row has this number. The text is split after \xE4 because the "d" would otherwise
        // be read as part of the hex escape.
        if (value == platform::FieldValue(std::int64_t(m_failingIdent)))
            throw platform::DatabaseError("Die Tabelle ist besch\xE4"
                                          "digt.",
                                          11);
        for (int i = 0; i < recordCount(); ++i)
            if (m_rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(fieldIndex)] == value)
                return moveTo(i);
        return false;
    }
    // Nothing is found by index; a lookup has to come through doLocate.
    bool doSeek(std::string_view, bool, bool &) override { return false; }
    // Without a current row the position -1 turns into a huge index, and at() throws instead of
    // reading outside the vector.
    Record doEditRecord() override { return m_rows.at(static_cast<std::size_t>(m_pos)); }
    void doPost(Record &, bool, bool) override { throw platform::DataSetError("nur lesbar"); }
    int doDelete() override { throw platform::DataSetError("nur lesbar"); }
    void doFilterChanged() override {}

private:
    // A position outside the rows returns false and keeps the current row, so stepping past either
    // end stays on the last valid one. Only an empty table clears the current record.
    bool moveTo(int pos)
    {
        if (pos < 0 || pos >= recordCount()) {
            if (m_rows.empty())
                setCurrentRecord(nullptr);
            return false;
        }
        m_pos = pos;
        setCurrentRecord(&m_rows[static_cast<std::size_t>(pos)]);
        return true;
    }

    int m_failingIdent;
    std::vector<Record> m_rows;
    int m_pos = -1;
};

} // namespace settingstest
