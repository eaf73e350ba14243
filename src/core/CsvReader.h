#pragma once

#include "platform/files/Stream.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Reads the suite's small separated-value lists record by record: takes all the data at once
// and hands out the fields of the current record as slices of that one buffer. Records end with
// a carriage return and one more character; a field that begins with a double quote runs to its
// closing quote (separators and line breaks inside belong to it, "" stands for one quote).
//
// Loop: First(); while (!Eof()) { ...GetField...; Next(); }
class TCSVReader final
{
public:
    // `separator` 0 means the list separator of the process-wide formats.
    TCSVReader(std::string_view data, char separator);
    // The stream's bytes from its position to its end; the stream is not used afterwards.
    TCSVReader(platform::Stream &stream, char separator);

    void First();
    // Reads the next record. The last record is delivered even without a final line break;
    // the call after the last record sets Eof, and a call after that throws
    // std::runtime_error("Try to read past eof").
    void Next();
    void Reset();

    bool Eof() const { return m_eof; }
    int FieldCount() const { return static_cast<int>(m_fieldCount); }
    int RecordNumber() const { return m_recordNumber; }
    // The text of field `index` (from 0) of the current record; empty beyond the fields.
    std::string GetField(int index) const;

private:
    struct Slice
    {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    std::size_t skipQuoted(std::size_t pos) const;
    void storeField(std::size_t start, std::size_t end);

    std::string m_buffer;      // the data, then a carriage return and a zero byte
    std::size_t m_dataEnd = 0; // position of the appended carriage return
    std::size_t m_recordStart = 0;
    char m_quote = '"';
    char m_separator = ';';
    bool m_atEnd = false;
    bool m_eof = false;
    std::size_t m_fieldCount = 0;
    int m_recordNumber = -1;
    std::vector<Slice> m_fields;
};

} // namespace core
