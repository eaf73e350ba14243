// Loading a 5 MB RTF document (1,000 formatted paragraphs, 20 tables, a 2 MB picture) into an
// editor and saving it again, against the RTF reader and writer alone on a plain engine
// document (the goal: within 2x). The editor's side adds what the documents need: styles found
// or added per run, items with their style numbers, pictures as graphics, and the export of
// pictures and links for the writer.
#include "BenchSupport.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int paragraphs = 1000;
// The table count must not exceed the paragraph count, since fixture() divides one by the other to
// space the tables out, and that quotient is a divisor too.
constexpr int tables = 20;

// The colour and font numbers index the tables in fixture()'s header: \cf1 is the red entry, \cf2
// the blue one, \f1 Tahoma. The \'e4 style escapes are bytes in the code page named there, 1252.
std::string paragraph(int p)
{
    const std::string n = std::to_string(p + 1);
    // Odd p gives a left-aligned paragraph, even p a justified and indented one. The leading \pard
    // also clears the table state left by a preceding table().
    return std::string(p % 2 ? "\\pard\\ql\\sa120 " : "\\pard\\qj\\li360\\sa120 ")
           + "{\\b Position " + n
           + ":} Wir liefern Ihnen die bestellte Ware wie vereinbart frei Haus an die Anschrift "
             "aus Ihrer Bestellung vom 12. M\\'e4rz. {\\i Bitte pr\\'fcfen Sie die Sendung bei "
             "Empfang auf Vollst\\'e4ndigkeit.} {\\cf1 Zahlbar innerhalb von 14 Tagen ohne "
             "Abzug.} Die Ware bleibt bis zur vollst\\'e4ndigen Bezahlung unser Eigentum. "
             "Bei Zahlung innerhalb von 7 Tagen gew\\'e4hren wir 2 % Skonto auf den Warenwert, "
             "nicht auf Fracht und Verpackung. {\\i Sp\\'e4tere Reklamationen von "
             "Transportsch\\'e4den k\\'f6nnen wir leider nicht mehr ber\\'fccksichtigen.} Die "
             "Artikelnummern finden Sie auch auf jedem Karton, damit Ihr Lager die Ware ohne "
             "Umwege einbuchen kann; die Spedition meldet sich vorher bei Ihnen. "
             "{\\f1\\fs20\\cf2 Artikel 4711-"
           + n + ", Menge 12 St\\'fcck} Die {\\ul Lieferzeit} betr\\'e4gt etwa drei Wochen; "
           + "siehe {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a" + n
           + "\"}}{\\fldrslt{\\cf2\\ul unsere Seite}}}.\\par\r\n";
}

std::string table(int t)
{
    std::string out;
    for (int r = 0; r < 3; ++r) {
        // Right cell edges in twips, one for each \cell the inner loop writes; the two counts have
        // to agree.
        out += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
        for (int c = 0; c < 3; ++c)
            out += "\\pard\\intbl {\\b Zelle} " + std::to_string(t) + "/" + std::to_string(r) + "/"
                   + std::to_string(c) + "\\cell";
        out += "\\row\r\n";
    }
    return out;
}

const std::string &fixture()
{
    // Built on the first call and kept, so both benchmarks read the same bytes and neither builds
    // them inside its timed loop.
    static const std::string rtf = [] {
        const QByteArray png = benchsupport::noisePng(845);
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 "
                          "Tahoma;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                          "\r\n";
        // A table follows each 50th paragraph (1000 / 20): p = 49, 99, up to 999, which makes 20.
        // An uneven division can miss the count: 300 tables would give a step of 3 and 333 tables.
        for (int p = 0; p < paragraphs; ++p) {
            out += paragraph(p);
            if (p % (paragraphs / tables) == paragraphs / tables - 1)
                out += table(p);
        }
        // Hex takes two characters a byte, so a 2 MB picture fills about 4 MB of the document. The
        // last brace closes the group opened by \rtf1.
        out += "\\pard{\\pict\\pngblip\\picwgoal4000\\pichgoal4000\r\n" + png.toHex().toStdString()
               + "}\\par}";
        std::printf("document %.2f MB, picture %.2f MB\n",
                    double(out.size()) / 1048576.0,
                    double(png.size()) / 1048576.0);
        return out;
    }();
    return rtf;
}

void BM_EditorLoadAndSaveRtf(benchmark::State &state)
{
    const std::string &rtf = fixture();
    for (auto _ : state) {
        // A new editor each pass, so that every load starts from an empty document; its
        // construction is timed.
        auto editor = std::make_unique<platform::RichEditor>();
        if (!platform::LoadRtf(editor->richDocument(), rtf))
            state.SkipWithError("the document did not load");
        const std::string saved = platform::SaveRtf(editor->richDocument());
        benchmark::DoNotOptimize(saved.data());
        state.PauseTiming();
        // The saved text need not match the source byte for byte, so only a large loss counts:
        // without the picture about 1 MB of 5 would remain, well under half.
        if (saved.size() < rtf.size() / 2)
            state.SkipWithError("the document did not save whole");
        // Destroyed while the clock is stopped; left to the end of the scope, the teardown would
        // be timed.
        editor.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_EditorLoadAndSaveRtf, .repetitions = 5);

void BM_PlainDocumentReadAndWriteRtf(benchmark::State &state)
{
    const std::string &rtf = fixture();
    for (auto _ : state) {
        // The same steps and the same size check as in the editor's loop, so the ratio shows what
        // the editor adds.
        auto document = platform::ReadRtfDocument(rtf);
        const std::string saved = platform::WriteRtf(*document);
        benchmark::DoNotOptimize(saved.data());
        state.PauseTiming();
        if (saved.size() < rtf.size() / 2)
            state.SkipWithError("the document did not save whole");
        document.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_PlainDocumentReadAndWriteRtf, .repetitions = 5);

} // namespace

// The baseline is named first and the measured benchmark second; both strings must match the
// registered function names.
BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"editor RTF load and save / reader and writer alone",
                  "BM_PlainDocumentReadAndWriteRtf",
                  "BM_EditorLoadAndSaveRtf",
                  2.0},
             },
         .buildFixture = [] { fixture(); })
