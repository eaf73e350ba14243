// Spreadsheets a user imports (XLSX through libzip, XLS through libfreexl), recognised by
// their content, read by file name as the import does, every cell shown as text (a text cell
// through its shared text, as a viewer shows it: a copy per cell of a text that a million
// cells share is the viewer's cost, not the reader's).
#include "FuzzSupport.h"

#include "platform/sheet/Spreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzz::WriteScratchFile("book", data, size);
    try {
        const platform::sheet::Workbook book = platform::sheet::ReadSpreadsheet(path);
        for (const platform::sheet::Sheet &sheet : book.sheets)
            for (const auto &[where, cell] : sheet.cells) {
                if (cell.kind == platform::sheet::CellKind::Text)
                    (void)cell.text.str().size();
                else
                    (void)cell.AsText();
            }
    } catch (const platform::sheet::SpreadsheetError &) {
        // No spreadsheet, or a damaged one: the clear error is the outcome.
    }
    return 0;
}
