#pragma once

#include "platform/files/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class DataSetField;

// A stream over one memo or blob field of the current record. A read stream holds the bytes
// the field had when it was created; a write stream starts empty (the field's old contents are
// replaced) and stores its bytes in the record buffer when it is destroyed or flushed, so the
// caller then posts the record as usual.
class DataSetBlobStream final : public Stream
{
public:
    // Use DataSet::createBlobStream.
    DataSetBlobStream(DataSetField &field, bool writing);
    ~DataSetBlobStream() override;
    DataSetBlobStream(const DataSetBlobStream &) = delete;
    DataSetBlobStream &operator=(const DataSetBlobStream &) = delete;

    std::int64_t read(char *buffer, std::int64_t count) override;
    // Raises StreamError on a read stream.
    std::int64_t write(const char *data, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
    void setSize(std::int64_t size) override;

    // The whole contents, whatever the position.
    const std::string &bytes() const { return m_bytes; }
    // From the position to the end.
    std::string readAll();
    // Stores what was written into the field now (also done by the destructor).
    void flush();

private:
    DataSetField &m_field;
    bool m_writing;
    bool m_dirty = false;
    std::string m_bytes;
    std::int64_t m_pos = 0;
};

} // namespace platform
