/*
 * Checks how suggestion lists are kept in files: naming, line splitting, merging, the size limit,
 * failures and the takeover of a legacy file. The folder and prefix are globals shared by all
 * boxes, so the fixture sets them to a temporary folder for each test and clears them afterwards.
 * Tests write or merge bytes, then compare both sides, the entries in the box's Store and the
 * bytes in the file, because either may be right while the other is not. Texts are Cp1252 bytes,
 * not UTF-8.
 */
#include "ui/SuggestListBox.h"

#include "platform/text/Cp1252.h"
#include "support/CaseNames.h"
#include "support/OpenFaultScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace widgets;
using namespace testsupport;

namespace {

std::vector<std::string> texts(const TSuggestListBox &box)
{
    std::vector<std::string> list;
    for (const TSuggestStore::Entry &e : box.Store.Entries())
        list.push_back(e.Text);
    return list;
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    // The list folder does not exist at the start of a test, and opening the stream would not
    // create it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line ends as given. The temporary stream is closed at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists kept in a folder of their own under the prefix "Versand".
class SuggestFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SuggestFolder = dir.path();
        SuggestFilePrefix = "Versand";
    }
    // Left set, the globals would point later tests at a folder that is already deleted.
    void TearDown() override
    {
        SuggestFolder.clear();
        SuggestFilePrefix.clear();
    }
    // The number is the box's ListIndex: 7 gives SuggestFind/Versand.SFH7.TXT below the temporary
    // folder.
    std::string listFile(int n) const
    {
        return dir.path() + "SuggestFind/Versand.SFH" + std::to_string(n) + ".TXT";
    }

    TempDir dir;
};

TEST_F(SuggestFiles, MergedLinesAreSavedByteForByte)
{
    TSuggestListBox box;
    box.ListIndex = 7;
    EXPECT_EQ(box.SuggestFileName(), listFile(7));
    // The lines end in three different ways. Blanks around the first one and the quotes go, "abc"
    // is dropped, and the last two are duplicates, one of them only when case is ignored including
    // the umlaut. Three entries remain.
    AddTextAsSuggestions(&box,
                         platform::Cp1252::fromUtf8("  Müller GmbH \r\nMeier\nabc\r\"Zitat\" AG\r\n"
                                                    "MÜLLER GMBH\r\nMeier"));
    const std::string expected = platform::Cp1252::fromUtf8("Müller GmbH\r\nMeier\r\nZitat AG\r\n");
    EXPECT_EQ(readFileBytes(listFile(7)), expected);
    EXPECT_EQ(box.StoredCount, 3);
    // a second box reads the same entries back
    TSuggestListBox again;
    // The index selects the file, so it has to be set before loading.
    again.ListIndex = 7;
    again.LoadSuggestions();
    EXPECT_EQ(texts(again), texts(box));
}

struct LoadCase
{
    std::string name;
    std::string bytes;
    std::vector<std::string> entries;
};

class SuggestFileLines : public SuggestFiles, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(SuggestFileLines, EndAtCrLfOrZero)
{
    writeBytes(listFile(1), GetParam().bytes);
    TSuggestListBox box;
    box.ListIndex = 1;
    box.LoadSuggestions();
    EXPECT_TRUE(box.Loaded);
    EXPECT_EQ(texts(box), GetParam().entries);
    EXPECT_EQ(box.StoredCount, static_cast<int>(GetParam().entries.size()));
}

// CR LF together end one line, any other CR, LF or zero byte ends one by itself. So LF CR leaves
// an empty entry between the two words. The zero byte case passes its length, 4 + 1 + 4 = 9, or
// the string would stop at the zero. A last line without an end still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SuggestFileLines,
    ::testing::Values(LoadCase{"cr lf", "eins\r\nzwei\r\n", {"eins", "zwei"}},
                      LoadCase{"lone cr and lf", "eins\rzwei\ndrei", {"eins", "zwei", "drei"}},
                      LoadCase{"zero byte", std::string("eins\0zwei", 9), {"eins", "zwei"}},
                      LoadCase{"empty line stays", "eins\r\n\r\nzwei", {"eins", "", "zwei"}},
                      LoadCase{"lf cr is two ends", "eins\n\rzwei", {"eins", "", "zwei"}}),
    namedBy(&LoadCase::name));

TEST_F(SuggestFiles, AListThatGrowsPastTwelveMebibytesIsDeleted)
{
    TSuggestListBox box;
    box.ListIndex = 2;
    AddTextAsSuggestions(&box, "Erster Eintrag");
    ASSERT_TRUE(std::filesystem::exists(listFile(2)));
    // 1,200 lines of 10,000 bytes stay below the limit; 60 more pass it
    std::string text;
    // Each line is 6 digits, 9994 letters and 2 for the line end, 10,002 bytes. The digits make
    // every line different, so none is merged away, and the equal length lets substr cut exactly
    // between two lines.
    for (int i = 0; i < 1260; ++i)
        text += std::to_string(100000 + i) + std::string(9994, 'x') + "\r\n";
    AddTextAsSuggestions(&box, text.substr(0, 1200 * 10002));
    ASSERT_EQ(box.Store.Count(), 1201);
    // 1200 x 10,002 bytes and the 16 of the first entry make 12,002,416, below 12 MiB =
    // 12,582,912. Sixty more lines bring 12,602,536.
    EXPECT_LT(std::filesystem::file_size(listFile(2)), MaxSuggestFileSize);
    AddTextAsSuggestions(&box, text.substr(1200 * 10002));
    EXPECT_FALSE(std::filesystem::exists(listFile(2)));
    // Deleting the file empties the box as well and marks it as not loaded, so the next merge does
    // not write the old entries back.
    EXPECT_EQ(box.Store.Count(), 0);
    EXPECT_FALSE(box.Loaded);
    // the list starts over
    AddTextAsSuggestions(&box, "Neuer Anfang");
    EXPECT_EQ(readFileBytes(listFile(2)), "Neuer Anfang\r\n");
}

TEST_F(SuggestFiles, WithoutAPrefixNothingIsTouchedAndTheListLivesInMemory)
{
    SuggestFilePrefix.clear();
    TSuggestListBox box;
    box.ListIndex = 3;
    // Even a legacy file must not be read without a prefix.
    box.LegacyFileName = dir.file("alt.txt");
    writeBytes(box.LegacyFileName, "Altbestand\r\n");
    EXPECT_EQ(box.SuggestFileName(), "");
    AddTextAsSuggestions(&box, "Kundennummer\r\nLieferschein");
    // Loading has no file to read here and must keep the two entries in memory.
    box.LoadSuggestions();
    EXPECT_EQ(texts(box), (std::vector<std::string>{"Kundennummer", "Lieferschein"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("SuggestFind")));
    // The legacy file written above is still the sole entry in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(SuggestFiles, BoxesOnOneListReloadEachOtherAfterAMerge)
{
    TSuggestListBox a;
    TSuggestListBox b;
    TSuggestListBox other;
    a.ListIndex = b.ListIndex = 4;
    other.ListIndex = 5;
    AddTextAsSuggestions(&a, "Spedition Nord");
    b.LoadSuggestions();
    // This entry is in no file, so its survival shows that a merge into list 4 leaves a box on
    // list 5 alone.
    other.Store.Add("nur im Speicher", 0);
    other.Loaded = true;
    ASSERT_EQ(texts(b), std::vector<std::string>{"Spedition Nord"});
    AddTextAsSuggestions(&a, "Spedition Süd");
    // Nobody called LoadSuggestions on b again; the merge through a brought it up to date.
    EXPECT_EQ(texts(b), texts(a));
    EXPECT_EQ(b.Store.Count(), 2);
    EXPECT_EQ(texts(other), std::vector<std::string>{"nur im Speicher"});
    // and the other way round
    AddTextAsSuggestions(&b, "Kurier West");
    EXPECT_EQ(a.Store.Count(), 3);
}

TEST_F(SuggestFiles, AFailedReadOrWriteChangesNothing)
{
    writeBytes(listFile(6), "Vorhanden\r\n");
    TSuggestListBox box;
    box.ListIndex = 6;
    box.LoadSuggestions();
    ASSERT_EQ(box.StoredCount, 1);
    {
        // Writing the file fails in this block, but the merge must neither throw nor lose the
        // entry.
        OpenFaultScope denied(".SFH6.TXT", EACCES, true);
        EXPECT_NO_THROW(AddTextAsSuggestions(&box, "Neuer Eintrag"));
    }
    EXPECT_EQ(readFileBytes(listFile(6)), "Vorhanden\r\n");
    EXPECT_EQ(texts(box), (std::vector<std::string>{"Vorhanden", "Neuer Eintrag"}));
    // StoredCount tells what is in the file, so it stays at 1 while the box holds two entries.
    EXPECT_EQ(box.StoredCount, 1);
    // a read that fails leaves the loaded entries
    writeBytes(listFile(6), "Fremd\r\n");
    {
        OpenFaultScope denied(".SFH6.TXT", EACCES);
        // The file now holds other content, so a load that went through would be noticed.
        EXPECT_NO_THROW(box.LoadSuggestions());
    }
    EXPECT_EQ(texts(box), (std::vector<std::string>{"Vorhanden", "Neuer Eintrag"}));
    // once the file can be written again the unsaved entry goes with the next save
    box.SaveSuggestions();
    // Saving writes the whole list from memory, so the foreign line is replaced and not merged.
    EXPECT_EQ(readFileBytes(listFile(6)), "Vorhanden\r\nNeuer Eintrag\r\n");
}

TEST_F(SuggestFiles, ALegacyFileIsCopiedOnceWhenTheListIsMissing)
{
    TSuggestListBox box;
    box.ListIndex = 8;
    box.LegacyFileName = dir.file("SFH8.TXT");
    writeBytes(box.LegacyFileName, "Alt\r\n");
    box.LoadSuggestions();
    EXPECT_EQ(readFileBytes(listFile(8)), "Alt\r\n");
    EXPECT_EQ(texts(box), std::vector<std::string>{"Alt"});
    // Different content shows which file the next load uses.
    writeBytes(box.LegacyFileName, "Anders\r\n");
    // Reset by hand so that the second load cannot rest on the first.
    box.Loaded = false;
    box.LoadSuggestions();
    EXPECT_EQ(texts(box), std::vector<std::string>{"Alt"});
}

struct ReplaceCase
{
    std::string name;
    std::vector<std::string> lines;
    int minLength;
    bool wholeLines;
    std::vector<std::string> entries;
};

class ReplacedLists : public SuggestFiles, public ::testing::WithParamInterface<ReplaceCase>
{
};

// The earlier entry must vanish from the box and from the file, as the new lines replace the list
// and are not merged into it.
TEST_P(ReplacedLists, KeepWhatTheModeAllows)
{
    const ReplaceCase &c = GetParam();
    TSuggestListBox box;
    box.ListIndex = 9;
    AddTextAsSuggestions(&box, "Vorher da");
    ReplaceSuggestions(&box, c.lines, true, c.minLength, c.wholeLines);
    EXPECT_EQ(texts(box), c.entries);
    std::string file;
    for (const std::string &e : c.entries)
        file += e + "\r\n";
    EXPECT_EQ(readFileBytes(listFile(9)), file);
}

// Whole lines need at least the minimum: Kiel with 4 stays, Ulm with 3 goes, kiel is a duplicate.
// Words must be longer than it, so Kiel goes too. Quotes and break marks are removed, which joins
// "Lange<br>Zeile" to one word. A minimum of 0 still counts as 3.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ReplacedLists,
    ::testing::Values(ReplaceCase{"whole lines reach the minimum",
                                  {" Hamburg ", "Kiel", "Ulm", "\"Bremen\"", "kiel"},
                                  4,
                                  true,
                                  {"Hamburg", "Kiel", "Bremen"}},
                      ReplaceCase{"words must be longer than the minimum",
                                  {"Hamburg Kiel  Ulm", "\"Bremen\"<br>", "Lange<br>Zeile"},
                                  4,
                                  false,
                                  {"Hamburg", "Bremen", "LangeZeile"}},
                      ReplaceCase{"three characters at least", {"ab", "abc"}, 0, true, {"abc"}}),
    namedBy(&ReplaceCase::name));

TEST(SuggestLowerCase, GermanFoldsOnlyAsciiAndCapitalUmlauts)
{
    // An accented capital is no umlaut and stays as it is, and so does the sharp s.
    const std::string in = platform::Cp1252::fromUtf8("ÄÖÜ AZ Éß");
    EXPECT_EQ(LowerCaseGerman(in), platform::Cp1252::fromUtf8("äöü az Éß"));
}

} // namespace
