#pragma once

#include "platform/files/FileUpdate.h"
#include "platform/files/SharedFile.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// Raised when a file cannot be opened or replaced within the retry time; the text is the
// suite's German message with the file name.
class EFileStreamError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The INI files' own file access: opens with the suite's sharing rules (a reader denies
// writing to others, a writer takes the file exclusively) and retries while another process
// holds the file, so short-lived locks of other programs of the suite do not fail a read.
class TFileStreamEx final
{
public:
    enum class Mode {
        Read,   // read access, write access denied to others
        Create, // the file is replaced as a whole; exclusive while that happens
    };

    // Retries every 10 ms for up to 10,000 ms while another process holds the file, then
    // raises EFileStreamError with "Datei %s kann nicht geoeffnet werden" (Read) or
    // "... erstellt werden" (Create); a lasting failure (platform::isRetryableFileError) raises
    // at once, and so does a read of a name that is no regular file (a pipe, a device).
    TFileStreamEx(std::string fileName, Mode mode);
    ~TFileStreamEx();
    TFileStreamEx(const TFileStreamEx &) = delete;
    TFileStreamEx &operator=(const TFileStreamEx &) = delete;

    // Read mode: everything from the current position to the end, read in chunks. A file that
    // is no regular file or holds more than platform::kMaxSettingsFileBytes raises
    // EFileStreamError after a log line naming it.
    std::string ReadAll();
    // Create mode: the file's new contents, written to a temporary file in the same folder
    // and renamed over the old one while the old one is held, so a failed write leaves the
    // old file whole. Raises EFileStreamError on failure.
    void Replace(std::string_view bytes);

    // How long an open keeps trying, and how long it waits between tries.
    static constexpr int RetryTimeMs = platform::FileWaitMs;
    static constexpr int RetryIntervalMs = platform::FileWaitIntervalMs;

private:
    std::string failureText() const;

    std::string m_fileName;
    Mode m_mode;
    platform::SharedFile m_file;
};

} // namespace core
