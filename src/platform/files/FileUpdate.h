#pragma once

#include "platform/files/SharedFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// How long the suite's programs wait for a file another of them holds, and how often they try.
inline constexpr int FileWaitMs = 10000;
inline constexpr int FileWaitIntervalMs = 10;

// Opens `path` as SharedFile::open does, trying again while another process holds the file
// (every FileWaitIntervalMs for up to `waitMs`), and only the file the path still names: a writer
// of the suite may rename a new file over the path between our open and our lock. False with
// file.error() set when the failure lasts (isRetryableFileError) or the time ran out.
bool openWhenFree(SharedFile &file,
                  std::string_view path,
                  OpenAccess access,
                  ShareMode share,
                  Disposition disposition,
                  int waitMs = FileWaitMs);

// Why a file could not be read or saved: the file and the reason.
struct FileFailure
{
    std::string path;
    FileError error = FileError::None;
    int osError = 0;

    bool failed() const { return error != FileError::None; }
    // The suite's message for a save that failed, with the file and the reason (German text,
    // Windows-1252): "Datei <path> kann nicht gespeichert werden: <reason>".
    std::string saveMessage() const;
};

// Reads a whole file of at most `maxBytes` under a shared read lock, waiting as openWhenFree
// does (up to `waitMs`) while another program holds its exclusive lock to write the file in
// place. A missing file gives "" and true with `missing` set; a larger or unreadable one, or
// one still locked when the time ran out, false with `failure` set.
bool readWholeFile(std::string_view path,
                   std::int64_t maxBytes,
                   std::string &bytes,
                   bool &missing,
                   FileFailure &failure,
                   int waitMs = FileWaitMs);

// Changes a file that several processes of the suite may change at the same time: under the
// suite's exclusive lock on the file it re-reads the current contents ("" for a missing file,
// which is created empty to be locked), lets `change` edit them, and writes the result with
// writeFileAtomic while still holding the lock, so each process builds on the other's last
// save. `change` returns false to leave the file as it is. A file the user made read-only, a
// folder without write permission or a file over `maxBytes` fails with `failure` set and the
// file unchanged.
bool updateFile(std::string_view path,
                std::int64_t maxBytes,
                const std::function<bool(std::string &bytes)> &change,
                FileFailure &failure);

} // namespace platform
