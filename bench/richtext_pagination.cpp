// Pagination of a document of about 100 A4 pages (paragraphs with links, a small table every
// few pages) by the print component, against QTextDocument's own paged layout of a copy of the
// same content for the same page. The goal: within 2x.
#include "BenchSupport.h"

#include "platform/richtext/RVPrint.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QPageLayout>
#include <QTextDocument>
#include <QTextFrame>

#include <benchmark/benchmark.h>

namespace {

using namespace platform;

constexpr int kParagraphs = 6200;

void fill(RichEditor &editor)
{
    TextStyle link = editor.styles().TextStyles[0];
    link.Jump = true;
    editor.styles().TextStyles.push_back(link);
    RichDocument &doc = editor.richDocument();
    for (int n = 0; n < kParagraphs; ++n) {
        ItemWriter w(doc, DocumentPart{});
        w.addText(QStringLiteral("Absatz %1 mit etwas Text, der die Zeile zum Teil füllt").arg(n),
                  0,
                  0,
                  true);
        if (n % 10 == 0)
            w.addText(QStringLiteral(" Verweis"), 1, 0, false, "https://example.org/");
        if (n % 250 == 0) {
            QTextTable *table = w.addTable(12, 3, TableProperties{}, 0);
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 3; ++c)
                    ItemWriter(doc, DocumentPart{table, r, c})
                        .addText(QStringLiteral("Zelle %1/%2").arg(r).arg(c), 0, 0, true);
        }
    }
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

QSizeF a4InLayoutUnits()
{
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return page.fullRect(QPageLayout::Inch).size() * RichPagination::screenPixelsPerInch();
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
BENCHMARK(BM_PrintComponentFormat)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_QTextDocumentPagedLayout(benchmark::State &state)
{
    const QTextDocument &source = editor().richDocument().textDocument();
    const QSizeF page = a4InLayoutUnits();
    const qreal margin = 20 * RichPagination::screenPixelsPerInch() / 25.4;
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(source.clone());
        QTextFrameFormat root = copy->rootFrame()->frameFormat();
        root.setMargin(margin);
        copy->rootFrame()->setFrameFormat(root);
        copy->setPageSize(page);
        pages = copy->pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_QTextDocumentPagedLayout)->Unit(benchmark::kMillisecond)->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::paintOffscreenUnlessAsked();
    QApplication app(argc, argv);
    benchsupport::RatiosReporter reporter({
        {"print component / QTextDocument paged layout",
         "BM_QTextDocumentPagedLayout",
         "BM_PrintComponentFormat",
         2.0},
    });
    return benchsupport::runWithRatio(
        argc, argv, [] {}, reporter);
}
