// Export of a 50-page document (paragraphs with links) as PDF by the editor's export, against
// QTextDocument::print of a copy of the same content onto a QPdfWriter with the same page and
// margins. The goal: within 3x.
#include "BenchSupport.h"
#include "PagedLetter.h"

#include "core/FileLinksCommands.h"
#include "editor/print/CreatePDF.h"
#include "platform/richtext/RichEditor.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace platform;

// Sets the length for both benchmarks: 50 pages from 3,400 paragraphs allow at most 68 a page, and
// a count too low for that trips the page check after the print loop.
constexpr int kParagraphs = 3400;

RichEditor &editor()
{
    // Built on the first call and shared by both benchmarks, so they export the same content. It
    // is never deleted, which keeps its destructor out of static destruction at exit.
    static RichEditor *e = [] {
        auto *made = new RichEditor;
        benchsupport::fillLinkedParagraphs(
            *made,
            kParagraphs,
            QStringLiteral("Absatz %1 mit Text, der die Zeile zum Teil füllt"),
            [](ItemWriter &, int) {});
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
        // Starts as false in each run, so an export that returns without setting it counts as
        // failed.
        bool success = false;
        pdf.CustomFileOperation(nullptr, &editor(), file, 2, format, filter, success);
        if (!success)
            state.SkipWithError("the export failed");
    }
}
BENCH_REPEATED(BM_CreatePDFExport, .repetitions = 5);

void BM_QTextDocumentPrintToPdf(benchmark::State &state)
{
    const std::string file = folder().path() + "plain.pdf";
    const QTextDocument &source = editor().richDocument().textDocument();
    const double ppi = RichPagination::screenPixelsPerInch();
    const benchsupport::PrintPage page = benchsupport::a4WithPrintMargins();
    int pages = 0;
    for (auto _ : state) {
        // The copy is made anew inside the timed loop, so its cost is part of the floor.
        const std::unique_ptr<QTextDocument> copy = benchsupport::pagedCopy(source, page);
        QPdfWriter writer(QString::fromStdString(file));
        writer.setResolution(qRound(ppi));
        // With no margins of its own the writer paints on the whole sheet; at 96 pixels per inch,
        // A4's 210 mm are about 794 units wide.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        copy->print(&writer);
        pages = copy->pageCount();
    }
    state.counters["pages"] = pages;
    // Counted on the copy's layout, not in the PDF file.
    if (pages < 50)
        state.SkipWithError("the document does not fill 50 pages");
}
BENCH_REPEATED(BM_QTextDocumentPrintToPdf, .repetitions = 5);

} // namespace

int main(int argc, char **argv)
{
    // The viewer is never started from a benchmark.
    core::setDocumentOpenerForTests([](const std::string &, const std::string &, bool) {});
    // This first call of folder() creates the folder, before any benchmark runs.
    setenv("TARVO_PROGRAM_DIR", folder().path().c_str(), 1);
    // The floor is named first: a print of 200 ms allows an export of 600 ms.
    return benchsupport::runProgram(
        argc,
        argv,
        {.application = benchsupport::Application::Widgets,
         .ratios = {{"PDF export / QTextDocument::print onto QPdfWriter",
                     "BM_QTextDocumentPrintToPdf",
                     "BM_CreatePDFExport",
                     3.0}}});
}
