/*
 * Works out where the program keeps its files, and lists, measures and deletes files for it. Paths
 * are held as Cp1252 text, so values from the environment are converted from UTF-8 on the way in.
 * SpecialFolderPath asks LookupSpecialFolder, which by default tries the environment, for some
 * folders the user-dirs file, and then a place under HOME; a missing folder is reported and
 * replaced. Temporary names build on TempPath, TempUserName and TempFolder in turn. One mutex
 * guards the two replaceable sources and the set of reported folders, and it is released before a
 * source or a message box runs.
 */
#include "core/ProgramFolders.h"

#include "core/FileAccess.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Process.h"
#include "platform/files/SharedFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QCoreApplication>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace core {

namespace {

using platform::Cp1252;

// Not recursive: code that holds it must not call LookupSpecialFolder, UniqueTempName or anything
// that leads to them.
std::mutex g_specialMutex;
std::function<std::string(int)> g_specialSource;   // guarded by g_specialMutex
std::set<int> g_reportedFolders;                   // guarded by g_specialMutex
std::function<std::uint32_t()> g_tempNumberSource; // guarded by g_specialMutex

// An unset variable and an empty one both come back as "", so callers need to test only for empty.
std::string envPath(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? Cp1252::fromUtf8(value) : std::string();
}

// The value of one key of the XDG user-dirs file ("$HOME/Dokumente"), "" when absent.
std::string userDirFromFile(const std::string &key)
{
    std::string config = envPath("XDG_CONFIG_HOME");
    const std::string home = envPath("HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (config.empty())
        return {};
    std::ifstream in(platform::osPath(config + "/user-dirs.dirs"));
    std::string line;
    while (std::getline(in, line)) {
        // Only a line that begins with the key counts, so commented-out lines are passed over; the
        // first such line decides the result.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Dokumente" becomes "/home/u/Dokumente": the five characters of
        // "$HOME" are replaced. Without HOME the value cannot be resolved and counts as absent.
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty())
                return {};
            value.replace(0, 5, home);
        }
        // A relative value has no defined starting folder, so it counts as absent and userDir goes
        // on to its default.
        return value.empty() || value.front() != '/' ? std::string() : Cp1252::fromUtf8(value);
    }
    return {};
}

// Tries the environment, then the user-dirs file, then the fallback name under HOME. When all
// three give nothing the result is empty, which SpecialFolderPath takes as a missing folder.
std::string userDir(const char *key, const char *fallbackName)
{
    std::string dir = envPath(key);
    if (dir.empty())
        dir = userDirFromFile(key);
    const std::string home = envPath("HOME");
    if (dir.empty() && !home.empty())
        dir = home + "/" + fallbackName;
    return RemoveTrailingDelimiter(dir);
}

// As userDir, but without the user-dirs file: the environment first, then the place under HOME.
std::string baseDir(const char *key, const char *homeRelative)
{
    std::string dir = envPath(key);
    const std::string home = envPath("HOME");
    if (dir.empty() && !home.empty())
        dir = home + "/" + homeRelative;
    return RemoveTrailingDelimiter(dir);
}

std::string systemSpecialFolder(int folderId)
{
    switch (folderId) {
    case CSIDL_DESKTOP:
        return userDir("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
        // There are no shared documents here: the suite's shared folders go to the user's
        // documents folder.
        return userDir("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_APPDATA:
        return baseDir("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        return baseDir("XDG_DATA_HOME", ".local/share");
    default:
        return {};
    }
}

// Without an application object this is false, so reportMissingFolder writes to stderr instead of
// opening a box.
bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Reports each folder number once. The number is entered in the set under the lock, so two threads
// cannot both report it, and the lock ends before the box opens, because code that runs while the
// box is up may look up a folder and need the same mutex.
void reportMissingFolder(int folderId, const std::string &fallback)
{
    {
        std::lock_guard lock(g_specialMutex);
        if (!g_reportedFolders.insert(folderId).second)
            return;
    }
    const std::string text = "Systemfehler:<BR>Das System kann den angegebenen Pfad nicht finden. ("
                             + std::to_string(folderId) + ")";
    if (onUiThread())
        ShowInfoBox(text);
    else
        std::fprintf(stderr,
                     "Systemfehler: special folder %d missing, using %s\n",
                     folderId,
                     Cp1252::toUtf8(fallback).c_str());
}

// A file time as the suite sees it: local time, through the DOS date-and-time form (whole
// even seconds, years 1980 to 2107); 0 when it does not fit.
double dosLocalDateTime(std::int64_t utcSeconds)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the + 1900 here and the + 1 for the month
    // below.
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return 0;
    const auto date = platform::TryEncodeDate(year, local.tm_mon + 1, local.tm_mday);
    // Integer division drops the odd second: 37 / 2 is 18, and 18 * 2 gives 36.
    const auto time
        = platform::TryEncodeTime(local.tm_hour, local.tm_min, (local.tm_sec / 2) * 2, 0);
    if (!date || !time)
        return 0;
    return *date + *time;
}

} // namespace

// The environment override wins over the real place of the executable. When that place is unknown,
// the current folder from PWD is used, or "/" as the last resort, so the result is never empty.
std::string ProgramFolder()
{
    const std::string overridden = envPath("TARVO_PROGRAM_DIR");
    if (!overridden.empty())
        return AddTrailingBackslash(overridden);
    const std::string path = platform::executablePath();
    if (path.empty())
        return AddTrailingBackslash(envPath("PWD").empty() ? "/" : envPath("PWD"));
    return platform::ExtractFilePath(path);
}

// Appends directly to ProgramFolder(), which relies on that name ending with a delimiter.
std::string PluginsTempFolder()
{
    const std::string folder = ProgramFolder() + "PLUGINS/TMP";
    EnsureFolderPath(folder);
    return AddTrailingBackslash(folder);
}

std::string WindowsTempPath()
{
    const std::string tmp = envPath("TMPDIR");
    return tmp.empty() ? std::string("/tmp/") : tmp;
}

std::string TempPath()
{
    return AddTrailingBackslash(WindowsTempPath());
}

// Uses the effective user id, the same one makePrivateFolder compares with the folder's owner. A
// name that is missing, holds a "/" or is "." or ".." would change the path it is built into, so
// the number of the user stands in.
std::string TempUserName()
{
    std::string name;
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r puts the texts of the entry into this buffer, so the name has to be copied out
    // while the buffer still exists.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name && *found->pw_name)
        name = Cp1252::fromUtf8(found->pw_name);
    // The name becomes part of a folder name.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        name = std::to_string(::geteuid());
    return name;
}

namespace {

// True when `folder` is a real folder of this user that nobody else can use (a folder of ours
// with wider rights is narrowed); made 0700 when missing.
bool makePrivateFolder(const std::string &folder)
{
    // The trailing delimiter has to go: with it, lstat would follow a link to a folder instead of
    // describing the link itself.
    const std::string path = platform::osPath(RemoveTrailingDelimiter(folder));
    // mkdir makes only the last level, so the parent folders come first. Its own result is not
    // needed, since the folder may exist already and the lstat below judges what is there.
    ForceFolder(platform::ExtractFilePath(RemoveTrailingDelimiter(folder)));
    ::mkdir(path.c_str(), 0700);
    struct stat st
    {
    };
    // A link, a plain file or a folder of another user is refused here, before any rights are
    // changed.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // 077 masks the rights of group and others: 0755 leaves 055 and is narrowed to 0700, while
    // 0700 leaves 0 and passes as it is.
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

} // namespace

// With TMPDIR unset, the user name "tester" and sub "mail", the result is
// "/tmp/QZTempDir-tester/mail/". The sub folder is made only after the user's folder has been
// checked, so it lies inside that folder or the cache folder.
std::string TempFolder(std::string_view sub)
{
    // One folder per user: in a temporary folder that all users share, another user could
    // have made it first, and our files there would be theirs to read or block.
    std::string folder = TempPath() + "QZTempDir-" + TempUserName() + "/";
    if (!makePrivateFolder(folder)) {
        qCWarning(lcCore) << "Temporary folder" << Cp1252::toQString(folder)
                          << "is not this user's own; the cache folder is used instead";
        std::string cache = envPath("XDG_CACHE_HOME");
        if (cache.empty())
            cache = AddTrailingBackslash(envPath("HOME").empty() ? TempPath() : envPath("HOME"))
                    + ".cache";
        folder = AddTrailingBackslash(cache) + "QZTempDir/";
        makePrivateFolder(folder);
    }
    if (!sub.empty())
        folder += std::string(sub) + "/";
    ForceFolder(folder);
    return folder;
}

void setTempNumberSourceForTests(std::function<std::uint32_t()> source)
{
    std::lock_guard lock(g_specialMutex);
    g_tempNumberSource = std::move(source);
}

// Builds a name but creates no file. Any answer other than NotFound, an error included, counts as
// taken; after 1000 draws it throws, so a source that keeps giving one used number cannot loop
// forever.
std::string UniqueTempName()
{
    std::function<std::uint32_t()> draw;
    {
        std::lock_guard lock(g_specialMutex);
        // The source is copied under the lock and called outside it, so it may itself use routines
        // that take the mutex.
        draw = g_tempNumberSource ? g_tempNumberSource : NewGuidNumber;
    }
    const std::string folder = TempFolder();
    // The number is a 28-bit hash, so a name may be taken already: draw again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = folder + std::to_string(draw());
        platform::FileInfo info;
        if (platform::statPath(name, info, false) == platform::FileError::NotFound)
            return name;
    }
    throw std::runtime_error("Kein freier tempor\xE4rer Dateiname in " + folder + ".");
}

// For a documents folder "/home/u/Documents" the result is
// "/home/u/Documents/QZ-ClientRoot/default/".
std::string ClientRootFolder()
{
    std::string folder = AddTrailingBackslash(SpecialFolderPath(CSIDL_COMMON_DOCUMENTS))
                         + "QZ-ClientRoot/" + ClientName + "/";
    ForceFolder(folder);
    return folder;
}

// The source is copied under the lock and called after it ends, so a source may call back into
// this code without blocking itself.
std::string LookupSpecialFolder(int folderId)
{
    std::function<std::string(int)> source;
    {
        std::lock_guard lock(g_specialMutex);
        source = g_specialSource;
    }
    return source ? source(folderId) : systemSpecialFolder(folderId);
}

// Clearing the reported numbers lets each new source have its missing folders reported afresh.
void setSpecialFolderSourceForTests(std::function<std::string(int)> source)
{
    std::lock_guard lock(g_specialMutex);
    g_specialSource = std::move(source);
    g_reportedFolders.clear();
}

std::string SpecialFolderPath(int folderId)
{
    std::string path = LookupSpecialFolder(folderId);
    if (!path.empty())
        return path;
    // The system has no such folder. Ending the program here would lose the user's work, so
    // the program folder (writable by design) stands in, or the home folder.
    std::string fallback = ProgramFolder();
    if (!IsDirectory(fallback) && !envPath("HOME").empty())
        fallback = AddTrailingBackslash(envPath("HOME"));
    reportMissingFolder(folderId, fallback);
    return fallback;
}

// Walks both texts once and, on a mismatch, lets the last "*" take one more character. For
// "ab.txt" against "*.txt" the star first takes nothing, then "a", then "ab", after which ".txt"
// matches to the end.
bool MatchesFileMask(std::string_view name, std::string_view mask)
{
    // Iterative wildcard match with one back-tracking point for the last "*".
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size()
            && (mask[m] == '?' || Cp1252::upper(mask[m]) == Cp1252::upper(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            // The star starts out matching nothing; starN remembers where its stretch of the name
            // begins.
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            // Resume right after the star in the mask and one character further on in the name.
            // Earlier stars need no second try, since the last one can take up whatever they would
            // have.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    // "name.*" also matches "name" without extension, as the Windows search does.
    if (m + 2 == mask.size() && mask[m] == '.' && mask[m + 1] == '*')
        return true;
    return m == mask.size();
}

// The folder part of the mask is taken literally; wildcards work only in its last part.
// Upper-casing touches the name but not the prefix.
void ListFiles(std::string_view mask,
               std::vector<std::string> &list,
               bool upperCase,
               std::string_view prefix)
{
    list.clear();
    const std::string folder = platform::ExtractFilePath(mask);
    const std::string pattern = platform::ExtractFileName(mask);
    std::vector<platform::DirEntry> entries;
    // A failing search keeps what it found.
    platform::listFolder(folder.empty() ? std::string(".") : folder, entries);
    for (const platform::DirEntry &entry : entries) {
        if (!entry.regular || entry.name.empty() || entry.name.front() == '.')
            continue;
        if (!MatchesFileMask(entry.name, pattern))
            continue;
        list.push_back(std::string(prefix) + (upperCase ? Cp1252::upper(entry.name) : entry.name));
    }
}

std::int64_t FileSize64(std::string_view fileName)
{
    platform::FileInfo info;
    if (platform::statPath(fileName, info) != platform::FileError::None || info.directory)
        return -1;
    return info.size;
}

// Folders and unreadable files give 0, the same value dosLocalDateTime returns for a time outside
// its range.
double FileCreationTime(std::string_view fileName)
{
    platform::FileInfo info;
    if (platform::statPath(fileName, info) != platform::FileError::None || info.directory)
        return 0;
    // File systems without a birth time give the last write, the closest the system keeps.
    return dosLocalDateTime(info.createdSec != 0 ? info.createdSec : info.modifiedSec);
}

double FileLastWriteTime(std::string_view fileName)
{
    platform::FileInfo info;
    if (platform::statPath(fileName, info) != platform::FileError::None || info.directory)
        return 0;
    return dosLocalDateTime(info.modifiedSec);
}

// Works depth first and carries on after a failure, so as much as possible is deleted even when
// the result is false. Without removeFolder the files go at every level, but the folders
// themselves stay.
bool DeleteFolderTree(std::string_view folder, bool removeFolder)
{
    if (!IsDirectory(folder))
        return false;
    const std::string base = AddTrailingBackslash(folder);
    std::vector<platform::DirEntry> entries;
    const bool searchEnded = platform::listFolder(base, entries);
    bool result = true;
    bool allGone = true;
    for (const platform::DirEntry &entry : entries) {
        // With removeFolder, a passed-over entry keeps the folder in place and makes the result
        // false; without it, the entry does not count as a failure.
        if (entry.name.front() == '.') {
            allGone = false;
            continue;
        }
        const std::string path = base + entry.name;
        platform::FileInfo self;
        // Links have to be told apart before the recursion, or a link to a folder would have the
        // contents of its target deleted.
        const bool isLink
            = platform::statPath(path, self, false) == platform::FileError::None && self.symlink;
        bool ok;
        if (entry.directory && !isLink) {
            ok = DeleteFolderTree(path, removeFolder);
        } else {
            // A link is removed itself; what it points to stays.
            if (!isLink && self.readOnly)
                platform::setReadOnly(path, false);
            ok = platform::removeFile(path) == platform::FileError::None;
        }
        result = result && ok;
        allGone = allGone && ok && (!entry.directory || isLink || removeFolder);
    }
    if (removeFolder) {
        // The folder itself goes only when the listing was complete and nothing was left behind or
        // failed.
        if (result && allGone && searchEnded)
            result = platform::removeFolder(RemoveTrailingDelimiter(base))
                     == platform::FileError::None;
        else
            result = false;
    }
    return result && searchEnded;
}

} // namespace core
