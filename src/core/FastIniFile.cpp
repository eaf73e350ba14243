/*
 * Keeps an INI file in memory and merges this object's changes into the file when it is written
 * back. The first access loads the lines; readers look a key up in them, and writers alter them
 * and queue the same change in m_changes. Flush writes the memory text if the file still equals
 * what was loaded, else it replays the queue on the fresh contents, and then reloads itself from
 * the bytes written. A change made in m_items without being queued would therefore be lost as soon
 * as another program has altered the file.
 */
#include "core/FastIniFile.h"

#include "core/FileAccess.h"
#include "core/FileStreamEx.h"
#include "core/Logging.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileUpdate.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"

#include "core/TextUtils.h"
#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <limits>

namespace core {

// Each double quote toggles the state: in "a;b" ;c the first semicolon lies between quotes and the
// result is 7. An unclosed quote hides all later semicolons.
std::size_t IniCommentPos(std::string_view value)
{
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            quoted = !quoted;
        else if (value[i] == ';' && !quoted)
            return i + 1;
    }
    return 0;
}

namespace {

// Stores the value as WriteString describes; true when the stored value changed. `added` tells
// whether the key line was made.
bool storeValue(TIniItems &items,
                std::string_view section,
                std::string_view ident,
                std::string_view value,
                bool stripComments,
                bool &added)
{
    TSectionItem *s = items.findSection(section, true);
    const std::ptrdiff_t found = items.findKey(*s, ident);
    // `added` is set even when the function returns false: an empty value for a new key equals
    // what the new line holds, yet the line now exists.
    added = found < 0;
    const std::size_t line = added ? items.addKey(*s, ident) : static_cast<std::size_t>(found);

    std::string_view old = items.value(line);
    std::size_t p = 0;
    std::string comment;
    if (stripComments) {
        // Only the part before the comment is compared with the new value. p counts from 1, so p -
        // 1 is the index of the semicolon.
        p = IniCommentPos(old);
        if (p > 0) {
            comment = std::string(old.substr(p - 1, 255));
            old = TrimView(old.substr(0, p - 1));
        }
    }
    if (old == value)
        return false;

    // Example: in "10   ;x" the semicolon is at p = 6. The new value "7" gets 6 - 1 - 1 = 4 blanks
    // and the semicolon stays at 6; "12345" leaves no room and is followed by one blank.
    std::string stored(value);
    if (p > 0) {
        // The comment keeps its column when the new value leaves room for it.
        if (value.size() + 1 < p)
            stored.append(p - value.size() - 1, ' ');
        else
            stored += ' ';
        stored += comment;
    }
    items.setValue(line, std::move(stored));
    return true;
}

// Looks the section up without creating it, so deleting from a section that does not exist leaves
// the items as they were and reports false.
void deleteKey(TIniItems &items, std::string_view section, std::string_view ident, bool &deleted)
{
    deleted = false;
    TSectionItem *s = items.findSection(section, false);
    if (!s)
        return;
    const std::ptrdiff_t line = items.scanKey(*s, ident);
    if (line < 0)
        return;
    items.deleteLine(*s, static_cast<std::size_t>(line));
    deleted = true;
}

} // namespace

TFastIniFile::TFastIniFile(std::string fileName)
    : m_fileName(std::move(fileName))
    , m_items(TIniLookup::ansi())
{
    SetLookupMode(true);
}

TFastIniFile::~TFastIniFile()
{
    // The caller's UpdateFile already failed and was told: trying the same write again would
    // only repeat the wait and the report.
    if (m_flushFailed)
        return;
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; callers that care call UpdateFile first.
        qCWarning(lcCore) << "Writing INI file" << platform::Cp1252::toQString(m_fileName)
                          << "failed, its changes are lost:" << platform::currentExceptionText();
    }
}

// Case sensitivity overrides the folding mode but does not erase it: switching it off again
// returns to the ansi or ascii choice made before.
TIniLookup TFastIniFile::currentLookup() const
{
    if (m_caseSensitive)
        return TIniLookup::exact();
    return m_ansiLookup ? TIniLookup::ansi() : TIniLookup::ascii();
}

void TFastIniFile::SetLookupMode(bool ansi)
{
    m_ansiLookup = ansi;
    m_items.setLookup(currentLookup());
}

void TFastIniFile::SetCaseSensitive(bool on)
{
    m_caseSensitive = on;
    m_items.setLookup(currentLookup());
}

void TFastIniFile::ensureLoaded()
{
    if (!m_loaded)
        Load();
}

void TFastIniFile::Load()
{
    if (!m_fileName.empty() && FileExists(m_fileName)) {
        m_items.loadFromFile(m_fileName);
        m_modified = false;
    } else {
        Clear();
    }
    // Set last: Clear resets the flag, and an exception from loadFromFile must not mark the store
    // as loaded.
    m_loaded = true;
}

void TFastIniFile::Clear()
{
    m_items.clear();
    m_changes.clear();
    m_loaded = false;
    m_modified = false;
}

// Call this after the change has been made in m_items. The queue order matters, as a write
// followed by an erased section has another result than the reverse.
void TFastIniFile::noteChange(Change change)
{
    m_changes.push_back(std::move(change));
    m_modified = true;
    m_flushFailed = false; // a new change deserves its own attempt
}

void TFastIniFile::replayChanges(TIniItems &items) const
{
    for (const Change &c : m_changes) {
        bool done = false;
        // Each write is replayed with the comment setting it was made under, not the current one.
        // The outcome in `done` is not used here.
        switch (c.kind) {
        case Change::Kind::Write:
            storeValue(items, c.section, c.ident, c.value, c.stripComments, done);
            break;
        case Change::Kind::AddKey: {
            TSectionItem *s = items.findSection(c.section, true);
            // If another program has created the key in the meantime, its value stays.
            if (items.findKey(*s, c.ident) < 0)
                items.addKey(*s, c.ident);
            break;
        }
        case Change::Kind::EraseSection:
            items.eraseSection(c.section);
            break;
        case Change::Kind::DeleteKey:
            deleteKey(items, c.section, c.ident, done);
            break;
        }
    }
}

std::string TFastIniFile::changedKeysText() const
{
    // Named for the user who is told that these settings were lost; a long list is cut.
    constexpr std::size_t kNamed = 5;
    std::string text;
    std::size_t named = 0;
    for (const Change &change : m_changes) {
        // Erased sections carry no key name and are skipped; if no change names a key, the general
        // phrase at the end is returned.
        if (change.ident.empty())
            continue;
        if (named == kNamed) {
            text += " \x85";
            break;
        }
        text += (named++ ? ", \"" : "\"") + change.ident + "\" [" + change.section + "]";
    }
    return text.empty() ? std::string("die ge\xE4nderten Einstellungen") : text;
}

void TFastIniFile::Flush()
{
    if (!m_modified)
        return;
    bool cutAtNul = false;
    std::string written;
    platform::FileFailure failure;
    const bool saved = platform::updateFile(
        m_fileName,
        platform::kMaxSettingsFileBytes,
        [&](std::string &bytes) {
            // With unchanged bytes the memory lines already are the file plus the changes, so no
            // replay is needed. A store that was itself cut at a NUL must not take this path, as
            // its lines lack the rest of the file.
            if (bytes == m_items.loadedText() && !m_items.cutAtNul()) {
                // Nobody wrote the file since this object read it.
                bytes = m_items.saveToBuffer();
            } else {
                TIniItems current(currentLookup());
                current.loadFromBuffer(bytes);
                // What stood behind a NUL (the user's values, other programs' sections) would
                // be lost with the rewrite, so such a file is never written.
                if (current.cutAtNul()) {
                    cutAtNul = true;
                    return false;
                }
                replayChanges(current);
                bytes = current.saveToBuffer();
            }
            // Kept because the store is reloaded from exactly these bytes after success.
            written = bytes;
            return true;
        },
        failure);
    if (cutAtNul) {
        m_flushFailed = true;
        throw EFileStreamError("Datei " + m_fileName
                               + " enth\xE4lt ein NUL-Zeichen und wird nicht \xFC"
                                 "berschrieben");
    }
    // m_changes and m_modified stay as they are, so a later UpdateFile tries again; m_flushFailed
    // only keeps the destructor from doing so.
    if (!saved) {
        m_flushFailed = true;
        if (platform::isLockUnsupportedError(failure.osError)
            && platform::fileSystemRefusesLocks(m_fileName))
            ReportFileLocksUnsupported(m_fileName, changedKeysText());
        throw EFileStreamError("Datei " + m_fileName + " kann nicht erstellt werden: "
                               + platform::fileErrorText(failure.error, failure.osError));
    }
    // Reached only after a successful write. The reload brings in keys of other programs and makes
    // these bytes the text the next Flush compares with; the queue must be emptied with it, or the
    // changes would be replayed a second time.
    m_items.loadFromBuffer(std::move(written));
    m_changes.clear();
    m_modified = false;
}

std::string TFastIniFile::ReadString(std::string_view section,
                                     std::string_view ident,
                                     std::string_view defaultValue)
{
    ensureLoaded();
    TSectionItem *s = m_items.findSection(section, false);
    const std::ptrdiff_t line = s ? m_items.findKey(*s, ident) : -1;
    // The default stands in for a missing key only; a key with an empty value gives an empty text.
    if (line < 0)
        return std::string(defaultValue);

    std::string_view value = m_items.value(static_cast<std::size_t>(line));
    if (m_stripComments) {
        if (const std::size_t p = IniCommentPos(value); p > 0)
            value = TrimView(value.substr(0, p - 1));
    }
    // Quotes come off after the comment, since double quotes shield semicolons: with both options
    // on, "a;b" ;c gives a;b. Single quotes are stripped but do not shield, so 'a;b' is cut to 'a.
    if (m_stripQuotes && value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

void TFastIniFile::WriteString(std::string_view section,
                               std::string_view ident,
                               std::string_view value)
{
    ensureLoaded();
    if (ident.empty()) {
        if (!value.empty())
            return;
        if (section.empty())
            Flush();
        else
            EraseSection(section);
        return;
    }

    bool added = false;
    // The two outcomes differ: a changed value marks the store modified, while a new empty key is
    // only queued and does not cause a write by itself.
    if (storeValue(m_items, section, ident, value, m_stripComments, added))
        noteChange({Change::Kind::Write,
                    m_stripComments,
                    std::string(section),
                    std::string(ident),
                    std::string(value)});
    else if (added)
        // An empty key that stays in memory reaches the file with the next write-back.
        m_changes.push_back(
            {Change::Kind::AddKey, m_stripComments, std::string(section), std::string(ident), {}});
}

std::int32_t TFastIniFile::ReadInteger(std::string_view section,
                                       std::string_view ident,
                                       std::int32_t defaultValue)
{
    const std::string text = ReadString(section, ident, "");
    const auto v = platform::TryStrToInt(text);
    if (!v)
        return defaultValue;
    const std::string_view t = TrimView(text);
    // A "$" counts anywhere in the text, so one behind a sign is found too; negative results fall
    // through to the signed range check below.
    const bool hex = t.find('$') != std::string_view::npos
                     || (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'));
    // Hexadecimal texts cover the whole 32 bits ("$FFFFFFFF" is -1), decimal ones the range.
    if (hex && *v >= 0 && *v <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    if (*v < std::numeric_limits<std::int32_t>::min()
        || *v > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*v);
}

void TFastIniFile::WriteInteger(std::string_view section,
                                std::string_view ident,
                                std::int32_t value)
{
    WriteString(section, ident, platform::IntToStr(value));
}

bool TFastIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue)
{
    // Any non-zero number is true; a text that is not a number gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TFastIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

double TFastIniFile::ReadDate(std::string_view section, std::string_view ident, double defaultValue)
{
    return platform::TryStrToDate(ReadString(section, ident, "")).value_or(defaultValue);
}

double
TFastIniFile::ReadDateTime(std::string_view section, std::string_view ident, double defaultValue)
{
    return platform::TryStrToDateTime(ReadString(section, ident, "")).value_or(defaultValue);
}

double
TFastIniFile::ReadFloat(std::string_view section, std::string_view ident, double defaultValue)
{
    return platform::TryStrToFloat(ReadString(section, ident, "")).value_or(defaultValue);
}

double TFastIniFile::ReadTime(std::string_view section, std::string_view ident, double defaultValue)
{
    return platform::TryStrToTime(ReadString(section, ident, "")).value_or(defaultValue);
}

void TFastIniFile::WriteDate(std::string_view section, std::string_view ident, double value)
{
    // As WriteString compares texts, an equal value in another notation counts as a change.
    WriteString(section, ident, platform::DateToStr(value));
}

void TFastIniFile::WriteDateTime(std::string_view section, std::string_view ident, double value)
{
    WriteString(section, ident, platform::DateTimeToStr(value));
}

void TFastIniFile::WriteFloat(std::string_view section, std::string_view ident, double value)
{
    WriteString(section, ident, platform::FloatToStr(value));
}

void TFastIniFile::WriteTime(std::string_view section, std::string_view ident, double value)
{
    WriteString(section, ident, platform::TimeToStr(value));
}

void TFastIniFile::ReadSection(std::string_view section, std::vector<std::string> &strings)
{
    ensureLoaded();
    strings.clear();
    TSectionItem *s = m_items.findSection(section, false);
    if (!s)
        return;
    const std::size_t end = m_items.sectionEnd(*s);
    for (std::size_t i = s->firstLine; i < end; ++i) {
        // parse comes before kind and text here and in ReadSections; keep that order in new loops
        // over the lines.
        m_items.parse(i);
        if (m_items.kind(i) == TIniItemKind::Key)
            strings.emplace_back(m_items.text(i));
    }
}

void TFastIniFile::ReadSections(std::vector<std::string> &strings)
{
    ensureLoaded();
    strings.clear();
    for (std::size_t i = 0; i < m_items.count(); ++i) {
        m_items.parse(i);
        if (m_items.kind(i) == TIniItemKind::Section) {
            const std::string_view header = m_items.text(i);
            // The text includes both brackets: "[Main]" has six characters and substr(1, 4) gives
            // "Main".
            strings.emplace_back(header.substr(1, header.size() - 2));
        }
    }
}

void TFastIniFile::ReadSectionValues(std::string_view section, std::vector<std::string> &strings)
{
    std::vector<std::string> keys;
    ReadSection(section, keys);
    strings.clear();
    for (const auto &key : keys)
        strings.push_back(key + "=" + ReadString(section, key, ""));
}

void TFastIniFile::EraseSection(std::string_view section)
{
    ensureLoaded();
    m_items.eraseSection(section);
    // Also without such a section, so the next update rewrites the file.
    noteChange({Change::Kind::EraseSection, m_stripComments, std::string(section), {}, {}});
}

void TFastIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    ensureLoaded();
    bool deleted = false;
    deleteKey(m_items, section, ident, deleted);
    // A key that was not there queues nothing, unlike EraseSection, which notes a change even for
    // a missing section.
    if (deleted)
        noteChange({Change::Kind::DeleteKey,
                    m_stripComments,
                    std::string(section),
                    std::string(ident),
                    {}});
}

int TFastIniFile::CompareLists(const std::vector<std::string> &list1,
                               const std::vector<std::string> &list2)
{
    // Length decides before content: one item "b" is less than two items "a", "a".
    if (list1.size() != list2.size())
        return list1.size() > list2.size() ? 1 : -1;
    for (std::size_t i = 0; i < list1.size(); ++i) {
        if (const int c = list1[i].compare(list2[i]); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace core
