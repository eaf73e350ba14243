#include "records/AdressExtra.h"

#include "core/BlobCompression.h"
#include "core/TextUtils.h"
#include "platform/DataSet.h"
#include "platform/Stream.h"
#include "records/Logging.h"

namespace records {

namespace {

std::uint8_t g_displayIndex = 21;

} // namespace

void TAdressExObject::LoadFromDataSet(platform::DataSet &dataSet)
{
    LoadFromMemoField(dataSet);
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
        m_values.fill(std::string());
    }
}

std::string TAdressExObject::GetMemoText(platform::DataSet &dataSet)
{
    try {
        platform::MemoryStream memo;
        core::LoadCompressedBlob(dataSet, "MEMO", memo);
        std::string text = memo.bytes();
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
    m_values.fill(std::string());
    const std::vector<std::string> lines = core::TextToLines(memo);
    if (lines.empty() || lines[0] != kMarker)
        return;
    for (std::size_t i = 1; i < lines.size() && i <= 20; ++i)
        m_values[i - 1] = lines[i];
    for (std::size_t i = 21; i < lines.size(); ++i)
        m_values[20] += lines[i] + "\r\n";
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
    g_displayIndex = static_cast<std::uint8_t>(index);
}

int AdressExObjectIndex()
{
    return g_displayIndex;
}

std::string GetAdressExObjectText(platform::DataSet &dataSet)
{
    if (g_displayIndex > 9)
        return {};
    TAdressExObject object;
    object.LoadFromDataSet(dataSet);
    return object.GetValue(g_displayIndex);
}

} // namespace records
