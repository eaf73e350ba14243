/*
 * Keeps a summary in an in-memory table and refills it from the CSV bytes stored in a settings
 * record. The constructor fixes the columns and the stream format, and LoadFromTable parses with
 * that same format. A load replaces the earlier rows instead of adding to them.
 */
#include "core/TaxSummary.h"

#include "core/Logging.h"

namespace core {

platform::MemTableCsvFormat AttachLocalCsvFormat()
{
    return platform::MemTableCsvFormat{};
}

TVSOBJ::TVSOBJ()
    : m_table({{"Text", platform::FieldKind::String, 50},
               {"Text2", platform::FieldKind::String, 50},
               {"Text1Netto", platform::FieldKind::String, 50},
               {"Text2Netto", platform::FieldKind::String, 50},
               {"Steuer", platform::FieldKind::Integer, 0},
               {"Value", platform::FieldKind::Float, 0}})
    , m_format(AttachLocalCsvFormat())
{}

void TVSOBJ::LoadFromTable(platform::DataSet &settingsTable)
{
    if (!m_table.active())
        return;
    // Emptied before the memo is looked up, so a missing field or an empty memo cannot leave rows
    // of an earlier load behind.
    m_table.emptyTable();
    try {
        const platform::DataSetField *memo = settingsTable.findField("MemoItem");
        if (memo == nullptr)
            return;
        const std::string bytes = memo->asBytes();
        if (!bytes.empty())
            m_table.loadFromCsv(bytes, m_format);
    } catch (const platform::DataSetError &e) {
        qCWarning(lcCore) << "The tax summary memo MemoItem is damaged, the summary stays empty:"
                          << platform::exceptionText(e);
        m_table.emptyTable(); // a damaged memo gives an empty summary, as a missing one does
    }
}

} // namespace core
