#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file-system form of a program path: paths inside the program are Windows-1252 like all
// its text; the file system gets UTF-8.
std::string osPath(std::string_view path);

// Writes a file a user would lose work in: the bytes go to a temporary file in the same
// folder, are flushed to disk and renamed over the old file, so a failed write leaves the old
// contents whole. Keeps the old file's permission bits. Returns false (errno set) on failure.
bool writeFileAtomic(std::string_view path, std::string_view bytes);

} // namespace platform
