#pragma once

#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"

namespace core {

// The CSV stream format of in-memory tables with the process-wide (local) number and date
// formats; what the tax summary and settings memos loaded as rows are stored in.
platform::MemTableCsvFormat AttachLocalCsvFormat();

// The tax summary the settings object owns: an in-memory table with the fields "Text", "Text2",
// "Text1Netto", "Text2Netto" (texts of 50), "Steuer" (integer) and "Value" (float), loaded from
// the memo of a settings record in the local CSV format.
class TVSOBJ final
{
public:
    TVSOBJ();

    platform::MemTable &Table() { return m_table; }
    const platform::MemTableCsvFormat &DefaultFormat() const { return m_format; }

    // When the table is open: emptied, then filled from "MemoItem" of the current record of
    // `settingsTable`. A missing field or a memo that is no such stream leaves it empty.
    void LoadFromTable(platform::DataSet &settingsTable);

private:
    platform::MemTable m_table;
    platform::MemTableCsvFormat m_format;
};

} // namespace core
