/*
 * Checks how a style sheet looks up text, paragraph and list styles by their content. Each of the
 * three property suites applies one parameter's change to a copy of a base style, then hands both
 * to checkSearch, which fills the sheet's own vector with them and queries it through the find
 * method of that kind. A property that the comparison overlooks would make base and copy equal and
 * fail that parameter alone. The last test covers the find-or-add methods, which depend on the
 * same equality to reuse a style they appended earlier.
 */
#include "platform/richtext/StyleSheet.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::ListStyle;
using platform::ParaStyle;
using platform::StyleSheet;
using platform::TextStyle;

// One property changed on a copy of a style; the sheet's search must tell the copy apart.
struct Change
{
    // Ends up in the test's name through namedBy. GoogleTest wants parameter names to be distinct
    // within one instantiation, so two rows of a suite must not share a name.
    const char *name;
    // A row fills the member for its own suite and leaves the other two as {}. Calling an empty
    // std::function throws std::bad_function_call, so a row placed in the wrong suite fails at
    // once instead of testing nothing.
    std::function<void(TextStyle &)> text;
    std::function<void(ParaStyle &)> para;
    std::function<void(ListStyle &)> list;
};

// A sheet with the base style at 0 and 2, the changed one at 1 and 3: the search for either
// must find its own kind only.
template<class Style>
void checkSearch(std::vector<Style> &styles,
                 const Style &base,
                 const Style &changed,
                 const std::function<int(const Style &, int)> &find)
{
    // `styles` refers to the vector inside the sheet that `find` searches. The assignment replaces
    // whatever a new sheet already holds, which is what makes the indices 0 to 3 below exact.
    styles = {base, changed, base, changed};
    // Equality is tested apart from the search, so a property missing from operator== shows up
    // here directly and not merely as a wrong index further down.
    EXPECT_FALSE(base == changed);
    // The copy is a separate object, so this passes only when equality goes by content and not by
    // address.
    EXPECT_TRUE(base == Style(base));
    // The given number when it is equal, else the lowest equal one.
    EXPECT_EQ(find(base, 2), 2);
    // Entry 1 is the changed style, so the preferred number does not match and the search falls
    // back to the lowest equal entry: 0, not the nearer 2.
    EXPECT_EQ(find(base, 1), 0);
    // A negative number stands for no preference and must not be used as an index.
    EXPECT_EQ(find(base, -1), 0);
    EXPECT_EQ(find(changed, 3), 3);
    // Entry 0 is the base style, so the answer is the first changed one: 1, not 3.
    EXPECT_EQ(find(changed, 0), 1);
    // 99 lies past the four entries. It has to be treated like no preference, without reading the
    // vector at that place.
    EXPECT_EQ(find(changed, 99), 1);
    styles = {base, base};
    // Both remaining entries differ from the changed style. The preferred number 0 is a valid
    // index here, yet it must not be returned for an unequal style; -1 reports that nothing
    // matched.
    EXPECT_EQ(find(changed, 0), -1);
}

// The three suites take the same parameter type but need a fixture class each, because GoogleTest
// ties a suite's name and its parameter list to one fixture.
class TextStylePropertyTest : public testing::TestWithParam<Change>
{
};

TEST_P(TextStylePropertyTest, AStyleThatDiffersInOnePropertyIsAnotherStyle)
{
    StyleSheet sheet;
    TextStyle base;
    TextStyle changed = base;
    GetParam().text(changed);
    // The style type is spelled out because a lambda cannot take part in deducing the
    // std::function parameter. With the type given, the lambda converts as usual. It captures the
    // sheet by reference and therefore sees the entries that checkSearch puts in.
    checkSearch<TextStyle>(sheet.TextStyles, base, changed, [&](const TextStyle &s, int first) {
        return sheet.findTextStyle(s, first);
    });
}

// Each row has to move its property away from the default, or base and copy stay equal and the
// first check in checkSearch fails. The values 0 for the jump cursor and the next style and false
// for unicode thus also state that these are not the defaults, and a row using |= needs its bit to
// be clear in a new style. When a property is added to TextStyle, it needs a row here to be
// covered.
INSTANTIATE_TEST_SUITE_P(
    Properties,
    TextStylePropertyTest,
    testing::Values(
        Change{"style name", [](TextStyle &s) { s.StyleName = "Heading"; }, {}, {}},
        Change{"font name", [](TextStyle &s) { s.FontName = "Tahoma"; }, {}, {}},
        Change{"size", [](TextStyle &s) { s.Size = 11; }, {}, {}},
        Change{"colour", [](TextStyle &s) { s.Color = platform::clRed; }, {}, {}},
        Change{"background colour", [](TextStyle &s) { s.BackColor = platform::clYellow; }, {}, {}},
        Change{"bold", [](TextStyle &s) { s.Style |= platform::rvfsBoldBit; }, {}, {}},
        Change{"italic", [](TextStyle &s) { s.Style |= platform::rvfsItalicBit; }, {}, {}},
        Change{"underline", [](TextStyle &s) { s.Style |= platform::rvfsUnderlineBit; }, {}, {}},
        Change{"strike out", [](TextStyle &s) { s.Style |= platform::rvfsStrikeOutBit; }, {}, {}},
        Change{"character set", [](TextStyle &s) { s.Charset = 2; }, {}, {}},
        Change{"overline", [](TextStyle &s) { s.StyleEx |= platform::rvfsOverline; }, {}, {}},
        Change{"all capitals", [](TextStyle &s) { s.StyleEx |= platform::rvfsAllCaps; }, {}, {}},
        Change{"vertical shift", [](TextStyle &s) { s.VShift = 33; }, {}, {}},
        Change{"character scale", [](TextStyle &s) { s.CharScale = 90; }, {}, {}},
        Change{"character spacing", [](TextStyle &s) { s.CharSpacing = -1; }, {}, {}},
        Change{"direction",
               [](TextStyle &s) { s.BiDiMode = platform::TextDirection::RightToLeft; },
               {},
               {}},
        Change{"jump", [](TextStyle &s) { s.Jump = true; }, {}, {}},
        Change{"hover colour", [](TextStyle &s) { s.HoverColor = platform::clBlue; }, {}, {}},
        Change{
            "hover background", [](TextStyle &s) { s.HoverBackColor = platform::clAqua; }, {}, {}},
        Change{"jump cursor", [](TextStyle &s) { s.JumpCursor = 0; }, {}, {}},
        Change{"style protect",
               [](TextStyle &s) { s.Protection = platform::rvprStyleProtect; },
               {},
               {}},
        Change{"do not auto switch",
               [](TextStyle &s) { s.Protection = platform::rvprDoNotAutoSwitch; },
               {},
               {}},
        Change{"next style", [](TextStyle &s) { s.NextStyleNo = 0; }, {}, {}},
        Change{"unicode", [](TextStyle &s) { s.Unicode = false; }, {}, {}}),
    testsupport::namedBy(&Change::name));

class ParaStylePropertyTest : public testing::TestWithParam<Change>
{
};

// Works like the text style test, but starts from a base that already has a tab.
TEST_P(ParaStylePropertyTest, AStyleThatDiffersInOnePropertyIsAnotherStyle)
{
    StyleSheet sheet;
    ParaStyle base;
    // The tab rows below write to Tabs[0], which would be out of bounds on an empty list. The tab
    // is set before the copy is made, so both styles start out with it.
    base.Tabs = {{100, platform::TabAlign::Left, ""}};
    ParaStyle changed = base;
    GetParam().para(changed);
    checkSearch<ParaStyle>(sheet.ParaStyles, base, changed, [&](const ParaStyle &s, int first) {
        return sheet.findParaStyle(s, first);
    });
}

// The border, background and tab rows change members of nested structures, so equality has to
// reach down into those too. The four option rows each set a single bit, which shows that the
// options are compared as a whole and not flag by flag with one left out.
INSTANTIATE_TEST_SUITE_P(
    Properties,
    ParaStylePropertyTest,
    testing::Values(
        Change{"style name", {}, [](ParaStyle &s) { s.StyleName = "Centered"; }, {}},
        Change{"alignment",
               {},
               [](ParaStyle &s) { s.Alignment = platform::ParaAlignment::Center; },
               {}},
        Change{"first indent", {}, [](ParaStyle &s) { s.FirstIndent = -12; }, {}},
        Change{"left indent", {}, [](ParaStyle &s) { s.LeftIndent = 24; }, {}},
        Change{"right indent", {}, [](ParaStyle &s) { s.RightIndent = 24; }, {}},
        Change{"space before", {}, [](ParaStyle &s) { s.SpaceBefore = 6; }, {}},
        Change{"space after", {}, [](ParaStyle &s) { s.SpaceAfter = 6; }, {}},
        Change{"line spacing", {}, [](ParaStyle &s) { s.LineSpacing = 150; }, {}},
        Change{"line spacing type",
               {},
               [](ParaStyle &s) { s.LineSpacingType = platform::LineSpacingKind::SpaceBetween; },
               {}},
        Change{"no wrap", {}, [](ParaStyle &s) { s.Options |= platform::rvpaoNoWrap; }, {}},
        Change{"keep lines together",
               {},
               [](ParaStyle &s) { s.Options |= platform::rvpaoKeepLinesTogether; },
               {}},
        Change{"keep with next",
               {},
               [](ParaStyle &s) { s.Options |= platform::rvpaoKeepWithNext; },
               {}},
        Change{"style protect",
               {},
               [](ParaStyle &s) { s.Options |= platform::rvpaoStyleProtect; },
               {}},
        Change{"direction",
               {},
               [](ParaStyle &s) { s.BiDiMode = platform::TextDirection::LeftToRight; },
               {}},
        Change{"border style",
               {},
               [](ParaStyle &s) { s.Border.Style = platform::BorderStyle::Single; },
               {}},
        Change{"border width", {}, [](ParaStyle &s) { s.Border.Width = 2; }, {}},
        Change{"border inner width", {}, [](ParaStyle &s) { s.Border.InternalWidth = 3; }, {}},
        Change{"border colour", {}, [](ParaStyle &s) { s.Border.Color = platform::clRed; }, {}},
        Change{"border offset", {}, [](ParaStyle &s) { s.Border.BorderOffsets.Top = 5; }, {}},
        Change{"border side", {}, [](ParaStyle &s) { s.Border.VisibleBorders.Bottom = false; }, {}},
        Change{"background colour",
               {},
               [](ParaStyle &s) { s.Background.Color = platform::clSilver; },
               {}},
        Change{"background offset",
               {},
               [](ParaStyle &s) { s.Background.BorderOffsets.Right = 4; },
               {}},
        Change{"tab position", {}, [](ParaStyle &s) { s.Tabs[0].Position = 120; }, {}},
        Change{"tab alignment",
               {},
               [](ParaStyle &s) { s.Tabs[0].Align = platform::TabAlign::Right; },
               {}},
        Change{"tab leader", {}, [](ParaStyle &s) { s.Tabs[0].Leader = "."; }, {}},
        Change{"one more tab",
               {},
               [](ParaStyle &s) {
                   // The first tab stays equal and the list grows from one to two, so a comparison
                   // that stopped at the shorter list would miss this change.
                   s.Tabs.push_back({200, {}, ""});
               },
               {}}),
    testsupport::namedBy(&Change::name));

class ListStylePropertyTest : public testing::TestWithParam<Change>
{
};

TEST_P(ListStylePropertyTest, AStyleThatDiffersInOnePropertyIsAnotherStyle)
{
    StyleSheet sheet;
    ListStyle base;
    // Two levels are needed because the level rows change Levels[1]. A comparison that looked at
    // the first level alone would call those styles equal.
    base.Levels.resize(2);
    // Gives the second level a format of its own, so the format string row changes one non-empty
    // text into another: "%1:s." becomes "%1:s)".
    base.Levels[1].FormatString = "%1:s.";
    ListStyle changed = base;
    GetParam().list(changed);
    checkSearch<ListStyle>(sheet.ListStyles, base, changed, [&](const ListStyle &s, int first) {
        return sheet.findListStyle(s, first);
    });
}

// All rows but the first three edit the second level. The row with one more level appends a
// default third one and leaves the first two equal, so the number of levels must count in the
// comparison.
INSTANTIATE_TEST_SUITE_P(
    Properties,
    ListStylePropertyTest,
    testing::Values(
        Change{"style name", {}, {}, [](ListStyle &s) { s.StyleName = "Numbers"; }},
        Change{"one level preview", {}, {}, [](ListStyle &s) { s.OneLevelPreview = true; }},
        Change{"one more level", {}, {}, [](ListStyle &s) { s.Levels.emplace_back(); }},
        Change{"list type",
               {},
               {},
               [](ListStyle &s) { s.Levels[1].ListType = platform::ListKind::Decimal; }},
        Change{"first indent", {}, {}, [](ListStyle &s) { s.Levels[1].FirstIndent = 3; }},
        Change{"left indent", {}, {}, [](ListStyle &s) { s.Levels[1].LeftIndent = 72; }},
        Change{"marker indent", {}, {}, [](ListStyle &s) { s.Levels[1].MarkerIndent = 48; }},
        Change{"marker alignment",
               {},
               {},
               [](ListStyle &s) { s.Levels[1].MarkerAlignment = platform::ParaAlignment::Right; }},
        Change{"font name", {}, {}, [](ListStyle &s) { s.Levels[1].FontName = "Symbol"; }},
        Change{"font size", {}, {}, [](ListStyle &s) { s.Levels[1].FontSize = 12; }},
        Change{
            "font colour", {}, {}, [](ListStyle &s) { s.Levels[1].FontColor = platform::clNavy; }},
        Change{"font style",
               {},
               {},
               [](ListStyle &s) { s.Levels[1].FontStyle = platform::rvfsBoldBit; }},
        Change{"font character set", {}, {}, [](ListStyle &s) { s.Levels[1].FontCharset = 2; }},
        Change{"format string", {}, {}, [](ListStyle &s) { s.Levels[1].FormatString = "%1:s)"; }},
        Change{"start value", {}, {}, [](ListStyle &s) { s.Levels[1].StartFrom = 5; }},
        Change{"level options", {}, {}, [](ListStyle &s) { s.Levels[1].Options = 0; }}),
    testsupport::namedBy(&Change::name));

// `Standard` says who made a style; a command's changed copy of a standard style must find
// the copy it appended before, or every click would add a style.
TEST(StyleSheetTest, TheSameChangeTwiceAddsOneStyle)
{
    // A new sheet starts with one text style and one paragraph style, both at 0, which is why the
    // first added style gets number 1 and the sizes end at 2.
    StyleSheet sheet;
    TextStyle bold = sheet.TextStyles[0];
    bold.Style |= platform::rvfsBoldBit;
    // Style 0 is the preferred number but differs in the bold bit, and no other entry exists, so
    // the style is appended and its new index returned.
    const int first = sheet.findOrAddTextStyle(bold, 0);
    EXPECT_EQ(first, 1);
    // The appended entry has Standard off, whatever value `bold` took over from style 0. The
    // repeated call below must match it all the same, so Standard must stay out of the comparison.
    EXPECT_FALSE(sheet.TextStyles[1].Standard);
    EXPECT_EQ(sheet.findOrAddTextStyle(bold, 0), 1);
    EXPECT_EQ(sheet.TextStyles.size(), 2u);

    // Paragraph styles have their own list and numbering, so the same sequence starts again at 1
    // here.
    ParaStyle centered = sheet.ParaStyles[0];
    centered.Alignment = platform::ParaAlignment::Center;
    EXPECT_EQ(sheet.findOrAddParaStyle(centered, 0), 1);
    EXPECT_EQ(sheet.findOrAddParaStyle(centered, 0), 1);
    EXPECT_EQ(sheet.ParaStyles.size(), 2u);
}

} // namespace
