#pragma once

#include <string>
#include <string_view>

namespace platform::sheet {

// Checks the structure of a compound file (the container of XLS workbooks) as a reader walks
// it first: the header's sector sizes, the sector allocation table and its index, the
// directory chain and every directory entry (name length, kind, links, and the sectors and
// size of each stream) must lie within the file, and no chain may loop. Only a file that
// passes is handed to a library that trusts these numbers. False, with `why` saying what is
// wrong, otherwise.
bool CheckCompoundFile(std::string_view bytes, std::string *why = nullptr);

} // namespace platform::sheet
