#pragma once

#include "platform/files/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The suite's programs share their folders and may hold a file for a moment; loads, saves,
// opens and copies therefore retry. These are the suite's fixed numbers. They retry only what
// another process causes for a while (platform::isRetryableFileError): a missing folder,
// missing permission or a read-only file system fails at once (the numbered-name save, which
// tries another name each time, goes on).
inline constexpr int FileRetryCount = 100;        // attempts of a load, save, open, delete
inline constexpr int FileRetryPauseMs = 100;      // pause between two attempts
inline constexpr int CopyTargetRetryCount = 10;   // attempts to create a copy's target
inline constexpr int CopyTargetPauseStepMs = 100; // after attempt n the copy waits n * 100 ms
inline constexpr std::int64_t CopyBufferSize = 61440;

// An input/output error with its code ("Verzeichnis kann nicht erstellt werden", code 3).
class EInOutError final : public std::runtime_error
{
public:
    EInOutError(const std::string &text, int errorCode)
        : std::runtime_error(text)
        , ErrorCode(errorCode)
    {}
    int ErrorCode;
};

// A file that could not be created ("Datei %s kann nicht erstellt werden").
class EFCreateError final : public std::runtime_error
{
public:
    // `osError`: the errno of the failed open, 0 when not known.
    explicit EFCreateError(const std::string &text, int osError = 0)
        : std::runtime_error(text)
        , OsError(osError)
    {}
    int OsError;
};

// A folder path that cannot be made ("Das Verzeichnis kann nicht erstellt werden").
class EFolderError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The file-existence rule of the whole process: a file (no folder) exists, also while another
// program holds it locked. Every existence test of the program goes through it.
bool FileExistsShared(std::string_view fileName);
inline bool FileExists(std::string_view fileName)
{
    return FileExistsShared(fileName);
}
// A search of the file's folder finds the exact name, and it is no folder.
bool FileExistsByFind(std::string_view fileName);
bool IsDirectory(std::string_view path);
// The folder test; a symbolic link counts as what it points to when `followLinks` is set.
bool DirectoryExistsEx(std::string_view path, bool followLinks = true);
// A folder whose entries this process may list and open (read and search permission).
bool DirectoryReadable(std::string_view path);

// Creates the folder and every missing parent; false when one cannot be made. An empty path
// raises EInOutError (code 3).
bool ForceFolder(std::string_view path);
// The same without a result (a failure shows at the first write); an empty path raises
// EFolderError.
void EnsureFolderPath(std::string_view path);
// Creates the folder part of a file name unless it is a folder already.
void EnsureFileFolder(std::string_view fileName);

// A file stream that others may read and write meanwhile (no lock is taken) and that lifts the
// read-only attribute of an existing file for the time it is open (hidden files are hidden by
// their name on this system, so there is nothing to lift).
class TBetterFileStream final : public platform::FileStream
{
public:
    enum Mode : std::uint8_t { OpenAlways = 0, CreateAlways = 1 };

    // Raises EFCreateError when the file cannot be opened; the attribute is given back then.
    TBetterFileStream(std::string_view fileName, bool clearAttributes, std::uint8_t mode);
    // Gives the saved attributes back, also when writing failed.
    ~TBetterFileStream() override;

    const std::string &FileName() const { return m_fileName; }

private:
    void restoreAttributes();

    std::string m_fileName;
    std::uint32_t m_savedAttributes = 0;
    bool m_attributesChanged = false;
};

// One attempt each: the file is created (truncated) and written.
void SaveStringsToFile(const std::vector<std::string> &list, std::string_view fileName);
void SaveMemoryStreamToFile(std::string_view bytes, std::string_view fileName);

// The retrying routines: up to FileRetryCount attempts FileRetryPauseMs apart; the failure of
// the last attempt, or the first failure that lasts, is raised unchanged.
void SaveStringsToFileRetry(const std::vector<std::string> &list, std::string_view fileName);
bool SaveStreamToFileRetry(std::string_view bytes, std::string_view fileName);
// A missing file leaves `list` / `bytes` as they were.
void LoadStringsFromFileRetry(std::vector<std::string> &list, std::string_view fileName);
void LoadStreamFromFileRetry(std::string &bytes, std::string_view fileName);
void LoadStreamFromFileRetry(platform::MemoryStream &stream, std::string_view fileName);
// After a failed attempt the next goes to the numbered name "[1]name", "[2]name" ... in the
// same folder; `writtenName` tells which name was written.
void SaveResourceToFileRetry(std::string_view bytes,
                             std::string_view fileName,
                             std::string &writtenName);
// Opens a file stream with `mode` (creating the folder first for a create mode); returns 0.
int OpenFileStreamRetry(std::string_view fileName,
                        std::unique_ptr<platform::FileStream> &stream,
                        platform::FileMode mode);

// Increments `counter` and gives "folder/[counter]name" for fileName "folder/name".
void NumberedFileName(int &counter, std::string_view fileName, std::string &result);

// True when the file is missing or was deleted; a locked or read-only file fails again and
// again without pause, then false.
bool DeleteFileRetry(std::string_view fileName);
// One attempt of DeleteFileRetry.
bool DeleteFileIfExists(std::string_view fileName);

// Copies a file: the source is opened with retries (its last failure raised), the target is
// created with CopyTargetRetryCount attempts and rising waits; false when it never could be.
bool CopyFileRetry(std::string_view source, std::string_view target);
// The same with a single attempt to open the source.
bool CopyFileOnce(std::string_view source, std::string_view target);
// Copies once under the busy cursor, letting paint events through between blocks; raises on
// failure.
void CopyFileBusy(std::string_view source, std::string_view target);

// Tells the user once per run that the folder of `fileName` keeps no file locks (a share
// mounted without lock support), so `setting` could not be saved there; every later call only
// logs. The caller has seen the save fail and platform::fileSystemRefusesLocks confirm why.
void ReportFileLocksUnsupported(std::string_view fileName, std::string_view setting);

// Test hook: replaces the plain sleep between attempts (nullptr restores it), so a test can
// record the pauses of a file that never frees up instead of waiting them out.
void setRetryPauseForTests(std::function<void(int milliseconds)> pause);

} // namespace core
