#include "TableCommandFixture.h"

#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/TfrmRVSplit.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextTable>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace office;
using editortest::TableCommandTest;

namespace {

// LibreOffice's letter with a table of three columns whose header row is one cell over all
// three ("Lieferung"), then "Menge Artikel Preis" and "2 Karton 4,50".
std::string letterRtf()
{
    std::ifstream in(TARVO_TEST_DATA_DIR "editor/letter_merged_header.rtf", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One command as the user gives it: where the caret (or the selected block) is, the command,
// and for "Zellen teilen" what the dialog is given before OK.
struct Step
{
    enum class Where { Header, HeaderRow, Body, BodyColumn, Kept };
    Where where;
    std::function<std::unique_ptr<TrvActionTableCell>()> command;
    int splitColumns = 0; // "Zellen teilen": 0 for another command
    int splitRows = 1;
    bool mergeFirst = false;
};

struct MergedCase
{
    const char *name;
    std::vector<Step> steps;
};

std::unique_ptr<TrvActionTableCell> splitCells()
{
    return std::make_unique<TrvActionTableSplitCells>();
}

template<typename Command>
std::unique_ptr<TrvActionTableCell> make()
{
    return std::make_unique<Command>();
}

using W = Step::Where;

class MergedTableCommands : public TableCommandTest,
                            public ::testing::WithParamInterface<MergedCase>
{
protected:
    QTextTable *table()
    {
        const std::vector<QTextTable *> found = tables();
        return found.empty() ? nullptr : found.front();
    }

    void place(W where)
    {
        QTextTable *t = table();
        QTextCursor c(&editor->richDocument().textDocument());
        switch (where) {
        case W::Kept:
            return;
        case W::Header:
            c.setPosition(t->cellAt(0, 0).firstPosition());
            break;
        case W::HeaderRow:
            c.setPosition(t->cellAt(0, 0).firstPosition());
            c.setPosition(t->cellAt(0, t->columns() - 1).lastPosition(), QTextCursor::KeepAnchor);
            break;
        case W::Body:
            c.setPosition(t->cellAt(t->rows() - 1, 1).firstPosition());
            break;
        case W::BodyColumn:
            c.setPosition(t->cellAt(1, 1).firstPosition());
            c.setPosition(t->cellAt(t->rows() - 1, 1).lastPosition(), QTextCursor::KeepAnchor);
            break;
        }
        editor->setTextCursor(c);
    }

    // Each row's cells, the ones reaching down from above included, cover the columns
    // exactly, every place of the grid belongs to a cell that starts at or before it.
    static std::string holesIn(QTextTable *t)
    {
        std::string holes;
        for (int r = 0; r < t->rows(); ++r) {
            int c = 0;
            while (c < t->columns()) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (!cell.isValid() || cell.column() != c || cell.row() > r
                    || cell.row() + cell.rowSpan() <= r || cell.columnSpan() < 1) {
                    holes += "row " + std::to_string(r) + " column " + std::to_string(c) + "; ";
                    break;
                }
                c += cell.columnSpan();
            }
            if (c != t->columns())
                holes += "row " + std::to_string(r) + " ends at " + std::to_string(c) + "; ";
        }
        return holes;
    }
};

} // namespace

// Commands repeated on the merged header never ask for a cell the table no longer has: no
// crash, the table stays whole after every step, a split selects what it made, and undoing
// each step gives the letter back as it was read.
TEST_P(MergedTableCommands, LeaveTheTableWhole)
{
    ASSERT_TRUE(editor->loadRtf(letterRtf()));
    ASSERT_NE(table(), nullptr);
    ASSERT_EQ(table()->columns(), 3);
    ASSERT_EQ(editor->richDocument().cellSpan(table(), 0, 0), std::make_pair(1, 3));
    const QString before = editor->richDocument().textDocument().toPlainText();

    int n = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        place(step.where);
        std::unique_ptr<TrvActionTableCell> command = step.command();
        command->UpdateWith(editor);
        ASSERT_TRUE(command->isEnabled());
        QObject answers;
        if (step.splitColumns > 0)
            testsupport::whenShown<platform::TfrmRVSplit>(
                [&step](platform::TfrmRVSplit &f) {
                    f.rbSplit->setChecked(true);
                    f.seColumns->setValue(step.splitColumns);
                    f.seRows->setValue(step.splitRows);
                    if (f.cbMerge->isEnabled())
                        f.cbMerge->setChecked(step.mergeFirst);
                    f.accept();
                },
                &answers);
        command->ExecuteWith(editor);
        ASSERT_NE(table(), nullptr);
        EXPECT_EQ(holesIn(table()), "");
        // A split selects the cells it made.
        if (step.splitColumns > 0) {
            EXPECT_EQ(editor->textCursor().currentTable(), table());
        }
    }

    // The whole run is undone step by step back to the letter as it was read.
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i)
        editor->undoStep();
    EXPECT_EQ(editor->richDocument().textDocument().toPlainText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    MergedTableCommands,
    ::testing::Values(
        MergedCase{"SplitTwice", {{W::Header, splitCells, 2}, {W::Kept, splitCells, 2}}},
        MergedCase{
            "SplitThriceIntoRowsAndColumns",
            {{W::Header, splitCells, 2, 2}, {W::Kept, splitCells, 3, 2}, {W::Kept, splitCells, 2}}},
        MergedCase{"MergeFirstThenSplit",
                   {{W::Header, splitCells, 2}, {W::Kept, splitCells, 2, 1, true}}},
        MergedCase{"MergeThenSplit",
                   {{W::Header, splitCells, 3},
                    {W::HeaderRow, make<TrvActionTableMergeCells>},
                    {W::Kept, splitCells, 2}}},
        MergedCase{"DeleteAColumnAfterASplit",
                   {{W::Header, splitCells, 2},
                    {W::Header, make<TrvActionTableDeleteCols>},
                    {W::Header, splitCells, 2},
                    {W::Kept, splitCells, 2}}},
        MergedCase{"DeleteABodyColumnAfterASplit",
                   {{W::Header, splitCells, 2},
                    {W::BodyColumn, make<TrvActionTableDeleteCols>},
                    {W::Header, splitCells, 2}}},
        MergedCase{"InsertAndDeleteRowsAroundTheHeader",
                   {{W::Header, make<TrvActionTableInsertRowsAbove>},
                    {W::Header, make<TrvActionTableInsertRowsBelow>},
                    {W::Header, splitCells, 2},
                    {W::Kept, make<TrvActionTableDeleteRows>},
                    {W::Header, splitCells, 2}}},
        MergedCase{"InsertAndDeleteColumnsAroundTheHeader",
                   {{W::Header, make<TrvActionTableInsertColLeft>},
                    {W::Body, make<TrvActionTableInsertColRight>},
                    {W::Header, splitCells, 2},
                    {W::Kept, make<TrvActionTableInsertColRight>},
                    {W::Kept, make<TrvActionTableDeleteCols>},
                    {W::Header, splitCells, 2}}}),
    testsupport::namedBy(&MergedCase::name));
