/*
 * Checks how a page layout, a report blob plus a list of text lines, is put together from files in
 * a database folder and from numbered settings records. Each test builds its own temporary folder,
 * writes the files it needs and passes a lookup function in place of the settings table. The tests
 * then compare the report and lines that come back, which shows the order in which the sources are
 * tried. The last test covers the rewriting of picture paths, which happens after the lines are
 * loaded.
 */
#include "shipping/PageLayouts.h"

#include "core/TextUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using shipping::PageLayout;
using testsupport::TempDir;

// Settings records by number, as the settings table would give their "Logo" blobs.
shipping::SetupLogoSource records(std::map<int, std::string> logos)
{
    // The map moves into the lambda, so the returned source owns its records and stays valid after
    // the argument is gone.
    return [logos = std::move(logos)](int ident) -> std::optional<std::string> {
        // An unknown number gives nullopt, not an empty string, so a caller can tell a missing
        // record from an empty one.
        const auto it = logos.find(ident);
        if (it == logos.end())
            return std::nullopt;
        return it->second;
    };
}

// Writes both halves of a layout pair under one base name: DA1 takes the report bytes, DA2 the
// text lines.
void writePair(const TempDir &dir,
               const std::string &name,
               const std::string &report,
               const std::string &lines)
{
    testsupport::writeFileBytes(dir.file(name + "_SUPERLAYOUT.DA1"), report);
    testsupport::writeFileBytes(dir.file(name + "_SUPERLAYOUT.DA2"), lines);
}

// The length 9 is needed because of the zero byte: 3 letters, the zero and 5 letters. Without it
// the string would end after "RPT", and a loader that cut the blob at a zero would go unnoticed.
const std::map<int, std::string> Settings
    = {{31, std::string("RPT\0bytes", 9)}, {32, "Zeile 0\r\nZeile 1\r\n"}};

// One file of the pair is not enough. The second file is written in lower case and still completes
// the pair, so the lookup must ignore case even where the file system does not.
TEST(PageLayouts, PairExistsOnlyWithBothFiles)
{
    TempDir dir;
    EXPECT_FALSE(shipping::SuperLayoutExists(dir.path(), ""));
    testsupport::writeFileBytes(dir.file("Rechnung_SUPERLAYOUT.DA1"), "x");
    EXPECT_FALSE(shipping::SuperLayoutExists(dir.path(), "Rechnung"));
    testsupport::writeFileBytes(dir.file("rechnung_superlayout.da2"), "y");
    EXPECT_TRUE(shipping::SuperLayoutExists(dir.path(), "Rechnung"));
}

TEST(PageLayouts, LoadFallsBackToBriefOnlyWhenAsked)
{
    TempDir dir;
    writePair(dir, "Brief", "BRIEF", "b0\r\nb1\r\n");
    std::string stream = "unchanged";
    std::vector<std::string> lines;
    // A failed load must leave the caller's stream as it was, hence the marker text set before the
    // call.
    EXPECT_FALSE(shipping::LoadSuperLayout(dir.path(), stream, lines, "Angebot", false));
    EXPECT_EQ(stream, "unchanged");
    EXPECT_TRUE(shipping::LoadSuperLayout(dir.path(), stream, lines, "Angebot", true));
    EXPECT_EQ(stream, "BRIEF");
    EXPECT_EQ(lines, (std::vector<std::string>{"b0", "b1"}));
    // With both pairs in the folder and the fallback still allowed, the pair of the requested name
    // wins over Brief.
    writePair(dir, "Angebot", "ANGEBOT", "a0\r\n");
    EXPECT_TRUE(shipping::LoadSuperLayout(dir.path(), stream, lines, "Angebot", true));
    EXPECT_EQ(stream, "ANGEBOT");
}

// For the list job the report comes from record 31 throughout. The file lst_slayb.da replaces the
// lines alone, and the name passed in changes nothing here.
TEST(PageLayouts, ListJobTakesTheListFileElseRecord32)
{
    TempDir dir;
    PageLayout layout
        = shipping::LoadPageLayout(shipping::PageLayoutList, dir.path(), {}, records(Settings));
    EXPECT_EQ(layout.report, Settings.at(31));
    EXPECT_EQ(layout.lines, (std::vector<std::string>{"Zeile 0", "Zeile 1"}));

    testsupport::writeFileBytes(dir.file("lst_slayb.da"), "Liste 0\r\nListe 1\r\nListe 2\r\n");
    layout
        = shipping::LoadPageLayout(shipping::PageLayoutList, dir.path(), "Egal", records(Settings));
    EXPECT_EQ(layout.report, Settings.at(31));
    EXPECT_EQ(layout.lines, (std::vector<std::string>{"Liste 0", "Liste 1", "Liste 2"}));

    // No settings records at all: empty layout, no failure.
    layout = shipping::LoadPageLayout(shipping::PageLayoutList, TempDir().path(), {}, records({}));
    EXPECT_TRUE(layout.report.empty());
    EXPECT_TRUE(layout.lines.empty());
}

// Each row names the files and records present and the source expected to win. Record 332 matters
// for kind 1 alone and replaces just the report: the lines then still come from record 32, as
// "SECOND" with "Zeile 0" shows.
TEST(PageLayouts, DocumentKindsChooseTheirSources)
{
    struct Case
    {
        const char *what;
        int kind;
        const char *name;
        bool ownPair, briefPair, record332;
        const char *report;
        const char *line0;
    };
    const Case cases[] = {
        {"own pair", 0, "Rechnung", true, true, false, "RECHNUNG", "r0"},
        {"kind 0 never falls back to Brief", 0, "Rechnung", false, true, false, "RPT", "Zeile 0"},
        {"no name: settings", 0, "", true, true, true, "RPT", "Zeile 0"},
        {"kind 1 with record 332", 1, "", true, true, true, "SECOND", "Zeile 0"},
        {"kind 1 without 332: Brief", 1, "", true, true, false, "BRIEF", "b0"},
        {"kind 1 without any pair: settings", 1, "", false, false, false, "RPT", "Zeile 0"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        if (c.ownPair)
            writePair(dir, "Rechnung", "RECHNUNG", "r0\r\n");
        if (c.briefPair)
            writePair(dir, "Brief", "BRIEF", "b0\r\n");
        std::map<int, std::string> logos = Settings;
        // Record 31 gets a text without a zero byte here, because the expected reports are plain C
        // strings.
        logos[31] = "RPT";
        if (c.record332)
            logos[332] = "SECOND";
        const PageLayout layout
            = shipping::LoadPageLayout(c.kind, dir.path(), c.name, records(logos));
        EXPECT_EQ(layout.report, c.report) << c.what;
        // The sources hold one or two lines, yet 29 come back: short layouts are padded so that
        // index 28 exists. The size check is an ASSERT because the next line reads an element.
        ASSERT_EQ(layout.lines.size(), 29u) << c.what;
        EXPECT_EQ(layout.lines[0], c.line0) << c.what;
    }
}

TEST(PageLayouts, DocumentPictureLinesPointIntoTheDatabaseFolder)
{
    TempDir dir;
    std::vector<std::string> lines(30);
    lines[25] = "C:\\Vorlagen\\Kopf.bmp";
    lines[26] = "/home/anna/fuss.png";
    lines[27] = "C:\\bleibt\\so.txt";
    lines[28] = "";
    lines[29] = "Zeile 29";
    writePair(dir, "Rechnung", "R", core::LinesToText(lines));
    PageLayout layout = shipping::LoadPageLayout(0, dir.path(), "Rechnung", {});
    // Padding only fills up: a layout of 30 lines keeps all 30.
    ASSERT_EQ(layout.lines.size(), 30u);
    EXPECT_EQ(layout.lines[25], dir.file("Kopf.bmp"));
    EXPECT_EQ(layout.lines[26], dir.file("fuss.png"));
    EXPECT_EQ(layout.lines[27], "C:\\bleibt\\so.txt");
    EXPECT_EQ(layout.lines[28], dir.path());
    EXPECT_EQ(layout.lines[29], "Zeile 29");

    // Text that is no picture path must survive in the same position, here index 25, where a path
    // was rewritten before.
    lines[25] = "Seitenf\xFCllender Vordruck";
    writePair(dir, "Rechnung", "R", core::LinesToText(lines));
    layout = shipping::LoadPageLayout(0, dir.path(), "Rechnung", {});
    EXPECT_EQ(layout.lines[25], "Seitenf\xFCllender Vordruck");
}

} // namespace
