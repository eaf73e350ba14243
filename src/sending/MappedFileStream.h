#pragma once

#include "platform/files/Stream.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace office {

// A file or a named mapping that could not be opened or made.
class EFOpenError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A stream whose bytes live in a file mapped into memory and shared under a name, so another
// program of the suite can open the same bytes by that name (see NamedMappingView), change
// them, and this side sees the change. The name is published in the runtime folder while the
// mapping exists; a name already in use is refused.
class TMemoryMappedFileStream final : public platform::Stream
{
public:
    // Open modes: the create mode makes or truncates the file; others open an existing one,
    // for writing when fmOpenWrite or fmOpenReadWrite is set.
    static constexpr std::uint16_t fmCreate = 0xFFFF;
    static constexpr std::uint16_t fmOpenWrite = 0x0001;
    static constexpr std::uint16_t fmOpenReadWrite = 0x0002;
    // The room added whenever the mapping is made for a size.
    static constexpr std::int64_t GrowStep = 65535;

    // Raises core::EFCreateError or EFOpenError (texts with the name and the system's error
    // code) at the first step that fails; nothing stays published or open then.
    TMemoryMappedFileStream(std::string_view FileName,
                            std::uint16_t Mode,
                            std::string_view MapName);
    // Flushes and closes; failures are not reported here.
    ~TMemoryMappedFileStream() override;
    TMemoryMappedFileStream(const TMemoryMappedFileStream &) = delete;
    TMemoryMappedFileStream &operator=(const TMemoryMappedFileStream &) = delete;

    std::int64_t read(char *buffer, std::int64_t count) override;
    std::int64_t write(const char *data, std::int64_t count) override;
    // From the start, the current position or the end; not clamped.
    std::int64_t seek(std::int64_t offset, platform::SeekOrigin origin) override;
    // Remakes the mapping when the stream shrinks or outgrows its capacity (the position
    // becomes 0 then).
    void setSize(std::int64_t size) override;
    // Writes the changed pages to the file; platform::StreamError on failure.
    void Flush();

    std::int64_t Size() const { return m_size; }
    std::int64_t Capacity() const { return m_capacity; }
    std::int64_t Position() const { return m_position; }
    const std::string &FileName() const { return m_fileName; }
    const std::string &MapName() const { return m_mapName; }
    // The mapped bytes (Capacity() of them).
    const char *Memory() const { return m_view; }

private:
    void publishName();
    void openFile(bool create);
    void createMapping();
    void rebuild(std::int64_t newSize);
    void closeAll(bool keepName);
    void closeQuietly();

    std::string m_fileName;
    std::string m_mapName;
    std::string m_linkPath; // the published name, "" while none is published by us
    int m_openFlags = 0;
    int m_fd = -1;
    char *m_view = nullptr;
    std::int64_t m_viewLength = 0;
    std::int64_t m_size = 0;
    std::int64_t m_capacity = 0;
    std::int64_t m_position = 0;
};

} // namespace office
