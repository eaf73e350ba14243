/*
 * Reads and writes single settings in an INI file, with a new file object for each call. The typed
 * writers turn their value into text and meet in writeValue; the readers each catch their own
 * failures and then answer with the default. Strings are stored in quotes with inner quotes
 * doubled and are decoded here again, while numbers and booleans are stored bare. A reader asked
 * to write back calls the writer of its type, but only after a successful read.
 */
#include "core/UserMode.h"

#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"

#include "platform/text/FormatSettings.h"

namespace core {

namespace {

// The inverse of UnquoteUserModeValue: a"b becomes "a""b".
std::string quoted(std::string_view value)
{
    std::string text = "\"";
    for (const char c : value) {
        text += c;
        if (c == '"')
            text += '"';
    }
    text += '"';
    return text;
}

// The user-mode file of `folder` (the program folder when it is empty), as OpenUserModeIni
// opens it.
std::string userModeIniPath(std::string_view folder)
{
    // The first folder that isn't empty wins: the caller's, then the configured one, then the
    // program's.
    std::string base(folder);
    if (base.empty())
        base = UserModeFolder();
    if (base.empty())
        base = ProgramFolder();
    return AddTrailingBackslash(base) + UserModeIniName;
}

// A failed read or write of `key` in the user-mode file of `folder`; only inside a catch.
void warnUserMode(const char *action, std::string_view key, std::string_view folder)
{
    qCWarning(lcCore) << action << "user-mode key" << platform::Cp1252::toQString(key) << "in"
                      << platform::Cp1252::toQString(userModeIniPath(folder))
                      << "failed:" << platform::currentExceptionText();
}

void writeValue(std::string_view key, const std::string &text, std::string_view folder)
{
    if (key.empty())
        return;
    // Opening, changing and saving are all inside the try, so a failure at any of these steps ends
    // in the same handler.
    try {
        const auto ini = OpenUserModeIni(folder);
        ini->WriteString(UserModeSection, key, text);
        ini->UpdateFile();
    } catch (...) {
        // A user-mode key that cannot be stored is not worth an error for the user, unless
        // the folder cannot keep any: then the user learns it once, with the key.
        warnUserMode("Writing", key, folder);
        const std::string path = userModeIniPath(folder);
        if (platform::fileSystemRefusesLocks(path))
            ReportFileLocksUnsupported(
                path, "die Einstellung \"" + std::string(key) + "\" [" + UserModeSection + "]");
    }
}

} // namespace

std::string UserModeFolder()
{
    return {};
}

std::unique_ptr<TFastIniFile> OpenUserModeIni(std::string_view folder)
{
    // The warnings build their path with the same function, so the log names the file that was
    // really used.
    return std::make_unique<TFastIniFile>(userModeIniPath(folder));
}

std::string UnquoteUserModeValue(std::string_view text)
{
    std::string result;
    // Starts at 1 because callers pass text that begins with a quote; that first character is
    // skipped unchecked. For "a""b";x the loop takes a, turns the doubled quote into one, takes b
    // and stops at the closing quote, giving a"b. Empty text gives an empty result.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                result += '"';
                ++i;
                continue;
            }
            break;
        }
        result += text[i];
    }
    return result;
}

std::string UserModeReadString(std::string_view key,
                               std::string_view defaultValue,
                               std::string_view folder,
                               bool writeBack)
{
    std::string value;
    if (key.empty())
        return value;
    bool read = false;
    try {
        const auto ini = OpenUserModeIni(folder);
        // The quotes have to stay on the value, because the test for a leading quote further down
        // decides whether it needs decoding.
        ini->SetStripQuotes(false);
        value = ini->ReadString(UserModeSection, key, defaultValue);
        read = true;
    } catch (...) {
        warnUserMode("Reading", key, folder);
        value = std::string(defaultValue);
    }
    // The emptiness test must come first, as front() on an empty string is undefined.
    if (!value.empty() && value.front() == '"')
        value = UnquoteUserModeValue(value);
    // A read that failed must not overwrite what the file holds.
    if (read && writeBack)
        UserModeWriteString(key, value, folder);
    return value;
}

std::int32_t UserModeReadInteger(std::string_view key,
                                 std::int32_t defaultValue,
                                 std::string_view folder,
                                 bool writeBack)
{
    if (key.empty())
        return defaultValue;
    std::int32_t result = defaultValue;
    bool read = false;
    try {
        result = OpenUserModeIni(folder)->ReadInteger(UserModeSection, key, defaultValue);
        read = true;
    } catch (...) {
        warnUserMode("Reading", key, folder);
        result = defaultValue;
    }
    // A key missing from the file is created with the default this way, and an invalid entry is
    // replaced by it.
    if (read && writeBack)
        UserModeWriteInteger(key, result, folder);
    return result;
}

bool UserModeReadBool(std::string_view key,
                      bool defaultValue,
                      std::string_view folder,
                      bool writeBack)
{
    if (key.empty())
        return defaultValue;
    bool result = defaultValue;
    bool read = false;
    try {
        result = OpenUserModeIni(folder)->ReadBool(UserModeSection, key, defaultValue);
        read = true;
    } catch (...) {
        warnUserMode("Reading", key, folder);
        result = defaultValue;
    }
    // Write-back also normalizes: a stored 5 reads as true and is written back as 1.
    if (read && writeBack)
        UserModeWriteBool(key, result, folder);
    return result;
}

void UserModeWriteString(std::string_view key, std::string_view value, std::string_view folder)
{
    // An empty value is stored as a pair of quotes.
    writeValue(key, quoted(value), folder);
}

void UserModeWriteInteger(std::string_view key, std::int32_t value, std::string_view folder)
{
    writeValue(key, platform::IntToStr(value), folder);
}

void UserModeWriteBool(std::string_view key, bool value, std::string_view folder)
{
    writeValue(key, value ? "1" : "0", folder);
}

} // namespace core
