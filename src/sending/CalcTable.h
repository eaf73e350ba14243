#pragma once

#include "platform/tables/MemTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// The size of the mapping that carries the key/value table to a calculation module.
inline constexpr std::int64_t CalcMappingSize = 1000000;

// The key/value table of calculation modules, and its bytes inside the mapping, shared by the
// caller and the modules: fields "Ident" (text of 50), "ValueA" (blob, lists as text, maybe
// compressed) and "ValueB" (text of 200).
std::vector<platform::FieldDef> CalcTableFields();

// What goes into the mapping: the table's CSV stream followed by one NUL byte. The mapping is
// larger than the table, so readers take the bytes up to the first NUL (or all of them when
// there is none); a NUL never occurs inside the CSV stream, whose quoted values escape every
// control byte. Whoever writes a table back writes the NUL too, else the tail of a longer
// table written before would be read as rows.
std::string CalcTableBytes(const platform::MemTable &table);
// Replaces the table's rows by those of mapped bytes as above; raises platform::DataSetError
// for bytes that are no such stream.
void LoadCalcTable(platform::MemTable &table, std::string_view mappedBytes);

// The ValueB of the first row with that Ident, "" when there is none; keeps the position.
std::string CalcTableValue(platform::MemTable &table, std::string_view ident);
// Appends a row with a text value.
void AppendCalcRow(platform::MemTable &table, std::string_view ident, std::string_view valueB);
// Appends a row holding a list in ValueA, compressed on request.
void AppendCalcListRow(platform::MemTable &table,
                       std::string_view ident,
                       const std::vector<std::string> &list,
                       bool compressed);
// The list in the current row's ValueA (inflated when `compressed`).
std::vector<std::string> CalcRowList(platform::MemTable &table, bool compressed);

// A list as its text stream (each line followed by CR LF), and back (CR LF, CR or LF end a
// line).
std::string ListToText(const std::vector<std::string> &lines);
std::vector<std::string> TextToList(std::string_view text);

} // namespace office
