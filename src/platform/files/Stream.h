#pragma once

#include "platform/files/SharedFile.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A failed read or write of a stream ("Stream-Lesefehler", "Stream-Schreibfehler").
class StreamError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class SeekOrigin { Begin, Current, End };

// A sequence of bytes with a position, the common base of memory and file streams, so the
// copy and load routines work on either.
class Stream
{
public:
    virtual ~Stream() = default;

    // Reads up to `count` bytes at the position; the number read.
    virtual std::int64_t read(char *buffer, std::int64_t count) = 0;
    // Writes at the position; the number written.
    virtual std::int64_t write(const char *data, std::int64_t count) = 0;
    // The new position, -1 when the stream cannot seek there.
    virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
    // Cuts or extends the stream; raises StreamError on failure.
    virtual void setSize(std::int64_t size) = 0;

    std::int64_t size();
    std::int64_t position() { return seek(0, SeekOrigin::Current); }
    void setPosition(std::int64_t position) { seek(position, SeekOrigin::Begin); }
    // All bytes or StreamError.
    void readBuffer(char *buffer, std::int64_t count);
    void writeBuffer(const char *data, std::int64_t count);
    void writeBuffer(std::string_view bytes)
    {
        writeBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
};

// A stream in memory; bytes() gives the whole contents regardless of the position.
class MemoryStream : public Stream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes)
        : m_data(std::move(bytes))
    {}

    std::int64_t read(char *buffer, std::int64_t count) override;
    std::int64_t write(const char *data, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
    void setSize(std::int64_t size) override;

    const std::string &bytes() const { return m_data; }
    // Replaces the contents and sets the position to 0.
    void setBytes(std::string bytes);
    void clear() { setBytes({}); }

private:
    std::string m_data;
    std::int64_t m_pos = 0;
};

// How a file stream opens its file.
struct FileMode
{
    OpenAccess access = OpenAccess::Read;
    ShareMode share = ShareMode::DenyNone;
    Disposition disposition = Disposition::OpenExisting;

    // Create or truncate for reading and writing, nobody else may open it meanwhile.
    static constexpr FileMode create()
    {
        return {OpenAccess::ReadWrite, ShareMode::Exclusive, Disposition::CreateAlways};
    }
    static constexpr FileMode openRead(ShareMode share = ShareMode::DenyNone)
    {
        return {OpenAccess::Read, share, Disposition::OpenExisting};
    }
};

// A stream over an open file; the open and its lock end with the object.
class FileStream : public Stream
{
public:
    // Opens the file; raises FileOpenError (FileError and errno kept) when it cannot.
    FileStream(std::string_view path, FileMode mode);

    std::int64_t read(char *buffer, std::int64_t count) override;
    std::int64_t write(const char *data, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
    void setSize(std::int64_t size) override;

    const std::string &fileName() const { return m_file.path(); }
    SharedFile &file() { return m_file; }

protected:
    // For subclasses that open the file themselves.
    FileStream() = default;
    SharedFile m_file;
};

// A file that could not be opened; error() tells why (a sharing violation among others).
class FileOpenError : public std::runtime_error
{
public:
    FileOpenError(const std::string &text, FileError error, int osError)
        : std::runtime_error(text)
        , m_error(error)
        , m_osError(osError)
    {}
    FileError error() const { return m_error; }
    int osError() const { return m_osError; }

private:
    FileError m_error;
    int m_osError;
};

} // namespace platform
