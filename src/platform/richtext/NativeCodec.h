#pragma once

#include "platform/files/LittleEndian.h"
#include "platform/richtext/StyleSheet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextLength>

#include <array>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::native {

// A native file that cannot be read: what() is the reason the user reads (German, Windows-1252,
// with the byte it was met at), detail() what the reader found there, for the log.
class FormatError final : public std::runtime_error
{
public:
    FormatError(const std::string &reason, std::string detail)
        : std::runtime_error(reason)
        , m_detail(std::move(detail))
    {}
    const std::string &detail() const { return m_detail; }

private:
    std::string m_detail;
};

// Appends the format's numbers and texts.
class ByteWriter final
{
public:
    explicit ByteWriter(std::string &out)
        : m_out(out)
    {}
    void u8(unsigned v) { m_out.push_back(static_cast<char>(v & 0xFF)); }
    void i32(std::int64_t v) { appendLittleEndian(m_out, static_cast<std::uint32_t>(v), 4); }
    void flag(bool v) { u8(v ? 1 : 0); }
    void bytes(std::string_view b)
    {
        i32(static_cast<std::int64_t>(b.size()));
        m_out.append(b);
    }
    void bytes(const QByteArray &b)
    {
        bytes(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
    }
    void text(const QString &t) { bytes(t.toUtf8()); }
    // Overwrites a number written before at byte `at`.
    void patchI32(std::size_t at, std::int64_t v)
    {
        std::string number;
        appendLittleEndian(number, static_cast<std::uint32_t>(v), 4);
        m_out.replace(at, 4, number);
    }
    std::string &out() { return m_out; }

private:
    std::string &m_out;
};

// Reads them back, refusing anything that reaches past the end or asks for more than the
// bytes that remain could hold.
class ByteReader final
{
public:
    explicit ByteReader(std::string_view data)
        : m_data(data)
    {}
    std::size_t remaining() const { return m_data.size() - m_pos; }
    std::size_t position() const { return m_pos; }

    unsigned u8()
    {
        need(1, "a byte");
        return static_cast<unsigned char>(m_data[m_pos++]);
    }
    std::int32_t i32()
    {
        need(4, "a number");
        const auto v = static_cast<std::uint32_t>(readLittleEndian(m_data.data() + m_pos, 4));
        m_pos += 4;
        return static_cast<std::int32_t>(v);
    }
    bool flag()
    {
        const unsigned v = u8();
        if (v > 1)
            fail("a flag is neither 0 nor 1");
        return v == 1;
    }
    // An integer within [low, high].
    int ranged(int low, int high, const char *what)
    {
        const int v = i32();
        if (v < low || v > high)
            fail(std::string(what) + " out of range");
        return v;
    }
    // An enumeration stored as a byte, below `count`.
    template<class E>
    E enumeration(unsigned count, const char *what)
    {
        const unsigned v = u8();
        if (v >= count)
            fail(std::string("unknown ") + what);
        return static_cast<E>(v);
    }
    // A count of elements that take at least `minBytes` each.
    std::size_t count(std::size_t minBytes, const char *what)
    {
        const std::int32_t v = i32();
        if (v < 0 || static_cast<std::size_t>(v) * minBytes > remaining())
            raise(kCutOff, std::string("the count of ") + what + " exceeds the file");
        return static_cast<std::size_t>(v);
    }
    std::string_view bytes()
    {
        const std::size_t n = count(1, "bytes of a text");
        const std::string_view v = m_data.substr(m_pos, n);
        m_pos += n;
        return v;
    }
    std::string string() { return std::string(bytes()); }
    QString text()
    {
        const std::string_view b = bytes();
        return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    }
    void expect(std::string_view raw, const char *what)
    {
        need(raw.size(), what);
        if (m_data.substr(m_pos, raw.size()) != raw)
            fail(std::string("no ") + what);
        m_pos += raw.size();
    }
    [[noreturn]] void fail(const std::string &what) const
    {
        raise("die Datei ist besch\xE4"
              "digt",
              what);
    }

private:
    void need(std::size_t n, const char *what) const
    {
        if (remaining() < n)
            raise(kCutOff, std::string("the file ends inside ") + what);
    }
    // What a file cut short shows: it ends, or a count asks for more than is left.
    static constexpr const char *kCutOff = "die Datei ist unvollst\xE4ndig oder besch\xE4"
                                           "digt";
    [[noreturn]] void raise(const char *reason, const std::string &what) const
    {
        const std::string at = std::to_string(m_pos);
        throw FormatError(std::string(reason) + " (Byte " + at + ")", what + " at byte " + at);
    }

    std::string_view m_data;
    std::size_t m_pos = 0;
};

void writeTextStyle(ByteWriter &w, const TextStyle &s);
TextStyle readTextStyle(ByteReader &r);
void writeParaStyle(ByteWriter &w, const ParaStyle &s);
ParaStyle readParaStyle(ByteReader &r);
void writeListStyle(ByteWriter &w, const ListStyle &s);
ListStyle readListStyle(ByteReader &r);
void writeColor(ByteWriter &w, TColor c);
TColor readColor(ByteReader &r);
void writeRect(ByteWriter &w, const RVRect &rect);
RVRect readRect(ByteReader &r);
void writeSides(ByteWriter &w, const RVBooleanRect &sides);
RVBooleanRect readSides(ByteReader &r);

// The document's page as the root frame's page properties hold it (RtfReader.h): the page
// setup's numbers in twips, whether the first page has parts of its own, and the headers and
// footers as RTF documents in the order of kRtfPageParts (empty: none).
struct PageRecord
{
    std::vector<int> Setup;
    bool TitlePage = false;
    std::array<QByteArray, 4> Parts;

    bool empty() const;
};
PageRecord pageOf(const QTextFrameFormat &root);
// Puts the record's parts on the root frame's format (the others stay).
void setPage(QTextFrameFormat &root, const PageRecord &page);
void writePage(ByteWriter &w, const PageRecord &page);
PageRecord readPage(ByteReader &r);

// A table's column widths (automatic, fixed in pixels or a percentage each), one per column;
// none when the table leaves all of them to the layout.
void writeColumnWidths(ByteWriter &w, const QList<QTextLength> &widths, int columns);
QList<QTextLength> readColumnWidths(ByteReader &r, int columns);

} // namespace platform::native
