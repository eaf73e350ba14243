/*
 * Tests for, creates, saves, loads, copies and deletes files in folders that other processes use
 * at the same time. Saves go through TBetterFileStream and loads through loadFileBytes; the
 * retrying routines wrap these one-attempt steps in withRetries, which asks failureLasts whether
 * waiting can help and pauses between attempts. Copies run blockCopy inside copyWithTargetRetries
 * with its own rising waits, apart from CopyFileBusy, which tries once. Saves and copies see to
 * the target's folder before they open the file, since a missing folder is a failure that lasts.
 */
#include "core/FileAccess.h"

#include "core/Logging.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/SharedFile.h"
#include "platform/paint/PaintPump.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace core {

namespace {

using platform::FileError;

std::mutex g_pauseMutex;
std::function<void(int)> g_pause; // guarded by g_pauseMutex

// Copies the hook under the lock and calls it after the lock is released, so a long pause in one
// thread does not hold up the others, and a hook may itself call setRetryPauseForTests without a
// deadlock.
void pauseMs(int milliseconds)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(g_pauseMutex);
        hook = g_pause;
    }
    if (hook)
        hook(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Called inside a handler: true when the failure in flight will not go away by waiting
// (permissions, a read-only file system, a missing folder, a bad name).
bool failureLasts()
{
    // Rethrowing the current exception lets the handlers below sort it by type. With no exception
    // being handled, this throw would end the program through std::terminate.
    try {
        throw;
    } catch (const platform::FileOpenError &e) {
        return !platform::isRetryableFileError(e.osError());
    } catch (const EFCreateError &e) {
        // Code 0 means the cause is not known, so the failure is taken as temporary and tried
        // again.
        return e.OsError != 0 && !platform::isRetryableFileError(e.OsError);
    } catch (const EInOutError &) {
        return true; // a folder that cannot be named or made
    } catch (...) {
        return false;
    }
}

// Attempts `attempt` on the file up to FileRetryCount times; an attempt that raises is
// followed by the pause, and the failure of the last one, or one that lasts, reaches the caller
// unchanged. The first failure is logged once, so a file that is busy for a while leaves one
// line. `untilLast`: every failure is tried again (for attempts that change what they try).
template<typename F>
auto withRetries(std::string_view fileName, F &&attempt, bool untilLast = false)
    -> decltype(attempt())
{
    for (int k = 1;; ++k) {
        try {
            return attempt();
        } catch (...) {
            // The last attempt rethrows without a further pause: with 100 attempts 100 ms apart, a
            // busy file is given up after 99 pauses, about 9.9 s plus the time of the attempts.
            // failureLasts has to be called here, while the handler is still active.
            if (k >= FileRetryCount || (!untilLast && failureLasts()))
                throw;
            if (k == 1)
                qCWarning(lcCore) << "Access to file" << platform::Cp1252::toQString(fileName)
                                  << "failed, trying up to" << FileRetryCount
                                  << "times:" << platform::currentExceptionText();
        }
        pauseMs(FileRetryPauseMs);
    }
}

[[noreturn]] void raiseFolderError()
{
    throw EInOutError("Verzeichnis kann nicht erstellt werden", 3);
}

// Copies the whole source from its first byte into the target in blocks of the copy buffer;
// `afterBlock` runs after each block. Raises on a short read or write.
void blockCopy(platform::Stream &source,
               platform::Stream &target,
               const std::function<void(std::int64_t block)> &afterBlock = {})
{
    std::int64_t count = source.size();
    // Rewinding lets a repeated copy use the same open source: wherever an earlier attempt
    // stopped, the next starts at byte 0. An empty source leaves the target as it was created.
    source.setPosition(0);
    if (count <= 0)
        return;
    // A source of 150,000 bytes goes in blocks of 61,440, 61,440 and 27,120 bytes; a source
    // smaller than one block gets a buffer of just its own length.
    std::string buffer(static_cast<std::size_t>(std::min(count, CopyBufferSize)), '\0');
    for (std::int64_t block = 1; count > 0; ++block) {
        const std::int64_t n = std::min<std::int64_t>(count, std::int64_t(buffer.size()));
        source.readBuffer(buffer.data(), n);
        target.writeBuffer(buffer.data(), n);
        count -= n;
        if (afterBlock)
            afterBlock(block);
    }
}

std::unique_ptr<platform::FileStream> createTarget(std::string_view target)
{
    return std::make_unique<platform::FileStream>(target, platform::FileMode::create());
}

// Each round creates the target anew and copies from the beginning, so a failure in the middle of
// the copy is repeated as well as a refused open. The waits of 100, 200 and so on up to 1,000 ms
// add up to 5.5 s before false is returned.
bool copyWithTargetRetries(platform::Stream &source, std::string_view target)
{
    for (int n = 1; n <= CopyTargetRetryCount; ++n) {
        try {
            // Declared inside the try block, so the target is closed again before the handler runs
            // and the next round creates it.
            auto out = createTarget(target);
            blockCopy(source, *out);
            return true;
        } catch (const std::exception &e) {
            const auto *open = dynamic_cast<const platform::FileOpenError *>(&e);
            const bool lasting = open && !platform::isRetryableFileError(open->osError());
            // A busy target: wait longer each time, also after the last attempt. The first and
            // the last failure are logged, and one that no waiting mends ends the copy.
            if (n == 1 || n == CopyTargetRetryCount || lasting)
                qCWarning(lcCore) << "Attempt" << n << "of" << CopyTargetRetryCount << "to copy to"
                                  << platform::Cp1252::toQString(target)
                                  << "failed:" << platform::exceptionText(e);
            if (lasting)
                return false;
        }
        pauseMs(n * CopyTargetPauseStepMs);
    }
    return false;
}

std::string linesText(const std::vector<std::string> &list)
{
    return LinesToText(list);
}

} // namespace

void ReportFileLocksUnsupported(std::string_view fileName, std::string_view setting)
{
    static std::atomic<bool> told{false};
    const std::string folder = platform::ExtractFilePath(fileName);
    qCWarning(lcCore) << "The folder" << platform::Cp1252::toQString(folder)
                      << "keeps no file locks;" << platform::Cp1252::toQString(setting)
                      << "was not saved in" << platform::Cp1252::toQString(fileName);
    // The exchange sets the flag and returns its earlier value in one atomic step, so of several
    // threads arriving together just one goes on to the message box.
    if (told.exchange(true))
        return;
    const bool programFolder = platform::Cp1252::sameText(AddTrailingBackslash(folder),
                                                          AddTrailingBackslash(ProgramFolder()));
    ShowInfoBox(std::string(programFolder ? "Der Programmordner " : "Der Ordner ") + folder
                + " unterst\xFCtzt keine Dateisperren (z. B. eine Netzwerkfreigabe ohne "
                  "Sperren). Nicht gespeichert werden konnte: "
                + std::string(setting) + " in " + platform::ExtractFileName(fileName)
                + ". Auch weitere Einstellungen in diesem Ordner werden bis zum Ende des "
                  "Programms nicht gespeichert.");
}

void setRetryPauseForTests(std::function<void(int)> pause)
{
    std::lock_guard lock(g_pauseMutex);
    g_pause = std::move(pause);
}

bool FileExistsShared(std::string_view fileName)
{
    platform::FileInfo info;
    const FileError error = platform::statPath(fileName, info);
    if (error == FileError::None)
        return !info.directory;
    // The first three errors settle that no such file is there, and a sharing violation comes from
    // a file that exists but is held by another process. With other errors the question stays
    // open, so the folder listing decides.
    switch (error) {
    case FileError::NotFound:
    case FileError::PathNotFound:
    case FileError::InvalidName:
        return false;
    case FileError::SharingViolation:
        return true;
    default:
        return FileExistsByFind(fileName);
    }
}

// Looks the name up in the listing of its folder, so the file itself is not queried. The
// comparison is exact, including case. A bare name such as "a.txt" is searched in the current
// folder, and a listing without entries gives false.
bool FileExistsByFind(std::string_view fileName)
{
    if (fileName.empty() || fileName.back() == '/')
        return false;
    const std::string folder = platform::ExtractFilePath(fileName);
    const std::string name = platform::ExtractFileName(fileName);
    std::vector<platform::DirEntry> entries;
    platform::listFolder(folder.empty() ? std::string(".") : folder, entries);
    return std::any_of(entries.begin(), entries.end(), [&](const platform::DirEntry &e) {
        return e.name == name && !e.directory;
    });
}

// Each error counts as "no folder" here, also a refused query, whereas DirectoryExistsEx takes an
// unclear error as a folder that is there.
bool IsDirectory(std::string_view path)
{
    platform::FileInfo info;
    return platform::statPath(path, info) == FileError::None && info.directory;
}

bool DirectoryExistsEx(std::string_view path, bool followLinks)
{
    platform::FileInfo info;
    // This query looks at the link itself, so that a link can be told from a folder; only for a
    // link does a second query ask what it leads to. A link that leads nowhere gives false with
    // followLinks and true without.
    const FileError error = platform::statPath(path, info, false);
    if (error != FileError::None) {
        switch (error) {
        case FileError::NotFound:
        case FileError::PathNotFound:
        case FileError::InvalidName:
            return false;
        default:
            return true; // e.g. no permission to look: it is there
        }
    }
    if (!info.symlink)
        return info.directory;
    platform::FileInfo target;
    const bool resolves = platform::statPath(path, target, true) == FileError::None;
    if (followLinks)
        return resolves && target.directory;
    // Without following, a link counts as a folder when it leads to one, and any other link
    // exactly when it leads nowhere.
    return resolves ? target.directory : true;
}

bool DirectoryReadable(std::string_view path)
{
    return IsDirectory(path) && ::access(platform::osPath(path).c_str(), R_OK | X_OK) == 0;
}

// Climbs until it meets a folder that exists, then makes the missing ones on the way back: for
// "/a/b/c" with only "/a" present, "/a/b" is made first and "/a/b/c" after it. The first one that
// cannot be made ends the chain with false.
bool ForceFolder(std::string_view path)
{
    if (path.empty())
        raiseFolderError();
    const std::string folder = RemoveTrailingDelimiter(path);
    if (folder == "/" || DirectoryExistsEx(folder, true))
        return true;
    const std::string parent = platform::ExtractFileDir(folder);
    // A parent equal to the folder itself has nothing above it; without this test the recursion
    // would not end.
    if (parent == folder)
        return true;
    // A relative name such as "docs" has an empty parent, which must not be passed on, because an
    // empty path raises.
    if (!parent.empty() && !ForceFolder(parent))
        return false;
    return platform::makeFolder(folder) == FileError::None;
}

void EnsureFolderPath(std::string_view path)
{
    if (path.empty())
        throw EFolderError("Das Verzeichnis kann nicht erstellt werden");
    const std::string folder = RemoveTrailingDelimiter(path);
    if (folder == "/" || IsDirectory(folder))
        return;
    // Unlike ForceFolder, the climb does not stop at a parent that could not be made; the deeper
    // folders are still attempted.
    const std::string parent = platform::ExtractFileDir(folder);
    if (!parent.empty() && parent != folder)
        EnsureFolderPath(parent);
    platform::makeFolder(folder); // a failure shows at the first write into the folder
}

// A file name without a folder part reaches ForceFolder as an empty path and so raises
// EInOutError, which failureLasts counts as lasting. A folder that could not be made gives no
// error here; the open that follows reports it.
void EnsureFileFolder(std::string_view fileName)
{
    const std::string folder = platform::ExtractFileDir(fileName);
    if (folder.empty() || !IsDirectory(folder))
        ForceFolder(folder);
}

TBetterFileStream::TBetterFileStream(std::string_view fileName,
                                     bool clearAttributes,
                                     std::uint8_t mode)
    : m_fileName(fileName)
{
    platform::FileInfo info;
    // FileExistsShared also answers true for a file whose status cannot be read, so the attributes
    // are taken only after statPath itself has succeeded.
    if (clearAttributes && FileExistsShared(fileName)
        && platform::statPath(fileName, info) == FileError::None) {
        m_savedAttributes = info.mode;
        // The flag is set only when the read-only attribute was there and could be lifted;
        // otherwise restoreAttributes leaves the file's mode alone.
        if (info.readOnly && platform::setReadOnly(fileName, false))
            m_attributesChanged = true;
    }
    const auto disposition = mode == CreateAlways ? platform::Disposition::CreateAlways
                                                  : platform::Disposition::OpenAlways;
    if (!m_file.open(fileName,
                     platform::OpenAccess::ReadWrite,
                     platform::ShareMode::DenyNone,
                     disposition)) {
        // An object whose constructor throws gets no destructor call, so the attribute has to be
        // given back here.
        restoreAttributes();
        throw EFCreateError("Datei " + m_fileName + " kann nicht erstellt werden",
                            m_file.osError());
    }
}

TBetterFileStream::~TBetterFileStream()
{
    // Closing comes first, so the read-only attribute returns only when the file is no longer open
    // here.
    m_file.close();
    restoreAttributes();
}

void TBetterFileStream::restoreAttributes()
{
    if (m_attributesChanged) {
        platform::setMode(m_fileName, m_savedAttributes);
        m_attributesChanged = false;
    }
}

void SaveStringsToFile(const std::vector<std::string> &list, std::string_view fileName)
{
    SaveMemoryStreamToFile(linesText(list), fileName);
}

void SaveMemoryStreamToFile(std::string_view bytes, std::string_view fileName)
{
    TBetterFileStream stream(fileName, true, TBetterFileStream::CreateAlways);
    stream.writeBuffer(bytes);
}

void SaveStringsToFileRetry(const std::vector<std::string> &list, std::string_view fileName)
{
    // The text is built once before the first attempt, so each repeat writes the same bytes.
    const std::string text = linesText(list);
    withRetries(fileName, [&] {
        EnsureFileFolder(fileName);
        SaveMemoryStreamToFile(text, fileName);
    });
}

bool SaveStreamToFileRetry(std::string_view bytes, std::string_view fileName)
{
    return withRetries(fileName, [&] {
        // Part of each attempt, so a folder that disappears between two attempts is made again.
        EnsureFileFolder(fileName);
        SaveMemoryStreamToFile(bytes, fileName);
        return true;
    });
}

namespace {

// Reads the whole file as the platform's loaders do: for reading, others may read too.
bool loadFileBytes(std::string_view fileName, std::string &bytes)
{
    if (!FileExistsShared(fileName))
        return false;
    // The optional lets the stream outlive the try block, which covers the opening alone; a read
    // error further down is therefore not mistaken for a missing file.
    std::optional<platform::FileStream> opened;
    try {
        opened.emplace(fileName, platform::FileMode::openRead(platform::ShareMode::DenyWrite));
    } catch (const platform::FileOpenError &e) {
        if (e.error() == FileError::NotFound)
            return false; // deleted since the test: a missing file, not a failure
        throw;
    }
    platform::FileStream &in = *opened;
    std::string data(static_cast<std::size_t>(in.size()), '\0');
    in.setPosition(0);
    in.readBuffer(data.data(), std::int64_t(data.size()));
    // The caller's text is replaced only after the whole file has been read, so a failed attempt
    // leaves it untouched.
    bytes = std::move(data);
    return true;
}

} // namespace

void LoadStringsFromFileRetry(std::vector<std::string> &list, std::string_view fileName)
{
    // A missing file is a normal result of loadFileBytes and not an exception, so it ends the
    // retries at once, without a pause.
    withRetries(fileName, [&] {
        std::string bytes;
        if (loadFileBytes(fileName, bytes))
            list = TextToLines(bytes);
    });
}

void LoadStreamFromFileRetry(std::string &bytes, std::string_view fileName)
{
    withRetries(fileName, [&] { loadFileBytes(fileName, bytes); });
}

void LoadStreamFromFileRetry(platform::MemoryStream &stream, std::string_view fileName)
{
    withRetries(fileName, [&] {
        std::string bytes;
        if (loadFileBytes(fileName, bytes))
            stream.setBytes(std::move(bytes));
    });
}

void SaveResourceToFileRetry(std::string_view bytes,
                             std::string_view fileName,
                             std::string &writtenName)
{
    // The number goes before the original name, not before the last name tried: "dir/a.txt" is
    // followed by "dir/[1]a.txt", "dir/[2]a.txt" and, at the hundredth attempt, "dir/[99]a.txt".
    int counter = 0;
    std::string current(fileName);
    // Each attempt goes to a new name, so a name that cannot be written is no lasting failure.
    withRetries(
        fileName,
        [&] {
            try {
                EnsureFileFolder(current);
                SaveMemoryStreamToFile(bytes, current);
                writtenName = current;
            } catch (...) {
                NumberedFileName(counter, fileName, current);
                throw;
            }
        },
        true);
}

int OpenFileStreamRetry(std::string_view fileName,
                        std::unique_ptr<platform::FileStream> &stream,
                        platform::FileMode mode)
{
    // A stream passed in is released before the open, as it could hold the very file that is
    // wanted. After a failure the caller is left with a null pointer.
    stream.reset();
    return withRetries(fileName, [&] {
        if (mode.disposition == platform::Disposition::CreateAlways)
            EnsureFileFolder(fileName);
        stream = std::make_unique<platform::FileStream>(fileName, mode);
        return 0;
    });
}

void NumberedFileName(int &counter, std::string_view fileName, std::string &result)
{
    ++counter;
    result = platform::ExtractFilePath(fileName) + "[" + std::to_string(counter) + "]"
             + platform::ExtractFileName(fileName);
}

bool DeleteFileIfExists(std::string_view fileName)
{
    // Only files are looked for: a folder of this name stays where it is, and the result is still
    // true.
    if (!FileExistsShared(fileName))
        return true;
    return platform::removeFile(fileName) == FileError::None;
}

bool DeleteFileRetry(std::string_view fileName)
{
    // When another process deletes the file between the test and the removal, that round may fail,
    // but the next one finds the file missing and returns true.
    for (int k = 1; k <= FileRetryCount; ++k) {
        if (DeleteFileIfExists(fileName))
            return true; // a refused delete is tried again at once, without a pause
    }
    return false;
}

bool CopyFileRetry(std::string_view source, std::string_view target)
{
    // The result is not used, because a folder that could not be made shows when the target is
    // created. The source is opened before the target, so a source that cannot be opened leaves an
    // existing target as it was.
    ForceFolder(platform::ExtractFileDir(target));
    std::unique_ptr<platform::FileStream> in;
    OpenFileStreamRetry(source, in, platform::FileMode::openRead());
    return copyWithTargetRetries(*in, target);
}

bool CopyFileOnce(std::string_view source, std::string_view target)
{
    ForceFolder(platform::ExtractFileDir(target));
    platform::FileStream in(source, platform::FileMode::openRead());
    return copyWithTargetRetries(in, target);
}

void CopyFileBusy(std::string_view source, std::string_view target)
{
    BusyCursorScope busy;
    EnsureFolderPath(platform::ExtractFileDir(target));
    // Opened before the target is created, so a missing source raises while an existing target is
    // still untouched.
    platform::FileStream in(source, platform::FileMode::openRead());
    auto out = createTarget(target);
    // Paint events are handled at blocks 1, 1001, 2001 and so on, that is once for about 61 MB
    // copied.
    blockCopy(in, *out, [](std::int64_t block) {
        if (block % 1000 == 1)
            platform::processPaintEvents();
    });
}

} // namespace core
