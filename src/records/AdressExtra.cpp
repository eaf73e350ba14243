/*
 * Turns the memo text of an address record into indexed values, behind a marker line that must
 * match exactly. A full load decompresses the MEMO field, splits it into lines and fills the value
 * array, while ValueFromMemo walks a memo already in hand and copies out just one value. Both
 * follow the same layout, so a change to one must be made in the other. Failures derived from
 * std::exception while reading a field are logged and end in empty values or a zero time stamp. A
 * module-wide index selects which value GetAdressExObjectText returns for a record.
 */
#include "records/AdressExtra.h"

#include "core/BlobCompression.h"
#include "core/TextUtils.h"
#include "platform/files/Stream.h"
#include "platform/tables/DataSet.h"
#include "records/Logging.h"

#include <algorithm>
#include <optional>

namespace records {

namespace {

// Starts above 9, the highest index GetAdressExObjectText accepts, so that function gives empty
// text until an index is set.
std::uint8_t g_displayIndex = 21;

// The lines of a text as views, broken where TextToLines breaks them: at CR, LF or CR LF; an
// empty rest after the last break is no line.
class LineReader final
{
public:
    // Keeps only a view, so the text must outlive the reader and the lines it hands out.
    explicit LineReader(std::string_view text)
        : m_text(text)
    {}

    // An empty line comes back as an empty view, while nullopt means the end: "a", CR LF, CR LF,
    // "b" gives "a", "" and "b".
    std::optional<std::string_view> next()
    {
        if (m_start >= m_text.size())
            return std::nullopt;
        std::size_t end = m_start;
        while (end < m_text.size() && m_text[end] != '\r' && m_text[end] != '\n')
            ++end;
        if (end == m_text.size()) {
            const std::string_view line = m_text.substr(m_start);
            m_start = m_text.size();
            return line;
        }
        const std::string_view line = m_text.substr(m_start, end - m_start);
        m_start = end + 1;
        // Takes CR LF as one break; otherwise the LF would yield an extra empty line and shift the
        // values after it.
        if (m_text[end] == '\r' && m_start < m_text.size() && m_text[m_start] == '\n')
            ++m_start;
        return line;
    }

private:
    std::string_view m_text;
    std::size_t m_start = 0;
};

} // namespace

void TAdressExObject::LoadFromDataSet(platform::DataSet &dataSet)
{
    LoadFromMemoField(dataSet);
    // Has its own handler, so a bad time stamp leaves the values loaded above intact.
    try {
        TimeStamp = core::DecodeStampDateTime(dataSet.fieldByName("adr_47_").asString());
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Reading the time stamp from field adr_47_ failed:"
                             << platform::exceptionText(e);
        TimeStamp = 0;
    }
}

void TAdressExObject::LoadFromMemoField(platform::DataSet &dataSet)
{
    try {
        platform::MemoryStream memo;
        core::LoadCompressedBlob(dataSet, "MEMO", memo);
        LoadFromMemo(memo.bytes());
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Loading the extra address values from field MEMO failed:"
                             << platform::exceptionText(e);
        // The blob can fail before LoadFromMemo has emptied the array, and the previous record's
        // values would then remain.
        m_values.fill(std::string());
    }
}

std::string TAdressExObject::GetMemoText(platform::DataSet &dataSet)
{
    try {
        platform::MemoryStream memo;
        core::LoadCompressedBlob(dataSet, "MEMO", memo);
        std::string text = memo.bytes();
        // Joins the lines without a separator, so "ab", CR LF, "cd" becomes "abcd"; the marker
        // line is not removed.
        for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p))
            text.erase(p, 2);
        return text;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "Reading the memo text from field MEMO failed:"
                             << platform::exceptionText(e);
        return {};
    }
}

void TAdressExObject::LoadFromMemo(std::string_view memo)
{
    // Emptied before the marker check, so a memo without the marker leaves no old values.
    m_values.fill(std::string());
    const std::vector<std::string> lines = core::TextToLines(memo);
    if (lines.empty() || lines[0] != kMarker)
        return;
    for (std::size_t i = 1; i < lines.size() && i <= 20; ++i)
        m_values[i - 1] = lines[i];
    for (std::size_t i = 21; i < lines.size(); ++i)
        m_values[20] += lines[i] + "\r\n";
}

std::string TAdressExObject::ValueFromMemo(std::string_view memo, int index)
{
    if (index < 0 || index >= kValueCount)
        return {};
    LineReader lines(memo);
    const std::optional<std::string_view> marker = lines.next();
    if (!marker || *marker != kMarker)
        return {};
    constexpr int lastSingle = kValueCount - 1;
    // Index 2 skips two lines after the marker and returns the third; a memo that ends earlier
    // gives empty text.
    for (int skip = 0; skip < std::min(index, lastSingle); ++skip) {
        if (!lines.next())
            return {};
    }
    if (index < lastSingle) {
        const std::optional<std::string_view> line = lines.next();
        return line ? std::string(*line) : std::string();
    }
    std::string rest;
    while (const std::optional<std::string_view> line = lines.next()) {
        rest += *line;
        rest += "\r\n";
    }
    return rest;
}

std::string TAdressExObject::UnpackMemo(std::string_view stored)
{
    // The plain form, read for every customer a search lists. Behind the marker stands no zlib
    // or gzip header, and as raw deflate data its first block (stored, with lengths that do
    // not match) fails at once: decompressing gives the bytes as they are.
    if (stored.substr(0, kMarker.size()) == kMarker)
        return std::string(stored);
    platform::MemoryStream source{std::string(stored)};
    platform::MemoryStream memo;
    core::DecompressStream(source, memo);
    return memo.bytes();
}

std::string TAdressExObject::GetValue(int index) const
{
    if (index < 0 || index >= kValueCount)
        return {};
    return m_values[static_cast<std::size_t>(index)];
}

void TAdressExObject::SetValue(int index, std::string text)
{
    if (index >= 0 && index < kValueCount)
        m_values[static_cast<std::size_t>(index)] = std::move(text);
}

void SetAdressExObjectIndex(int index)
{
    // Keeps the low eight bits: -1 becomes 255, which selects no value, but 256 becomes 0.
    g_displayIndex = static_cast<std::uint8_t>(index);
}

int AdressExObjectIndex()
{
    return g_displayIndex;
}

std::string GetAdressExObjectText(platform::DataSet &dataSet)
{
    // Checked first so that no blob is read when no value is selected.
    if (g_displayIndex > 9)
        return {};
    TAdressExObject object;
    object.LoadFromDataSet(dataSet);
    return object.GetValue(g_displayIndex);
}

} // namespace records
