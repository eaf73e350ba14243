/*
 * Turns text, paragraph and list styles into bytes and back, along with the colours, rectangles
 * and side sets they are built from. Nothing in the bytes names a field, so each reader must take
 * exactly the fields its writer puts out, in the same order and width; a field added, dropped or
 * moved on one side only shifts everything after it. The ranges are checked while reading, and a
 * value outside them ends in the reader's error with the words given for it.
 */
#include "platform/richtext/NativeCodec.h"

namespace platform::native {

namespace {

// Lengths in pixels and points of a sane document; anything beyond is damage.
constexpr int kMaxLength = 1000000;

// The bound is the same on both sides of zero, because indents and offsets may be negative: -24
// passes, 1000001 is refused.
int length(ByteReader &r, const char *what)
{
    return r.ranged(-kMaxLength, kMaxLength, what);
}

} // namespace

void writeColor(ByteWriter &w, TColor c)
{
    w.i32(c);
}

// A colour has no range to check, so the number is handed on as read.
TColor readColor(ByteReader &r)
{
    return r.i32();
}

void writeRect(ByteWriter &w, const RVRect &rect)
{
    w.i32(rect.Left);
    w.i32(rect.Top);
    w.i32(rect.Right);
    w.i32(rect.Bottom);
}

// Each side is bounded by itself. No order between Left and Right or Top and Bottom is asked for,
// since these are offsets and not corners.
RVRect readRect(ByteReader &r)
{
    RVRect rect;
    rect.Left = length(r, "a left offset");
    rect.Top = length(r, "a top offset");
    rect.Right = length(r, "a right offset");
    rect.Bottom = length(r, "a bottom offset");
    return rect;
}

// One bit for each side in a single byte: left 1, top 2, right 4, bottom 8. Left and bottom
// together give 9.
void writeSides(ByteWriter &w, const RVBooleanRect &sides)
{
    w.u8((sides.Left ? 1 : 0) | (sides.Top ? 2 : 0) | (sides.Right ? 4 : 0)
         | (sides.Bottom ? 8 : 0));
}

RVBooleanRect readSides(ByteReader &r)
{
    const unsigned v = r.u8();
    // Four sides fill the values 0 to 15, so 16 or more holds a bit that belongs to no side and is
    // refused instead of being dropped.
    if (v > 15)
        r.fail("unknown sides");
    return RVBooleanRect{(v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0};
}

void writeTextStyle(ByteWriter &w, const TextStyle &s)
{
    w.bytes(s.StyleName);
    w.bytes(s.FontName);
    w.i32(s.Size);
    writeColor(w, s.Color);
    writeColor(w, s.BackColor);
    w.i32(static_cast<std::int64_t>(s.Style));
    w.i32(s.Charset);
    w.i32(static_cast<std::int64_t>(s.StyleEx));
    w.i32(s.VShift);
    w.i32(s.CharScale);
    w.i32(s.CharSpacing);
    w.u8(static_cast<unsigned>(s.BiDiMode));
    w.flag(s.Jump);
    writeColor(w, s.HoverColor);
    writeColor(w, s.HoverBackColor);
    w.i32(s.JumpCursor);
    w.i32(static_cast<std::int64_t>(s.Protection));
    w.i32(s.NextStyleNo);
    w.flag(s.Standard);
    w.flag(s.Unicode);
}

// Fills the fields in the order of writeTextStyle; the order of these lines is the file format.
TextStyle readTextStyle(ByteReader &r)
{
    TextStyle s;
    s.StyleName = r.string();
    s.FontName = r.string();
    s.Size = r.ranged(0, 1638, "a font size");
    s.Color = readColor(r);
    s.BackColor = readColor(r);
    // 0 to 15 covers each combination of four flag bits. A fifth flag would need a higher limit
    // here, or files holding it would be refused.
    s.Style = static_cast<unsigned>(r.ranged(0, 15, "a font style"));
    s.Charset = r.ranged(0, 255, "a character set");
    s.StyleEx = static_cast<unsigned>(r.ranged(0, 3, "an extended font style"));
    s.VShift = r.ranged(-1000, 1000, "a vertical shift");
    // The range starts at 1, so a scale of zero is refused as damage.
    s.CharScale = r.ranged(1, 10000, "a character scale");
    s.CharSpacing = length(r, "a character spacing");
    // The number passed with an enumeration goes with its values, so a new enumerator needs it
    // raised too.
    s.BiDiMode = r.enumeration<TextDirection>(3, "text direction");
    s.Jump = r.flag();
    s.HoverColor = readColor(r);
    s.HoverBackColor = readColor(r);
    s.JumpCursor = r.i32();
    s.Protection = static_cast<unsigned>(r.ranged(0, 3, "a protection"));
    s.NextStyleNo = r.i32();
    s.Standard = r.flag();
    s.Unicode = r.flag();
    return s;
}

// Border and background are written in line as part of the style, with no marker of their own;
// only the tab stops vary in number.
void writeParaStyle(ByteWriter &w, const ParaStyle &s)
{
    w.bytes(s.StyleName);
    w.u8(static_cast<unsigned>(s.Alignment));
    w.i32(s.FirstIndent);
    w.i32(s.LeftIndent);
    w.i32(s.RightIndent);
    w.i32(s.SpaceBefore);
    w.i32(s.SpaceAfter);
    w.i32(s.LineSpacing);
    w.u8(static_cast<unsigned>(s.LineSpacingType));
    w.i32(static_cast<std::int64_t>(s.Options));
    w.u8(static_cast<unsigned>(s.BiDiMode));
    w.u8(static_cast<unsigned>(s.Border.Style));
    w.i32(s.Border.Width);
    w.i32(s.Border.InternalWidth);
    writeColor(w, s.Border.Color);
    writeRect(w, s.Border.BorderOffsets);
    writeSides(w, s.Border.VisibleBorders);
    writeColor(w, s.Background.Color);
    writeRect(w, s.Background.BorderOffsets);
    // The count goes ahead of the tab stops, as the reader has no other way to tell where they end
    // and the Standard flag follows.
    w.i32(static_cast<std::int64_t>(s.Tabs.size()));
    for (const RVTabInfo &t : s.Tabs) {
        w.i32(t.Position);
        w.u8(static_cast<unsigned>(t.Align));
        w.bytes(t.Leader);
    }
    w.flag(s.Standard);
}

ParaStyle readParaStyle(ByteReader &r)
{
    ParaStyle s;
    s.StyleName = r.string();
    s.Alignment = r.enumeration<ParaAlignment>(4, "alignment");
    s.FirstIndent = length(r, "a first-line indent");
    s.LeftIndent = length(r, "a left indent");
    s.RightIndent = length(r, "a right indent");
    s.SpaceBefore = length(r, "a space before");
    s.SpaceAfter = length(r, "a space after");
    s.LineSpacing = length(r, "a line spacing");
    s.LineSpacingType = r.enumeration<LineSpacingKind>(4, "line spacing type");
    s.Options = static_cast<unsigned>(r.ranged(0, 63, "paragraph options"));
    s.BiDiMode = r.enumeration<TextDirection>(3, "text direction");
    s.Border.Style = r.enumeration<BorderStyle>(6, "border style");
    s.Border.Width = r.ranged(0, 1000, "a border width");
    s.Border.InternalWidth = r.ranged(0, 1000, "a border's inner width");
    s.Border.Color = readColor(r);
    s.Border.BorderOffsets = readRect(r);
    s.Border.VisibleBorders = readSides(r);
    s.Background.Color = readColor(r);
    s.Background.BorderOffsets = readRect(r);
    // Nine bytes is the least a tab stop takes: four for the position, one for the alignment and
    // four for the length of an empty leader. A count of 100 thus needs 900 bytes still to come,
    // which keeps a damaged count from reserving a huge list.
    const std::size_t tabs = r.count(9, "tab stops");
    s.Tabs.reserve(tabs);
    for (std::size_t i = 0; i < tabs; ++i) {
        RVTabInfo t;
        t.Position = length(r, "a tab position");
        t.Align = r.enumeration<TabAlign>(3, "tab alignment");
        t.Leader = r.string();
        s.Tabs.push_back(std::move(t));
    }
    s.Standard = r.flag();
    return s;
}

void writeListStyle(ByteWriter &w, const ListStyle &s)
{
    w.bytes(s.StyleName);
    w.flag(s.OneLevelPreview);
    w.flag(s.Standard);
    // The number of levels takes one byte, unlike the four of the tab stops' count, and
    // readListStyle reads it as such.
    w.u8(static_cast<unsigned>(s.Levels.size()));
    for (const ListLevel &l : s.Levels) {
        w.u8(static_cast<unsigned>(l.ListType));
        w.i32(l.FirstIndent);
        w.i32(l.LeftIndent);
        w.i32(l.MarkerIndent);
        w.u8(static_cast<unsigned>(l.MarkerAlignment));
        w.bytes(l.FontName);
        w.i32(l.FontSize);
        writeColor(w, l.FontColor);
        w.i32(static_cast<std::int64_t>(l.FontStyle));
        w.i32(l.FontCharset);
        w.bytes(l.FormatString);
        w.i32(l.StartFrom);
        w.i32(static_cast<std::int64_t>(l.Options));
    }
}

ListStyle readListStyle(ByteReader &r)
{
    ListStyle s;
    s.StyleName = r.string();
    s.OneLevelPreview = r.flag();
    s.Standard = r.flag();
    const unsigned levels = r.u8();
    // The byte could say up to 255, so it is checked before the levels are created. Nothing below
    // looks at the count again, so the failure has to leave the function. Zero levels are
    // accepted.
    if (levels > kMaxListLevels)
        r.fail("a list style with more than nine levels");
    s.Levels.resize(levels);
    for (ListLevel &l : s.Levels) {
        l.ListType = r.enumeration<ListKind>(8, "list type");
        l.FirstIndent = length(r, "a list indent");
        l.LeftIndent = length(r, "a list indent");
        l.MarkerIndent = length(r, "a marker indent");
        l.MarkerAlignment = r.enumeration<ParaAlignment>(4, "marker alignment");
        l.FontName = r.string();
        l.FontSize = r.ranged(0, 1638, "a marker font size");
        l.FontColor = readColor(r);
        l.FontStyle = static_cast<unsigned>(r.ranged(0, 15, "a marker font style"));
        l.FontCharset = r.ranged(0, 255, "a marker character set");
        l.FormatString = r.string();
        // A start value is no length, but it shares the same bounds of a million either way, so
        // lists may start at zero or below.
        l.StartFrom = length(r, "a start value");
        l.Options = static_cast<unsigned>(r.ranged(0, 3, "list level options"));
    }
    return s;
}

} // namespace platform::native
