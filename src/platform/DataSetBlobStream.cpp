/*
 * Gives stream access to a field through a private copy of its bytes. Reads, writes and seeks
 * touch only m_bytes and m_pos; flush() hands the whole copy back to the field, and the destructor
 * calls it too. The field must therefore outlive the stream.
 */
#include "platform/DataSetBlobStream.h"

#include "platform/DataSet.h"

#include <algorithm>
#include <cstring>

namespace platform {

DataSetBlobStream::DataSetBlobStream(DataSetField &field, bool writing)
    : m_field(field)
    , m_writing(writing)
{
    if (writing)
        m_dirty = true; // opening for writing replaces the old contents, even with no write
    else
        m_bytes = field.asBytes();
}

DataSetBlobStream::~DataSetBlobStream()
{
    try {
        flush();
    } catch (...) {
        // The state was checked when the stream was created; nothing sensible is left to do.
    }
}

std::size_t DataSetBlobStream::read(void *buffer, std::size_t count)
{
    // At or past the end nothing is copied and 0 is returned; the test also keeps the unsigned
    // subtraction from wrapping.
    const std::size_t n = m_pos < m_bytes.size() ? std::min(count, m_bytes.size() - m_pos) : 0;
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
}

std::size_t DataSetBlobStream::write(const void *buffer, std::size_t count)
{
    // The literal is split after the hex escape, which would otherwise take the following "ff" as
    // more hex digits.
    if (!m_writing)
        throw DataSetError("Blob-Stream '" + m_field.fieldName() + "' ist nur zum Lesen ge\xF6" "ffnet");
    // After a seek past the end, resize fills the gap with zero bytes.
    if (m_pos + count > m_bytes.size())
        m_bytes.resize(m_pos + count);
    if (count > 0)
        std::memcpy(m_bytes.data() + m_pos, buffer, count);
    m_pos += count;
    m_dirty = true;
    return count;
}

std::int64_t DataSetBlobStream::seek(std::int64_t offset, Origin origin)
{
    std::int64_t base = 0;
    if (origin == Origin::Current)
        base = static_cast<std::int64_t>(m_pos);
    else if (origin == Origin::End)
        base = static_cast<std::int64_t>(m_bytes.size());
    // Positions before the start become 0; positions past the end are allowed.
    m_pos = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
    return static_cast<std::int64_t>(m_pos);
}

void DataSetBlobStream::truncate()
{
    if (!m_writing)
        throw DataSetError("Blob-Stream '" + m_field.fieldName() + "' ist nur zum Lesen ge\xF6" "ffnet");
    // The minimum means truncating never lengthens the contents.
    m_bytes.resize(std::min(m_pos, m_bytes.size()));
    m_dirty = true;
}

std::string DataSetBlobStream::readAll()
{
    std::string out = m_bytes.substr(std::min(m_pos, m_bytes.size()));
    m_pos = m_bytes.size();
    return out;
}

void DataSetBlobStream::flush()
{
    if (m_writing && m_dirty) {
        m_field.setAsBytes(m_bytes);
        m_dirty = false;
    }
}

} // namespace platform
