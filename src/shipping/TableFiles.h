#pragma once

#include <string>
#include <string_view>

namespace shipping {

// The files that make up one table in a folder: the table file, the index and memo files the
// suite's tools still name (they never exist in our format, so deleting them is harmless) and
// the rollback journal, which must go with its table so a re-created table never meets it.
inline constexpr const char *TableFileExtensions[] = {".ADT", ".ADM", ".ADI", ".ADT-journal"};

// The existing file of that name in the folder (with its trailing "/"), found without regard
// to case, else the name as given.
std::string FileInFolder(const std::string &folder, const std::string &name);

// Deletes every file of the table `tableName` (without extension) in the folder, with the
// retrying delete when `retry` is set; a missing file counts as deleted. False at the first
// file that stays; the failure is logged.
bool DeleteTableFiles(std::string_view folder, std::string_view tableName, bool retry);

} // namespace shipping
