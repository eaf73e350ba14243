// Table edits through the editor's commands on a shown editor: deleting one row and merging a
// 2 x 2 block in a table of 1,000 rows against the same in a table of 10 rows (both 50 columns
// wide, every cell holding a short text), and inserting a 1,000 x 50 table through the insert
// command against plain Qt inserting a table of the same size into a shown QTextEdit; plain Qt
// deleting the row and merging the block straight on its table show the engine's own floor
// (it lays out every cell of a table it changed). Each edit ends with the document laid out
// completely. The goal: a row of 1,000 deleted within 3x of a row of 10 (an edit costs what it
// touches, not the whole table); the other ratios are reported.
#include "BenchSupport.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActionTable.h"
#include "platform/editorpack/TfrmInsTable.h"
#include "platform/richtext/RichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int kColumns = 50;

void layOut(QTextDocument &document)
{
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
}

// A program folder of its own for the settings the commands read and write back.
struct ProgramFolder
{
    ProgramFolder() { setenv("TARVO_PROGRAM_DIR", folder.path().c_str(), 1); }
    benchsupport::TempFolder folder;
};

// A shown editor holding a paragraph and a rows x 50 table whose cells hold "r,c", the command
// layer started.
class TableInEditor final
{
public:
    explicit TableInEditor(int rows)
    {
        office::InitRVActions();
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(editor);
        m_window.resize(700, 400);
        m_window.show();
        // Built in one edit block, laid out once: the fixture, not what is measured.
        QTextCursor block(&editor->richDocument().textDocument());
        block.beginEditBlock();
        platform::ItemWriter w(editor->richDocument(), platform::DocumentPart{});
        w.addText("Vorher", 0, 0, true);
        table = w.addTable(rows, kColumns, platform::TableProperties{}, 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
                platform::ItemWriter(editor->richDocument(), platform::DocumentPart{table, r, c})
                    .addText(QStringLiteral("%1,%2").arg(r).arg(c), 0, 0, true);
        block.endEditBlock();
        settle();
    }
    ~TableInEditor() { office::DoneRVActions(); }
    TableInEditor(const TableInEditor &) = delete;
    TableInEditor &operator=(const TableInEditor &) = delete;

    // No undo history to grow from one iteration to the next, everything laid out and painted.
    void settle()
    {
        editor->clearUndo();
        layOut(editor->richDocument().textDocument());
        QApplication::processEvents();
    }
    void select(int top, int left, int bottom, int right)
    {
        QTextCursor c = table->cellAt(top, left).firstCursorPosition();
        c.setPosition(table->cellAt(bottom, right).lastCursorPosition().position(),
                      QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }

private:
    ProgramFolder m_programDir;
    office::TRVAControlPanel m_panel;
    QWidget m_window;

public:
    platform::RichEditor *editor = new platform::RichEditor(&m_window);
    QTextTable *table = nullptr;
};

void BM_DeleteRow(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TableInEditor fixture(rows);
    office::TrvActionTableDeleteRows deleteRows;
    const int middle = rows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        if (fixture.table->rows() < rows)
            fixture.table->insertRows(middle, 1);
        fixture.settle();
        fixture.select(middle, 1, middle, 1);
        state.ResumeTiming();
        deleteRows.ExecuteTarget(fixture.editor);
        layOut(fixture.editor->richDocument().textDocument());
    }
    if (fixture.table->rows() != rows - 1)
        state.SkipWithError("the row was not deleted");
}

void BM_MergeTwoByTwo(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TableInEditor fixture(rows);
    office::TrvActionTableMergeCells merge;
    const int middle = rows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.table->splitCell(middle, 1, 1, 1);
        fixture.settle();
        fixture.select(middle, 1, middle + 1, 2);
        state.ResumeTiming();
        merge.ExecuteTarget(fixture.editor);
        layOut(fixture.editor->richDocument().textDocument());
    }
    const QTextTableCell merged = fixture.table->cellAt(middle, 1);
    if (merged.rowSpan() != 2 || merged.columnSpan() != 2 || fixture.table->rows() != rows)
        state.SkipWithError("the block was not merged");
}

// The insert command's dialog, answered with the size it was opened with.
void acceptInsertDialog()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<platform::TfrmInsTable *>(w); form && form->isVisible()) {
                form->accept();
                return;
            }
        acceptInsertDialog();
    });
}

void BM_InsertTable(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TableInEditor fixture(1);
    office::TrvActionInsertTable insert;
    insert.RowCount = rows;
    insert.ColCount = kColumns;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.editor->selectEverything();
        fixture.editor->deleteSelection();
        fixture.settle();
        state.ResumeTiming();
        acceptInsertDialog();
        insert.ExecuteTarget(fixture.editor);
        layOut(fixture.editor->richDocument().textDocument());
    }
    const QTextTable *inserted = fixture.editor->textCursor().currentTable();
    if (!inserted || inserted->rows() != rows || inserted->columns() != kColumns)
        state.SkipWithError("the table was not inserted");
}

// Plain Qt: the same edits straight on a QTextTable in a shown QTextEdit.
class TableInQt final
{
public:
    explicit TableInQt(int rows)
    {
        edit.resize(700, 400);
        edit.show();
        QTextCursor c(edit.document());
        c.beginEditBlock();
        c.insertText(QStringLiteral("Vorher"));
        table = c.insertTable(rows, kColumns);
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < kColumns; ++col)
                table->cellAt(r, col).firstCursorPosition().insertText(
                    QStringLiteral("%1,%2").arg(r).arg(col));
        c.endEditBlock();
        settle();
    }
    void settle()
    {
        edit.document()->clearUndoRedoStacks();
        layOut(*edit.document());
        QApplication::processEvents();
    }

    QTextEdit edit;
    QTextTable *table = nullptr;
};

void BM_QtRemoveRow(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TableInQt fixture(rows);
    const int middle = rows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        if (fixture.table->rows() < rows)
            fixture.table->insertRows(middle, 1);
        fixture.settle();
        state.ResumeTiming();
        fixture.table->removeRows(middle, 1);
        layOut(*fixture.edit.document());
    }
}

void BM_QtMergeCells(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TableInQt fixture(rows);
    const int middle = rows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.table->splitCell(middle, 1, 1, 1);
        fixture.settle();
        state.ResumeTiming();
        fixture.table->mergeCells(middle, 1, 2, 2);
        layOut(*fixture.edit.document());
    }
}

void BM_QtInsertTable(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    QTextEdit edit;
    edit.resize(700, 400);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.clear();
        edit.document()->clearUndoRedoStacks();
        QApplication::processEvents();
        state.ResumeTiming();
        QTextCursor(edit.document()).insertTable(rows, kColumns);
        layOut(*edit.document());
    }
}

BENCH_REPEATED(BM_DeleteRow, .repetitions = 7, .iterations = 3)->Arg(10)->Arg(1000);
BENCH_REPEATED(BM_QtRemoveRow, .repetitions = 7, .iterations = 3)->Arg(10)->Arg(1000);
BENCH_REPEATED(BM_MergeTwoByTwo, .repetitions = 7, .iterations = 3)->Arg(10)->Arg(1000);
BENCH_REPEATED(BM_QtMergeCells, .repetitions = 7, .iterations = 3)->Arg(1000);
BENCH_REPEATED(BM_InsertTable, .repetitions = 7, .iterations = 3)->Arg(1000);
BENCH_REPEATED(BM_QtInsertTable, .repetitions = 7, .iterations = 3)->Arg(1000);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Widgets,
        .ratios = {
            {"delete row, 1,000 rows / 10 rows", "BM_DeleteRow/10", "BM_DeleteRow/1000", 3.0},
            {"delete row / Qt removeRows, 1,000 rows",
             "BM_QtRemoveRow/1000",
             "BM_DeleteRow/1000",
             0},
            {"Qt removeRows alone, 1,000 rows / 10 rows",
             "BM_QtRemoveRow/10",
             "BM_QtRemoveRow/1000",
             0},
            {"merge 2x2, 1,000 rows / 10 rows", "BM_MergeTwoByTwo/10", "BM_MergeTwoByTwo/1000", 0},
            {"merge 2x2 / Qt mergeCells, 1,000 rows",
             "BM_QtMergeCells/1000",
             "BM_MergeTwoByTwo/1000",
             0},
            {"insert 1,000x50 / Qt insertTable", "BM_QtInsertTable/1000", "BM_InsertTable/1000", 0},
        })
