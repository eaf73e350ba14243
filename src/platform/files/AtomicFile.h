#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The file-system form of a program path: paths inside the program are Windows-1252 like all
// its text; the file system gets UTF-8.
std::string osPath(std::string_view path);

// Writes a file a user would lose work in: the bytes go to a temporary file "<name>.tmp-XXXXXX"
// in the same folder, are synced to disk and renamed over the old file, and the folder is
// synced, so a failed write or a power cut leaves the old contents or the new ones whole.
// Keeps the old file's permission bits; a new file gets `newFileMode`, which the temporary file
// already has from its first byte on, so a secret never lies readable for a moment. Temporary
// files of this name whose writers are gone are removed first. Returns false (errno set) on
// failure.
bool writeFileAtomic(std::string_view path, std::string_view bytes, unsigned newFileMode = 0644);

// The permission bits a file written in place of `path` gets: those of the file it replaces,
// else what creating a file gives under this process's umask (0666 less the umask). Writers
// that produce under a private 0600 name give their result these bits before the rename.
unsigned replacementFileMode(std::string_view path);

// Removes this user's temporary files of writeFileAtomic for `path` whose writers are gone;
// the number removed. A writer holds an open-file-description lock on its temporary file from
// its creation to its rename, on whatever machine it runs, so a file nobody holds locked is a
// leftover; the sweep removes it while holding that lock itself. Neither the file's age nor
// any clock decides: the clocks of two workstations on one share differ. A file whose lock
// cannot be asked for (a share without locks) stays.
int removeStaleTempFiles(std::string_view path);

// Removes, in `folder` (an operating-system path), this user's plain files named `prefix`
// followed by `randomChars` characters that are at least `minAgeSeconds` old and not
// `stillInUse` (asked with the folder's descriptor and the entry's name); the number removed.
// The leftovers of crashed writers and processes are found this way. A file that belongs to
// such a file (its name followed by one of `companions` and anything after it, e.g. a
// database's journal) and is at least `minAgeSeconds` old too goes with it, and also when its
// owner is gone already; it stays while its owner stays.
int removeAgedOwnFiles(const std::string &folder,
                       std::string_view prefix,
                       std::size_t randomChars,
                       int minAgeSeconds,
                       const std::function<bool(int folderFd, const char *name)> &stillInUse = {},
                       const std::vector<std::string_view> &companions = {});

} // namespace platform
