#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Links to documents in the suite's texts are "file://" followed by a path in which every
// blank is written as "*"; a link ends at the next blank of the text. Documents lie on a share
// or in an internal folder whose path differs between workstations, so a link may begin with
// an alias that each workstation maps to its own root folder in a small per-database file.

inline constexpr const char *FileLinkPrefix = "file://";
inline constexpr int RootServer = 0;
inline constexpr int RootIntern = 1;
// The aliases by root index, matched exactly (with case).
inline constexpr std::array<const char *, 2> RootAliases = {"[SERVER]", "[INTERN]"};

// Options of the alias form.
inline constexpr int AliasLineBreak = 1; // CR LF appended
inline constexpr int AliasLink = 2;      // blanks as "*" and "file://" in front

// The key the roots file is named by: the database short name, set at start by the settings
// object; "/", "\" and ":" are removed here.
void SetInternalRootsKey(std::string_view databaseShortName);
std::string InternalRootsKey();
// The roots file: key + "_InternalRootsSetupFile.TXT" in "VantorQZ.Network.Alias.Docs/" of
// the client root, or in the configured user-mode folder when there is one. A file of that
// name still in the program folder is moved to the client root first.
std::string InternalRootsSetupFileName();

// The two root folders of this workstation (each empty or ending with "/").
class TInternalRootClass final
{
public:
    // Both roots cleared, then read from the roots file when it exists (missing lines are
    // empty, read errors ignored); the file is written afterwards, so it always exists with
    // its two lines.
    void Load();
    // Writes the two roots as the file's two lines; errors are ignored.
    void Save() const;

    std::array<std::string, 2> Roots;
};

// True when the text holds "[SERVER]" or "[INTERN]".
bool ContainsRootAlias(std::string_view text);

// Unless `path` holds an alias already, the root of `rootIndex` in it is replaced by its alias
// (letters compared without case); then the AliasLink and AliasLineBreak options apply.
void ToAliasForm(const TInternalRootClass &roots, std::string &path, int options, int rootIndex);
void ToAliasLinkText(std::string_view path, int options, int rootIndex, std::string &text);
// The alias forms of all lines, concatenated.
void FilesToAliasLinkText(const std::vector<std::string> &list,
                          int options,
                          int rootIndex,
                          std::string &text);
// Adds the alias form (no options) unless the list holds it or the path already (compared
// without case).
void AddFileAsAlias(std::string_view path, std::vector<std::string> &list, int rootIndex);
void AddFileAsAlias(const TInternalRootClass &roots,
                    std::string_view path,
                    std::vector<std::string> &list,
                    int rootIndex);

// AddFileAsAlias for many additions to one list (a dropped folder): the list's lines are found
// through a hash table without regard to case, so an addition costs the same however long the
// list has grown. The table holds each line's hash and place in the list, not copies of the
// names, in one flat array probed in order, so a large drop neither copies every name nor
// chases one allocation per line. The list must change only through this object while it lives.
class TAliasFileList final
{
public:
    TAliasFileList(const TInternalRootClass &roots, std::vector<std::string> &list);
    // True when the alias form was added.
    bool Add(std::string_view path, int rootIndex);

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::size_t line = 0; // the place in the list plus one; 0 marks an empty slot
    };

    // Hashes and compares as Cp1252::sameText does.
    static std::uint64_t hashOf(std::string_view text);
    bool contains(std::string_view text, std::uint64_t hash) const;
    void insert(std::size_t line, std::uint64_t hash);
    void grow();

    const TInternalRootClass &m_roots;
    std::vector<std::string> &m_list;
    std::vector<Slot> m_slots; // a power of two long, at most half full
    std::size_t m_used = 0;
};

// The existing file a link stands for: "file://" removed, "*" as blanks, then each alias and
// then each "//" replaced by the roots in turn until an existing file comes out; "" when none.
// An address (web, mail) gives "" with clearIfUrl, else the address itself.
void ResolveAliasPath(const TInternalRootClass &roots,
                      std::string_view link,
                      bool clearIfUrl,
                      std::string &path);
// The same for a folder; an address is given back unchanged.
void ResolveAliasFolder(const TInternalRootClass &roots, std::string_view link, std::string &path);
// The link resolves to an existing file.
bool IsResolvableLink(std::string_view link);
// In every line, the aliases of the given root indexes are replaced by their roots (and, when
// that names no existing file, each "//" too).
void ResolveAliasesInList(std::vector<std::string> &list, const std::vector<int> &rootSet);

// Adds every link of the text that resolves to an existing file (without "file://", blanks
// restored); with `extFilter` only those whose extension (with its dot) occurs in it.
void ExtractFileLinks(std::string_view text,
                      std::vector<std::string> &list,
                      std::string_view extFilter);

} // namespace core
