#pragma once

#include "core/FastIniFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// The small per-user and per-database settings (window geometry, dialog switches, last
// folders, module keys) in section "MODE" of "UserMode.INI", either in a folder the caller
// names or next to the program. Each routine opens the file, reads or writes one key and
// closes it again; nothing is cached between calls and no routine raises.

inline constexpr const char *UserModeIniName = "UserMode.INI";
inline constexpr const char *UserModeSection = "MODE";

// The configured folder that takes precedence over the program folder; empty in this system.
std::string UserModeFolder();
// The INI object on the user-mode file of `folder` (empty: the configured folder, else the
// program folder); no file access yet.
std::unique_ptr<TFastIniFile> OpenUserModeIni(std::string_view folder);

// The string read, unquoted when stored in double quotes (cut at a ";" comment otherwise).
// An empty key gives "" (not the default). With `writeBack` the value is written back in
// quotes, but only when the file could be read: a file held by another program keeps its
// stored value.
std::string UserModeReadString(std::string_view key,
                               std::string_view defaultValue,
                               std::string_view folder = {},
                               bool writeBack = false);
// Decimal, or hexadecimal after "0x" or "$"; missing, empty or invalid gives the default.
std::int32_t UserModeReadInteger(std::string_view key,
                                 std::int32_t defaultValue,
                                 std::string_view folder = {},
                                 bool writeBack = false);
// An integer other than 0 is true; a word gives the default.
bool UserModeReadBool(std::string_view key,
                      bool defaultValue,
                      std::string_view folder = {},
                      bool writeBack = false);

// In double quotes with every inner double quote doubled.
void UserModeWriteString(std::string_view key,
                         std::string_view value,
                         std::string_view folder = {});
void UserModeWriteInteger(std::string_view key, std::int32_t value, std::string_view folder = {});
// "1" or "0".
void UserModeWriteBool(std::string_view key, bool value, std::string_view folder = {});

// The text after its opening double quote up to the closing one, each doubled quote giving
// one; without a closing quote the rest of the text.
std::string UnquoteUserModeValue(std::string_view text);

} // namespace core
