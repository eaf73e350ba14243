// Cell storage, views, sparse lists and long texts of the string grid.
#include "controls/stringgrid/T_StringGrid.h"
#include "support/CaseNames.h"
#include "support/RecordingCanvas.h"
#include "support/WidgetEvents.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace widgets;
using testsupport::namedBy;

namespace {

TEST(StringGridCells, ColumnMinusOneIsEmptyForEveryRow)
{
    T_StringGrid grid;
    grid.SetCellText(0, 1, "a");
    // A write to column -1 is dropped without an error, unlike one to -5, which raises.
    grid.SetCellText(-1, 1, "ignored");
    // Row 1000 lies far beyond the five rows: the answer for this column does not depend on the
    // row.
    for (int row : {0, 1, 4, 1000})
        EXPECT_EQ(grid.GetCellText(-1, row), "") << row;
}

TEST(StringGridCells, LongTextIsEmptyWithoutALongText)
{
    T_StringGrid grid;
    // Long texts hang on column 0 as objects. An ordinary text there must not be taken for one,
    // and reading column -2 must not create one, which the count of 0 confirms.
    grid.SetCellText(0, 2, "x");
    EXPECT_EQ(grid.GetCellText(-2, 2), "");
    EXPECT_EQ(grid.GetCellText(-2, 3), "");
    EXPECT_EQ(grid.LongTextCount(), 0);
}

TEST(StringGridCells, WrittenTextsReadBackAndUnwrittenOnesAreEmpty)
{
    T_StringGrid grid;
    grid.SetCellText(1,
                     1,
                     "Stra\xDF"
                     "e");
    grid.SetCellText(4, 3, "M\xFCller");
    EXPECT_EQ(grid.GetCellText(1, 1),
              "Stra\xDF"
              "e");
    EXPECT_EQ(grid.GetCellText(4, 3), "M\xFCller");
    EXPECT_EQ(grid.GetCellText(2, 1), "");
    EXPECT_EQ(grid.GetCellText(1, 2), "");
    // An empty text without an object frees the cell again.
    grid.SetCellText(4, 3, "");
    // The row's list still exists here; only its item is gone, so the list counts 0.
    EXPECT_EQ(grid.RowCells(3)->Count(), 0);
}

TEST(StringGridCells, CellsFarOutsideTheCountsCanBeWrittenAndRead)
{
    T_StringGrid grid;
    // The counts do not limit the storage. Such a cell can be used without the grid growing, and
    // its neighbour stays empty.
    grid.SetCellText(70000, 900000, "far");
    EXPECT_EQ(grid.GetCellText(70000, 900000), "far");
    EXPECT_EQ(grid.GetCellText(69999, 900000), "");
    EXPECT_EQ(grid.RowCount(), 5);
}

TEST(StringGridCells, NegativeIndexesRaiseTheListErrorWithTheIndex)
{
    T_StringGrid grid;
    try {
        // Columns -1 and -2 have meanings of their own, so -5 is used to reach the index check.
        // The message carries the rejected index; a negative row is refused in the same way below.
        grid.SetCellText(-5, 1, "x");
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Der Index der Liste \xFC"
                  "berschreitet das Maximum (-5)");
    }
    try {
        (void)grid.GetCellText(0, -3);
        FAIL() << "no error";
    } catch (const EListError &e) {
        EXPECT_NE(std::string(e.what()).find("(-3)"), std::string::npos);
    }
}

// Has no content of its own; the tests only compare its address.
class TestObject final : public TObject
{
};

TEST(StringGridCells, ObjectsAreKeptBesideTheText)
{
    T_StringGrid grid;
    TestObject object;
    grid.SetCellObject(2, 2, &object);
    EXPECT_EQ(grid.GetCellObject(2, 2), &object);
    EXPECT_EQ(grid.GetCellText(2, 2), "");
    grid.SetCellText(2, 2, "t");
    grid.SetCellText(2, 2, "");
    // The item stays while it holds the object.
    EXPECT_EQ(grid.GetCellObject(2, 2), &object);
    grid.SetCellObject(2, 2, nullptr);
    EXPECT_EQ(grid.GetCellObject(2, 2), nullptr);
}

// A string grid that records the writes and editor requests it gets.
class RecordingGrid final : public T_StringGrid
{
public:
    int writes = 0;
    int editorRequests = 0;
    // Counts first and then lets the base class store the text, so the grid behaves as usual while
    // it is watched.
    void SetCellText(int col, int row, const std::string &value) override
    {
        ++writes;
        T_StringGrid::SetCellText(col, row, value);
    }
    void SelectEditor(bool secondLine, QWidget *&editor, bool &accepted) override
    {
        ++editorRequests;
        T_StringGrid::SelectEditor(secondLine, editor, accepted);
    }
};

TEST(StringGridEditText, TheSameTextFromTheEditorIsNotWrittenAndReportsEqual)
{
    RecordingGrid grid;
    grid.SetCellText(2, 2, "Hamburg");
    // The preparing write went through the same override and must not be counted.
    grid.writes = 0;
    // The result says whether the text was already there: true for the equal "Hamburg", with no
    // write, and false for "Bremen", which is written once.
    EXPECT_TRUE(grid.SetEditText(0, 2, 2, "Hamburg"));
    EXPECT_EQ(grid.writes, 0);
    EXPECT_FALSE(grid.SetEditText(0, 2, 2, "Bremen"));
    EXPECT_EQ(grid.writes, 1);
    EXPECT_EQ(grid.GetCellText(2, 2), "Bremen");
    // Each call must give back its lock, also the one that returned early without writing.
    EXPECT_EQ(grid.EditUpdateLock(), 0);
}

TEST(StringGridEditText, TheSecondLineReadsAndWritesTheLongText)
{
    RecordingGrid grid;
    // Long texts are only stored while the second line is in use, so this has to precede the first
    // write to column -2.
    grid.setUseSecondLine(true);
    grid.SetCellText(-2, 3, "lang");
    grid.SetCellText(1, 3, "kurz");
    EXPECT_EQ(grid.GetEditText(1, 1, 3), "lang");
    EXPECT_EQ(grid.GetEditText(0, 1, 3), "kurz");
    grid.writes = 0;
    EXPECT_TRUE(grid.SetEditText(1, 1, 3, "lang"));
    EXPECT_FALSE(grid.SetEditText(1, 1, 3, "neu"));
    EXPECT_EQ(grid.writes, 1);
    EXPECT_EQ(grid.GetCellText(-2, 3), "neu");
}

TEST(StringGridEditText, EventsSeeAndChangeTheEditorText)
{
    T_StringGrid grid;
    grid.SetCellText(1, 1, "a");
    // The handler gets the text by reference on its way to the editor, so "a" arrives there as
    // "a!".
    grid.OnGetEditText = [](T_CustomGrid &, int, int, std::string &value) { value += "!"; };
    std::string seen;
    grid.OnSetEditText
        = [&seen](T_CustomGrid &, int, int, const std::string &value) { seen = value; };
    EXPECT_EQ(grid.GetEditText(0, 1, 1), "a!");
    grid.SetEditText(0, 1, 1, "b");
    EXPECT_EQ(seen, "b");
}

TEST(StringGridEditText, CodeWritingTheCurrentCellAsksForTheEditorAgainTheEditorDoesNot)
{
    RecordingGrid grid;
    ASSERT_TRUE(testsupport::showActive(&grid));
    grid.MoveCurrentCell(0, 2, 2, true, true);
    // Showing the grid and moving the current cell may have asked for the editor already; only
    // requests from here on matter.
    grid.editorRequests = 0;
    grid.SetCellText(2, 2, "from code");
    // Code that changes the current cell makes an open editor outdated, so it is requested again.
    // A write to cell 3/2 leaves the number at 1.
    EXPECT_EQ(grid.editorRequests, 1);
    grid.SetCellText(3, 2, "another cell");
    EXPECT_EQ(grid.editorRequests, 1);
    grid.SetEditText(0, 2, 2, "from the editor");
    // A text coming from the editor must not request the editor again, although it ends in the
    // same current cell.
    EXPECT_EQ(grid.editorRequests, 1);
    EXPECT_EQ(grid.GetCellText(2, 2), "from the editor");
}

TEST(StringGridViews, AddFillsTheFirstEmptyPositionAndGivesMinusOneWhenFull)
{
    T_StringGrid grid;
    T_StringGridStrings &row = grid.RowStrings(1);
    // The view is taken before these writes and still sees them, because it reads the grid instead
    // of holding a copy. With 0 and 2 filled, the free positions are 1, 3 and 4, so the fourth Add
    // finds none.
    grid.SetCellText(0, 1, "x");
    grid.SetCellText(2, 1, "y");
    EXPECT_EQ(row.Add("a"), 1);
    EXPECT_EQ(row.Add("b"), 3);
    EXPECT_EQ(row.Add("c"), 4);
    EXPECT_EQ(row.Add("d"), -1);
    EXPECT_EQ(grid.GetCellText(3, 1), "b");
    // Count is the size of the row or column in the grid, not the number of filled cells.
    EXPECT_EQ(row.Count(), grid.ColCount());
    EXPECT_EQ(grid.ColStrings(2).Count(), grid.RowCount());
    EXPECT_EQ(grid.ColStrings(2).Get(1), "y");
}

TEST(StringGridViews, InsertAndDeleteRaise)
{
    T_StringGrid grid;
    const std::string text = "Es k\xF6nnen keine Zeilen des 'Grids' gel\xF6scht oder eingef\xFCgt "
                             "werden";
    try {
        // A view has exactly as many positions as the grid has columns or rows, so neither kind of
        // view can insert or delete a line.
        grid.RowStrings(1).Insert(0, "x");
        FAIL() << "no error";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
    EXPECT_THROW(grid.ColStrings(1).Delete(0), EInvalidGridOperation);
}

TEST(StringGridViews, AssignCopiesThePositionsBothHaveInOneRepaint)
{
    T_StringGrid grid;
    TestObject object;
    grid.setColCount(3);
    grid.setRowCount(8);
    for (int col = 0; col < 3; ++col)
        grid.SetCellText(col, 6, "c" + std::to_string(col));
    grid.SetCellObject(1, 6, &object);
    int writesWhileUpdating = 0;
    // Set after the cells were filled, so it counts only the writes of Assign, and of those only
    // the ones made while the grid holds back its repaints.
    grid.OnAfterCellWrite = [&](T_CustomGrid &, int, int, const std::string &) {
        writesWhileUpdating += static_cast<T_StringGrid &>(grid).Updating() ? 1 : 0;
    };
    // Three columns give three writes, all inside one update. Afterwards the update must be closed
    // and no repaint left waiting.
    grid.RowStrings(5).Assign(grid.RowStrings(6));
    EXPECT_EQ(grid.GetCellText(0, 5), "c0");
    EXPECT_EQ(grid.GetCellText(2, 5), "c2");
    EXPECT_EQ(grid.GetCellObject(1, 5), &object);
    EXPECT_EQ(writesWhileUpdating, 3);
    EXPECT_FALSE(grid.Updating());
    EXPECT_FALSE(grid.RepaintPending());
}

// A long-text data class that logs what happens to its objects.
struct DataLog
{
    // All data objects of a test write to this one list, so it shows the order between different
    // objects too.
    std::vector<std::string> events;
};

class CountingData final : public TCustomL2Data
{
public:
    explicit CountingData(DataLog &log)
        : m_log(log)
    {}
    // The destructor and DeleteTemp both leave an entry, which makes their order visible. The log
    // is held by reference and must outlive the grid that owns these objects.
    ~CountingData() override { m_log.events.push_back("freed"); }
    void DeleteTemp() override { m_log.events.push_back("DeleteTemp"); }

private:
    DataLog &m_log;
};

TEST(StringGridLongTexts, ClearingAColumnViewFreesTheLongTextsAfterDeleteTemp)
{
    DataLog log;
    T_StringGrid grid;
    // The grid calls this factory for the data of its long texts. The log is declared before the
    // grid and therefore destroyed after it.
    grid.L2DataClass = [&log] { return std::make_unique<CountingData>(log); };
    grid.setUseSecondLine(true);
    grid.SetCellText(-2, 1, "eins");
    grid.SetCellText(-2, 3, "drei");
    grid.SetCellText(0, 3, "Pos");
    ASSERT_EQ(grid.LongTextCount(), 2);
    // Long texts are the objects of column 0, so clearing that column frees them along with its
    // ordinary texts. Each object gets DeleteTemp right before it is freed, which gives two
    // complete pairs in the log.
    grid.ColStrings(0).Clear();
    EXPECT_EQ(grid.LongTextCount(), 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"DeleteTemp", "freed", "DeleteTemp", "freed"}));
    EXPECT_EQ(grid.GetCellObject(0, 1), nullptr);
    EXPECT_EQ(grid.GetCellText(0, 3), "");
    EXPECT_EQ(grid.GetCellText(-2, 3), "");
}

TEST(StringGridLongTexts, DestroyingTheGridRunsDeleteTempOfEveryLongText)
{
    DataLog log;
    {
        // The inner block ends the life of the grid before the log is read.
        T_StringGrid grid;
        grid.L2DataClass = [&log] { return std::make_unique<CountingData>(log); };
        // Asking for the object creates it when the row has none, so no text has to be written
        // first.
        grid.GetLongTextObject(1);
        grid.GetLongTextObject(2);
    }
    // Destroying the grid runs in two passes, unlike Clear: first DeleteTemp for every long text,
    // then the freeing.
    EXPECT_EQ(log.events, (std::vector<std::string>{"DeleteTemp", "DeleteTemp", "freed", "freed"}));
}

TEST(StringGridLongTexts, TextReadsBackWithoutItsLastLineBreak)
{
    T_StringGrid grid;
    grid.setUseSecondLine(true);
    // The text is stored as lines. Reading joins them with \r\n and leaves out the break after the
    // last one, so "x\ny" comes back as "x\r\ny".
    grid.SetCellText(-2, 2, "a\r\nb\r\n");
    EXPECT_EQ(grid.GetCellText(-2, 2), "a\r\nb");
    grid.SetCellText(-2, 2, "x\ny");
    EXPECT_EQ(grid.GetCellText(-2, 2), "x\r\ny");
    EXPECT_EQ(grid.GetLongTextObject(2).Lines().size(), 2u);
}

TEST(StringGridLongTexts, WithoutTheSecondLineNothingIsStoredAndTheRowShrinks)
{
    T_StringGrid grid;
    grid.setDefaultRowHeight(24);
    grid.setRowHeights(2, 80);
    // The second line is not in use here, so the text is dropped and the row falls back from 80 to
    // the default of 24.
    grid.SetCellText(-2, 2, "x");
    EXPECT_EQ(grid.GetCellText(-2, 2), "");
    EXPECT_EQ(grid.RowHeights(2), 24);
}

TEST(StringGridLongTexts, AnEmptyTextShrinksTheRowAnotherKeepsIt)
{
    T_StringGrid grid;
    grid.setUseSecondLine(true);
    grid.setRowHeights(2, 80);
    grid.SetCellText(-2, 2, "x");
    EXPECT_EQ(grid.RowHeights(2), 80);
    // Only the empty text resets the height; "x" before it left the row at 80.
    grid.SetCellText(-2, 2, "");
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
}

TEST(StringGridLongTexts, SecondLineDoublesEveryRowButTheFirst)
{
    T_StringGrid grid;
    grid.setDefaultRowHeight(24);
    // Row 0 keeps the plain default height; the rows below it get 2 * 24 = 48. Switching back
    // returns them to 24.
    grid.setSecondLine(true);
    EXPECT_EQ(grid.RowHeights(0), 24);
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.RowHeights(row), 48) << row;
    grid.setSecondLine(false);
    EXPECT_EQ(grid.RowHeights(3), 24);
}

TEST(StringGridLongTexts, AnotherObjectInColumnZeroIsAnInvalidCast)
{
    T_StringGrid grid;
    grid.setUseSecondLine(true);
    TestObject object;
    // The place in column 0 where a long text belongs is taken by an object of another class.
    // Writing, fetching and reading the long text must then all raise and leave that object where
    // it is.
    grid.SetCellObject(0, 1, &object);
    EXPECT_THROW(grid.SetCellText(-2, 1, "x"), EInvalidCast);
    EXPECT_THROW(grid.GetLongTextObject(1), EInvalidCast);
    EXPECT_THROW((void)grid.GetCellText(-2, 1), EInvalidCast);
    EXPECT_EQ(grid.GetCellObject(0, 1), &object);
}

TEST(StringGridLongTexts, ObjectsCopyLinesAndData)
{
    T_StringGrid grid;
    grid.setUseSecondLine(true);
    grid.SetCellText(-2, 1, "erste\r\nzweite");
    // This object is not put into a cell of the grid; it only receives the contents of the one in
    // row 1.
    TLongTextObject2 copy(&grid, nullptr);
    copy.Assign(grid.GetLongTextObject(1));
    // Text gives every line its break, the last one included, whereas reading the cell leaves the
    // last one out.
    EXPECT_EQ(copy.Text(), "erste\r\nzweite\r\n");
    EXPECT_FALSE(copy.Data().HasData());
}

// cols is set before the first write, and quantum is the section size expected for the list of
// that row.
struct QuantumCase
{
    std::string name;
    int cols;
    SparseQuantum quantum;
};

class StringGridSections : public ::testing::TestWithParam<QuantumCase>
{
};

TEST_P(StringGridSections, AreChosenByTheColumnCount)
{
    T_StringGrid grid;
    grid.setColCount(GetParam().cols);
    // The first write creates the row's list, which takes its section size from the column count
    // at that moment. At 512 columns it is still Small, at 600 it is Large.
    grid.SetCellText(3, 1, "x");
    ASSERT_NE(grid.RowCells(1), nullptr);
    EXPECT_EQ(grid.RowCells(1)->Quantum(), GetParam().quantum);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         StringGridSections,
                         ::testing::Values(QuantumCase{"600 columns", 600, SparseQuantum::Large},
                                           QuantumCase{"512 columns", 512, SparseQuantum::Small},
                                           QuantumCase{"5 columns", 5, SparseQuantum::Small}),
                         namedBy(&QuantumCase::name));

TEST(StringGridMoves, DeletingARowMovesTheRowsBelowUp)
{
    T_StringGrid grid;
    std::vector<std::pair<int, int>> moves;
    grid.OnRowMoved = [&moves](T_CustomGrid &, int from, int to) { moves.emplace_back(from, to); };
    for (int row = 1; row < 5; ++row)
        grid.SetCellText(1, row, "r" + std::to_string(row));
    // The height belongs to the row that is deleted. Afterwards the old row 3 stands at 2 and must
    // bring its own default height, not inherit the 60.
    grid.setRowHeights(2, 60);
    grid.DeleteRow(2);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetCellText(1, 2), "r3");
    EXPECT_EQ(grid.GetCellText(1, 3), "r4");
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
    // Deleting is reported as a single move of row 2 to the last place, 4; the count then drops to
    // 4 and cuts it off.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 4}}));
}

TEST(StringGridDrawing, CellTextsAreDrawnInsideTheirCellsAndTheEventFollows)
{
    T_StringGrid grid;
    grid.resize(400, 200);
    grid.SetCellText(2, 1, "K\xF6ln");
    grid.SetCellText(1, 0, "Ort");
    std::vector<std::pair<int, int>> drawn;
    grid.OnDrawCell
        = [&drawn](T_CustomGrid &, int col, int row, const platform::Rect &, GridDrawState) {
              drawn.emplace_back(col, row);
          };
    ASSERT_TRUE(testsupport::showActive(&grid));
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    // The canvas paints into the image and notes each text with its position, so no pixels have to
    // be compared.
    testsupport::RecordingCanvas canvas(&painter);
    grid.PaintTo(canvas);
    const platform::Rect cell = grid.CellRect(2, 1);
    const auto it = std::find(canvas.painted.begin(), canvas.painted.end(), QString("K\u00f6ln"));
    ASSERT_NE(it, canvas.painted.end());
    // painted and paintedAt run in parallel, so the index of the text found also gives its
    // position.
    const QPoint at = canvas.paintedAt[static_cast<std::size_t>(it - canvas.painted.begin())];
    // The text starts 2 pixels inside the left edge of its cell.
    EXPECT_EQ(at.x(), cell.Left + 2);
    EXPECT_GE(at.y(), cell.Top);
    EXPECT_LT(at.y(), cell.Bottom);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(2, 1)), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(1, 0)), drawn.end());
    // Without default drawing only the event draws.
    grid.setDefaultDrawing(false);
    // Forgets the texts of the first painting; otherwise the old entry would still be found.
    canvas.painted.clear();
    grid.PaintTo(canvas);
    EXPECT_EQ(std::find(canvas.painted.begin(), canvas.painted.end(), QString("K\u00f6ln")),
              canvas.painted.end());
}

TEST(SparseList, InsertDeleteAndMoveShiftTheEntries)
{
    T_SparseList<std::string> list(SparseQuantum::Small);
    list.Put(0, std::make_unique<std::string>("a"));
    // Count is the last index plus one, 21 here, although only two positions are filled.
    list.Put(20, std::make_unique<std::string>("b"));
    EXPECT_EQ(list.Count(), 21);
    // Inserting at 5 pushes everything from there up by one: "b" goes from 20 to 21.
    list.Insert(5, std::make_unique<std::string>("c"));
    EXPECT_EQ(*list.Get(21), "b");
    EXPECT_EQ(*list.Get(5), "c");
    EXPECT_EQ(list.Count(), 22);
    // Deleting position 0 pulls the rest down: "c" goes from 5 to 4 and "b" from 21 to 20.
    list.Delete(0);
    EXPECT_EQ(*list.Get(4), "c");
    EXPECT_EQ(*list.Get(20), "b");
    EXPECT_EQ(list.Count(), 21);
    // "b" is taken out at 20 and put in at 0, which pushes "c" from 4 back to 5. The count stays
    // 21, even though 5 is now the highest filled position.
    list.Move(20, 0);
    EXPECT_EQ(*list.Get(0), "b");
    EXPECT_EQ(*list.Get(5), "c");
    list.Delete(500); // outside: ignored
    EXPECT_EQ(list.Count(), 21);
    std::vector<int> seen;
    // Only filled positions are visited, in rising order; with 0 returned each time, the walk goes
    // on to the last one.
    list.ForAll([&seen](int index, std::string &) {
        seen.push_back(index);
        return 0;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));
    EXPECT_THROW(list.Insert(-1, nullptr), EListError);
}

TEST(SparseList, ReadsAfterWritesNeverSeeAStaleCache)
{
    T_SparseList<std::string> list(SparseQuantum::Large);
    // Reading the empty position before it is written matters: a remembered miss would hide the
    // new entry in the next read.
    EXPECT_EQ(list.Get(300), nullptr);
    list.Put(300, std::make_unique<std::string>("x"));
    ASSERT_NE(list.Get(300), nullptr);
    // Putting nullptr removes the entry. The read before it could have left a pointer to the freed
    // string behind, so the next read must find nothing.
    list.Put(300, nullptr);
    EXPECT_EQ(list.Get(300), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
