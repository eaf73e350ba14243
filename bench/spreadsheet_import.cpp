// The long-text editor's spreadsheet insert (a workbook of 400 and of 4,000 rows by two
// columns, read, built into a table and inserted into a shown editor) against plain Qt reading
// the same workbook and building the same table with the same texts in a shown QTextEdit in
// one edit block. Both end with the document laid out completely. The goal: within 2x at 4,000.
#include "BenchSupport.h"

#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "platform/richtext/RichEditor.h"
#include "platform/sheet/Spreadsheet.h"
#include "platform/text/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

#include <benchmark/benchmark.h>

namespace {

// Each benchmark turns its row count argument into the path of a prepared workbook and reads that
// file inside the timed part, so parsing counts on both sides. The last round's document is
// emptied with the timer paused, and the timed part ends with a question for the document's size.
// The argument also ends up in the benchmark's name, which the ratio lines use to pair the two
// sides.
std::string workbook(benchmark::State &state)
{
    return std::string(TARVO_BENCH_DATA_DIR) + "longtext/xlsx_" + std::to_string(state.range(0))
           + "_rows.xlsx";
}

void BM_SpreadsheetInsert(benchmark::State &state)
{
    office::InitRVActions();
    {
        const std::string file = workbook(state);
        // The inner block destroys the window, and with it the editor it owns as parent, before
        // DoneRVActions runs.
        QWidget window;
        auto *editor = new platform::RichEditor(&window);
        editor->resize(800, 600);
        window.show();
        QApplication::processEvents();
        for (auto _ : state) {
            state.PauseTiming();
            editor->selectEverything();
            editor->deleteSelection();
            // Comes after the deletion, so whatever that edit recorded is not carried into the
            // next round.
            editor->clearUndo();
            QApplication::processEvents();
            state.ResumeTiming();
            office::InsertSpreadsheetFile(*editor, file);
            // Qt lays a long document out piece by piece; asking for its size makes it finish,
            // still on the clock.
            benchmark::DoNotOptimize(
                editor->richDocument().textDocument().documentLayout()->documentSize());
        }
        // Looks only at what the last round left. Without a table the count stays 0 and the run is
        // reported as failed.
        int rows = 0;
        for (const platform::RichItem &item : editor->richDocument().items())
            if (item.StyleNo == platform::rvsTable)
                rows = item.Table->rows();
        if (rows != state.range(0))
            state.SkipWithError("the table does not hold every row");
    }
    office::DoneRVActions();
}
BENCH_REPEATED(BM_SpreadsheetInsert, .repetitions = 7)->Arg(400)->Arg(4000);

void BM_QtTableInOneEditBlock(benchmark::State &state)
{
    const std::string file = workbook(state);
    QTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        // QTextEdit::clear drops the undo history too, so this side needs no separate call for it.
        edit.clear();
        QApplication::processEvents();
        state.ResumeTiming();
        const platform::sheet::Workbook book = platform::sheet::ReadXlsx(file);
        // The reference points into book, which therefore has to live until the cells are filled;
        // at(0) throws if the workbook has no sheet.
        const platform::sheet::Sheet &sheet = book.sheets.at(0);
        QTextCursor c(edit.document());
        // Holds the layout update back until endEditBlock; without it each cell's insertText would
        // trigger its own.
        c.beginEditBlock();
        QTextTable *table = c.insertTable(sheet.rows, sheet.columns);
        for (int row = 0; row < sheet.rows; ++row)
            for (int column = 0; column < sheet.columns; ++column)
                table->cellAt(row, column)
                    .firstCursorPosition()
                    .insertText(platform::Cp1252::toQString(sheet.At(row, column).AsText()));
        c.endEditBlock();
        benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
    }
}
BENCH_REPEATED(BM_QtTableInOneEditBlock, .repetitions = 7)->Arg(400)->Arg(4000);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
           .ratios = {
               {"spreadsheet insert / Qt table, 400 rows",
                "BM_QtTableInOneEditBlock/400",
                "BM_SpreadsheetInsert/400",
                0},
               {"spreadsheet insert / Qt table, 4,000 rows",
                "BM_QtTableInOneEditBlock/4000",
                "BM_SpreadsheetInsert/4000",
                2.0},
           })
