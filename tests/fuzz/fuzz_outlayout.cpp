// The output layouts file ("USERGRIDOUT.TXT") of the list print and export dialog: any bytes
// read through the settings-file reader into the layouts table as the dialog defines it
// (damaged records left out), and each layout's column stream read as the dialog applies it.
#include "FuzzSupport.h"

#include "platform/tables/ComponentStream.h"
#include "platform/tables/DataSetField.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"

#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzz::WriteScratchFile("USERGRIDOUT.TXT", data, size);
    platform::MemTable km({{"Grid", platform::FieldKind::String, 100},
                           {"User", platform::FieldKind::String, 50},
                           {"ID", platform::FieldKind::AutoInc, 0},
                           {"Colums", platform::FieldKind::Blob, 0},
                           {"Lines", platform::FieldKind::Memo, 0}});
    km.open();
    platform::MemTableCsvFormat format;
    format.onBadRecord = [](int, const std::string &) {};
    try {
        km.loadFromFile(path, format);
    } catch (const std::runtime_error &) {
        // A file the dialog cannot read is an empty list.
        return 0;
    }
    for (km.first(); !km.eof(); km.next()) {
        (void)km.fieldByName("Grid").asString();
        (void)km.fieldByName("ID").asString();
        (void)km.fieldByName("Lines").asString();
        try {
            (void)platform::ComponentStream::read(km.fieldByName("Colums").asBytes());
        } catch (const platform::ComponentStreamError &) {
            // A damaged column stream gives the grid's opening layout back.
        }
    }
    // What was read is written again as the dialog saves it.
    (void)km.saveToCsv(platform::MemTableCsvFormat{});
    return 0;
}
