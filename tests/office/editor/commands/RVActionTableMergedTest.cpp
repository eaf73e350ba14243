#include "TableCommandFixture.h"

#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/TfrmRVSplit.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichTable.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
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
    enum class Where {
        Header,
        HeaderRow,
        Body,
        BodyColumn,
        FirstBodyCell,
        FirstColumnBelowHeader,
        FirstBodyRowMiddle,
        WholeTable,
        Kept
    };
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

// The merged letter in the editor, the caret or a block placed as a step says, and a step run
// as the user gives it.
class MergedLetterTest : public TableCommandTest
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
        case W::FirstBodyCell:
            c.setPosition(t->cellAt(1, 0).firstPosition());
            break;
        case W::FirstColumnBelowHeader:
            c.setPosition(t->cellAt(1, 0).firstPosition());
            c.setPosition(t->cellAt(t->rows() - 1, 0).lastPosition(), QTextCursor::KeepAnchor);
            break;
        case W::FirstBodyRowMiddle:
            c.setPosition(t->cellAt(1, 1).firstPosition());
            break;
        case W::WholeTable:
            c.setPosition(t->cellAt(0, 0).firstPosition());
            c.setPosition(t->cellAt(t->rows() - 1, t->columns() - 1).lastPosition(),
                          QTextCursor::KeepAnchor);
            break;
        }
        editor->setTextCursor(c);
    }

    // Places the caret, runs the command (answering "Zellen teilen" as the step says).
    void run(const Step &step)
    {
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

class MergedTableCommands : public MergedLetterTest,
                            public ::testing::WithParamInterface<MergedCase>
{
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
        ASSERT_NO_FATAL_FAILURE(run(step));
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

namespace {

// Commands that cut through the merged header or another merged cell, or take the whole table,
// and what the letter holds afterwards.
struct KeepCase
{
    const char *name;
    std::vector<Step> steps;
    int columns; // the table's columns afterwards; 0: the table is gone
    std::vector<QString> kept;
    std::vector<QString> gone;
};

void PrintTo(const KeepCase &c, std::ostream *out)
{
    *out << c.name;
}

class MergedTableKeeps : public MergedLetterTest, public ::testing::WithParamInterface<KeepCase>
{
protected:
    // The paragraph holding the text, with its format.
    static QTextBlock paragraph(const QTextDocument &doc, const QString &text)
    {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.text().contains(text))
                return b;
        return {};
    }
};

} // namespace

// A column or row delete keeps the text of a merged cell it cuts through in the part that
// remains; a split leaves the parts it made selected, so a column delete right after it takes
// those and not the table; a deleted table leaves the paragraphs before and after it apart,
// each with its own format, the caret at the one after. Undoing gives back exactly the letter
// that was read.
TEST_P(MergedTableKeeps, TheTableOrTheParagraphsAroundIt)
{
    const KeepCase &c = GetParam();
    ASSERT_TRUE(editor->loadRtf(letterRtf()));
    const std::string before = platform::SaveNative(editor->richDocument());
    const QTextDocument &doc = editor->richDocument().textDocument();
    const QString opening = QStringLiteral("Sehr geehrte Damen und Herren,");
    const QString closing = QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen");
    const QTextBlockFormat closingFormat = paragraph(doc, closing).blockFormat();
    QTextCharFormat closingChars = paragraph(doc, closing).charFormat();
    // The paragraph after a table starts with the table's end, which names the table.
    closingChars.clearProperty(QTextFormat::ObjectIndex);

    if (c.steps.front().where == W::FirstBodyRowMiddle) {
        // A cell over the two body rows in the first column: "Menge" above "2".
        QTextCursor block(&editor->richDocument().textDocument());
        block.setPosition(table()->cellAt(1, 0).firstPosition());
        block.setPosition(table()->cellAt(2, 0).lastPosition(), QTextCursor::KeepAnchor);
        editor->setTextCursor(block);
        ASSERT_TRUE(platform::RichTable(*editor, table()).mergeSelectedCells(true));
    }
    const std::string merged = platform::SaveNative(editor->richDocument());
    for (const Step &step : c.steps)
        ASSERT_NO_FATAL_FAILURE(run(step));

    const QString text = doc.toPlainText();
    if (c.columns == 0) {
        EXPECT_EQ(table(), nullptr);
        EXPECT_EQ(paragraph(doc, opening).text(), opening);
        const QTextBlock after = paragraph(doc, closing);
        EXPECT_EQ(after.text(), closing);
        EXPECT_EQ(after.blockFormat(), closingFormat);
        EXPECT_EQ(after.charFormat(), closingChars);
        EXPECT_EQ(editor->textCursor().position(), after.position());
    } else {
        ASSERT_NE(table(), nullptr);
        EXPECT_EQ(table()->columns(), c.columns);
        EXPECT_EQ(holesIn(table()), "");
    }
    for (const QString &t : c.kept)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << " gone from: " << text.toStdString();
    for (const QString &t : c.gone)
        EXPECT_FALSE(text.contains(t)) << t.toStdString() << " left in: " << text.toStdString();

    for (std::size_t i = 0; i < c.steps.size(); ++i)
        editor->undoStep();
    EXPECT_EQ(platform::SaveNative(editor->richDocument()), merged);
    if (merged != before) {
        editor->undoStep();
        EXPECT_EQ(platform::SaveNative(editor->richDocument()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    MergedTableKeeps,
    ::testing::Values(
        KeepCase{"SplitTheHeaderThenDeleteAColumn",
                 {{W::Header, splitCells, 2}, {W::Kept, make<TrvActionTableDeleteCols>}},
                 2,
                 {QStringLiteral("Lieferung"), QStringLiteral("Menge"), QStringLiteral("Artikel")},
                 {QStringLiteral("Preis"), QStringLiteral("4,50")}},
        KeepCase{"DeleteTheFirstColumnUnderTheHeader",
                 {{W::FirstBodyCell, make<TrvActionTableDeleteCols>}},
                 2,
                 {QStringLiteral("Lieferung"), QStringLiteral("Artikel"), QStringLiteral("Preis")},
                 {QStringLiteral("Menge")}},
        KeepCase{"DeleteTheFirstColumnBelowTheHeaderAsABlock",
                 {{W::FirstColumnBelowHeader, make<TrvActionTableDeleteCols>}},
                 2,
                 {QStringLiteral("Lieferung"), QStringLiteral("Karton"), QStringLiteral("4,50")},
                 {QStringLiteral("Menge")}},
        KeepCase{"DeleteTheRowWhereACellOverTwoRowsBegins",
                 {{W::FirstBodyRowMiddle, make<TrvActionTableDeleteRows>}},
                 3,
                 {QStringLiteral("Lieferung"), QStringLiteral("Menge"), QStringLiteral("Karton")},
                 {QStringLiteral("Artikel"), QStringLiteral("Preis")}},
        KeepCase{"DeleteTheTableFromAnOrdinaryCell",
                 {{W::Body, make<TrvActionTableDeleteTable>}},
                 0,
                 {},
                 {QStringLiteral("Lieferung"), QStringLiteral("Karton")}},
        KeepCase{"DeleteTheTableFromTheHeader",
                 {{W::Header, make<TrvActionTableDeleteTable>}},
                 0,
                 {},
                 {QStringLiteral("Lieferung")}},
        KeepCase{"DeleteEveryRow",
                 {{W::WholeTable, make<TrvActionTableDeleteRows>}},
                 0,
                 {},
                 {QStringLiteral("Lieferung"), QStringLiteral("Menge")}},
        KeepCase{"DeleteEveryColumn",
                 {{W::WholeTable, make<TrvActionTableDeleteCols>}},
                 0,
                 {},
                 {QStringLiteral("Lieferung"), QStringLiteral("Preis")}}),
    testsupport::namedBy(&KeepCase::name));
