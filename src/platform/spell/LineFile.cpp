/*
 * Turns the bytes of a word file into lines and back, and wraps that in plain reading and in
 * shared updating. An update parses the file's bytes into a fresh LineFile, lets the caller's edit
 * work on it and hands bytes back for writing only when a line changed. Each line carries its
 * decoded text beside the bytes it was read from, so untouched lines go out exactly as they came
 * in.
 */
#include "platform/spell/LineFile.h"

#include "platform/Logging.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace platform::spell {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

// The encoding is decided for the whole file, not line by line: a single "Stra\xDFe" is invalid
// UTF-8 and makes all lines Windows-1252. Pure ASCII without a mark stays Cp1252 too.
LineFile::LineFile(std::string_view bytes)
{
    const bool bom = bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark;
    const std::string_view body = bom ? bytes.substr(ByteOrderMark.size()) : bytes;
    if (Cp1252::isUtf8(body)) {
        const bool beyondAscii = std::any_of(
            body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (bom)
            m_encoding = TextEncoding::Utf8Bom;
        else if (beyondAscii)
            m_encoding = TextEncoding::Utf8;
    }
    const bool utf8 = m_encoding != TextEncoding::Cp1252;
    // A mark followed by invalid UTF-8 does not count as one: the text then starts at the first
    // byte, so the three mark bytes stay in the first line and are written back with it.
    const std::string_view text = utf8 ? body : bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        const bool last = newline == std::string_view::npos;
        std::string_view content = last ? text.substr(at) : text.substr(at, newline - at);
        at = last ? text.size() : newline + 1;
        std::string_view end = last ? std::string_view() : std::string_view("\n");
        if (!last && !content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            end = "\r\n";
        }
        std::string raw(content);
        std::string decoded = utf8 ? Cp1252::fromUtf8(content) : raw;
        m_lines.push_back({std::move(decoded), std::move(raw), std::string(end)});
    }
    // New lines take the first line's end; a file that is empty or has one unended line keeps the
    // default "\n".
    if (!m_lines.empty() && m_lines.front().end == "\r\n")
        m_newLine = "\r\n";
}

std::string LineFile::encoded(const std::string &text) const
{
    return m_encoding == TextEncoding::Cp1252 ? text : Cp1252::toUtf8(text);
}

std::string LineFile::bytes() const
{
    std::string out(m_encoding == TextEncoding::Utf8Bom ? ByteOrderMark : std::string_view());
    for (const Line &line : m_lines) {
        // Empty raw bytes mean an edited or inserted line. A blank line read from the file has
        // them too, but its text is just as empty, so the result is the same.
        out += line.raw.empty() ? encoded(line.text) : line.raw;
        out += line.end;
    }
    return out;
}

void LineFile::replace(int index, std::string text)
{
    Line &line = m_lines[std::size_t(index)];
    // An equal text must not touch the raw bytes or the changed flag, or the file would be
    // rewritten for nothing.
    if (line.text == text)
        return;
    line.text = std::move(text);
    line.raw.clear();
    m_changed = true;
}

// Takes an index from 0 to count(). Appending "+b" to a file holding just "+a" without an end
// gives "+a\n+b\n".
void LineFile::insert(int index, std::string text)
{
    // The line before a new last line needs an end of its own.
    if (index == count() && index > 0 && m_lines.back().end.empty())
        m_lines.back().end = m_newLine;
    Line line;
    line.text = std::move(text);
    line.end = m_newLine;
    m_lines.insert(m_lines.begin() + index, std::move(line));
    m_changed = true;
}

void LineFile::remove(int index)
{
    m_lines.erase(m_lines.begin() + index);
    m_changed = true;
}

bool readLineFile(const std::string &path, LineFile &file, FileFailure &failure)
{
    std::string bytes;
    bool missing = false;
    if (!readWholeFile(path, MaxWordFileBytes, bytes, missing, failure)) {
        qCWarning(lcPlatform) << "spell:" << Cp1252::toQString(failure.path) << "cannot be read:"
                              << Cp1252::toQString(fileErrorText(failure.error, failure.osError));
        return false;
    }
    // Assigned only after a successful read, so a failure leaves the caller's lines as they were.
    file = LineFile(bytes);
    return true;
}

bool updateLineFile(const std::string &path,
                    const std::function<void(LineFile &)> &edit,
                    LineFile &file,
                    FileFailure &failure)
{
    failure = {};
    if (path.empty()) {
        edit(file);
        return true;
    }
    // The edit works on a separate object, so a failed save leaves the caller's lines untouched.
    LineFile result;
    const bool saved = updateFile(
        path,
        MaxWordFileBytes,
        [&](std::string &bytes) {
            // The edit sees lines parsed here, not those in the caller's object, so it has to look
            // up its line again instead of using an index found earlier. The fresh object also
            // starts unchanged, so changed() speaks of this edit alone.
            result = LineFile(bytes);
            edit(result);
            if (!result.changed())
                return false;
            bytes = result.bytes();
            return true;
        },
        failure);
    if (!saved) {
        qCWarning(lcPlatform) << "spell:" << Cp1252::toQString(failure.saveMessage());
        return false;
    }
    file = std::move(result);
    return true;
}

} // namespace platform::spell
