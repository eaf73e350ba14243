#pragma once
// Entries a share may serve under the name of a settings or layout file, and what shows that a
// refused one was left as it was.
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

struct NonRegularFile
{
    const char *what;
    int (*make)(const char *path); // 0 when made
};

// A pipe, on which a plain open blocks, and a link to a device that never ends.
inline constexpr NonRegularFile kNonRegularFiles[] = {
    {"pipe", [](const char *path) { return ::mkfifo(path, 0600); }},
    {"link to /dev/zero", [](const char *path) { return ::symlink("/dev/zero", path); }},
};

// The entry itself, not what a link names; all zero when there is none.
struct EntryIdentity
{
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;

    bool exists() const { return inode != 0; }
    bool operator==(const EntryIdentity &) const = default;
};

inline EntryIdentity entryIdentity(const std::string &path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mode, st.st_size};
}

} // namespace testsupport
