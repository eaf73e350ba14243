// The "Data" property of the edit buttons and the pictures of the edit family.
#include "controls/edits/EditButtons.h"

#include "controls/paint/GlyphResources.h"
#include "platform/files/LittleEndian.h"

#include <QPainter>
#include <QPolygon>

#include <cstring>
#include <mutex>

namespace widgets {

namespace {

// Counts the fixed fields from the layout to AutoRelease; the two 4-byte length words in front of
// them are not part of it.
constexpr std::size_t RecordSize = 30;

// Reads a little-endian stream and refuses to go past its end.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    {}
    bool take(std::size_t count, std::string_view &out)
    {
        // m_pos never passes the end, so this subtraction cannot wrap, while m_pos + count could
        // overflow for a huge count. A refused read leaves the position and out as they were.
        if (count > m_data.size() - m_pos)
            return false;
        out = m_data.substr(m_pos, count);
        m_pos += count;
        return true;
    }
    bool int32(std::uint32_t &value)
    {
        std::string_view bytes;
        if (!take(4, bytes))
            return false;
        value = static_cast<std::uint32_t>(platform::readLittleEndian(bytes));
        return true;
    }
    std::size_t remaining() const { return m_data.size() - m_pos; }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// A NUL-terminated text of a stated length: the characters before the first NUL.
std::string zeroText(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    return std::string(nul == std::string_view::npos ? bytes : bytes.substr(0, nul));
}

// One button as read from the stream, before it is made.
struct ButtonRecord
{
    unsigned char bytes[RecordSize] = {};
    std::size_t length = 0; // how many of the bytes the stream gave
    std::string caption;
    std::string hint;

    // The whole field has to lie inside the bytes given: in a 17-byte record the width at offset
    // 16 would need 18 bytes, so it counts as absent.
    bool has(std::size_t offset, std::size_t size) const { return offset + size <= length; }
    std::uint32_t u(std::size_t offset, int size) const
    {
        return static_cast<std::uint32_t>(
            platform::readLittleEndian(bytes + offset, static_cast<std::size_t>(size)));
    }
    // The cast restores the sign: the bytes FE FF read as 65534 and become -2.
    int s16(std::size_t offset) const { return static_cast<std::int16_t>(u(offset, 2)); }
};

} // namespace

// Appends the record length, the packed text lengths, the fixed fields and the texts. Order and
// sizes of the fields must stay in step with the offsets in ReadData; whether the button is
// visible is not stored.
void TI_EditButton::WriteTo(std::string &out) const
{
    // Cut to 65534 characters so that the length with its NUL still fits in 16 bits. The caption's
    // length takes the low half and the hint's the high half: 3 and 4 pack to 262147. An empty
    // hint has length 0 and no NUL, while an empty caption still writes its NUL.
    std::string caption = m_caption.substr(0, 0xFFFE);
    std::string hint = m_hint.substr(0, 0xFFFE);
    const std::uint32_t captionLength = static_cast<std::uint32_t>(caption.size() + 1);
    const std::uint32_t hintLength = hint.empty() ? 0 : static_cast<std::uint32_t>(hint.size() + 1);
    platform::appendLittleEndian(out, RecordSize, 4);
    platform::appendLittleEndian(out, captionLength | (hintLength << 16), 4);
    platform::appendLittleEndian(out, m_layout, 2);
    platform::appendLittleEndian(out, static_cast<std::uint32_t>(Tag), 4);
    platform::appendLittleEndian(out, m_style, 2);
    platform::appendLittleEndian(out, m_eventStyle, 2);
    platform::appendLittleEndian(out, static_cast<std::uint16_t>(m_top), 2);
    platform::appendLittleEndian(out, static_cast<std::uint16_t>(m_left), 2);
    platform::appendLittleEndian(out, static_cast<std::uint16_t>(m_height), 2);
    // Width() gives a hidden button's saved width, where m_width would store 0.
    platform::appendLittleEndian(out, static_cast<std::uint16_t>(Width()), 2);
    platform::appendLittleEndian(out, static_cast<std::uint32_t>(m_imageIndex), 4);
    platform::appendLittleEndian(out, m_enabled ? 1 : 0, 1);
    platform::appendLittleEndian(out, Reserved, 1);
    platform::appendLittleEndian(out, Anchor, 2);
    platform::appendLittleEndian(out, DisabledStyle, 2);
    platform::appendLittleEndian(out, NonClient ? 1 : 0, 1);
    platform::appendLittleEndian(out, AutoRelease ? 1 : 0, 1);
    out += caption;
    out += '\0';
    if (hintLength != 0) {
        out += hint;
        out += '\0';
    }
}

std::string TI_EditButtons::WriteData() const
{
    std::string out;
    platform::appendLittleEndian(out, static_cast<std::uint32_t>(Count()), 4);
    for (const auto &b : m_items)
        b->WriteTo(out);
    return out;
}

// Everything is parsed and checked into records first, and only then is the old list cleared, so
// each false return leaves the buttons as they were. After success, pointers to the earlier
// buttons are no longer valid.
bool TI_EditButtons::ReadData(std::string_view data)
{
    Reader reader(data);
    std::uint32_t count = 0;
    if (!reader.int32(count))
        return false;
    // each button takes at least its two length words; no form carries more than a handful
    if (count > reader.remaining() / 8 || count > kMaxEditButtons)
        return false;
    // The count is bounded before this allocation: with 100 bytes left, 13 buttons have already
    // been refused, because 100 / 8 is 12.
    std::vector<ButtonRecord> records(count);
    for (ButtonRecord &rec : records) {
        std::uint32_t length = 0;
        std::uint32_t lengths = 0;
        if (!reader.int32(length) || !reader.int32(lengths))
            return false;
        if (length > RecordSize)
            return false; // a longer record than the format knows is not read at all
        std::string_view bytes;
        std::string_view caption;
        std::string_view hint;
        if (!reader.take(length, bytes) || !reader.take(lengths & 0xFFFF, caption)
            || !reader.take(lengths >> 16, hint))
            return false;
        std::memcpy(rec.bytes, bytes.data(), bytes.size());
        rec.length = bytes.size();
        rec.caption = zeroText(caption);
        rec.hint = zeroText(hint);
        // a button larger than any screen would only ask the painter for a huge buffer
        if ((rec.has(14, 2) && rec.s16(14) > kMaxEditButtonSize)
            || (rec.has(16, 2) && rec.s16(16) > kMaxEditButtonSize))
            return false;
    }
    Clear();
    for (const ButtonRecord &rec : records) {
        // The fields below are written directly, not through the setters, and the one RepaintAll
        // at the end shows the result. A new button is visible, so m_width is the field that holds
        // its width.
        TI_EditButton *b = Add();
        // fields the record does not reach keep the defaults of a new button
        if (rec.has(0, 2))
            b->m_layout = static_cast<std::uint8_t>(rec.u(0, 1));
        if (rec.has(2, 4))
            b->Tag = static_cast<int>(rec.u(2, 4));
        if (rec.has(6, 2)) {
            const std::uint8_t style = static_cast<std::uint8_t>(rec.u(6, 1));
            // Styles above 6 fall back to 1. The list flag is derived here because m_style is set
            // without SetStyle.
            b->m_style = style > 6 ? 1 : style;
            b->m_isListStyle = b->m_style == 5;
        }
        if (rec.has(8, 2))
            b->m_eventStyle = rec.u(8, 1) == esDropDown ? esDropDown : esNormal;
        if (rec.has(10, 2))
            b->m_top = rec.s16(10);
        if (rec.has(12, 2))
            b->m_left = rec.s16(12);
        if (rec.has(14, 2))
            b->m_height = rec.s16(14);
        if (rec.has(16, 2))
            b->m_width = rec.s16(16);
        if (rec.has(18, 4))
            b->m_imageIndex = static_cast<std::int32_t>(rec.u(18, 4));
        if (rec.has(22, 1))
            b->m_enabled = rec.u(22, 1) != 0;
        if (rec.has(23, 1))
            b->Reserved = static_cast<std::uint8_t>(rec.u(23, 1));
        if (rec.has(24, 2))
            b->Anchor = static_cast<std::uint8_t>(rec.u(24, 1));
        if (rec.has(26, 2))
            b->DisabledStyle = static_cast<std::uint8_t>(rec.u(26, 1));
        if (rec.has(28, 1))
            b->NonClient = rec.u(28, 1) != 0;
        if (rec.has(29, 1))
            b->AutoRelease = rec.u(29, 1) != 0;
        b->m_caption = rec.caption;
        b->m_hint = rec.hint;
        // The caption was stored without SetCaption, so Remeasure has to be called here, once the
        // text is in place.
        b->Remeasure();
    }
    RepaintAll();
    return true;
}

bool TI_EditButtons::ShouldStoreData(const TI_EditButtons *ancestor) const
{
    if (!ancestor)
        return Count() > 0;
    // After this check both lists have the same length, so Items below returns no null for either.
    if (ancestor->Count() != Count())
        return true;
    for (int i = 0; i < Count(); ++i) {
        const TI_EditButton *a = ancestor->Items(i);
        const TI_EditButton *b = Items(i);
        if (a->Caption() != b->Caption() || a->ImageIndex() != b->ImageIndex())
            return true;
    }
    return false;
}

namespace {

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill is what makes the background
    // transparent.
    image.fill(Qt::transparent);
    return image;
}

QImage downArrow(int w, int h)
{
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Only the position depends on the image size; the arrow itself stays the same. An image of 9
    // by 8 gives the centre (4, 4) and the corners (1, 3), (8, 3) and (4, 7).
    const int cx = w / 2;
    const int cy = h / 2;
    p.drawPolygon(QPolygon({QPoint(cx - 3, cy - 1), QPoint(cx + 4, cy - 1), QPoint(cx, cy + 3)}));
    return image;
}

QImage dots()
{
    QImage image = blank(12, 8);
    QPainter p(&image);
    // Dots two pixels wide with gaps of one fill columns 2 to 9, which leaves two empty columns on
    // either side.
    for (int x : {2, 5, 8})
        p.fillRect(QRect(x, 5, 2, 2), Qt::black);
    return image;
}

QImage calculator()
{
    QImage image = blank(12, 12);
    QPainter p(&image);
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the given size, here columns 1 to
    // 10 and rows 0 to 11, the full height of the image.
    p.drawRect(1, 0, 9, 11);
    p.fillRect(QRect(3, 2, 6, 2), Qt::black);
    for (int y : {6, 8})
        for (int x : {3, 5, 7})
            p.fillRect(QRect(x, y, 1, 1), Qt::black);
    return image;
}

QImage bookmark(bool find)
{
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(find ? QColor(255, 255, 160) : QColor(255, 255, 255));
    p.drawRect(3, 1, 9, 13);
    p.setPen(find ? Qt::black : QColor(192, 0, 0));
    if (find) {
        p.drawEllipse(5, 4, 5, 5);
        p.drawLine(9, 9, 12, 12);
    } else {
        p.drawLine(5, 5, 10, 10);
        p.drawLine(10, 5, 5, 10);
    }
    return image;
}

QImage clipGrip()
{
    QImage image = blank(8, 8);
    QPainter p(&image);
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(1 + 2 * i, 1, 1, 6), QColor(128, 128, 128));
    return image;
}

// Runs through LoadEditGlyph on its first call. The names are the keys callers pass there, so a
// changed name has to change at its callers too.
void registerEditGlyphs()
{
    RegisterGlyphResource("I_BTNPOPUP", downArrow(9, 8));
    RegisterGlyphResource("I_FLATCHOICE", downArrow(9, 8));
    RegisterGlyphResource("I_BTNCOMBO", downArrow(11, 10));
    RegisterGlyphResource("I_BTNELLIPSIS", dots());
    RegisterGlyphResource("I_BTNCALC", calculator());
    RegisterGlyphResource("I_DBQUERY", bookmark(false));
    RegisterGlyphResource("I_DBFIND", bookmark(true));
    RegisterGlyphResource("CLIP_G", clipGrip());
}

} // namespace

QImage LoadEditGlyph(std::string_view name)
{
    // call_once makes concurrent first callers wait until the pictures are registered; if
    // registration throws, the next call tries again.
    static std::once_flag once;
    std::call_once(once, registerEditGlyphs);
    return LoadGlyphResource(name);
}

} // namespace widgets
