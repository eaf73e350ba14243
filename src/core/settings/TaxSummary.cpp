/*
 * Holds the tax rows in a memory table and moves them to and from CSV bytes; loading from a record
 * only fetches the memo and hands it to the CSV path. Reading and writing share one format, so a
 * saved stream loads again.
 */
#include "core/settings/TaxSummary.h"

#include "platform/MemTableCsv.h"

namespace settings {

namespace {

// Numbers in the process-wide format (decimal ","), as the suite's other programs write it.
platform::MemTableCsvFormat localCsvFormat()
{
    return platform::MemTableCsvFormat{};
}

} // namespace

TVSOBJ::TVSOBJ()
    : m_table({{"Text", platform::FieldKind::String, 50},
               {"Text2", platform::FieldKind::String, 50},
               {"Text1Netto", platform::FieldKind::String, 50},
               {"Text2Netto", platform::FieldKind::String, 50},
               {"Steuer", platform::FieldKind::Integer, 0},
               {"Value", platform::FieldKind::Float, 0}})
{
    m_table.open();
}

void TVSOBJ::LoadFromTable(platform::DataSet &table)
{
    LoadFromCsv(table.fieldByName("MemoItem").asBytes());
}

void TVSOBJ::LoadFromCsv(std::string_view bytes)
{
    m_table.emptyTable();
    // An empty stream means no rows and is not handed to the CSV reader.
    if (bytes.empty())
        return;
    m_table.loadFromCsv(bytes, localCsvFormat());
}

std::string TVSOBJ::SaveToCsv() const
{
    return m_table.saveToCsv(localCsvFormat());
}

} // namespace settings
