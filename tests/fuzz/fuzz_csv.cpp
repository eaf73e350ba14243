// The suite's separated-value lists written by other programs: walked record by record with
// the semicolon and with the process-wide list separator, every field read.
#include "FuzzSupport.h"

#include "core/CsvReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::AsText(data, size);
    for (const char separator : {';', '\0'}) {
        core::TCSVReader reader(text, separator);
        reader.First();
        std::size_t fieldBytes = 0;
        while (!reader.Eof()) {
            for (int i = 0; i <= reader.FieldCount(); ++i)
                fieldBytes += reader.GetField(i).size();
            // A record's fields are slices of the data: together never more than it holds.
            if (fieldBytes > text.size())
                std::abort();
            fieldBytes = 0;
            reader.Next();
        }
    }
    return 0;
}
