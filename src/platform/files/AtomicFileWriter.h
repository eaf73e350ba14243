#pragma once

#include <string>
#include <string_view>

namespace platform {

// writeFileAtomic for bytes that come in pieces, so that a large file never lies whole in
// memory: open() makes the private temporary file, write() appends, commit() syncs it and
// renames it over the target. A writer left without commit() removes its temporary file, so
// an abandoned or failed write leaves the old file as it was. Failures return false with
// errno set. From open() to the end of commit() the writer holds an open-file-description
// lock on its temporary file: that is how other writers of the same target, also on other
// machines, tell a file in progress from a leftover (removeStaleTempFiles).
class AtomicFileWriter final
{
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // How commit() puts the file in place.
    enum class Publish {
        Replace,   // over whatever the target is
        IfMissing, // only when there is no target yet: false with EEXIST when another
                   // writer's file is there already, which then stays as it is
    };

    bool open(std::string_view path, unsigned newFileMode = 0644);
    bool write(std::string_view bytes);
    bool commit(Publish how = Publish::Replace);

private:
    void abandon();

    std::string m_target; // file-system paths
    std::string m_temp;
    unsigned m_mode = 0;
    int m_fd = -1;
    bool m_failed = false;
    int m_errno = 0;
};

} // namespace platform
