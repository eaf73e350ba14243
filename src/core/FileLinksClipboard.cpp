#include "core/FileLinksClipboard.h"

#include "core/FileAccess.h"
#include "core/FileLinks.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/ClipboardFormats.h"
#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"
#include "platform/SharedFile.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace core {

namespace {

// Window's standard formats end at 16 (CF_HDROP is 15); registered ones start here.
constexpr int LastStandardFormat = 16;
constexpr int FirstRegisteredFormat = 0xC000;

// The local files of the mime data's uri-list.
std::vector<std::string> localFiles(const QMimeData &data)
{
    std::vector<std::string> files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            files.push_back(platform::Cp1252::fromQString(url.toLocalFile()));
    }
    return files;
}

// Folders already walked in one drop, by device and inode: a link back to a folder above (or
// two links to one folder) would otherwise walk it again, without end or with every file many
// times.
using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

void addFolderFiles(const TInternalRootClass &roots,
                    std::vector<std::string> &list,
                    const std::string &folder,
                    VisitedFolders &visited)
{
    struct stat st
    {
    };
    if (::stat(platform::osPath(folder).c_str(), &st) != 0
        || !visited.emplace(st.st_dev, st.st_ino).second)
        return;
    QCoreApplication::processEvents();
    std::vector<platform::DirEntry> entries;
    platform::listFolder(folder, entries);
    for (const platform::DirEntry &entry : entries) {
        if (entry.directory)
            addFolderFiles(roots, list, folder + entry.name + "/", visited);
    }
    for (const platform::DirEntry &entry : entries) {
        if (!entry.directory)
            AddFileAsAlias(roots, folder + entry.name, list, RootServer);
    }
}

void addDroppedNames(const TInternalRootClass &roots,
                     std::vector<std::string> &list,
                     const std::vector<std::string> &names)
{
    VisitedFolders visited;
    for (const std::string &name : names) {
        if (DirectoryExistsEx(name))
            addFolderFiles(roots, list, AddTrailingBackslash(name), visited);
        else if (FileExists(name))
            AddFileAsAlias(roots, name, list, RootServer);
    }
}

} // namespace

std::unique_ptr<QMimeData> FileListMimeData(const std::vector<std::string> &files,
                                            std::string_view text)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string &file : files)
        urls.push_back(QUrl::fromLocalFile(platform::Cp1252::toQString(file)));
    data->setUrls(urls);
    data->setText(platform::Cp1252::toQString(text));
    // GTK-family file managers paste only their own form: the operation, then one URI a line.
    QByteArray copied = "copy";
    for (const QUrl &url : urls)
        copied += '\n' + url.toEncoded();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return data;
}

void CopyFilesToClipboard(const std::vector<std::string> &list)
{
    QGuiApplication::clipboard()->setMimeData(FileListMimeData(list, LinesToText(list)).release());
}

bool PasteFileLinks(std::vector<std::string> &list)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return false;
    TInternalRootClass roots;
    roots.Load();
    bool added = false;
    // A file list carries the same files as its text (the desktop adds its paths as text, and
    // a copied folder would end the text walk), so the text counts only without one.
    const std::string text
        = data->hasUrls() ? std::string() : platform::Cp1252::fromQString(data->text());
    for (const std::string &line : TextToLines(text)) {
        std::string path;
        ResolveAliasPath(roots, TrimView(line), true, path);
        if (path.empty())
            return added;
        AddFileAsAlias(roots, path, list, RootServer);
        added = true;
    }
    const std::vector<std::string> dropped = localFiles(*data);
    if (dropped.empty())
        return !list.empty();
    addDroppedNames(roots, list, dropped);
    return true;
}

int AddDroppedFiles(std::vector<std::string> &list, const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return 1;
    TInternalRootClass roots;
    roots.Load();
    addDroppedNames(roots, list, localFiles(*data));
    return 0;
}

void AddFolderFiles(std::vector<std::string> &list, std::string_view folder)
{
    TInternalRootClass roots;
    roots.Load();
    VisitedFolders visited;
    addFolderFiles(roots, list, AddTrailingBackslash(folder), visited);
}

void BuildDropFiles(std::string_view folder,
                    const std::vector<std::string> &files,
                    std::string &data,
                    bool wide)
{
    constexpr std::int32_t HeaderSize = 20;
    data.clear();
    // Offset of the names, the drop point (x, y), its non-client flag, and wide characters.
    for (const std::int32_t value : {HeaderSize, 0, 0, 0, wide ? -1 : 0})
        platform::appendLittleEndian(data, static_cast<std::uint32_t>(value), 4);
    const std::string prefix = AddTrailingBackslash(folder);
    for (const std::string &file : files) {
        const std::string name = prefix + file;
        if (wide) {
            const QString utf16 = platform::Cp1252::toQString(name);
            for (const QChar ch : utf16) {
                data.push_back(static_cast<char>(ch.unicode() & 0xFF));
                data.push_back(static_cast<char>(ch.unicode() >> 8));
            }
            data.append(2, '\0');
        } else {
            data += name;
            data.push_back('\0');
        }
    }
    data.append(wide ? 2 : 1, '\0');
}

namespace {

// The registered names, in the order they were first asked for; a format's number is its
// index past FirstRegisteredFormat.
struct FormatRegistry
{
    std::mutex mutex;
    std::map<std::string, int> numbers; // keyed by the name in upper case
    std::vector<std::string> names;
};

FormatRegistry &formatRegistry()
{
    static FormatRegistry registry;
    return registry;
}

} // namespace

int ClipboardFormatByName(std::string_view name)
{
    if (name.empty())
        return 0;
    bool digits = name.size() <= 2;
    for (const char c : name)
        digits = digits && c >= '0' && c <= '9';
    if (digits) {
        const int number = std::stoi(std::string(name));
        if (number >= 1 && number <= LastStandardFormat)
            return number;
    }
    FormatRegistry &registry = formatRegistry();
    const std::lock_guard lock(registry.mutex);
    const std::string key = platform::Cp1252::upper(name);
    auto it = registry.numbers.find(key);
    if (it == registry.numbers.end()) {
        it = registry.numbers
                 .emplace(key, FirstRegisteredFormat + static_cast<int>(registry.names.size()))
                 .first;
        registry.names.emplace_back(name);
    }
    return it->second;
}

std::string ClipboardFormatMimeType(int format)
{
    FormatRegistry &registry = formatRegistry();
    std::string name;
    {
        const std::lock_guard lock(registry.mutex);
        const int index = format - FirstRegisteredFormat;
        if (index < 0 || index >= static_cast<int>(registry.names.size()))
            return {};
        name = registry.names[static_cast<std::size_t>(index)];
    }
    return platform::ClipboardMimeType(name);
}

} // namespace core
