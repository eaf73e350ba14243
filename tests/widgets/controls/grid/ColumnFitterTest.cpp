#include "controls/grid/ColumnFitter.h"

#include <gtest/gtest.h>

#include <numeric>

using widgets::ColumnFitter;

namespace {

int filled(const std::vector<int> &widths, int lineWidth)
{
    int sum = 0;
    for (int w : widths)
        sum += w + lineWidth;
    return sum;
}

} // namespace

TEST(ColumnFitter, ScalesTheResultListProportionallyToTheClientWidth)
{
    // The result list: the first column is not resizable, the rest scale.
    const std::vector<int> widths{40, 42, 38, 40, 38, 40, 38, 41, 42, 41, 41, 41, 38};
    std::vector<bool> resizable(widths.size(), true);
    resizable[0] = false;
    for (int client : {400, 517, 600, 901, 1333}) {
        const auto r = ColumnFitter::Fit(widths, resizable, client, 1, -1, true);
        EXPECT_EQ(filled(r.widths, 1), client) << client;
        EXPECT_EQ(r.widths[0], 40);
        for (std::size_t i = 1; i < widths.size(); ++i)
            EXPECT_GE(r.widths[i], ColumnFitter::MinWidth);
        // Proportional: the 42 column stays at least as wide as a 38 column.
        EXPECT_GE(r.widths[1], r.widths[2]);
        EXPECT_GE(r.widths[3], r.widths[2]);
    }
}

TEST(ColumnFitter, NoColumnGoesBelowTheFloor)
{
    const std::vector<int> widths{200, 20, 30, 300};
    const std::vector<bool> resizable{true, true, true, true};
    const auto r = ColumnFitter::Fit(widths, resizable, 200, 1, -1, true);
    for (int w : r.widths)
        EXPECT_GE(w, ColumnFitter::MinWidth);
    EXPECT_EQ(filled(r.widths, 1), 200);
    EXPECT_EQ(r.widths[1], 15);
}

TEST(ColumnFitter, OnePixelDifferenceGoesToOneColumnOnce)
{
    // Flexible total 301 against 300 available: the last flexible column gives the pixel.
    const std::vector<int> widths{100, 100, 101};
    const std::vector<bool> resizable{true, true, true};
    const auto shrink = ColumnFitter::Fit(widths, resizable, 303, 1, -1, true);
    EXPECT_EQ(shrink.widths, (std::vector<int>{100, 100, 100}));
    const auto grow = ColumnFitter::Fit(widths, resizable, 305, 1, -1, true);
    EXPECT_EQ(grow.widths, (std::vector<int>{100, 100, 102}));
    EXPECT_EQ(filled(grow.widths, 1), 305);
}

TEST(ColumnFitter, OnePixelDifferenceAfterSizingGoesToTheSizedColumn)
{
    const std::vector<int> widths{20, 120, 90, 91};
    const std::vector<bool> resizable{false, true, true, true};
    // Column 1 was sized; 2 and 3 (181) against 180 available.
    const auto r = ColumnFitter::Fit(widths, resizable, 20 + 120 + 180 + 4, 1, 1, true);
    EXPECT_EQ(r.widths, (std::vector<int>{20, 119, 90, 91}));
    EXPECT_EQ(filled(r.widths, 1), 324);
}

TEST(ColumnFitter, AWidenedColumnIsAbsorbedToItsRight)
{
    const std::vector<int> widths{12, 150, 100, 100};
    const std::vector<bool> resizable{false, true, true, true};
    const auto r = ColumnFitter::Fit(widths, resizable, 304, 1, 1, true);
    EXPECT_EQ(r.widths[0], 12);
    EXPECT_EQ(r.widths[1], 150);
    EXPECT_EQ(r.widths[2] + r.widths[3], 304 - 4 - 12 - 150);
    EXPECT_EQ(r.widths[2], r.widths[3]);
}

TEST(ColumnFitter, TooWideAColumnLeavesTheFloorToTheOthersAndTakesTheRestOnce)
{
    const std::vector<int> widths{12, 400, 100, 100};
    const std::vector<bool> resizable{false, true, true, true};
    const auto r = ColumnFitter::Fit(widths, resizable, 304, 1, 1, true);
    EXPECT_EQ(r.widths[2], 15);
    EXPECT_EQ(r.widths[3], 15);
    EXPECT_EQ(r.widths[1], 304 - 4 - 12 - 30);
    EXPECT_EQ(filled(r.widths, 1), 304);
    EXPECT_TRUE(r.applied[1]);
}

TEST(ColumnFitter, HiddenColumnsStayHidden)
{
    const std::vector<int> widths{-1, 100, -1, 100};
    const std::vector<bool> resizable{false, true, false, true};
    const auto r = ColumnFitter::Fit(widths, resizable, 404, 1, -1, true);
    EXPECT_EQ(r.widths[0], -1);
    EXPECT_EQ(r.widths[2], -1);
    EXPECT_EQ(filled(r.widths, 1), 404);
}

// Columns with needs: what their titles and their texts need to show whole. Four columns of
// one assigned width: a number (title 30, texts 60), a long name (30, 200), an empty column
// whose title is all it shows (50) and a date (20, 90); the number and the date are figures.
struct NeedsCase
{
    const char *name;
    int client;
    std::vector<int> expected;
};

class ColumnFitterNeeds : public ::testing::TestWithParam<NeedsCase>
{
};

TEST_P(ColumnFitterNeeds, FiguresThenTitlesThenNamesAndTheRestInProportion)
{
    const std::vector<int> widths{40, 40, 40, 40};
    const std::vector<bool> resizable(4, true);
    const std::vector<ColumnFitter::Need> needs{
        {30, 60, 60, true}, {30, 200, 200, false}, {50, 50, 0, false}, {20, 90, 90, true}};
    const NeedsCase &c = GetParam();
    const auto r = ColumnFitter::Fit(widths, resizable, c.client, 0, -1, true, true, needs);
    EXPECT_EQ(r.widths, c.expected);
    EXPECT_EQ(filled(r.widths, 0), c.client);
}

INSTANTIATE_TEST_SUITE_P(
    Room,
    ColumnFitterNeeds,
    ::testing::Values(
        // Room for everything whole: each column what it needs.
        NeedsCase{"AllWhole", 400, {60, 200, 50, 90}},
        // More room: the long name keeps its need, the others share the rest in proportion.
        NeedsCase{"MoreThanAllNeed", 480, {93, 200, 94, 93}},
        // The long name does not fit: the number and the date are whole, the name and the
        // title column share the rest in proportion.
        NeedsCase{"NumbersBeforeNames", 260, {60, 55, 55, 90}},
        // Room for the number and the date but not for every title besides: the figures are
        // whole, the titles of the name and of the empty column share the rest under one cap.
        NeedsCase{"TextsBeforeTitles", 200, {60, 25, 25, 90}},
        // Not even the narrowest figure fits beside the others' floors: one common cap (26) for
        // the titles.
        NeedsCase{"TitlesCapped", 100, {26, 26, 26, 22}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnFitter, WidthsThatFillTheRoomStillGiveAColumnItsNeed)
{
    // 60 + 30 fill 90 already; the second column needs 50 and takes it from the first.
    const auto r
        = ColumnFitter::Fit({60, 30}, {true, true}, 90, 0, -1, true, true, {{0, 0}, {50, 50}});
    EXPECT_EQ(r.widths, (std::vector<int>{40, 50}));
}

TEST(ColumnFitter, NeedsDoNotChangeASizingByTheUser)
{
    // The user's drag of a border is fitted from the widths as they are, without needs.
    const std::vector<int> widths{12, 150, 100, 100};
    const std::vector<bool> resizable{false, true, true, true};
    const auto plain = ColumnFitter::Fit(widths, resizable, 304, 1, 1, true);
    const auto withNeeds = ColumnFitter::Fit(
        widths, resizable, 304, 1, 1, true, true, {{0, 0}, {0, 0}, {90, 90}, {0, 0}});
    EXPECT_EQ(withNeeds.widths, plain.widths);
}
