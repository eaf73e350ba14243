#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace office {

// Where a mapping's name is published: RuntimeFolder() + "tarvo-map/" + name, a link to the
// mapped file.
std::string MappingLinkPath(std::string_view mapName);

// The other side of a named mapping: a program given the name opens the same bytes, reads and
// changes them. Raises EFOpenError when no mapping of that name exists or it cannot be mapped.
class NamedMappingView final
{
public:
    explicit NamedMappingView(std::string_view mapName);
    ~NamedMappingView();
    NamedMappingView(const NamedMappingView &) = delete;
    NamedMappingView &operator=(const NamedMappingView &) = delete;

    char *data() { return m_view; }
    std::int64_t size() const { return m_length; }
    // Writes the changed pages to the file.
    void flush();

private:
    int m_fd = -1;
    char *m_view = nullptr;
    std::int64_t m_length = 0;
};

} // namespace office
