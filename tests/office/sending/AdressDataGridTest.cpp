/*
 * Checks how the text of an address's extra rows is turned into fax and mail destinations,
 * salutation lines and grid cells. Each test builds a set-up from column lines, which tell which
 * extra field a column shows, and hands it with the row text to the code under test. The
 * conversions run as tables of cases without a window. The grid is tried twice: once with a widget
 * of its own and once around a form's widget, where a widths file comes into play. There the order
 * counts, since columns are set up before rows are loaded or widths read.
 */
#include "sending/AdressDataGrid.h"

#include "controls/stringgrid/TDataGrid.h"
#include "core/FileAccess.h"
#include "records/AdressExtraSetup.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using office::TAdressDataGrid;

// Columns: the indicator, first name, surname, fax and mail, each showing the extra field of
// its index.
constexpr const char *kPersonColumns = "\"\",0,0,,0\r\n"
                                       "Vorname,80,0,,1\r\n"
                                       "Nachname,90,1,,2\r\n"
                                       "Telefax,70,0,,3\r\n"
                                       "E-Mail,70,0,,4\r\n";

// An empty set-up text would make the column lines read as a plain caption list.
records::TAdressExtraSetup setupOf(const char *columns, const std::string &text)
{
    // The text has three parts split by <br>: a flag, the captions of the name columns and a mode.
    // The fallback therefore means flag 0, no captions, mode 0.
    records::TAdressExtraSetup setup;
    setup.LoadFromSetup(columns, text.empty() ? "0<br><br>0" : text);
    return setup;
}

std::vector<std::string> destinations(const std::string &data, records::TAdressExtraSetup &setup)
{
    // Entries are kept in the order of the calls, so the cases also fix that a row's fax comes
    // before its mail address, and that rows follow each other as in the data.
    std::vector<std::string> found;
    office::ForEachAddressDestination(
        data, [&](const std::string &entry) { found.push_back(entry); }, setup);
    return found;
}

// One row text with the destinations it must give. An empty expected list means that the callback
// is not called at all.
struct DestinationCase
{
    const char *name;
    const char *columns; // "" for the set-up's default columns
    std::string data;
    std::vector<std::string> expected;
};

class AddressDestinations : public testing::TestWithParam<DestinationCase>
{
};

// Numbers are converted word by word: "+49 711 5" gives "0049 0711 05", as +49 becomes 0049, 711
// gets its leading 0 and so does 5. In the value-list case the lines are x, Telefax and Tel, so of
// the rows A, B and C only B, on the line Telefax, gives a destination.
TEST_P(AddressDestinations, GiveNameCommaAndDestination)
{
    const DestinationCase &c = GetParam();
    records::TAdressExtraSetup setup = setupOf(c.columns, "");
    EXPECT_EQ(destinations(c.data, setup), c.expected);
}

// Without workstation settings a local number gets a leading 0, so "123" alone reads "0123":
// the word-by-word conversion shows in the second word.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    AddressDestinations,
    testing::Values(
        DestinationCase{"fax with a blank inside and a surname",
                        "",
                        "Meier,,0711 123,\r\n",
                        {"Meier, 0711 0123"}},
        DestinationCase{"mail address kept unchanged",
                        "",
                        "Meier,,,Eva.Meier@Example.de\r\n",
                        {"Meier, Eva.Meier@Example.de"}},
        DestinationCase{"first and surname joined, fax column found by caption",
                        kPersonColumns,
                        "Eva,Meier,+49 711 5,eva@x.de\r\nHans,,,\r\n",
                        {"Eva Meier, 0049 0711 05", "Eva Meier, eva@x.de"}},
        DestinationCase{"a row without a name gives the destination alone",
                        "",
                        ",,,info@x.de\r\n",
                        {"info@x.de"}},
        DestinationCase{"a cell without digits is no number", "", "Meier,,Fax folgt,\r\n", {}},
        // With value lists, line r of a column's values says whether row r is a
        // destination.
        DestinationCase{"value lists mark the rows by line",
                        "\"\",0,0,,0\r\nName,80,1,,1\r\nNummer,80,0,x%c%nTelefax%c%nTel,2\r\n",
                        "A,0711 1\r\nB,0711 2\r\nC,0711 3\r\n",
                        {"B, 0711 02"}},
        DestinationCase{"the at-bar-at form reads like its quoted form",
                        "",
                        "Mei\"er@|@@|@0711 123@|@m@x.de\r\nSchulz@|@@|@@|@s@x.de\r\n",
                        {"Mei\"er, 0711 0123", "Mei\"er, m@x.de", "Schulz, s@x.de"}}),
    testsupport::namedBy(&DestinationCase::name));

// A quote inside a field is doubled, so a"b becomes "a""b". Text without the @|@ separator comes
// back unchanged, which lets callers pass either form. The first input has no final line break,
// and its result ends without a quote after e.
TEST(AdressDataToCsv, QuotesEveryFieldOfTheAtBarAtForm)
{
    EXPECT_EQ(office::AdressDataToCsv("a\"b@|@c\r\nd@|@e"), "\"a\"\"b\",\"c\"\r\n\"d\",\"e");
    EXPECT_EQ(office::AdressDataToCsv("a,b\r\n"), "a,b\r\n");
}

// Extra fields are counted from 1 in the row text, because field 0 belongs to the indicator
// column. In the first row a1 is field 1 and b1 is field 2, so the B column at position 1 shows b1
// and the A column at position 2 shows a1.
TEST(AdressDataGrid, LoadsFieldsIntoTheColumnsNamedByTheirIndex)
{
    // The set-up shows field 2 before field 1; field 5 has no column and is skipped.
    records::TAdressExtraSetup setup = setupOf("\"\",0,0,,0\r\nB,50,0,,2\r\nA,50,0,,1\r\n", "");
    // Without a widget passed in, the object makes its own grid and reports that it owns it; the
    // form test below expects the opposite.
    TAdressDataGrid grid(nullptr, setup);
    grid.SetupColumns();
    // The second row has only two fields and is still a full row of the grid. In its second field
    // %c%n stands for a line break inside the cell and must not start a new row.
    grid.LoadData("a1,b1,c1,d1,e1\r\na2,\"x%c%ny\"\r\n");
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(1, 0), "b1");
    EXPECT_EQ(grid.Cell(2, 0), "a1");
    EXPECT_EQ(grid.Cell(2, 1), "a2");
    EXPECT_EQ(grid.Cell(1, 1), "x\r\ny") << "values are unescaped";
    // Loading again replaces the rows.
    grid.LoadData("z\r\n");
    // The new row fills field 1 only. The empty cell below shows that b1 from the earlier load
    // does not stay behind.
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Cell(2, 0), "z");
    EXPECT_EQ(grid.Cell(1, 0), "");
    EXPECT_TRUE(grid.OwnsGrid());
}

// One row text, the phrases offered and the lines they must give. Each name is put into a phrase
// before its closing comma; a phrase without a comma, such as "Liebe", gets one after the name.
struct SalutationCase
{
    const char *name;
    const char *columns;
    std::string setupText; // flag <br> name captions <br> mode
    std::string data;
    std::vector<std::string> salutations;
    std::vector<std::string> expected;
};

class SalutationLines : public testing::TestWithParam<SalutationCase>
{
};

// Several names and phrases can meet in one text. In the caption case three rows give one line:
// the second row has no name, and the third repeats Eva Meier. The list NACHNAME, vorname sets the
// order "Meier Eva" and matches the captions whatever their case. With flag 1 the phrase text is
// left out, and two names give two lines.
TEST_P(SalutationLines, AreBuiltFromTheNameColumns)
{
    const SalutationCase &c = GetParam();
    records::TAdressExtraSetup setup = setupOf(c.columns, c.setupText);
    // The list starts with an entry so that a result merely appended to it would fail the
    // comparison; the old content has to go even when no line is made.
    std::vector<std::string> lines{"stale line"};
    const bool any = office::BuildSalutationLines(c.data, &lines, &c.salutations, setup);
    EXPECT_EQ(lines, c.expected);
    EXPECT_EQ(any, !c.expected.empty());
    // Asked without a list, the answer is whether any line would be made.
    EXPECT_EQ(office::BuildSalutationLines(c.data, nullptr, &c.salutations, setup),
              !c.expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SalutationLines,
    testing::Values(SalutationCase{"mode 2 keeps Dr and the last word",
                                   "",
                                   "0<br><br>2",
                                   "Dr. Hans Meier\r\n",
                                   {"Sehr geehrter Herr,"},
                                   {"Sehr geehrter Herr Dr. Meier,"}},
                    SalutationCase{"mode 1 takes the word after van der",
                                   "",
                                   "0<br><br>1",
                                   "van der Berg\r\n",
                                   {"Sehr geehrte Frau,"},
                                   {"Sehr geehrte Frau van der Berg,"}},
                    SalutationCase{"mode 1 without a prefix takes the first word",
                                   "",
                                   "0<br><br>1",
                                   "Berg Anna\r\n",
                                   {"Hallo,"},
                                   {"Hallo Berg,"}},
                    SalutationCase{"mode 0 keeps the full name without Hr and commas",
                                   "",
                                   "0<br><br>0",
                                   "\"Hr. Meier, Hans\"\r\n",
                                   {"Sehr geehrter Herr,", "Guten Tag,"},
                                   {"Sehr geehrter Herr Meier Hans,", "Guten Tag Meier Hans,"}},
                    SalutationCase{"a name holding a phrase is taken as it is, once",
                                   "",
                                   "0<br><br>2",
                                   "Sehr  geehrter Herr Meier\r\n",
                                   {"Sehr geehrter Herr,", "Guten Tag,"},
                                   {"Sehr  geehrter Herr Meier,"}},
                    SalutationCase{"names only flag gives the name and a comma",
                                   "",
                                   "1<br><br>2",
                                   "Dr. Hans Meier\r\nEva Schulz\r\n",
                                   {"Sehr geehrter Herr,"},
                                   {"Dr. Hans Meier,", "Eva Schulz,"}},
                    SalutationCase{"listed captions give the name parts in list order",
                                   kPersonColumns,
                                   "0<br>NACHNAME\r\nvorname<br>0",
                                   "Eva,Meier,,\r\n,,0711 1,\r\nEva,Meier,,x@y\r\n",
                                   {"Liebe"},
                                   {"Liebe Meier Eva,"}},
                    SalutationCase{
                        "without phrases nothing is made", "", "0<br><br>0", "Meier\r\n", {}, {}}),
    testsupport::namedBy(&SalutationCase::name));

// A null phrase list is a valid argument and acts like an empty one: the answer is false, and the
// output list is still emptied.
TEST(SalutationLinesAbsent, WithoutThePhraseListNothingIsMade)
{
    records::TAdressExtraSetup setup = setupOf("", "");
    std::vector<std::string> lines{"old"};
    EXPECT_FALSE(office::BuildSalutationLines("Meier\r\n", &lines, nullptr, setup));
    EXPECT_TRUE(lines.empty());
}

// The grid of a form: the set-up's widths, then the widths file, fitted to the grid.
TEST(AdressDataGridShown, TakesWidthsFileFitsAndSetsOptions)
{
    // The temporary folder has no "widths" subfolder yet, so its presence after the first set-up
    // shows that SetupColumns made it.
    testsupport::TempDir dir;
    const std::string widthsFile = dir.file("widths/adress.grd");
    widgets::TDataGrid shown;
    shown.resize(420, 160);
    widgets::TGridOptions options = shown.Options();
    // Both options start out as the reverse of what is expected at the end. Without this, a set-up
    // that left the options alone could pass.
    options += widgets::TGridOption::goRowMoving;
    options -= widgets::TGridOption::goColSizing;
    shown.setOptions(options);
    shown.show();

    records::TAdressExtraSetup setup = setupOf(kPersonColumns, "");
    {
        TAdressDataGrid grid(&shown, setup);
        grid.SetupColumns(widthsFile);
        EXPECT_FALSE(grid.OwnsGrid());
        EXPECT_TRUE(core::DirectoryExistsEx(dir.file("widths"))) << "the file's folder is made";
        // No file yet: the set-up's widths, spread over the grid's width.
        const int fitted = shown.ColWidths(2);
        EXPECT_GT(fitted, shown.ColWidths(1)) << "the surname column is set up widest";
    }
    // Column 3 gets five times the width of its neighbours. The set-up text gives columns 2 and 3
    // the widths 90 and 70, so a ratio above 2 can only come from the file.
    core::SaveMemoryStreamToFile("1=40\r\n2=40\r\n3=200\r\n4=40\r\n", widthsFile);
    TAdressDataGrid grid(&shown, setup);
    grid.SetupColumns(widthsFile);

    // The indicator column is 15 wide although its set-up line says 0 and the file has no entry
    // for it.
    EXPECT_EQ(shown.ColWidths(0), 15);
    EXPECT_GT(shown.ColWidths(3), 2 * shown.ColWidths(2)) << "the file's widths count";
    int total = 0;
    // Each column takes its own width plus one grid line, so both are added up before comparing
    // with the room available.
    for (int c = 0; c < shown.ColCount(); ++c)
        total += shown.ColWidths(c) + shown.GridLineWidth();
    // Room for the vertical scroll bar is kept free even while it is hidden. A visible bar has
    // already made the viewport narrower, so its extent is subtracted only when it is not shown.
    const int client = shown.viewport()->width()
                       - (shown.verticalScrollBar()->isVisible()
                              ? 0
                              : shown.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The tolerance is one pixel for each column, 5 here, as whole pixel widths seldom add up to
    // the exact total.
    EXPECT_NEAR(total, client, shown.ColCount()) << "the columns fill the grid's width";
    EXPECT_TRUE(shown.Options().contains(widgets::TGridOption::goColSizing));
    EXPECT_FALSE(shown.Options().contains(widgets::TGridOption::goRowMoving));
    EXPECT_FALSE(shown.DataGridUpdating()) << "the update bracket is closed";

    auto &surname = shown.Columns().GetColumn(2);
    // The field name is the extra field's index as text, which ties a grid column to the field it
    // shows.
    EXPECT_EQ(surname.FieldName(), "2");
    EXPECT_EQ(surname.Title().GetCaption(), "Nachname");
    // Nachname has a 1 as the third value of its set-up line, while Vorname has a 0; only the
    // first of the two is expected in bold.
    EXPECT_TRUE(surname.GetFont().hasStyle(platform::fsBold));
    EXPECT_FALSE(shown.Columns().GetColumn(1).GetFont().hasStyle(platform::fsBold));
    EXPECT_EQ(surname.GetFont().Name(), "Tahoma");
    EXPECT_EQ(shown.Columns().GetColumn(0).FieldName(), "0");
    EXPECT_FALSE(surname.ButtonExists());
}

} // namespace
