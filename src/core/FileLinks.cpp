/*
 * Turns file paths into links that hold a short alias in place of a root folder, and back again.
 * The roots come from a two-line text file whose name contains the key, so SetInternalRootsKey has
 * to run before the first load. ToAliasForm leads from path to link; linkToText and
 * resolveWithRoots lead back, testing on disk which root gives something that exists.
 * TAliasFileList adds a hash index to a list of aliases, so adding many files does not compare
 * each with all lines.
 */
#include "core/FileLinks.h"

#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/ShellJobs.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace core {

namespace {

constexpr const char *RootsSubFolder = "VantorQZ.Network.Alias.Docs/";
constexpr const char *RootsFileSuffix = "_InternalRootsSetupFile.TXT";

std::mutex &keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller must hold keyMutex for as long as it uses the returned reference.
std::string &keyStore()
{
    static std::string key;
    return key;
}

// The aliases are matched with case, unlike the roots they stand for.
void replaceExact(std::string &text, std::string_view pattern, std::string_view newText)
{
    // An empty pattern is found at each position, so the loop below would not end.
    if (pattern.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), newText);
        // Goes on behind the inserted text. Replacing "//" by a root such as "//srv/docs/" would
        // otherwise find the new "//" again without end.
        pos += newText.size();
    }
}

void replaceChar(std::string &text, char from, char to)
{
    for (char &c : text) {
        if (c == from)
            c = to;
    }
}

// The link as a path: "file://" removed (any case) and "*" back to blanks.
std::string linkToText(std::string_view link)
{
    std::string text(link);
    ReplaceAllText(text, FileLinkPrefix, "");
    replaceChar(text, '*', ' ');
    return text;
}

bool rootIndexValid(int rootIndex)
{
    return rootIndex >= 0 && rootIndex < static_cast<int>(RootAliases.size());
}

// Tries each root in place of the alias, then in place of "//", with the given existence test.
template<typename Exists>
std::string
resolveWithRoots(const TInternalRootClass &roots, const std::string &text, Exists exists)
{
    // A text without an alias goes through this round unchanged, so an ordinary path that exists
    // is returned as it is.
    for (std::size_t i = 0; i < RootAliases.size(); ++i) {
        std::string candidate = text;
        replaceExact(candidate, RootAliases[i], roots.Roots[i]);
        if (exists(candidate))
            return candidate;
    }
    // Reached only when no alias led to a hit. With the root "/srv/data/", "//docs/a.txt" becomes
    // "/srv/data/docs/a.txt". The first candidate that exists wins, so the order of the roots
    // matters.
    for (std::size_t i = 0; i < RootAliases.size(); ++i) {
        std::string candidate = text;
        replaceExact(candidate, "//", roots.Roots[i]);
        if (exists(candidate))
            return candidate;
    }
    return {};
}

// Reads the file at each call, and Load may also create or rewrite it, so even a lookup can write
// to disk. FilesToAliasLinkText therefore loads once before its loop.
TInternalRootClass loadedRoots()
{
    TInternalRootClass roots;
    roots.Load();
    return roots;
}

} // namespace

void SetInternalRootsKey(std::string_view databaseShortName)
{
    std::string key;
    for (const char c : databaseShortName) {
        // The key becomes part of a file name, so separators and colons are dropped: "C:\data/x"
        // gives "Cdatax".
        if (c != '/' && c != '\\' && c != ':')
            key.push_back(c);
    }
    const std::lock_guard lock(keyMutex());
    keyStore() = std::move(key);
}

std::string InternalRootsKey()
{
    const std::lock_guard lock(keyMutex());
    return keyStore();
}

// Does more than build a name: each call makes the folder and moves a roots file found in the
// program folder into it. The name is returned even when this fails.
std::string InternalRootsSetupFileName()
{
    const std::string name = InternalRootsKey() + RootsFileSuffix;
    const std::string configured = UserModeFolder();
    const std::string folder = configured.empty() ? ClientRootFolder() + RootsSubFolder
                                                  : AddTrailingBackslash(configured);
    try {
        ForceFolder(folder);
        const std::string old = ProgramFolder() + name;
        // The old file is deleted only after its copy succeeded, so a failed copy leaves it in
        // place for the next call.
        if (FileExists(old) && CopyFileOnce(old, folder + name))
            DeleteFileRetry(old);
    } catch (...) {
        // The file is then created in its place below.
        qCWarning(lcCore) << "Moving the roots file" << platform::Cp1252::toQString(name) << "into"
                          << platform::Cp1252::toQString(folder)
                          << "failed:" << platform::currentExceptionText();
    }
    return folder + name;
}

void TInternalRootClass::Load()
{
    // Emptied first, so a missing file or one with too few lines leaves no root from an earlier
    // load.
    for (std::string &root : Roots)
        root.clear();
    const std::string fileName = InternalRootsSetupFileName();
    std::vector<std::string> lines;
    bool existed = false;
    try {
        existed = FileExists(fileName);
        if (existed)
            LoadStringsFromFileRetry(lines, fileName);
    } catch (...) {
        qCWarning(lcCore) << "Reading the roots file" << platform::Cp1252::toQString(fileName)
                          << "failed:" << platform::currentExceptionText();
        lines.clear();
    }
    for (std::size_t i = 0; i < Roots.size() && i < lines.size(); ++i)
        Roots[i] = AddTrailingBackslash(lines[i]);
    // Written only when it differs, so that resolving many links does not rewrite the file
    // each time; the file still always exists with its two lines afterwards.
    if (!existed || lines.size() != Roots.size() || lines[0] != Roots[0] || lines[1] != Roots[1])
        Save();
}

void TInternalRootClass::Save() const
{
    std::string fileName;
    try {
        fileName = InternalRootsSetupFileName();
        if (!platform::writeFileAtomic(fileName, LinesToText({Roots[0], Roots[1]}))) {
            // errno is copied before the logging, since the calls made there may overwrite it.
            const int code = errno;
            qCWarning(lcCore) << "Writing the roots file" << platform::Cp1252::toQString(fileName)
                              << "failed:" << qt_error_string(code);
        }
    } catch (...) {
        // A workstation without a writable client root still resolves with empty roots.
        qCWarning(lcCore) << "Writing the roots file" << platform::Cp1252::toQString(fileName)
                          << "failed:" << platform::currentExceptionText();
    }
}

bool ContainsRootAlias(std::string_view text)
{
    for (const char *alias : RootAliases) {
        if (text.find(alias) != std::string_view::npos)
            return true;
    }
    return false;
}

void ToAliasForm(const TInternalRootClass &roots, std::string &path, int options, int rootIndex)
{
    if (!ContainsRootAlias(path) && rootIndexValid(rootIndex))
        ReplaceAllText(path,
                       roots.Roots[static_cast<std::size_t>(rootIndex)],
                       RootAliases[static_cast<std::size_t>(rootIndex)]);
    if ((options & AliasLink) != 0) {
        replaceChar(path, ' ', '*');
        path.insert(0, FileLinkPrefix);
    }
    if ((options & AliasLineBreak) != 0)
        path += "\r\n";
}

void ToAliasLinkText(std::string_view path, int options, int rootIndex, std::string &text)
{
    const TInternalRootClass roots = loadedRoots();
    text = std::string(path);
    ToAliasForm(roots, text, options, rootIndex);
}

void FilesToAliasLinkText(const std::vector<std::string> &list,
                          int options,
                          int rootIndex,
                          std::string &text)
{
    const TInternalRootClass roots = loadedRoots();
    text.clear();
    // The items follow each other with nothing between them unless the options contain
    // AliasLineBreak.
    for (const std::string &line : list) {
        std::string item = line;
        ToAliasForm(roots, item, options, rootIndex);
        text += item;
    }
}

void AddFileAsAlias(const TInternalRootClass &roots,
                    std::string_view path,
                    std::vector<std::string> &list,
                    int rootIndex)
{
    std::string alias(path);
    ToAliasForm(roots, alias, 0, rootIndex);
    // The list may hold the file in either form, so the alias and the plain path both count as
    // present, whatever their case.
    for (const std::string &line : list) {
        if (platform::Cp1252::sameText(line, alias) || platform::Cp1252::sameText(line, path))
            return;
    }
    list.push_back(std::move(alias));
}

std::uint64_t TAliasFileList::hashOf(std::string_view text)
{
    // FNV-1a over the upper-cased characters, so texts that sameText calls equal hash alike.
    static const std::array<unsigned char, 256> upper = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<unsigned char>(platform::Cp1252::upper(static_cast<char>(c)));
        return table;
    }();
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ upper[static_cast<unsigned char>(c)]) * 1099511628211ull;
    return hash;
}

TAliasFileList::TAliasFileList(const TInternalRootClass &roots, std::vector<std::string> &list)
    : m_roots(roots)
    , m_list(list)
{
    // Of lines that sameText calls equal only the first is indexed; the list keeps them all. Slots
    // refer to lines by position, so lines must not be removed or reordered while the index is in
    // use.
    for (std::size_t line = 0; line < list.size(); ++line) {
        const std::uint64_t hash = hashOf(list[line]);
        if (!contains(list[line], hash))
            insert(line, hash);
    }
}

bool TAliasFileList::contains(std::string_view text, std::uint64_t hash) const
{
    if (m_slots.empty())
        return false;
    // The slot count is a power of two (64, 128, 256 and so on), so the mask replaces a remainder.
    // At most half the slots are filled, so probing always meets an empty one and ends.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        // Slots hold the line index plus one, which leaves 0 to mark an empty slot.
        if (slot.line == 0)
            return false;
        if (slot.hash == hash && platform::Cp1252::sameText(m_list[slot.line - 1], text))
            return true;
    }
}

void TAliasFileList::insert(std::size_t line, std::uint64_t hash)
{
    // Keeps the table at most half full: the first entry makes 64 slots, and the 33rd (2 * 33 = 66
    // > 64) doubles them to 128. The caller checks contains first, as nothing here detects a
    // duplicate.
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].line != 0)
        i = (i + 1) & mask;
    m_slots[i] = Slot{hash, line + 1};
    ++m_used;
}

void TAliasFileList::grow()
{
    // The stored hashes move the lines; no name is read again.
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
    // After the swap m_slots is the larger, empty table and old holds the filled slots. m_used
    // stays as it is, since no entry is added.
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.line == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].line != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

bool TAliasFileList::Add(std::string_view path, int rootIndex)
{
    std::string alias(path);
    ToAliasForm(m_roots, alias, 0, rootIndex);
    const std::uint64_t hash = hashOf(alias);
    if (contains(alias, hash) || (alias != path && contains(path, hashOf(path))))
        return false;
    m_list.push_back(std::move(alias));
    // The slot refers to the line just appended, so the append has to come first.
    insert(m_list.size() - 1, hash);
    return true;
}

void AddFileAsAlias(std::string_view path, std::vector<std::string> &list, int rootIndex)
{
    AddFileAsAlias(loadedRoots(), path, list, rootIndex);
}

void ResolveAliasPath(const TInternalRootClass &roots,
                      std::string_view link,
                      bool clearIfUrl,
                      std::string &path)
{
    const BusyCursorScope busy;
    // Emptied before the link is read, so link must not be a view of path.
    path.clear();
    const std::string text = linkToText(link);
    if (IsUrlLike(text)) {
        if (!clearIfUrl)
            path = text;
        return;
    }
    path = resolveWithRoots(roots, text, [](const std::string &p) { return FileExists(p); });
}

void ResolveAliasFolder(const TInternalRootClass &roots, std::string_view link, std::string &path)
{
    const BusyCursorScope busy;
    path.clear();
    const std::string text = linkToText(link);
    if (IsUrlLike(text)) {
        path = text;
        return;
    }
    path = resolveWithRoots(roots, text, [](const std::string &p) { return DirectoryExistsEx(p); });
}

bool IsResolvableLink(std::string_view link)
{
    std::string path;
    // With clearIfUrl set, a URL gives an empty path and so counts as not resolvable.
    ResolveAliasPath(loadedRoots(), link, true, path);
    return !path.empty();
}

void ResolveAliasesInList(std::vector<std::string> &list, const std::vector<int> &rootSet)
{
    const BusyCursorScope busy;
    const TInternalRootClass roots = loadedRoots();
    for (std::string &line : list) {
        // The replacement stays in the line even when no file is found there. The first valid
        // index whose line is not yet a file replaces "//", so the order of rootSet decides which
        // root takes its place.
        for (const int index : rootSet) {
            if (!rootIndexValid(index))
                continue;
            const std::string &root = roots.Roots[static_cast<std::size_t>(index)];
            replaceExact(line, RootAliases[static_cast<std::size_t>(index)], root);
            if (!FileExists(line))
                replaceExact(line, "//", root);
        }
    }
}

void ExtractFileLinks(std::string_view text,
                      std::vector<std::string> &list,
                      std::string_view extFilter)
{
    if (text.empty())
        return;
    std::string scan(text);
    // A line break ends a link just as a blank does; blanks inside a name are written as "*".
    for (char &c : scan) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    const std::string filter = platform::Cp1252::upper(extFilter);
    const std::size_t prefixLength = std::string_view(FileLinkPrefix).size();
    std::size_t pos = 0;
    while (pos < scan.size()) {
        if (platform::Cp1252::lower(std::string_view(scan).substr(pos, prefixLength))
            != FileLinkPrefix) {
            ++pos;
            continue;
        }
        std::size_t end = scan.find(' ', pos);
        if (end == std::string::npos)
            end = scan.size();
        const std::string_view run = std::string_view(scan).substr(pos, end - pos);
        pos += run.size();
        std::string link(TrimView(run).substr(prefixLength));
        replaceChar(link, '*', ' ');
        link = std::string(TrimView(link));
        // The link is tested on disk but entered with its alias, not as the resolved path.
        if (link.empty() || !IsResolvableLink(link))
            continue;
        if (!filter.empty()) {
            // The extension only has to occur somewhere in the filter, case ignored. With a filter
            // set, a link without an extension is dropped.
            const std::string ext = platform::Cp1252::upper(platform::ExtractFileExt(link));
            if (ext.empty() || filter.find(ext) == std::string::npos)
                continue;
        }
        list.push_back(std::move(link));
    }
}

} // namespace core
