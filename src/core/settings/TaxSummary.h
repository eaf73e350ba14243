#pragma once

#include "platform/MemTable.h"

#include <string_view>

namespace settings {

// The tax summary of the settings: one row per tax rate with its texts for net and gross
// documents, kept in an in-memory table and stored as that table's CSV stream in the memo of
// a settings record.
class TVSOBJ final
{
public:
    TVSOBJ();

    // The table: "Text", "Text2", "Text1Netto", "Text2Netto" (texts of 50), "Steuer"
    // (integer), "Value" (float). Always open.
    platform::MemTable &Table() { return m_table; }
    const platform::MemTable &Table() const { return m_table; }

    // Emptied, then filled from the "MemoItem" of the settings table's current record; a memo
    // that is no such stream leaves the table empty and raises platform::DataSetError.
    void LoadFromTable(platform::DataSet &table);
    // Emptied and filled from the CSV stream (the same rule).
    void LoadFromCsv(std::string_view bytes);
    // The stream as it is stored.
    std::string SaveToCsv() const;
    void Clear() { m_table.emptyTable(); }

private:
    platform::MemTable m_table;
};

} // namespace settings
