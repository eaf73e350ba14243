/*
 * Finds, reads and writes the small INI file in a folder that names the database server. Reading
 * goes from the folder search through the INI lookup to the connection check, so a caller gets a
 * connection text only after libpq has parsed it and found no password in it. Writing makes the
 * same check first and uses the same folder search to choose its target. A missing file is a
 * normal result when reading, whereas an existing file without a usable entry raises
 * DatabaseError.
 */
#include "platform/tables/ServerFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/PathNames.h"
#include "platform/tables/DataSet.h"
#include "platform/tables/ServerConnectionText.h"
#include "platform/text/Cp1252.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr const char *kFileName = "DBSERVER.INI";
constexpr int kCantOpen = 14;

// Blanks as the suite's INI reader trims them: every byte from 1 to 32.
std::string_view trimmed(std::string_view text)
{
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // trimmed as blanks.
    const auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value as the suite reads it: cut at the first ";" outside double quotes (then trimmed),
// and a value in double quotes without them.
std::string readValue(std::string_view value)
{
    // For example the value "h;x" ; note, quotes included, is cut at the second semicolon, since
    // the first stands inside quotes. It is then trimmed and loses its quotes, which leaves h;x.
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        else if (value[i] == ';' && !quoted) {
            value = trimmed(value.substr(0, i));
            break;
        }
    }
    // The length test keeps a lone quote, which is both front and back, from being taken as a
    // pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The folder's server file by any case of its name; empty when there is none.
std::string findServerFile(const std::string &folder)
{
    // The folder must already end in a separator, as the name is simply appended to it. A folder
    // that cannot be opened sets ec and gives the same empty result as one without the file. If
    // several names differ only in case, the last one listed wins.
    std::error_code ec;
    std::string found;
    for (auto it = std::filesystem::directory_iterator(osPath(folder), ec);
         !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = Cp1252::fromUtf8(it->path().filename().string());
        if (Cp1252::sameText(name, kFileName) && !it->is_directory(ec))
            found = folder + name;
    }
    return found;
}

} // namespace

std::optional<std::string>
iniValue(std::string_view text, std::string_view section, std::string_view key)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // A NUL ends the text, as in the suite's reader.
    text = text.substr(0, text.find('\0'));
    // Within a section the first entry with the key wins, as later ones find value already set.
    // When the section appears again, value is reset: K=1 in the first and K=2 in the second gives
    // 2, and a second section without K gives nothing.
    std::optional<std::string> value;
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        // A CR LF pair is removed as one line end, a lone CR or LF as well, so all three styles
        // are read alike.
        if (text.substr(0, 2) == "\r\n")
            text.remove_prefix(2);
        else if (!text.empty())
            text.remove_prefix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // A section named twice counts in its last place.
            inSection = Cp1252::sameText(line.substr(1, line.size() - 2), section);
            if (inSection)
                value.reset();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (inSection && !value && eq != std::string_view::npos
            && Cp1252::sameText(trimmed(line.substr(0, eq)), key))
            value = readValue(trimmed(line.substr(eq + 1)));
    }
    return value;
}

// Gives nullopt only when the folder is empty or no server file is found in it. Once a file is
// found, every failure throws, so a broken setting is not mistaken for an absent one.
std::optional<ServerFile> readServerFile(const std::string &folder)
{
    if (folder.empty())
        return std::nullopt;
    const std::string path = findServerFile(AddTrailingBackslash(folder));
    if (path.empty())
        return std::nullopt;
    std::string bytes;
    std::string why;
    if (ReadSettingsFile(path, bytes, &why) != BoundedRead::Read)
        throw DatabaseError("Die Datei \"" + path + "\" kann nicht gelesen werden (" + why + ")",
                            kCantOpen);
    const std::optional<std::string> connection = iniValue(bytes, "PostgreSQL", "Connection");
    if (!connection)
        throw DatabaseError("Die Datei \"" + path
                                + "\" nennt keinen Datenbankserver: ihr fehlt der Eintrag "
                                  "\"Connection=\" im Abschnitt \"[PostgreSQL]\"",
                            kCantOpen);
    if (connection->empty())
        throw DatabaseError("Die Datei \"" + path
                                + "\" nennt keinen Datenbankserver: der Eintrag \"Connection=\" "
                                  "ist leer",
                            kCantOpen);
    requireUsableServerConnection(*connection, "in \"" + path + "\"");
    return ServerFile{path, *connection};
}

// The check comes before the disk is touched, so a refused text leaves an existing file as it was.
// The new content replaces the whole file, including any other sections or entries.
void writeServerFile(const std::string &folder, const std::string &connection)
{
    requireUsableServerConnection(connection);
    const std::string dir = AddTrailingBackslash(folder);
    // An existing file keeps its own spelling of the name; otherwise a second file differing only
    // in case could appear beside it on a case-sensitive file system.
    std::string path = findServerFile(dir);
    if (path.empty())
        path = dir + kFileName;
    if (!writeFileAtomic(path, "[PostgreSQL]\r\nConnection=" + connection + "\r\n"))
        throw DatabaseError("Datei '" + path + "' kann nicht geschrieben werden ("
                                + Cp1252::fromUtf8(std::strerror(errno)) + ")",
                            kCantOpen);
}

} // namespace platform
