#include "platform/tables/DataSetBlobStream.h"

#include "platform/Logging.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"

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
        qCWarning(lcPlatform) << "Storing blob field" << Cp1252::toQString(m_field.fieldName())
                              << "failed, its new contents are lost:" << currentExceptionText();
    }
}

std::int64_t DataSetBlobStream::read(char *buffer, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(m_bytes.size());
    const std::int64_t n = count > 0 && m_pos < size ? std::min(count, size - m_pos) : 0;
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<std::size_t>(n));
    m_pos += n;
    return n;
}

std::int64_t DataSetBlobStream::write(const char *data, std::int64_t count)
{
    if (!m_writing)
        throw StreamError("Blob-Stream '" + m_field.fieldName()
                          + "' ist nur zum Lesen ge\xF6"
                            "ffnet");
    if (count <= 0)
        return 0;
    if (m_pos + count > static_cast<std::int64_t>(m_bytes.size()))
        m_bytes.resize(static_cast<std::size_t>(m_pos + count));
    std::memcpy(m_bytes.data() + m_pos, data, static_cast<std::size_t>(count));
    m_pos += count;
    m_dirty = true;
    return count;
}

std::int64_t DataSetBlobStream::seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = m_pos;
    else if (origin == SeekOrigin::End)
        base = static_cast<std::int64_t>(m_bytes.size());
    if (base + offset < 0)
        return -1;
    m_pos = base + offset;
    return m_pos;
}

void DataSetBlobStream::setSize(std::int64_t size)
{
    if (!m_writing)
        throw StreamError("Blob-Stream '" + m_field.fieldName()
                          + "' ist nur zum Lesen ge\xF6"
                            "ffnet");
    m_bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    m_pos = std::min(m_pos, static_cast<std::int64_t>(m_bytes.size()));
    m_dirty = true;
}

std::string DataSetBlobStream::readAll()
{
    const std::size_t from = std::min(static_cast<std::size_t>(m_pos), m_bytes.size());
    std::string out = m_bytes.substr(from);
    m_pos = static_cast<std::int64_t>(m_bytes.size());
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
