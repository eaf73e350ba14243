/*
 * Turns the module table into mapping bytes and back, and packs string lists into its blob field.
 * The bytes are CSV text closed by a NUL, which marks the end inside a larger mapping. Lists
 * travel as CR LF text, and the compression flag used for writing a row has to be used for reading
 * it, since the row does not record it.
 */
#include "sending/CalcTable.h"

#include "core/BlobCompression.h"
#include "core/TaxSummary.h"
#include "platform/files/Stream.h"
#include "platform/tables/MemTableCsv.h"

namespace office {

std::vector<platform::FieldDef> CalcTableFields()
{
    return {{"Ident", platform::FieldKind::String, 50},
            {"ValueA", platform::FieldKind::Blob, 0},
            {"ValueB", platform::FieldKind::String, 200}};
}

std::string CalcTableBytes(const platform::MemTable &table)
{
    std::string bytes = table.saveToCsv(core::AttachLocalCsvFormat());
    bytes.push_back('\0');
    return bytes;
}

void LoadCalcTable(platform::MemTable &table, std::string_view mappedBytes)
{
    // The mapping is 1000000 bytes long; what follows the first NUL is filler or the rest of an
    // earlier, longer table.
    const std::size_t end = mappedBytes.find('\0');
    table.loadFromCsv(end == std::string_view::npos ? mappedBytes : mappedBytes.substr(0, end),
                      core::AttachLocalCsvFormat());
}

std::string CalcTableValue(platform::MemTable &table, std::string_view ident)
{
    const platform::Bookmark back = table.bookmark();
    std::string value;
    if (table.locate("Ident", ident))
        value = table.fieldByName("ValueB").asString();
    // locate() moved the current row; going back lets callers ask for a value in the middle of a
    // loop over the table.
    if (back.valid())
        table.gotoBookmark(back);
    return value;
}

void AppendCalcRow(platform::MemTable &table, std::string_view ident, std::string_view valueB)
{
    table.append();
    table.fieldByName("Ident").setAsString(ident);
    table.fieldByName("ValueB").setAsString(valueB);
    table.post();
}

void AppendCalcListRow(platform::MemTable &table,
                       std::string_view ident,
                       const std::vector<std::string> &list,
                       bool compressed)
{
    std::string bytes = ListToText(list);
    if (compressed) {
        platform::MemoryStream source(std::move(bytes));
        platform::MemoryStream target;
        core::CompressStream(source, target);
        bytes = target.bytes();
    }
    table.append();
    table.fieldByName("Ident").setAsString(ident);
    table.fieldByName("ValueA").setAsBytes(bytes);
    table.post();
}

std::vector<std::string> CalcRowList(platform::MemTable &table, bool compressed)
{
    std::string bytes = table.fieldByName("ValueA").asBytes();
    if (compressed) {
        platform::MemoryStream source(std::move(bytes));
        platform::MemoryStream target;
        core::DecompressStream(source, target);
        bytes = target.bytes();
    }
    return TextToList(bytes);
}

std::string ListToText(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    // Each line is closed, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an empty list
    // gives "". A line that itself contains a line break comes back from TextToList as several.
    return text;
}

std::vector<std::string> TextToList(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        // Text after the last line end is still a line; text that ends with a line end adds no
        // empty one.
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(i));
            break;
        }
        lines.emplace_back(text.substr(i, end - i));
        i = end + 1;
        // Takes CR LF as one end. "a\r\nb\n\nc" gives "a", "b", "" and "c"; without this step an
        // empty line would follow "a".
        if (text[end] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    return lines;
}

} // namespace office
