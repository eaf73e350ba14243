// Reading a 5 MB RTF document (1,000 formatted paragraphs and a 2 MB PNG picture) into a new
// document, against a plain loop that only decodes the same picture's hex into bytes (the goal:
// within 3x). The paragraphs come in two shapes: those of a letter or an order text (ten runs
// each: a bold lead, an italic sentence, a coloured note, an article number in another font
// and size, an underlined word, plain text between them), and a dense shape with 72 runs per
// paragraph, every other one bold, italic and coloured or in another font, that shows what each
// run costs. A third measure is the floor over the document model: the best plain code that
// builds the same document (the same blocks, runs and formats, prepared before the timer, and
// the picture decoded from its hex), so the reader's own share shows beside what any reader
// into this model must spend; the reader's goal is within 1.5x that floor.
// The editor's load of a table with a link in every row, at 100, 400 and 800 rows, shows that
// the load is linear in the rows (goal: 800 rows within 1.2 times 8 times 100 rows), beside the
// files layer's load of the same table.
#include "BenchSupport.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int paragraphs = 1000;

struct Fixture
{
    std::string hex;
    std::string letter;
    std::string dense;
};

const char *const header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}"
                           "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\r\n";

std::string letterParagraph(int p)
{
    const std::string n = std::to_string(p + 1);
    return std::string(p % 2 ? "\\pard\\ql\\sa120 " : "\\pard\\qj\\li360\\sa120 ")
           + "{\\b Position " + n
           + ":} Wir liefern Ihnen die bestellte Ware wie vereinbart frei Haus an die Anschrift "
             "aus Ihrer Bestellung vom 12. M\\'e4rz. Die Sendung verl\\'e4sst unser Lager in "
             "Kartons auf Paletten; die Spedition meldet sich vorher bei Ihnen. {\\i Bitte "
             "pr\\'fcfen Sie die Sendung bei Empfang auf Vollst\\'e4ndigkeit und sichtbare "
             "Sch\\'e4den und vermerken Sie diese auf dem Lieferschein.} Sp\\'e4tere "
             "Reklamationen von Transportsch\\'e4den k\\'f6nnen wir leider nicht mehr "
             "ber\\'fccksichtigen. {\\cf1 Zahlbar innerhalb von 14 Tagen ohne Abzug.} Bei "
             "Zahlung innerhalb von 7 Tagen gew\\'e4hren wir 2 % Skonto auf den Warenwert, "
             "nicht auf Fracht und Verpackung. Die Ware bleibt bis zur vollst\\'e4ndigen "
             "Bezahlung unser Eigentum. {\\f1\\fs20\\cf2 Artikel 4711-"
           + n
           + ", Menge 12 St\\'fcck, Gewicht 18,5 kg} Die Artikelnummern finden Sie auch auf "
             "jedem Karton, damit Ihr Lager die Ware ohne Umwege einbuchen kann. Die "
             "{\\ul Lieferzeit} betr\\'e4gt f\\'fcr nachbestellte Teile etwa drei Wochen; wir "
             "melden uns, sobald ein Liefertermin feststeht, und schicken Ihnen die "
             "Auftragsbest\\'e4tigung mit der Sendungsnummer.\\par\r\n";
}

std::string denseParagraph()
{
    std::string out = "\\pard\\qj\\li360\\sa120 ";
    for (int w = 0; w < 12; ++w)
        out += "{\\b Fett} {\\i\\cf1 kursiv} {\\f1\\fs20 Stra\\'dfe} normaler Text und "
               "mehr Text f\\'fcr die L\\'e4nge ";
    return out + "\\par\r\n";
}

const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture out;
        const QByteArray png = benchsupport::noisePng(820);
        out.hex = png.toHex().toStdString();
        const std::string picture
            = "{\\pict\\pngblip\\picwgoal4000\\pichgoal4000\r\n" + out.hex + "}}";
        out.letter = out.dense = header;
        for (int p = 0; p < paragraphs; ++p) {
            out.letter += letterParagraph(p);
            out.dense += denseParagraph();
        }
        out.letter += picture;
        out.dense += picture;
        std::printf("letter document %.2f MB, dense document %.2f MB, picture %.2f MB\n",
                    double(out.letter.size()) / 1048576.0,
                    double(out.dense.size()) / 1048576.0,
                    double(png.size()) / 1048576.0);
        return out;
    }();
    return f;
}

void readDocument(benchmark::State &state, const std::string &rtf)
{
    for (auto _ : state) {
        auto document = platform::ReadRtfDocument(rtf);
        benchmark::DoNotOptimize(document.get());
        // Taking the document down is not part of reading it.
        state.PauseTiming();
        if (document->blockCount() != paragraphs + 1)
            state.SkipWithError("the document did not read whole");
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rtf.size()));
}

void BM_ReadRtfLetter(benchmark::State &state)
{
    readDocument(state, fixture().letter);
}
BENCH_REPEATED(BM_ReadRtfLetter, .repetitions = 5);

void BM_ReadRtfDense(benchmark::State &state)
{
    readDocument(state, fixture().dense);
}
BENCH_REPEATED(BM_ReadRtfDense, .repetitions = 5);

// The value of each hex digit, 0 for any other byte.
std::array<unsigned char, 256> hexDigits()
{
    std::array<unsigned char, 256> digit{};
    for (int c = 0; c < 10; ++c)
        digit['0' + c] = static_cast<unsigned char>(c);
    for (int c = 0; c < 6; ++c)
        digit['a' + c] = digit['A' + c] = static_cast<unsigned char>(10 + c);
    return digit;
}

// The least a reader must do: turn the picture's hex into its bytes, with a digit table and no
// branch per digit (the fastest plain loop).
void BM_DecodePictureHexTable(benchmark::State &state)
{
    const std::string &hex = fixture().hex;
    const std::array<unsigned char, 256> digit = hexDigits();
    for (auto _ : state) {
        std::string bytes(hex.size() / 2, '\0');
        const auto *in = reinterpret_cast<const unsigned char *>(hex.data());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((digit[in[2 * i]] << 4) | digit[in[2 * i + 1]]);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCH_REPEATED(BM_DecodePictureHexTable, .repetitions = 5);

// The letter document as plain data: each block's formats and its runs with theirs.
struct PreparedBlock
{
    QTextBlockFormat blockFormat;
    QTextCharFormat charFormat;
    std::vector<std::pair<QString, QTextCharFormat>> runs;
};

std::vector<PreparedBlock> preparedLetter()
{
    std::vector<PreparedBlock> blocks;
    const auto document = platform::ReadRtfDocument(fixture().letter);
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        PreparedBlock out{b.blockFormat(), b.charFormat(), {}};
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                out.runs.emplace_back(f.text(), f.charFormat());
        }
        blocks.push_back(std::move(out));
    }
    return blocks;
}

// The least any reader into this document model spends on the letter: its blocks and runs
// inserted in their formats, and the picture's hex decoded by the table loop, the PNG decoded
// and inserted, with nothing parsed.
void BM_BuildLetterDocumentPlain(benchmark::State &state)
{
    static const std::vector<PreparedBlock> blocks = preparedLetter();
    const std::string &hex = fixture().hex;
    const std::array<unsigned char, 256> digit = hexDigits();
    for (auto _ : state) {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document.get());
        // Outside an edit block the cursor lays out its block after every insert.
        cursor.beginEditBlock();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i == 0) {
                cursor.setBlockFormat(blocks[i].blockFormat);
                cursor.setBlockCharFormat(blocks[i].charFormat);
            } else {
                cursor.insertBlock(blocks[i].blockFormat, blocks[i].charFormat);
            }
            for (const auto &[text, format] : blocks[i].runs)
                cursor.insertText(text, format);
        }
        QByteArray bytes(qsizetype(hex.size() / 2), Qt::Uninitialized);
        const auto *in = reinterpret_cast<const unsigned char *>(hex.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((digit[in[2 * i]] << 4) | digit[in[2 * i + 1]]);
        const QImage image = QImage::fromData(bytes, "PNG");
        document->addResource(QTextDocument::ImageResource, QUrl("picture"), image);
        QTextImageFormat picture;
        picture.setName("picture");
        cursor.insertImage(picture);
        cursor.endEditBlock();
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        if (document->blockCount() != paragraphs + 1 || image.isNull())
            state.SkipWithError("the plain document is not the letter");
        document.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_BuildLetterDocumentPlain, .repetitions = 5);

// A table of `rows` rows: an order number as a link, a text, a bold amount.
std::string linkedTable(int rows)
{
    std::string out = header;
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r + 1);
        out += "\\trowd\\trgaph70\\cellx1500\\cellx6000\\cellx7500\\pard\\intbl "
               "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/order/"
               + n + "\"}}{\\fldrslt{\\ul Auftrag " + n
               + "}}}\\cell Lieferung an die Anschrift der Bestellung\\cell {\\b " + n
               + ",00 EUR}\\cell\\row\r\n";
    }
    return out + "\\pard\\par}";
}

const std::string &linkedTableOf(int rows)
{
    static std::map<int, std::string> tables;
    auto &rtf = tables[rows];
    if (rtf.empty())
        rtf = linkedTable(rows);
    return rtf;
}

void BM_EditorLoadLinkedTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const std::string &rtf = linkedTableOf(rows);
    platform::RichEditor editor;
    int links = 0;
    editor.OnReadHyperlink
        = [&links](
              const std::string &, const std::string &, int, int &, std::string &, std::string &) {
              ++links;
          };
    for (auto _ : state) {
        links = 0;
        if (!editor.loadRtf(rtf) || links != rows)
            state.SkipWithError("the table did not load whole");
    }
    state.counters["per_row"] = benchmark::Counter(
        double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCH_REPEATED(BM_EditorLoadLinkedTable, .repetitions = 5)->Arg(100)->Arg(400)->Arg(800);

// The least any load into the editor spends on the same table: an editor's document built
// by plain code inside one edit block, the rows' texts in their formats (a link format of its
// own in every row), with nothing parsed, and laid out whole as after a load.
void BM_BuildLinkedTableInEditorPlain(benchmark::State &state)
{
    const int rows = int(state.range(0));
    std::vector<std::array<QString, 3>> texts;
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(r + 1);
        texts.push_back({"Auftrag " + n,
                         QStringLiteral("Lieferung an die Anschrift der Bestellung"),
                         n + ",00 EUR"});
    }
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    std::vector<QTextCharFormat> links;
    for (int r = 0; r < rows; ++r) {
        QTextCharFormat link = plain;
        link.setFontUnderline(true);
        link.setAnchor(true);
        link.setAnchorHref("https://example.com/order/" + QString::number(r + 1));
        links.push_back(link);
    }
    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setCellSpacing(0);
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                           QTextLength(QTextLength::FixedLength, 300),
                                           QTextLength(QTextLength::FixedLength, 100)});
    QTextEdit editor;
    QTextDocument *document = editor.document();
    document->setUndoRedoEnabled(false);
    {
        // Laid out at the editor's width and margin.
        const platform::RichEditor sample;
        document->setTextWidth(sample.document()->textWidth());
        document->setDocumentMargin(sample.document()->documentMargin());
    }
    for (auto _ : state) {
        document->clear();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        QTextTable *table = cursor.insertTable(rows, 3, tableFormat);
        for (int r = 0; r < rows; ++r) {
            table->cellAt(r, 0).firstCursorPosition().insertText(texts[std::size_t(r)][0],
                                                                 links[std::size_t(r)]);
            table->cellAt(r, 1).firstCursorPosition().insertText(texts[std::size_t(r)][1], plain);
            table->cellAt(r, 2).firstCursorPosition().insertText(texts[std::size_t(r)][2], bold);
        }
        cursor.endEditBlock();
        // A load leaves the editor laid out whole; the engine would otherwise lay out the rest
        // of the table later, a piece at a time.
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
    state.counters["per_row"] = benchmark::Counter(
        double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCH_REPEATED(BM_BuildLinkedTableInEditorPlain, .repetitions = 5)->Arg(100)->Arg(400)->Arg(800);

// The files layer's load of the same table into a document without an editor.
void BM_LoadRtfLinkedTable(benchmark::State &state)
{
    const std::string &rtf = linkedTableOf(int(state.range(0)));
    platform::RichDocument document;
    for (auto _ : state)
        if (!platform::LoadRtf(document, rtf))
            state.SkipWithError("the table did not load");
}
BENCH_REPEATED(BM_LoadRtfLinkedTable, .repetitions = 5)->Arg(800);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"read 5 MB RTF letter / picture hex loop",
                  "BM_DecodePictureHexTable",
                  "BM_ReadRtfLetter",
                  0},
                 {"plain build of the letter's document / picture hex loop",
                  "BM_DecodePictureHexTable",
                  "BM_BuildLetterDocumentPlain",
                  0},
                 {"read 5 MB RTF letter / plain build of its document",
                  "BM_BuildLetterDocumentPlain",
                  "BM_ReadRtfLetter",
                  1.5},
                 {"read 5 MB RTF dense runs / picture hex loop",
                  "BM_DecodePictureHexTable",
                  "BM_ReadRtfDense",
                  0},
                 // Linear: 8 times the rows in at most 1.2 times 8 times the time.
                 {"editor load 800 linked rows / 100 rows",
                  "BM_EditorLoadLinkedTable/100",
                  "BM_EditorLoadLinkedTable/800",
                  9.6},
                 {"editor load 400 linked rows / 100 rows",
                  "BM_EditorLoadLinkedTable/100",
                  "BM_EditorLoadLinkedTable/400",
                  0},
                 {"plain build of 800 linked rows in an editor / 100 rows",
                  "BM_BuildLinkedTableInEditorPlain/100",
                  "BM_BuildLinkedTableInEditorPlain/800",
                  0},
                 {"editor load 800 linked rows / plain build of them",
                  "BM_BuildLinkedTableInEditorPlain/800",
                  "BM_EditorLoadLinkedTable/800",
                  0},
                 {"editor load 800 linked rows / LoadRtf of them",
                  "BM_LoadRtfLinkedTable/800",
                  "BM_EditorLoadLinkedTable/800",
                  0},
             },
         .buildFixture = [] { fixture(); })
