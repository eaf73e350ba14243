#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file of a database folder that names the database server holding the folder's tables:
//   [PostgreSQL]
//   Connection=<libpq URI without password>
// read as the suite reads its INI files (section and key names without regard to case, lines
// ending in CR LF, CR or LF, a comment after ";" cut off, a value in double quotes unquoted),
// and, as Windows editors save it, after a UTF-8 byte-order mark.
struct ServerFile
{
    std::string path;       // the file as found in the folder (any case of its name)
    std::string connection; // the value of Connection
};

// The folder's server file: none when the folder has none. A file that names no usable
// connection (no section [PostgreSQL] or no key Connection in it, an empty value, a text libpq
// cannot parse, a password in it, a file that cannot be read) raises DatabaseError naming the
// file: such a folder never falls back to its table files.
std::optional<ServerFile> readServerFile(const std::string &folder);

// The value of `key` in `section` of INI text, by the rules above; none when the section or
// the key is missing.
std::optional<std::string>
iniValue(std::string_view text, std::string_view section, std::string_view key);

// Writes the folder's server file (to a temporary file renamed over the old one). A connection
// text with a password or one libpq cannot parse is refused (DatabaseError), as is a failed
// write.
void writeServerFile(const std::string &folder, const std::string &connection);

} // namespace platform
