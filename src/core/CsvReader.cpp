#include "core/CsvReader.h"

#include "platform/text/FormatSettings.h"

#include <algorithm>
#include <stdexcept>

namespace core {

TCSVReader::TCSVReader(std::string_view data, char separator)
    : m_separator(separator != 0 ? separator : platform::formatSettings().listSeparator)
{
    m_buffer.reserve(data.size() + 2);
    m_buffer.append(data);
    m_dataEnd = m_buffer.size();
    m_buffer += '\r';
    m_buffer += '\0';
    Reset();
}

TCSVReader::TCSVReader(platform::Stream &stream, char separator)
    : TCSVReader(std::string_view(), separator)
{
    // The rest of the stream, from its position to its end.
    const std::int64_t rest = stream.size() - stream.position();
    if (rest > 0) {
        std::string data(static_cast<std::size_t>(rest), '\0');
        data.resize(
            static_cast<std::size_t>(std::max<std::int64_t>(stream.read(data.data(), rest), 0)));
        data += '\r';
        data += '\0';
        m_buffer = std::move(data);
        m_dataEnd = m_buffer.size() - 2;
    }
}

void TCSVReader::Reset()
{
    m_recordStart = 0;
    m_atEnd = false;
    m_eof = false;
    m_fieldCount = 0;
    m_recordNumber = -1;
}

void TCSVReader::First()
{
    Reset();
    Next();
}

std::size_t TCSVReader::skipQuoted(std::size_t pos) const
{
    // An unterminated quote ends at the end of the data, never beyond it.
    if (pos >= m_dataEnd || m_buffer[pos] != m_quote)
        return pos;
    ++pos;
    while (pos < m_dataEnd) {
        if (m_buffer[pos] != m_quote) {
            ++pos;
        } else if (pos + 1 < m_dataEnd && m_buffer[pos + 1] == m_quote) {
            pos += 2;
        } else {
            return pos + 1;
        }
    }
    return pos;
}

void TCSVReader::storeField(std::size_t start, std::size_t end)
{
    // Grown as the records need: most lists read here have a dozen fields or fewer.
    if (m_fieldCount == m_fields.size())
        m_fields.resize(std::max<std::size_t>(16, m_fields.size() * 2));
    m_fields[m_fieldCount++] = Slice{start, end - start};
}

void TCSVReader::Next()
{
    m_fieldCount = 0;
    if (m_atEnd) {
        if (m_eof)
            throw std::runtime_error("Try to read past eof");
        m_eof = true;
        return;
    }
    std::size_t pos = m_recordStart;
    std::size_t fieldStart = pos;
    pos = skipQuoted(pos);
    while (pos <= m_dataEnd) {
        const char c = m_buffer[pos];
        if (pos < m_dataEnd && c == m_separator) {
            storeField(fieldStart, pos);
            fieldStart = ++pos;
            pos = skipQuoted(pos);
        } else if (c == '\r') {
            const bool empty = pos == m_recordStart;
            if (!empty)
                storeField(fieldStart, pos);
            ++m_recordNumber;
            if (pos == m_dataEnd) {
                // The reader's own carriage return: a last line without a line break is still
                // delivered now, and Eof follows with the next call.
                m_atEnd = true;
                m_eof = empty;
            } else {
                m_recordStart = pos + 2;
            }
            return;
        } else {
            ++pos;
        }
    }
    // The final zero byte (a record start two characters after a carriage return at the end).
    m_atEnd = true;
    m_eof = true;
}

std::string TCSVReader::GetField(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_fieldCount)
        return {};
    const Slice s = m_fields[static_cast<std::size_t>(index)];
    if (s.length == 0)
        return {};
    const std::string_view raw(m_buffer.data() + s.start, s.length);
    if (raw.front() != m_quote)
        return std::string(raw);
    std::string out;
    if (raw.size() < 2)
        return out;
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == m_quote && i + 1 < inner.size() && inner[i + 1] == m_quote)
            ++i;
    }
    return out;
}

} // namespace core
