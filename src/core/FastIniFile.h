#pragma once

#include "core/IniItems.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A sectioned INI file kept in memory as typed lines, read on first access and written back
// only when a value really changed; comments, blank lines, line order and the column of a
// comment behind a value survive the rewrite. Names match without regard to case. Several
// programs (on several workstations) write the same files: the write-back applies this
// object's changes to the file as it is then, under one exclusive lock from reading it to
// replacing it, so keys another program wrote since this object read the file stay.
class TFastIniFile final
{
public:
    // No file access yet.
    explicit TFastIniFile(std::string fileName);
    // Writes a modified store back; a failure of that write is swallowed (call UpdateFile
    // first to see it). After a failed UpdateFile with no change since, it does not try again.
    ~TFastIniFile();
    TFastIniFile(const TFastIniFile &) = delete;
    TFastIniFile &operator=(const TFastIniFile &) = delete;

    const std::string &FileName() const { return m_fileName; }

    // The value with a trailing comment (";" outside double quotes) cut off and trimmed.
    std::string
    ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue);
    // Keeps a comment behind the old value at its column; marks the file modified only when
    // the value differs. An empty ident with an empty value erases the section (or, for an
    // empty section, writes the file).
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    // Decimal, or hexadecimal after "0x" or "$"; empty or invalid gives the default.
    std::int32_t
    ReadInteger(std::string_view section, std::string_view ident, std::int32_t defaultValue);
    void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue);
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    // Date, time and number texts in the process-wide formats.
    double ReadDate(std::string_view section, std::string_view ident, double defaultValue);
    double ReadDateTime(std::string_view section, std::string_view ident, double defaultValue);
    double ReadFloat(std::string_view section, std::string_view ident, double defaultValue);
    double ReadTime(std::string_view section, std::string_view ident, double defaultValue);
    void WriteDate(std::string_view section, std::string_view ident, double value);
    void WriteDateTime(std::string_view section, std::string_view ident, double value);
    void WriteFloat(std::string_view section, std::string_view ident, double value);
    void WriteTime(std::string_view section, std::string_view ident, double value);

    // The key names of the section in file order, duplicates included.
    void ReadSection(std::string_view section, std::vector<std::string> &strings);
    // The names of all section headers in file order, duplicates included.
    void ReadSections(std::vector<std::string> &strings);
    // "key=value" per key line of the section.
    void ReadSectionValues(std::string_view section, std::vector<std::string> &strings);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    void UpdateFile() { Flush(); }

    // Discards all lines and unsaved changes; the next access reads the file again.
    void Clear();
    // 1 when list1 has more items, -1 when fewer, else the first non-zero case-sensitive
    // comparison of items at the same position, 0 when all are equal.
    static int CompareLists(const std::vector<std::string> &list1,
                            const std::vector<std::string> &list2);
    // Writes the file when modified: under the file's exclusive lock the file is read again,
    // this object's changes (the writes that changed a value, added keys, erased sections,
    // deleted keys, in their order) are applied to it, and the result is renamed over it;
    // afterwards this object holds the file as written. Raises EFileStreamError on failure
    // and then stays modified; a file whose reading stops at a NUL byte is never written (its
    // rest would be lost) and raises the same way.
    void Flush();
    // Reads the file, or starts empty when it is missing. Raises EFileStreamError when it
    // cannot be opened within the retry time and then stays not loaded.
    void Load();

    // True: Windows-1252 case folding (umlauts); false: "a".."z" only.
    void SetLookupMode(bool ansi);
    bool StripComments() const { return m_stripComments; }
    void SetStripComments(bool on) { m_stripComments = on; }
    bool StripQuotes() const { return m_stripQuotes; }
    void SetStripQuotes(bool on) { m_stripQuotes = on; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on);

    bool Loaded() const { return m_loaded; }
    bool Modified() const { return m_modified; }

private:
    // A change of this object, applied again to the file as it is when it is written.
    struct Change
    {
        enum class Kind : std::uint8_t { Write, AddKey, EraseSection, DeleteKey };
        Kind kind = Kind::Write;
        bool stripComments = true; // of a write: whether a comment behind the value is kept
        std::string section;
        std::string ident;
        std::string value;
    };

    void ensureLoaded();
    TIniLookup currentLookup() const;
    // The keys whose changes a failed write loses, for the user.
    std::string changedKeysText() const;
    void noteChange(Change change);
    // Applies the changes to `items`.
    void replayChanges(TIniItems &items) const;

    std::string m_fileName;
    TIniItems m_items;
    std::vector<Change> m_changes; // since the last write-back
    bool m_stripComments = true;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_flushFailed = false; // the last write failed and nothing changed since
    bool m_ansiLookup = true;
    bool m_stripQuotes = false;
    bool m_caseSensitive = false;
};

// Position (from 1) of the first ";" outside double quotes, 0 when there is none.
std::size_t IniCommentPos(std::string_view value);

} // namespace core
