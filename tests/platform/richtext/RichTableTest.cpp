#include "platform/richtext/RichTable.h"

#include "support/CaseNames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testsupport::namedBy;

// A 3 x 3 table holding "a" to "i", at the top level or in the second cell of a 1 x 2 table.
class TableFixture
{
public:
    explicit TableFixture(bool nested)
        : m_nested(nested)
    {
        RichDocument &doc = editor.richDocument();
        ItemWriter w(doc, DocumentPart{});
        w.addText("Vor", 0, 0, true);
        DocumentPart holder;
        if (nested) {
            QTextTable *outer = w.addTable(1, 2, TableProperties{}, 0);
            ItemWriter(doc, DocumentPart{outer, 0, 0}).addText("links", 0, 0, true);
            holder = DocumentPart{outer, 0, 1};
        }
        ItemWriter inner(doc, holder);
        if (nested)
            inner.addText("oben", 0, 0, true);
        table = inner.addTable(3, 3, TableProperties{}, 0);
        w.addText("Nach", 0, 0, true);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                ItemWriter(doc, DocumentPart{table, r, c})
                    .addText(QString(QChar(u'a' + 3 * r + c)), 0, 0, true);
        editor.clearUndo();
    }

    void caretIn(int row, int column)
    {
        QTextCursor c(&editor.richDocument().textDocument());
        c.setPosition(table->cellAt(row, column).firstPosition());
        editor.setTextCursor(c);
    }

    void selectBlock(int top, int left, int bottom, int right)
    {
        QTextCursor c(&editor.richDocument().textDocument());
        c.setPosition(table->cellAt(top, left).firstPosition());
        c.setPosition(table->cellAt(bottom, right).lastPosition(), QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }

    // Rows separated by "/", cells by " ": a cell's text ("_" when empty, paragraphs joined
    // by "+"; the engine joins the cells of one row of a merge by blanks) with its span when larger
    // than one, "." where a merged cell covers the grid; "no table" once the table item is gone.
    std::string dump()
    {
        // Undoing a deletion brings back a table object of its own.
        table = nullptr;
        DocumentPart holder;
        for (int level = 0; level < (m_nested ? 2 : 1); ++level) {
            QTextTable *found = nullptr;
            for (const RichItem &item : editor.richDocument().items(holder))
                if (item.StyleNo == rvsTable && !found)
                    found = item.Table;
            if (!found)
                return "no table";
            if (level == 0 && m_nested)
                holder = DocumentPart{found, 0, 1};
            else
                table = found;
        }
        std::string out;
        for (int r = 0; r < table->rows(); ++r) {
            if (r > 0)
                out += '/';
            for (int c = 0; c < table->columns(); ++c) {
                if (c > 0)
                    out += ' ';
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c) {
                    out += '.';
                    continue;
                }
                QTextCursor text(&editor.richDocument().textDocument());
                text.setPosition(cell.firstPosition());
                text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                QString t = text.selectedText();
                t.replace(QChar::ParagraphSeparator, u'+');
                out += t.isEmpty() ? std::string("_") : t.toStdString();
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    out += "[" + std::to_string(cell.rowSpan()) + "x"
                           + std::to_string(cell.columnSpan()) + "]";
            }
        }
        return out;
    }

    RichEditor editor;
    QPointer<QTextTable> table;

private:
    bool m_nested = false;
};

struct TableCase
{
    const char *name;
    std::function<void(TableFixture &)> prepare;
    std::function<bool(RichTable &)> operation;
    std::string after;
};

class RichTableOperation : public ::testing::TestWithParam<TableCase>
{
};

// Each operation gives the grid it should, as one undo step that gives the grid before it,
// at the top level and inside a table cell alike; a read-only editor refuses it.
TEST_P(RichTableOperation, ChangesTheGridAsOneUndoStep)
{
    const TableCase &op = GetParam();
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "top level");
        TableFixture f(nested);
        op.prepare(f);
        const std::string before = f.dump();
        RichTable table(f.editor, f.table);

        f.editor.setReadOnly(true);
        EXPECT_FALSE(op.operation(table));
        EXPECT_EQ(f.dump(), before);
        f.editor.setReadOnly(false);

        ASSERT_TRUE(op.operation(table));
        EXPECT_EQ(f.dump(), op.after);
        f.editor.undo();
        EXPECT_EQ(f.dump(), before);
        EXPECT_FALSE(f.editor.canUndo());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    RichTableOperation,
    ::testing::Values(TableCase{"ThreeRowsBelowTheLast",
                                [](TableFixture &f) { f.caretIn(2, 1); },
                                [](RichTable &t) { return t.insertRowsBelow(3); },
                                "a b c/d e f/g h i/_ _ _/_ _ _/_ _ _"},
                      TableCase{"ColumnLeftOfABlock",
                                [](TableFixture &f) { f.selectBlock(0, 1, 1, 2); },
                                [](RichTable &t) { return t.insertColumnsLeft(1); },
                                "a _ b c/d _ e f/g _ h i"},
                      TableCase{"DeletingEveryRowDeletesTheTable",
                                [](TableFixture &f) { f.selectBlock(0, 0, 2, 1); },
                                [](RichTable &t) { return t.deleteSelectedRows(); },
                                "no table"},
                      TableCase{"DeletingAColumn",
                                [](TableFixture &f) { f.caretIn(1, 1); },
                                [](RichTable &t) { return t.deleteSelectedColumns(); },
                                "a c/d f/g i"},
                      TableCase{"MergingABlock",
                                [](TableFixture &f) { f.selectBlock(0, 0, 1, 1); },
                                [](RichTable &t) { return t.mergeSelectedCells(true); },
                                "a b+d e[2x2] . c/. . f/g h i"},
                      TableCase{"MergingWholeRowsDropsTheEmptiedRow",
                                [](TableFixture &f) { f.selectBlock(1, 0, 2, 2); },
                                [](RichTable &t) { return t.mergeSelectedCells(true); },
                                "a b c/d e f+g h i[1x3] . ."},
                      TableCase{"SplittingACellIntoThreeColumns",
                                [](TableFixture &f) { f.caretIn(1, 1); },
                                [](RichTable &t) { return t.splitSelectedCellsVertically(3); },
                                "a b[1x3] . . c/d e _ _ f/g h[1x3] . . i"},
                      TableCase{"SplittingTheSplitCellsIntoTwoRows",
                                [](TableFixture &f) {
                                    f.caretIn(1, 1);
                                    RichTable(f.editor, f.table).splitSelectedCellsVertically(3);
                                    f.editor.clearUndo();
                                },
                                [](RichTable &t) { return t.splitSelectedCellsHorizontally(2); },
                                "a b[1x3] . . c/d[2x1] e _ _ f[2x1]/. _ _ _ ./g h[1x3] . . i"},
                      TableCase{"SplittingAMergedCellKeepsItsColumns",
                                [](TableFixture &f) {
                                    f.selectBlock(0, 0, 0, 1);
                                    RichTable(f.editor, f.table).mergeSelectedCells(true);
                                    f.editor.clearUndo();
                                },
                                [](RichTable &t) { return t.splitSelectedCellsVertically(2); },
                                "a b _ c/d e f/g h i"},
                      TableCase{"UnmergingGoesBackToTheGrid",
                                [](TableFixture &f) {
                                    f.caretIn(1, 1);
                                    RichTable(f.editor, f.table).splitSelectedCellsVertically(3);
                                    RichTable(f.editor, f.table).splitSelectedCellsHorizontally(2);
                                    f.editor.clearUndo();
                                    f.selectBlock(0, 0, 3, 4);
                                },
                                [](RichTable &t) { return t.unmergeSelectedCells(true, true); },
                                "a b _ _ c/d e _ _ f/_ _ _ _ _/g h _ _ i"},
                      // Rows and columns are one operation seen along either direction: each
                      // case above has its twin along the other one here.
                      TableCase{"TwoRowsAboveABlock",
                                [](TableFixture &f) { f.selectBlock(1, 0, 2, 1); },
                                [](RichTable &t) { return t.insertRowsAbove(2); },
                                "a b c/_ _ _/_ _ _/d e f/g h i"},
                      TableCase{"ColumnRightOfTheCaret",
                                [](TableFixture &f) { f.caretIn(0, 0); },
                                [](RichTable &t) { return t.insertColumnsRight(1); },
                                "a _ b c/d _ e f/g _ h i"},
                      TableCase{"DeletingARowThroughAMergedCell",
                                [](TableFixture &f) {
                                    f.selectBlock(0, 1, 2, 1);
                                    RichTable(f.editor, f.table).mergeSelectedCells(true);
                                    f.editor.clearUndo();
                                    f.caretIn(1, 0);
                                },
                                [](RichTable &t) { return t.deleteSelectedRows(); },
                                "a b+e+h[2x1] c/g . i"},
                      TableCase{"DeletingAColumnThroughAMergedCell",
                                [](TableFixture &f) {
                                    f.selectBlock(1, 0, 1, 2);
                                    RichTable(f.editor, f.table).mergeSelectedCells(true);
                                    f.editor.clearUndo();
                                    f.caretIn(0, 1);
                                },
                                [](RichTable &t) { return t.deleteSelectedColumns(); },
                                "a c/d e f[1x2] ./g i"},
                      TableCase{"MergingWholeColumnsDropsTheEmptiedColumn",
                                [](TableFixture &f) { f.selectBlock(0, 1, 2, 2); },
                                [](RichTable &t) { return t.mergeSelectedCells(true); },
                                "a b c+e f+h i[3x1]/d ./g ."},
                      TableCase{"SplittingACellIntoThreeRows",
                                [](TableFixture &f) { f.caretIn(1, 1); },
                                [](RichTable &t) { return t.splitSelectedCellsHorizontally(3); },
                                "a b c/d[3x1] e f[3x1]/. _ ./. _ ./g h i"},
                      TableCase{"SplittingTheSplitCellsIntoTwoColumns",
                                [](TableFixture &f) {
                                    f.caretIn(1, 1);
                                    RichTable(f.editor, f.table).splitSelectedCellsHorizontally(3);
                                    f.editor.clearUndo();
                                },
                                [](RichTable &t) { return t.splitSelectedCellsVertically(2); },
                                "a b[1x2] . c/d[3x1] e _ f[3x1]/. _ _ ./. _ _ ./g h[1x2] . i"},
                      TableCase{"SplittingAMergedCellKeepsItsRows",
                                [](TableFixture &f) {
                                    f.selectBlock(0, 0, 1, 0);
                                    RichTable(f.editor, f.table).mergeSelectedCells(true);
                                    f.editor.clearUndo();
                                },
                                [](RichTable &t) { return t.splitSelectedCellsHorizontally(2); },
                                "a+d b c/_ e f/g h i"}),
    namedBy(&TableCase::name));

// The bounds count the edited cell only when asked, widen to merged cells, and the table at
// the caret is the innermost one with the editor holding it.
TEST(RichTable, SelectionBoundsAndTheTableAtTheCaret)
{
    TableFixture f(true);
    RichTable table(f.editor, f.table);
    f.caretIn(2, 1);
    TableSelection b;
    EXPECT_FALSE(table.selectionBounds(false, b));
    ASSERT_TRUE(table.selectionBounds(true, b));
    EXPECT_EQ(b, (TableSelection{2, 1, 1, 1}));

    const RichTable::AtCaret at = RichTable::atCaret(f.editor);
    EXPECT_EQ(at.table, f.table);
    ASSERT_NE(at.holder, nullptr);
    EXPECT_TRUE(at.holder->part().isCell());
    EXPECT_EQ(at.itemNo, 1); // after "oben"
    EXPECT_EQ(RichTable::cellEditor(f.editor, f.table, 2, 1), &f.editor.caretEditor());
    EXPECT_EQ(RichTable::cellEditor(f.editor, f.table, 0, 0), nullptr);

    f.selectBlock(0, 0, 0, 1);
    ASSERT_TRUE(table.mergeSelectedCells(true));
    f.selectBlock(0, 1, 1, 1); // cuts the merged cell: widened to it
    ASSERT_TRUE(table.selectionBounds(false, b));
    EXPECT_EQ(b, (TableSelection{0, 0, 2, 2}));
    EXPECT_TRUE(table.selectionHasColumnSpan());
    EXPECT_FALSE(table.selectionHasRowSpan());
    EXPECT_TRUE(table.canMergeSelectedCells(false));
    table.selectRows(0, 3);
    EXPECT_FALSE(table.canMergeSelectedCells(false));
    EXPECT_TRUE(table.canMergeSelectedCells(true));
}

// Operations at the edges, in a one-cell table and with merged cells at the border leave a
// consistent grid and never crash.
TEST(RichTable, EdgesOneCellTablesAndMergedBordersAreSafe)
{
    const std::vector<std::function<bool(RichTable &)>> operations = {
        [](RichTable &t) { return t.splitSelectedCellsVertically(4); },
        [](RichTable &t) { return t.splitSelectedCellsHorizontally(3); },
        [](RichTable &t) { return t.mergeSelectedCells(true); },
        [](RichTable &t) { return t.unmergeSelectedCells(true, true); },
        [](RichTable &t) { return t.deleteEmptyRowsAndColumns(); },
        [](RichTable &t) { return t.insertColumnsRight(2); },
        [](RichTable &t) { return t.deleteSelectedColumns(); },
        [](RichTable &t) { return t.deleteSelectedRows(); },
    };
    const std::vector<std::function<void(TableFixture &)>> shapes = {
        [](TableFixture &f) { f.caretIn(2, 2); },
        [](TableFixture &f) { f.selectBlock(0, 0, 2, 2); },
        [](TableFixture &f) {
            f.selectBlock(0, 2, 2, 2);
            RichTable(f.editor, f.table).mergeSelectedCells(true);
        },
        [](TableFixture &f) {
            f.selectBlock(0, 0, 2, 2);
            RichTable(f.editor, f.table).mergeSelectedCells(true); // one cell left
            f.caretIn(0, 0);
        },
    };
    for (std::size_t s = 0; s < shapes.size(); ++s)
        for (std::size_t o = 0; o < operations.size(); ++o) {
            SCOPED_TRACE("shape " + std::to_string(s) + " operation " + std::to_string(o));
            TableFixture f(false);
            shapes[s](f);
            RichTable table(f.editor, f.table);
            operations[o](table);
            if (f.table) {
                // Every grid place belongs to a cell that lies inside the table.
                for (int r = 0; r < f.table->rows(); ++r)
                    for (int c = 0; c < f.table->columns(); ++c) {
                        const QTextTableCell cell = f.table->cellAt(r, c);
                        ASSERT_TRUE(cell.isValid());
                        EXPECT_LE(cell.row() + cell.rowSpan(), f.table->rows());
                        EXPECT_LE(cell.column() + cell.columnSpan(), f.table->columns());
                    }
            }
            while (f.editor.canUndo())
                f.editor.undo();
            EXPECT_EQ(f.dump(), "a b c/d e f/g h i");
        }
}

// A split selects the block of cells it made, found by its place in the grid: also when the
// corner cell is empty (a new cell after it takes its text position) and when the split is
// repeated on that selection, and a merge selects the merged cell where the emptied rows
// leave it.
TEST(RichTable, SplitsAndMergesSelectTheCellsTheyMade)
{
    struct Case
    {
        const char *name;
        std::function<void(TableFixture &)> prepare;
        std::vector<std::function<bool(RichTable &)>> operations;
        std::string after;
        TableSelection selected;
    };
    const auto mergedHeader = [](TableFixture &f) {
        f.selectBlock(0, 0, 0, 2);
        RichTable(f.editor, f.table).mergeSelectedCells(true);
    };
    const auto emptied = [](TableFixture &f) {
        QTextCursor c(&f.editor.richDocument().textDocument());
        c.setPosition(f.table->cellAt(1, 1).firstPosition());
        c.setPosition(f.table->cellAt(1, 1).lastPosition(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        f.caretIn(1, 1);
    };
    const auto columns
        = [](int n) { return [n](RichTable &t) { return t.splitSelectedCellsVertically(n); }; };
    const auto rows
        = [](int n) { return [n](RichTable &t) { return t.splitSelectedCellsHorizontally(n); }; };
    const Case cases[] = {
        {"merged header split twice",
         mergedHeader,
         {columns(2), columns(2)},
         "a b c _ _ _/d e f[1x2] ./g h i[1x2] .",
         {0, 0, 4, 1}},
        {"empty cell split twice",
         emptied,
         {columns(2), columns(2)},
         "a b[1x4] . . . c/d _ _ _ _ f/g h[1x4] . . . i",
         {1, 1, 4, 1}},
        {"empty cell split into rows twice",
         emptied,
         {rows(2), rows(2)},
         "a b c/d[4x1] _ f[4x1]/. _ ./. _ ./. _ ./g h i",
         {1, 1, 1, 4}},
        {"merged header split into columns, then rows",
         mergedHeader,
         {columns(3), rows(2)},
         "a b c _ _/_ _ _/d e f/g h i",
         {0, 0, 3, 2}},
        {"merge below a row in which no cell begins",
         [](TableFixture &f) {
             f.table->mergeCells(0, 0, 2, 3); // as an import may leave it: row 1 is empty
             f.selectBlock(2, 0, 2, 1);
         },
         {[](RichTable &t) { return t.mergeSelectedCells(true); }},
         "a b c+d e f[1x2] ./g h i", // the emptied row and column go
         {1, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(false);
        c.prepare(f);
        RichTable table(f.editor, f.table);
        for (const auto &operation : c.operations)
            ASSERT_TRUE(operation(table));
        TableSelection selected;
        ASSERT_TRUE(table.selectionBounds(true, selected));
        EXPECT_EQ(f.dump(), c.after);
        EXPECT_EQ(selected, c.selected) << selected.TopRow << "," << selected.LeftColumn << " "
                                        << selected.ColumnSpan << "x" << selected.RowSpan;
    }
}

// Cell and table attributes reach the engine's formats, each as one undo step.
TEST(RichTable, AttributesChangeTheCellsAndTheTable)
{
    TableFixture f(false);
    RichTable table(f.editor, f.table);
    RichDocument &doc = f.editor.richDocument();

    ASSERT_TRUE(table.changeCell(1, 1, [](CellProperties &p) {
        p.VAlign = CellVAlign::Bottom;
        p.VisibleBorders.Left = false;
        p.Color = clYellow;
    }));
    QTextTableCellFormat cell = f.table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_EQ(cell.verticalAlignment(), QTextCharFormat::AlignBottom);
    EXPECT_EQ(cell.leftBorder(), 0);
    EXPECT_GT(cell.topBorder(), 0);
    EXPECT_EQ(doc.cellProperties(f.table, 1, 1).Color, clYellow);

    ASSERT_TRUE(table.setCellBestWidth(0, 2, -40));
    ASSERT_TRUE(table.setBestWidth(300));
    const QTextTableFormat format = f.table->format();
    ASSERT_EQ(format.columnWidthConstraints().size(), 3);
    EXPECT_EQ(format.columnWidthConstraints()[2], QTextLength(QTextLength::PercentageLength, 40));
    EXPECT_EQ(format.columnWidthConstraints()[0].type(), QTextLength::VariableLength);
    EXPECT_EQ(format.width(), QTextLength(QTextLength::FixedLength, 300));

    EXPECT_FALSE(table.changeCell(5, 5, [](CellProperties &) {}));
    f.editor.undo();
    f.editor.undo();
    EXPECT_TRUE(f.table->format().columnWidthConstraints().isEmpty());
    f.editor.undo();
    EXPECT_EQ(doc.cellProperties(f.table, 1, 1), CellProperties{});
    EXPECT_FALSE(f.editor.canUndo());
}

// A table of a width of its own shares it among columns of fixed widths in their proportions
// (the engine would widen it to their sum, past the paper's edge); a table of automatic width
// keeps them fixed.
TEST(RichTable, ATableOfItsOwnWidthSharesItAmongItsFixedColumns)
{
    const struct
    {
        const char *name;
        int tableWidth;
        QList<QTextLength> columns;
    } cases[] = {
        {"100 %",
         -100,
         {QTextLength(QTextLength::PercentageLength, 12.5),
          QTextLength(QTextLength::PercentageLength, 37.5),
          QTextLength(QTextLength::PercentageLength, 50)}},
        {"400 pixels",
         400,
         {QTextLength(QTextLength::PercentageLength, 12.5),
          QTextLength(QTextLength::PercentageLength, 37.5),
          QTextLength(QTextLength::PercentageLength, 50)}},
        {"automatic",
         0,
         {QTextLength(QTextLength::FixedLength, 100),
          QTextLength(QTextLength::FixedLength, 300),
          QTextLength(QTextLength::FixedLength, 400)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(false);
        RichTable table(f.editor, f.table);
        ASSERT_TRUE(table.setBestWidth(c.tableWidth));
        ASSERT_TRUE(table.setCellBestWidths({100, 300, 400, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(f.table->format().columnWidthConstraints(), c.columns);
        // The cells keep their own widths.
        EXPECT_EQ(f.editor.richDocument().cellProperties(f.table, 0, 1).BestWidth, 300);
    }
}

// All best widths at once: each main cell takes its own place's width (a merged cell the one
// of its first place), the columns follow the first single-column cell with a width, and the
// whole change is one undo step; a list that does not fit the grid changes nothing.
TEST(RichTable, BestWidthsOfAllCellsAtOnce)
{
    TableFixture f(false);
    f.selectBlock(0, 0, 0, 1);
    ASSERT_TRUE(RichTable(f.editor, f.table).mergeSelectedCells(true));
    ASSERT_TRUE(RichTable(f.editor, f.table).changeCell(2, 2, [](CellProperties &p) {
        p.Color = clYellow;
    }));
    f.editor.clearUndo();
    RichTable table(f.editor, f.table);
    RichDocument &doc = f.editor.richDocument();

    EXPECT_FALSE(table.setCellBestWidths({10, 20, 30}));
    EXPECT_FALSE(f.editor.canUndo());

    // Row 0: the merged cell takes 11 (12 is a covered place), column 2 gets 13 first; row 1
    // gives column 0 its width (21) and column 1 a percentage (-50).
    ASSERT_TRUE(table.setCellBestWidths({11, 12, 13, 21, -50, 0, 31, 32, 33}));
    EXPECT_EQ(doc.cellProperties(f.table, 0, 0).BestWidth, 11);
    EXPECT_EQ(doc.cellProperties(f.table, 0, 2).BestWidth, 13);
    EXPECT_EQ(doc.cellProperties(f.table, 1, 1).BestWidth, -50);
    EXPECT_EQ(doc.cellProperties(f.table, 1, 2).BestWidth, 0);
    EXPECT_EQ(doc.cellProperties(f.table, 2, 2).BestWidth, 33);
    // The other looks of a cell stay.
    EXPECT_EQ(doc.cellProperties(f.table, 2, 2).Color, clYellow);
    const QList<QTextLength> widths = f.table->format().columnWidthConstraints();
    const QList<QTextLength> expected = {QTextLength(QTextLength::FixedLength, 21),
                                         QTextLength(QTextLength::PercentageLength, 50),
                                         QTextLength(QTextLength::FixedLength, 13)};
    EXPECT_EQ(widths, expected);

    f.editor.undo();
    EXPECT_FALSE(f.editor.canUndo());
    EXPECT_TRUE(f.table->format().columnWidthConstraints().isEmpty());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(doc.cellProperties(f.table, r, c).BestWidth, 0) << r << "," << c;
    EXPECT_EQ(doc.cellProperties(f.table, 2, 2).Color, clYellow);

    f.editor.setReadOnly(true);
    EXPECT_FALSE(table.setCellBestWidths(std::vector<int>(9, 40)));
    EXPECT_FALSE(f.editor.canUndo());
}

// Where the caret is: "row,column" of its cell in the fixture's table, "outside" elsewhere.
std::string caretCell(TableFixture &f)
{
    const QTextCursor caret = f.editor.textCursor();
    if (caret.currentTable() != f.table)
        return "outside";
    const QTextTableCell cell = f.table->cellAt(caret.position());
    return std::to_string(cell.row()) + "," + std::to_string(cell.column());
}

void press(RichEditor &editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Tab ? "\t" : "");
    QApplication::sendEvent(&editor, &event);
}

// Tab and Shift+Tab walk the cells in reading order, merged cells once; Tab in the last cell
// adds a row (one undo step) and Shift+Tab in the first stays; Ctrl+Tab types a tab. The same
// inside a table nested in a cell, where only the inner table is walked.
TEST(RichTable, TabAndShiftTabMoveBetweenCells)
{
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "top level");
        TableFixture f(nested);
        f.table->mergeCells(1, 0, 1, 2);
        f.editor.clearUndo();
        f.caretIn(0, 0);
        std::vector<std::string> walked;
        for (int i = 0; i < 7; ++i) {
            press(f.editor, Qt::Key_Tab);
            walked.push_back(caretCell(f));
        }
        EXPECT_EQ(walked,
                  (std::vector<std::string>{"0,1", "0,2", "1,0", "1,2", "2,0", "2,1", "2,2"}));
        EXPECT_EQ(f.dump(), "a b c/d e[1x2] . f/g h i");

        press(f.editor, Qt::Key_Tab);
        EXPECT_EQ(caretCell(f), "3,0");
        EXPECT_EQ(f.dump(), "a b c/d e[1x2] . f/g h i/_ _ _");

        walked.clear();
        for (int i = 0; i < 3; ++i) {
            press(f.editor, Qt::Key_Backtab, Qt::ShiftModifier);
            walked.push_back(caretCell(f));
        }
        EXPECT_EQ(walked, (std::vector<std::string>{"2,2", "2,1", "2,0"}));
        f.caretIn(1, 0);
        press(f.editor, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(caretCell(f), "0,2");
        f.caretIn(0, 0);
        press(f.editor, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(caretCell(f), "0,0");

        press(f.editor, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(caretCell(f), "0,0");
        EXPECT_EQ(f.dump(), "\ta b c/d e[1x2] . f/g h i/_ _ _");

        f.editor.undo();
        f.editor.undo();
        EXPECT_EQ(f.dump(), "a b c/d e[1x2] . f/g h i");
        EXPECT_FALSE(f.editor.canUndo());
    }
}

// Outside a table Tab still types a tab; after inserting a table the caret is in its first
// cell.
TEST(RichTable, TabOutsideATableAndTheCaretAfterInsertingOne)
{
    RichEditor editor;
    ItemWriter(editor.richDocument(), DocumentPart{}).addText("Text", 0, 0, true);
    editor.caretToEnd();
    press(editor, Qt::Key_Tab);
    EXPECT_EQ(editor.toPlainText(), "Text\t");

    QTextTable *table = editor.insertTableItem(2, 3, TableProperties{}, {});
    ASSERT_NE(table, nullptr);
    const QTextCursor caret = editor.textCursor();
    ASSERT_EQ(caret.currentTable(), table);
    EXPECT_EQ(table->cellAt(caret.position()).row(), 0);
    EXPECT_EQ(table->cellAt(caret.position()).column(), 0);
}

} // namespace
