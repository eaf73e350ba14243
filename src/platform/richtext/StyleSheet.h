#pragma once

#include "platform/paint/CanvasColors.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The rich-text style sheet: numbered text, paragraph and list styles that documents refer to
// by number, and the sheet's own settings. Editing commands never change a style in place:
// they build a changed copy, search the sheet for an equal style and append the copy only when
// there is none, so the members keep the names the command code reads.

// Font style bits of `TextStyle::Style`.
constexpr unsigned rvfsBoldBit = 0x1;
constexpr unsigned rvfsItalicBit = 0x2;
constexpr unsigned rvfsUnderlineBit = 0x4;
constexpr unsigned rvfsStrikeOutBit = 0x8;
// Extended font style bits of `TextStyle::StyleEx`.
constexpr unsigned rvfsOverline = 0x1;
constexpr unsigned rvfsAllCaps = 0x2;
// Protection bits of `TextStyle::Protection`.
constexpr unsigned rvprStyleProtect = 0x1;
constexpr unsigned rvprDoNotAutoSwitch = 0x2;

enum class TextDirection : std::uint8_t { Unspecified = 0, LeftToRight = 1, RightToLeft = 2 };

// The component's cursor for links.
constexpr int crJump = 101;

// One text style: everything that decides how a run of text looks and behaves.
struct TextStyle
{
    std::string StyleName = "Normal";
    std::string FontName = "Arial";
    int Size = 10; // points
    TColor Color = clWindowText;
    TColor BackColor = clNone;
    unsigned Style = 0; // rvfs*Bit
    int Charset = 1;    // DEFAULT_CHARSET
    unsigned StyleEx = 0;
    int VShift = 0;      // percent of the font height, up is positive
    int CharScale = 100; // percent of the normal width
    int CharSpacing = 0; // pixels between characters
    TextDirection BiDiMode = TextDirection::Unspecified;
    bool Jump = false; // a link: the item's tag is its target
    TColor HoverColor = clNone;
    TColor HoverBackColor = clNone;
    int JumpCursor = crJump;
    unsigned Protection = 0;
    int NextStyleNo = -1;
    bool Standard = true;
    bool Unicode = true;

    // Every property except `Standard`, which only says who made the style: a command's copy
    // of a standard style must find the copy it appended before.
    bool operator==(const TextStyle &other) const;
};

enum class ParaAlignment : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };
enum class LineSpacingKind : std::uint8_t {
    Percent = 0,
    SpaceBetween = 1,
    AtLeast = 2,
    Exactly = 3
};

// Option bits of `ParaStyle::Options`.
constexpr unsigned rvpaoNoWrap = 0x1;
constexpr unsigned rvpaoReadOnly = 0x2;
constexpr unsigned rvpaoStyleProtect = 0x4;
constexpr unsigned rvpaoDoNotWantReturns = 0x8;
constexpr unsigned rvpaoKeepLinesTogether = 0x10;
constexpr unsigned rvpaoKeepWithNext = 0x20;

struct RVRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const RVRect &) const = default;
};

struct RVBooleanRect
{
    bool Left = true;
    bool Top = true;
    bool Right = true;
    bool Bottom = true;
    bool operator==(const RVBooleanRect &) const = default;
};

enum class BorderStyle : std::uint8_t {
    None = 0,
    Single = 1,
    Double = 2,
    Triple = 3,
    ThickInside = 4,
    ThickOutside = 5
};

// A paragraph's border: the line style, its width and the inner width of the multiple-line
// styles, its offsets from the text and which sides show.
struct RVBorder
{
    BorderStyle Style = BorderStyle::None;
    int Width = 1;
    int InternalWidth = 1;
    TColor Color = clWindowText;
    RVRect BorderOffsets;
    RVBooleanRect VisibleBorders;

    // The room the border takes on each side: single 1 line, double 2 lines and the gap,
    // triple 3 lines and 2 gaps, the thick styles a thick and a thin line with the gap.
    int TotalWidth() const;
    bool operator==(const RVBorder &) const = default;
};

// A paragraph's background colour and how far it reaches beyond the text on each side.
struct RVBackgroundRect
{
    TColor Color = clNone;
    RVRect BorderOffsets;
    bool operator==(const RVBackgroundRect &) const = default;
};

enum class TabAlign : std::uint8_t { Left = 0, Right = 1, Center = 2 };

struct RVTabInfo
{
    int Position = 0;
    TabAlign Align = TabAlign::Left;
    std::string Leader;
    bool operator==(const RVTabInfo &) const = default;
};

// One paragraph style.
struct ParaStyle
{
    std::string StyleName = "Paragraph Style";
    ParaAlignment Alignment = ParaAlignment::Left;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100;
    LineSpacingKind LineSpacingType = LineSpacingKind::Percent;
    unsigned Options = 0; // rvpao*
    TextDirection BiDiMode = TextDirection::Unspecified;
    RVBorder Border;
    RVBackgroundRect Background;
    std::vector<RVTabInfo> Tabs; // by position
    bool Standard = true;

    // Every property except `Standard` (see TextStyle).
    bool operator==(const ParaStyle &other) const;
};

enum class ListKind : std::uint8_t {
    Bullet = 0,
    Picture = 1,
    Decimal = 2,
    LowerAlpha = 3,
    UpperAlpha = 4,
    LowerRoman = 5,
    UpperRoman = 6,
    ImageList = 7
};

// Option bits of `ListLevel::Options`.
constexpr unsigned rvloContinuous = 0x1;
constexpr unsigned rvloLevelReset = 0x2;

// One level of a list style: the marker, its font and where marker and text stand.
struct ListLevel
{
    ListKind ListType = ListKind::Bullet;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int MarkerIndent = 0;
    ParaAlignment MarkerAlignment = ParaAlignment::Left;
    std::string FontName = "Arial";
    int FontSize = 10;
    TColor FontColor = clWindowText;
    unsigned FontStyle = 0;
    int FontCharset = 1;
    // The marker text; "%0:s".."%8:s" stand for the counters of the levels.
    std::string FormatString;
    int StartFrom = 1;
    unsigned Options = rvloContinuous | rvloLevelReset;
    bool operator==(const ListLevel &) const = default;
};

constexpr std::size_t kMaxListLevels = 9;

struct ListStyle
{
    std::string StyleName = "List Style";
    std::vector<ListLevel> Levels; // at most kMaxListLevels
    bool OneLevelPreview = false;
    bool Standard = true;

    // Every property except `Standard` (see TextStyle).
    bool operator==(const ListStyle &other) const;
};

// The numbered styles and the sheet's settings. Style 0 of each kind always exists once a
// sheet is made, as documents need a style to fall back on.
class StyleSheet final
{
public:
    StyleSheet();

    std::vector<TextStyle> TextStyles;
    std::vector<ParaStyle> ParaStyles;
    std::vector<ListStyle> ListStyles;

    int DefCodePage = 1252;
    int SpacesInTab = 0;        // > 0: a tab is typed as that many blanks
    TColor HoverColor = clNone; // the link hover colour for styles without one
    TColor CheckpointColor = clGreen;
    // Drawn in place of a picture that could not be read or loaded.
    QImage InvalidPicture;

    // The index of a style equal to `style`: `tryFirst` when it is equal, else the lowest
    // equal index; -1 when there is none.
    int findTextStyle(const TextStyle &style, int tryFirst = -1) const;
    int findParaStyle(const ParaStyle &style, int tryFirst = -1) const;
    int findListStyle(const ListStyle &style, int tryFirst = -1) const;
    // Appends and gives the new style's number.
    int addTextStyle(const TextStyle &style);
    int addParaStyle(const ParaStyle &style);
    int addListStyle(const ListStyle &style);
    // An equal style's number, or the number of the appended copy (marked not `Standard`).
    int findOrAddTextStyle(const TextStyle &style, int tryFirst = -1);
    int findOrAddParaStyle(const ParaStyle &style, int tryFirst = -1);
    int findOrAddListStyle(const ListStyle &style, int tryFirst = -1);

    // Merges the styles of another sheet into this one: an equal style is reused (its own
    // number tried first), a missing one appended as it is; the numbers they have here, by
    // their number there.
    std::vector<int> mergeTextStyles(const std::vector<TextStyle> &styles);
    std::vector<int> mergeParaStyles(const std::vector<ParaStyle> &styles);
    std::vector<int> mergeListStyles(const std::vector<ListStyle> &styles);

    // A number that is safe to use: out-of-range numbers become 0.
    int validTextStyle(int number) const;
    int validParaStyle(int number) const;
    // -1 when the list style does not exist.
    int validListStyle(int number) const;

    bool operator==(const StyleSheet &) const = default;
};

} // namespace platform
