#include "platform/richtext/StyleSheet.h"

#include <QPainter>

#include <tuple>

namespace platform {

namespace {

// The members that equality compares, in one place so that a new property cannot be left out
// of one of the three comparisons.
auto compared(const TextStyle &s)
{
    return std::tie(s.StyleName,
                    s.FontName,
                    s.Size,
                    s.Color,
                    s.BackColor,
                    s.Style,
                    s.Charset,
                    s.StyleEx,
                    s.VShift,
                    s.CharScale,
                    s.CharSpacing,
                    s.BiDiMode,
                    s.Jump,
                    s.HoverColor,
                    s.HoverBackColor,
                    s.JumpCursor,
                    s.Protection,
                    s.NextStyleNo,
                    s.Unicode);
}

auto compared(const ParaStyle &s)
{
    return std::tie(s.StyleName,
                    s.Alignment,
                    s.FirstIndent,
                    s.LeftIndent,
                    s.RightIndent,
                    s.SpaceBefore,
                    s.SpaceAfter,
                    s.LineSpacing,
                    s.LineSpacingType,
                    s.Options,
                    s.BiDiMode,
                    s.Border,
                    s.Background,
                    s.Tabs);
}

auto compared(const ListStyle &s)
{
    return std::tie(s.StyleName, s.Levels, s.OneLevelPreview);
}

QImage makeInvalidPictureSign()
{
    // A small framed red cross, as a picture that failed shows in most editors.
    QImage sign(20, 20, QImage::Format_RGB32);
    sign.fill(Qt::white);
    QPainter p(&sign);
    p.setPen(QPen(Qt::gray, 1));
    p.drawRect(0, 0, 19, 19);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(5, 5, 14, 14);
    p.drawLine(14, 5, 5, 14);
    return sign;
}

template<class Style>
int findStyle(const std::vector<Style> &styles, const Style &style, int tryFirst)
{
    const int count = static_cast<int>(styles.size());
    if (tryFirst >= 0 && tryFirst < count && styles[static_cast<std::size_t>(tryFirst)] == style)
        return tryFirst;
    for (int i = 0; i < count; ++i)
        if (i != tryFirst && styles[static_cast<std::size_t>(i)] == style)
            return i;
    return -1;
}

template<class Style>
int appendStyle(std::vector<Style> &styles, const Style &style)
{
    styles.push_back(style);
    return static_cast<int>(styles.size()) - 1;
}

template<class Style>
int findOrAppend(std::vector<Style> &styles, const Style &style, int tryFirst)
{
    const int found = findStyle(styles, style, tryFirst);
    if (found >= 0)
        return found;
    Style copy = style;
    copy.Standard = false;
    return appendStyle(styles, copy);
}

} // namespace

bool TextStyle::operator==(const TextStyle &other) const
{
    return compared(*this) == compared(other);
}

bool ParaStyle::operator==(const ParaStyle &other) const
{
    return compared(*this) == compared(other);
}

bool ListStyle::operator==(const ListStyle &other) const
{
    return compared(*this) == compared(other);
}

int RVBorder::TotalWidth() const
{
    switch (Style) {
    case BorderStyle::None:
        return 0;
    case BorderStyle::Single:
        return Width;
    case BorderStyle::Double:
        return 2 * Width + InternalWidth;
    case BorderStyle::Triple:
        return 3 * Width + 2 * InternalWidth;
    case BorderStyle::ThickInside:
    case BorderStyle::ThickOutside:
        return 3 * Width + InternalWidth;
    }
    return 0;
}

StyleSheet::StyleSheet()
    : TextStyles(1)
    , ParaStyles(1)
    , InvalidPicture(makeInvalidPictureSign())
{}

int StyleSheet::findTextStyle(const TextStyle &style, int tryFirst) const
{
    return findStyle(TextStyles, style, tryFirst);
}

int StyleSheet::findParaStyle(const ParaStyle &style, int tryFirst) const
{
    return findStyle(ParaStyles, style, tryFirst);
}

int StyleSheet::findListStyle(const ListStyle &style, int tryFirst) const
{
    return findStyle(ListStyles, style, tryFirst);
}

int StyleSheet::addTextStyle(const TextStyle &style)
{
    return appendStyle(TextStyles, style);
}

int StyleSheet::addParaStyle(const ParaStyle &style)
{
    return appendStyle(ParaStyles, style);
}

int StyleSheet::addListStyle(const ListStyle &style)
{
    return appendStyle(ListStyles, style);
}

int StyleSheet::findOrAddTextStyle(const TextStyle &style, int tryFirst)
{
    return findOrAppend(TextStyles, style, tryFirst);
}

int StyleSheet::findOrAddParaStyle(const ParaStyle &style, int tryFirst)
{
    return findOrAppend(ParaStyles, style, tryFirst);
}

int StyleSheet::findOrAddListStyle(const ListStyle &style, int tryFirst)
{
    return findOrAppend(ListStyles, style, tryFirst);
}

int StyleSheet::validTextStyle(int number) const
{
    return number >= 0 && number < static_cast<int>(TextStyles.size()) ? number : 0;
}

int StyleSheet::validParaStyle(int number) const
{
    return number >= 0 && number < static_cast<int>(ParaStyles.size()) ? number : 0;
}

int StyleSheet::validListStyle(int number) const
{
    return number >= 0 && number < static_cast<int>(ListStyles.size()) ? number : -1;
}

} // namespace platform
