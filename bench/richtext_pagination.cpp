// Pagination of a document of about 100 A4 pages (paragraphs with links, a small table every
// few pages) by the print component, against QTextDocument's own paged layout of a copy of the
// same content for the same page. The goal: within 2x.
#include "BenchSupport.h"
#include "PagedLetter.h"

#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace platform;

constexpr int kParagraphs = 6200;

// A small table every 250 paragraphs.
void fill(RichEditor &editor)
{
    RichDocument &doc = editor.richDocument();
    benchsupport::fillLinkedParagraphs(
        editor,
        kParagraphs,
        QStringLiteral("Absatz %1 mit etwas Text, der die Zeile zum Teil füllt"),
        [&doc](ItemWriter &w, int n) {
            if (n % 250 != 0)
                return;
            QTextTable *table = w.addTable(12, 3, TableProperties{}, 0);
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 3; ++c)
                    ItemWriter(doc, DocumentPart{table, r, c})
                        .addText(QStringLiteral("Zelle %1/%2").arg(r).arg(c), 0, 0, true);
        });
}

RichEditor &editor()
{
    static RichEditor *e = [] {
        auto *made = new RichEditor;
        fill(*made);
        return made;
    }();
    return *e;
}

void BM_PrintComponentFormat(benchmark::State &state)
{
    TRVPrint print;
    print.AssignSource(&editor());
    int pages = 0;
    for (auto _ : state)
        pages = print.FormatPages();
    state.counters["pages"] = pages;
    if (pages < 100)
        state.SkipWithError("the document does not fill 100 pages");
}
BENCH_REPEATED(BM_PrintComponentFormat, .repetitions = 7);

void BM_QTextDocumentPagedLayout(benchmark::State &state)
{
    const QTextDocument &source = editor().richDocument().textDocument();
    const benchsupport::PrintPage page = benchsupport::a4WithPrintMargins();
    int pages = 0;
    for (auto _ : state)
        pages = benchsupport::pagedCopy(source, page)->pageCount();
    state.counters["pages"] = pages;
}
BENCH_REPEATED(BM_QTextDocumentPagedLayout, .repetitions = 7);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
           .ratios = {
               {"print component / QTextDocument paged layout",
                "BM_QTextDocumentPagedLayout",
                "BM_PrintComponentFormat",
                2.0},
           })
