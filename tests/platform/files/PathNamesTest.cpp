/*
 * Checks the functions that take a path string apart, change its extension and add or remove a
 * trailing slash. The tests create none of the paths they name. A table lists the expected pieces
 * of each path, and one parameterised test compares them and joins folder and name again. Smaller
 * tests cover extensions, trailing slashes and the turning of backslashes.
 */
#include "platform/files/PathNames.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct PartsCase
{
    const char *what;
    const char *path;
    const char *name;
    // Keeps the trailing slash, while dir drops it except for the root: /x.so gives / for both.
    const char *filePath;
    const char *dir;
    // Includes the dot, so "name." has the extension "." and "name" has an empty one.
    const char *ext;
    // For /a/.profile the whole name counts as extension, which leaves /a/ here.
    const char *withoutExt;
};

class PathNamesPartsTest : public ::testing::TestWithParam<PartsCase>
{
};

TEST_P(PathNamesPartsTest, SplitsAtTheLastSlash)
{
    const PartsCase &c = GetParam();
    EXPECT_EQ(platform::ExtractFileName(c.path), c.name);
    EXPECT_EQ(platform::ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(platform::ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(platform::ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(platform::RemoveFileExt(c.path), c.withoutExt);
    // The pieces put together give the path again.
    EXPECT_EQ(platform::ExtractFilePath(c.path) + platform::ExtractFileName(c.path), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    PathNamesPartsTest,
    ::testing::Values(
        PartsCase{"Empty", "", "", "", "", "", ""},
        PartsCase{"NameOnly", "name", "name", "", "", "", "name"},
        PartsCase{"NameWithExtension", "name.txt", "name.txt", "", "", ".txt", "name"},
        PartsCase{"TrailingDot", "name.", "name.", "", "", ".", "name"},
        PartsCase{"LastExtensionOnly", "/a/b.tar.gz", "b.tar.gz", "/a/", "/a", ".gz", "/a/b.tar"},
        // A dot in a folder's name is no extension.
        PartsCase{"DotInFolder", "/a.d/name", "name", "/a.d/", "/a.d", "", "/a.d/name"},
        PartsCase{"FileInRoot", "/x.so", "x.so", "/", "/", ".so", "/x"},
        PartsCase{"FolderWithSlash", "dir/", "", "dir/", "dir", "", "dir/"},
        PartsCase{"DotFile", "/a/.profile", ".profile", "/a/", "/a", ".profile", "/a/"},
        // "\" separates nothing until ToSlashes has turned it.
        PartsCase{"BackslashIsNoSeparator", "a\\b.c", "a\\b.c", "", "", ".c", "a\\b"}),
    testsupport::namedBy(&PartsCase::what));

TEST(PathNamesTest, ChangeFileExtReplacesOrAppends)
{
    EXPECT_EQ(platform::ChangeFileExt("/a/b.txt", ".PDF"), "/a/b.PDF");
    // The dot in /a.d belongs to the folder, so .so is appended and nothing is replaced.
    EXPECT_EQ(platform::ChangeFileExt("/a.d/b", ".so"), "/a.d/b.so");
    EXPECT_EQ(platform::ChangeFileExt("b.tar.gz", ""), "b.tar");
}

TEST(PathNamesTest, TrailingDelimiters)
{
    struct Case
    {
        const char *in;
        const char *withSlash;
        const char *withoutSlash;
    };
    // An empty path stays empty, because a slash added to it would name the root folder.
    const Case cases[] = {{"", "", ""},
                          {"/", "/", "/"},
                          {"/a/", "/a/", "/a"},
                          {"a", "a/", "a"},
                          {"a//", "a//", "a/"}};
    for (const Case &c : cases) {
        EXPECT_EQ(platform::AddTrailingBackslash(c.in), c.withSlash) << c.in;
        // One slash goes at a time: a// becomes a/, and a lone / stays.
        EXPECT_EQ(platform::RemoveTrailingDelimiter(c.in), c.withoutSlash) << c.in;
    }
}

TEST(PathNamesTest, ToSlashesTurnsEveryBackslash)
{
    EXPECT_EQ(platform::ToSlashes("\\Prog\\x/y\\"), "/Prog/x/y/");
    EXPECT_EQ(platform::ExtractFileName(platform::ToSlashes("C:\\Prog\\Calc.exe")), "Calc.exe");
}

} // namespace
