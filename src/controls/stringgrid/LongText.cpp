/*
 * Keeps a row's long text as a list of lines beside a data object that may stand for a document.
 * Line breaks are normalised on the way: whatever break came in, a CR LF goes out.
 */
#include "controls/stringgrid/LongText.h"

namespace widgets {

EInvalidCast::EInvalidCast()
    : std::runtime_error("Ung\xFCltige Typumwandlung")
{}

TLongTextObject2::TLongTextObject2(T_StringGrid *grid, const TL2DataClass &dataClass)
    : m_grid(grid)
    , m_data(dataClass ? dataClass() : nullptr)
{
    // Every other method uses the data object unchecked, so it must never be null.
    if (!m_data)
        m_data = std::make_unique<TCustomL2Data>();
}

TLongTextObject2::~TLongTextObject2() = default;

std::string TLongTextObject2::Text() const
{
    std::string text;
    for (const std::string &line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A break at the end adds no empty line, but one between breaks counts: "a\n\nb\n" gives "a", "",
// "b".
void TLongTextObject2::setText(const std::string &text)
{
    m_lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            m_lines.push_back(text.substr(start));
            break;
        }
        m_lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

void TLongTextObject2::Assign(const TLongTextObject2 &source)
{
    m_lines = source.m_lines;
    m_data->Assign(*source.m_data);
}

void TLongTextObject2::Clear()
{
    m_data->Clear();
}

} // namespace widgets
