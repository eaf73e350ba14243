#pragma once

#include "platform/files/FileUpdate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::spell {

// The encoding a word file was read in; it is written back in the same one.
enum class TextEncoding {
    Cp1252,  // also a file of plain ASCII, which reads alike in both
    Utf8,    // valid UTF-8 with characters beyond ASCII
    Utf8Bom, // valid UTF-8 after a byte-order mark
};

// A text file of the spell engine's word stores as lines: read as UTF-8 when its bytes are
// valid UTF-8 (with or without a byte-order mark), else as Windows-1252, and changed line by
// line, so that writing it back changes only the lines that were edited, in the file's own
// encoding and line ends; the other lines keep their bytes, also characters Windows-1252
// lacks.
class LineFile final
{
public:
    LineFile() = default;
    explicit LineFile(std::string_view bytes);
    // The file's bytes with the edits.
    std::string bytes() const;

    TextEncoding encoding() const { return m_encoding; }
    int count() const { return static_cast<int>(m_lines.size()); }
    // A line's text in Windows-1252, without its line end.
    const std::string &line(int index) const { return m_lines[std::size_t(index)].text; }
    void replace(int index, std::string text);
    void insert(int index, std::string text);
    void remove(int index);
    void append(std::string text) { insert(count(), std::move(text)); }
    bool changed() const { return m_changed; }

private:
    struct Line
    {
        std::string text; // Windows-1252
        std::string raw;  // the bytes as read; empty once the line was edited
        std::string end;  // "\n", "\r\n" or "" for a last line without one
    };
    std::string encoded(const std::string &text) const;

    TextEncoding m_encoding = TextEncoding::Cp1252;
    std::string m_newLine = "\n";
    std::vector<Line> m_lines;
    bool m_changed = false;
};

// Word files larger than this are refused rather than read: they are damaged or no word files.
inline constexpr std::int64_t MaxWordFileBytes = std::int64_t{64} * 1024 * 1024;

// Reads a word file; a missing one gives an empty file and true. False with `failure` set when
// it cannot be read.
bool readLineFile(const std::string &path, LineFile &file, FileFailure &failure);

// Edits a word file that other processes may edit too: under the suite's file lock the file's
// current lines are read, `edit` changes them and the result is written atomically when it
// changed; `file` then holds the result, with what other processes saved meanwhile. An empty
// path edits `file` in memory. False with `failure` set (and `file` unchanged) when the file
// cannot be read or written.
bool updateLineFile(const std::string &path,
                    const std::function<void(LineFile &)> &edit,
                    LineFile &file,
                    FileFailure &failure);

} // namespace platform::spell
