/*
 * Keeps numbered lists of styles and finds, appends or merges entries by value. The public find,
 * add and findOrAdd methods are thin wrappers round shared templates, which rest on operator== and
 * so on the members listed in compared. A style's number is its index in the vector, and the
 * methods here append at the end, so numbers handed out earlier keep their meaning. Merging
 * returns a table from the other sheet's numbers to this sheet's; text styles need a longer way
 * there, because they also hold such numbers themselves.
 */
#include "platform/richtext/StyleSheet.h"

#include <QPainter>

#include <tuple>

namespace platform {

namespace {

// The members that equality compares, in one place so that a new property cannot be left out
// of one of the three comparisons.
auto compared(const TextStyle &s)
{
    // std::tie holds references, not copies, so the result must not outlive s. Within operator==
    // both styles live long enough.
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
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so 19
    // reaches the last column and row of the 20-pixel image.
    p.drawRect(0, 0, 19, 19);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(5, 5, 14, 14);
    p.drawLine(14, 5, 5, 14);
    return sign;
}

// The hint matters when the list holds duplicates: with equal styles at 1 and 3, tryFirst 3 gives
// 3, while no hint gives 1. A hint out of range is ignored and the whole list is searched.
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

// Equality ignores Standard, so the style found may be a standard one, and it is returned
// unchanged. The mark is cleared just on the copy that gets appended.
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

// Merges styles of one kind that do not refer to each other.
template<class Style, class Find, class Add>
std::vector<int> mergeStyles(const std::vector<Style> &others, Find find, Add add)
{
    // The search also sees styles appended earlier in this loop, so duplicates in the other sheet
    // share one number. With two styles here and others holding A, A, the first is appended as 2
    // and the second finds it, giving 2, 2.
    std::vector<int> numbers;
    numbers.reserve(others.size());
    for (std::size_t i = 0; i < others.size(); ++i) {
        const int found = find(others[i], static_cast<int>(i));
        numbers.push_back(found >= 0 ? found : add(others[i]));
    }
    return numbers;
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
    // With Width 2 and InternalWidth 1, double takes 5, triple 8 and the thick styles 7, their
    // thick line counting as two widths.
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

// One default text style and one default paragraph style are created, but ListStyles starts empty.
// That is why validListStyle falls back to -1 and the other two to 0.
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

// Appends without looking for an equal style and keeps Standard as given, unlike
// findOrAddTextStyle.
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

// The fallback 0 is a usable index as long as TextStyles is not emptied; the vector is public, so
// code that replaces its contents must leave at least one style.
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

// Text styles refer to each other (a link style to its plain style by `NextStyleNo`), so a
// merged style is compared, and appended, with the reference in this sheet's numbers: the
// referred style is merged first. Styles in a cycle of references are merged as they are and
// their references mapped afterwards.
std::vector<int> StyleSheet::mergeTextStyles(const std::vector<TextStyle> &others)
{
    // Numbers of merged styles are never negative, so this value cannot be confused with one.
    constexpr int kUnmapped = -2;
    const int count = static_cast<int>(others.size());
    std::vector<int> numbers(others.size(), kUnmapped);
    std::vector<int> appendedRaw; // appended with the other sheet's reference: fixed at the end
    const auto merge = [&](int i, bool mapReference) {
        TextStyle copy = others[std::size_t(i)];
        const int next = copy.NextStyleNo;
        // With mapReference set, the referred style must already have its number. A reference
        // outside the other sheet, such as -1 for none, is copied unchanged.
        if (mapReference && next >= 0 && next < count)
            copy.NextStyleNo = numbers[std::size_t(next)];
        int found = findTextStyle(copy, i);
        if (found < 0) {
            found = addTextStyle(copy);
            if (!mapReference)
                appendedRaw.push_back(found);
        }
        numbers[std::size_t(i)] = found;
    };
    // Repeats until a pass merges nothing. For references 0 to 1 to 2, the first pass merges 2,
    // the second 1 and the third 0; a fourth finds nothing left and ends the loop.
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < count; ++i) {
            if (numbers[std::size_t(i)] != kUnmapped)
                continue;
            const int next = others[std::size_t(i)].NextStyleNo;
            // A style that refers to itself never becomes ready and is left to the loop for
            // cycles.
            const bool ready = next < 0 || next >= count
                               || (next != i && numbers[std::size_t(next)] != kUnmapped);
            if (!ready)
                continue;
            merge(i, true);
            progress = true;
        }
    }
    // Besides the members of a cycle, styles whose references lead into one are still unmapped
    // here.
    for (int i = 0; i < count; ++i)
        if (numbers[std::size_t(i)] == kUnmapped)
            merge(i, false);
    // This has to wait until numbers is complete, as a cycle's first member refers to one merged
    // after it. If 0 and 1 refer to each other and are appended as 1 and 2, their raw references 1
    // and 0 become 2 and 1.
    for (int appended : appendedRaw) {
        int &next = TextStyles[std::size_t(appended)].NextStyleNo;
        next = next >= 0 && next < count ? numbers[std::size_t(next)] : next;
    }
    return numbers;
}

std::vector<int> StyleSheet::mergeParaStyles(const std::vector<ParaStyle> &styles)
{
    return mergeStyles(
        styles,
        [this](const ParaStyle &s, int i) { return findParaStyle(s, i); },
        [this](const ParaStyle &s) { return addParaStyle(s); });
}

std::vector<int> StyleSheet::mergeListStyles(const std::vector<ListStyle> &styles)
{
    return mergeStyles(
        styles,
        [this](const ListStyle &s, int i) { return findListStyle(s, i); },
        [this](const ListStyle &s) { return addListStyle(s); });
}

} // namespace platform
