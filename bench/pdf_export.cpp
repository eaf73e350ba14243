// Export of a 50-page document (paragraphs with links) as PDF by the editor's export, against
// QTextDocument::print of a copy of the same content onto a QPdfWriter with the same page and
// margins. The goal: within 3x.
#include "BenchSupport.h"

#include "core/FileLinksCommands.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace platform;

constexpr int kParagraphs = 3400;

void fill(RichEditor &editor)
{
    TextStyle link = editor.styles().TextStyles[0];
    link.Jump = true;
    editor.styles().TextStyles.push_back(link);
    ItemWriter w(editor.richDocument(), DocumentPart{});
    for (int n = 0; n < kParagraphs; ++n) {
        w.addText(
            QStringLiteral("Absatz %1 mit Text, der die Zeile zum Teil füllt").arg(n), 0, 0, true);
        if (n % 10 == 0)
            w.addText(QStringLiteral(" Verweis"), 1, 0, false, "https://example.org/");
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

benchsupport::TempFolder &folder()
{
    static benchsupport::TempFolder f;
    return f;
}

void BM_CreatePDFExport(benchmark::State &state)
{
    const std::string file = folder().path() + "export.pdf";
    office::TCreatePDF pdf;
    for (auto _ : state) {
        int format = 0;
        int filter = 0;
        bool success = false;
        pdf.CustomFileOperation(nullptr, &editor(), file, 2, format, filter, success);
        if (!success)
            state.SkipWithError("the export failed");
    }
}
BENCHMARK(BM_CreatePDFExport)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QTextDocumentPrintToPdf(benchmark::State &state)
{
    const std::string file = folder().path() + "plain.pdf";
    const QTextDocument &source = editor().richDocument().textDocument();
    const double ppi = RichPagination::screenPixelsPerInch();
    const QSizeF page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
                            .fullRect(QPageLayout::Inch)
                            .size()
                        * ppi;
    const qreal margin = 20 * ppi / 25.4;
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(source.clone());
        QTextFrameFormat root = copy->rootFrame()->frameFormat();
        root.setMargin(margin);
        copy->rootFrame()->setFrameFormat(root);
        copy->setPageSize(page);
        QPdfWriter writer(QString::fromStdString(file));
        writer.setResolution(qRound(ppi));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        copy->print(&writer);
        pages = copy->pageCount();
    }
    state.counters["pages"] = pages;
    if (pages < 50)
        state.SkipWithError("the document does not fill 50 pages");
}
BENCHMARK(BM_QTextDocumentPrintToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::paintOffscreenUnlessAsked();
    // The viewer is never started from a benchmark.
    core::setDocumentOpenerForTests([](const std::string &, const std::string &, bool) {});
    setenv("TARVO_PROGRAM_DIR", folder().path().c_str(), 1);
    QApplication app(argc, argv);
    benchsupport::RatiosReporter reporter({
        {"PDF export / QTextDocument::print onto QPdfWriter",
         "BM_QTextDocumentPrintToPdf",
         "BM_CreatePDFExport",
         3.0},
    });
    return benchsupport::runWithRatio(
        argc, argv, [] {}, reporter);
}
