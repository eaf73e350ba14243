#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class MemTable;

// Settings of the in-memory table's CSV stream. The defaults are those of the saved output
// layouts: '"' quotes every value, ',' ends fields and records (each record also ends its
// line), '%' escapes bytes as two hex digits, Booleans "True"/"False", a header line with the
// field names, numbers and dates in the process-wide formats.
struct MemTableCsvFormat
{
    char quote = '"';
    char fieldDelimiter = ',';
    char recordDelimiter = ',';
    char escape = '%';
    std::string trueText = "True";
    std::string falseText = "False";
    bool header = true;
    bool saveBlobs = true;     // memo and blob fields
    bool saveInvisible = true; // fields that are not visible
    std::string version = "3.10";
    // When set, a record that does not fit (too many values, a value its field cannot take)
    // is left out and reported here with its number (from 1) and why; otherwise it fails the
    // whole load.
    std::function<void(int record, const std::string &reason)> onBadRecord;
};

// Writes and reads the CSV stream of an in-memory table.
//
// Layout: a version record ("@@FILE VERSION@@" and the version), the header record with the
// field names, then one record per row; each record is its values joined by the field
// delimiter, followed by the record delimiter and CR LF. A value is empty for an empty field,
// else quoted; inside the quotes the quote, the escape and every byte below 0x20 are written
// as the escape and two hex digits, so a record never spans lines and blobs
// keep every byte.
class MemTableCsv final
{
public:
    MemTableCsv() = delete;
    static std::string save(const MemTable &table, const MemTableCsvFormat &format);
    static void load(MemTable &table, std::string_view bytes, const MemTableCsvFormat &format);
};

} // namespace platform
