#pragma once

#include <string>
#include <string_view>

namespace platform {

// The pieces of a path name. Paths inside the program use "/" and a folder carries one
// trailing "/"; only "/" separates here (a stored name written with "\" goes through
// ToSlashes first).

// The part after the last "/"; the whole path when there is none.
std::string ExtractFileName(std::string_view path);
// The part up to and with the last "/"; "" when there is none.
std::string ExtractFilePath(std::string_view path);
// The folder without its trailing "/" (the root stays "/"); "" when there is none.
std::string ExtractFileDir(std::string_view path);
// From the last "." of the last name on ("." included); "" when that name has none.
std::string ExtractFileExt(std::string_view path);
// The path without ExtractFileExt(path).
std::string RemoveFileExt(std::string_view path);
// The path with its extension replaced by `extension` (which brings its own "."), or with
// `extension` appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// "" stays ""; a path ending in "/" stays; any other path gets "/".
std::string AddTrailingBackslash(std::string_view path);
// The path without one trailing "/"; the root "/" stays.
std::string RemoveTrailingDelimiter(std::string_view path);

// Every "\" turned into "/": the suite's stored paths may use either.
std::string ToSlashes(std::string_view path);

} // namespace platform
