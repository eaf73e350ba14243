#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class DataSetField;

// A stream over one memo or blob field of the current record. A read stream holds the bytes
// the field had when it was created; a write stream starts empty (the field's old contents are
// replaced) and stores its bytes in the record buffer when it is destroyed or flushed, so the
// caller then posts the record as usual.
class DataSetBlobStream final
{
public:
    enum class Origin { Begin, Current, End };

    // Use DataSet::createBlobStream.
    DataSetBlobStream(DataSetField &field, bool writing);
    ~DataSetBlobStream();
    DataSetBlobStream(const DataSetBlobStream &) = delete;
    DataSetBlobStream &operator=(const DataSetBlobStream &) = delete;

    std::size_t read(void *buffer, std::size_t count);
    // Raises DataSetError on a read stream.
    std::size_t write(const void *buffer, std::size_t count);
    std::int64_t seek(std::int64_t offset, Origin origin);
    std::int64_t position() const { return static_cast<std::int64_t>(m_pos); }
    std::int64_t size() const { return static_cast<std::int64_t>(m_bytes.size()); }
    void truncate();

    // The whole contents, whatever the position.
    const std::string &bytes() const { return m_bytes; }
    std::string readAll();
    void writeAll(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Stores what was written into the field now (also done by the destructor).
    void flush();

private:
    DataSetField &m_field;
    bool m_writing;
    bool m_dirty = false;
    std::string m_bytes;
    std::size_t m_pos = 0;
};

} // namespace platform
