#include "core/FileLinksClipboard.h"

#include "core/FileAccess.h"
#include "core/FileLinks.h"
#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/desktop/ClipboardFormats.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/LittleEndian.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace core {

namespace {

// Window's standard formats end at 16 (CF_HDROP is 15); registered ones start here.
constexpr int LastStandardFormat = 16;
constexpr int FirstRegisteredFormat = 0xC000;

// A file name as the message box shows it: HTML, with what Windows-1252 lacks as entities.
std::string shownName(const QString &name)
{
    std::string shown;
    for (const char32_t c : name.toUcs4()) {
        const int byte = platform::Cp1252::fromUnicode(c);
        if (byte < 0x20 || c == '<' || c == '>' || c == '&' || c == '"')
            shown += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        else
            shown += static_cast<char>(byte);
    }
    return shown;
}

// A name's bytes from the file system: UTF-8, or the single bytes of an old share.
QString osNameText(const std::string &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? platform::Cp1252::toQString(bytes) : text;
}

// A count with the thousands separator of the messages.
std::string thousands(std::size_t value)
{
    std::string digits = std::to_string(value);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<std::size_t>(pos), ".");
    return digits;
}

// Names that a list of the suite's Windows-1252 names cannot hold: the list could only keep a
// "?" in their place and so name no file. They are counted, the first few kept, and one
// message names them.
class LeftOutNames final
{
public:
    // The path as a Windows-1252 name; none, and the path's last part left out, when
    // Windows-1252 cannot spell it.
    std::optional<std::string> spelled(const QString &path)
    {
        std::string name = platform::Cp1252::fromQString(path);
        if (platform::Cp1252::toQString(name) == path)
            return name;
        leaveOut(path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty));
        return std::nullopt;
    }

    void leaveOut(const QString &name)
    {
        ++m_count;
        if (m_names.size() < Shown)
            m_names.push_back(name);
    }

    // Tells the user which names were left out, once for all of them.
    void report() const
    {
        if (m_count == 0)
            return;
        qCWarning(lcCore) << "Left out" << m_count
                          << "file names without a Windows-1252 spelling, the first:"
                          << m_names.front();
        const bool one = m_count == 1;
        std::string text = "<B>" + thousands(m_count) + (one ? " Datei wurde" : " Dateien wurden")
                           + " nicht \xFC"
                             "bernommen:</B> "
                           + (one ? "Ihr Name enth\xE4lt" : "Ihre Namen enthalten")
                           + " Zeichen, die ein Dateiverweis nicht wiedergeben kann.";
        for (const QString &name : m_names)
            text += "<BR>" + shownName(name);
        if (m_count > m_names.size())
            text += "<BR>...";
        ShowInfoBox(text);
    }

private:
    // Names the message shows; a count stands for the rest.
    static constexpr std::size_t Shown = 5;

    std::size_t m_count = 0;
    std::vector<QString> m_names;
};

// The Windows-1252 names of the local files of the mime data's uri-list, in their order.
std::vector<std::string> localFileNames(const QMimeData &data, LeftOutNames &leftOut)
{
    std::vector<std::string> files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        if (std::optional<std::string> file = leftOut.spelled(url.toLocalFile()))
            files.push_back(std::move(*file));
    }
    return files;
}

// One drop or paste: walks the dropped folders and adds their files to the list. Folders are
// remembered by device and inode, so a link back to a folder above (or two links to one folder)
// does not walk it again; a link that leads out of the dropped folder is listed as itself, so a
// link to "/usr" does not pull in the system. Events go through at least every 100 ms, and the
// walk ends with a message at the first file beyond `fileCap` new ones. A name that Windows-1252
// cannot spell is left out, and one message names the first few.
class DropWalk final
{
public:
    DropWalk(const TInternalRootClass &roots, std::vector<std::string> &list, std::size_t fileCap)
        : m_files(roots, list)
        , m_fileCap(fileCap)
    {
        m_sincePump.start();
    }
    DropWalk(const DropWalk &) = delete;
    DropWalk &operator=(const DropWalk &) = delete;

    // The local files of the mime data's uri-list; a name without a Windows-1252 spelling is
    // left out.
    std::vector<std::string> localFiles(const QMimeData &data)
    {
        return localFileNames(data, m_leftOut);
    }

    void addName(const std::string &name)
    {
        if (m_capped)
            return;
        if (DirectoryExistsEx(name)) {
            const std::string folder = AddTrailingBackslash(name);
            m_root = realFolder(folder);
            QCoreApplication::processEvents();
            m_sincePump.restart();
            walk(folder);
        } else if (FileExists(name)) {
            addFile(name);
        }
    }

    // False once the cap was reached: the file is one too many.
    bool addFile(std::string_view path)
    {
        if (!m_capped && m_added >= m_fileCap)
            m_capped = true;
        if (m_capped)
            return false;
        if (m_files.Add(path, RootServer))
            ++m_added;
        return true;
    }

    // Tells the user when the cap cut the drop short, and which names were left out.
    void finish() const
    {
        if (m_capped) {
            qCWarning(lcCore) << "A drop was cut off after" << m_added << "files";
            ShowInfoBox("<B>Es wurden nur die ersten " + thousands(m_fileCap)
                        + " Dateien \xFC"
                          "bernommen.</B><BR>Der abgelegte Ordner enth\xE4lt mehr Dateien.");
        }
        m_leftOut.report();
    }

private:
    // Every tenth of a second at the latest; the check itself costs a clock read.
    static constexpr qint64 PumpIntervalMs = 50;

    // The folder with every link resolved and a trailing "/"; empty when it cannot be resolved.
    static std::string realFolder(const std::string &folder)
    {
        char *resolved = ::realpath(platform::osPath(folder).c_str(), nullptr);
        if (!resolved)
            return {};
        std::string path = AddTrailingBackslash(platform::Cp1252::fromUtf8(resolved));
        std::free(resolved);
        return path;
    }

    void pumpIfDue()
    {
        if (m_sincePump.elapsed() >= PumpIntervalMs) {
            QCoreApplication::processEvents();
            m_sincePump.restart();
        }
    }

    // A sub-folder that is a link is walked only when it leads to the dropped folder or below.
    bool staysInside(const std::string &subFolder) const
    {
        struct stat st
        {
        };
        if (::lstat(platform::osPath(subFolder).c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        const std::string target = realFolder(subFolder);
        return !m_root.empty() && target.starts_with(m_root);
    }

    void walk(const std::string &folder)
    {
        struct stat st
        {
        };
        if (::stat(platform::osPath(folder).c_str(), &st) != 0
            || !m_visited.emplace(st.st_dev, st.st_ino).second)
            return;
        std::vector<platform::DirEntry> entries;
        platform::listFolder(folder, entries);
        for (const platform::DirEntry &entry : entries) {
            // Its Windows-1252 form names no file here, and two such names could merge.
            if (!entry.exact)
                m_leftOut.leaveOut(osNameText(entry.osName)
                                   + (entry.directory ? QStringLiteral("/") : QString()));
        }
        for (const platform::DirEntry &entry : entries) {
            if (m_capped)
                return;
            pumpIfDue();
            if (!entry.directory || !entry.exact)
                continue;
            const std::string sub = folder + entry.name;
            if (staysInside(sub))
                walk(sub + "/");
            else
                addFile(sub);
        }
        for (const platform::DirEntry &entry : entries) {
            if (m_capped)
                return;
            pumpIfDue();
            if (!entry.directory && entry.exact)
                addFile(folder + entry.name);
        }
    }

    TAliasFileList m_files;
    std::size_t m_fileCap;
    std::size_t m_added = 0;
    bool m_capped = false;
    std::string m_root; // the dropped folder being walked, resolved
    std::set<std::pair<dev_t, ino_t>> m_visited;
    LeftOutNames m_leftOut;
    QElapsedTimer m_sincePump;
};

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
    DropWalk walk(roots, list, DropFileCap);
    // A file list carries the same files as its text (the desktop adds its paths as text, and
    // a copied folder would end the text walk), so the text counts only without one.
    const std::string text
        = data->hasUrls() ? std::string() : platform::Cp1252::fromQString(data->text());
    bool added = false;
    for (const std::string &line : TextToLines(text)) {
        std::string path;
        ResolveAliasPath(roots, TrimView(line), true, path);
        if (path.empty() || !walk.addFile(path))
            break;
        added = true;
    }
    const std::vector<std::string> dropped = walk.localFiles(*data);
    for (const std::string &name : dropped)
        walk.addName(name);
    walk.finish();
    return dropped.empty() ? added || (text.empty() && !list.empty()) : true;
}

std::vector<std::string> SpelledFileNames(const QStringList &paths)
{
    LeftOutNames leftOut;
    std::vector<std::string> files;
    for (const QString &path : paths)
        if (std::optional<std::string> file = leftOut.spelled(path))
            files.push_back(std::move(*file));
    leftOut.report();
    return files;
}

std::vector<std::string> DroppedFileNames(const QMimeData &data)
{
    LeftOutNames leftOut;
    std::vector<std::string> files = localFileNames(data, leftOut);
    leftOut.report();
    return files;
}

int AddDroppedFiles(std::vector<std::string> &list, const QMimeData *data, std::size_t fileCap)
{
    if (data == nullptr || !data->hasUrls())
        return 1;
    TInternalRootClass roots;
    roots.Load();
    DropWalk walk(roots, list, fileCap);
    for (const std::string &name : walk.localFiles(*data))
        walk.addName(name);
    walk.finish();
    return 0;
}

void AddFolderFiles(std::vector<std::string> &list, std::string_view folder, std::size_t fileCap)
{
    TInternalRootClass roots;
    roots.Load();
    DropWalk walk(roots, list, fileCap);
    walk.addName(AddTrailingBackslash(folder));
    walk.finish();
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
