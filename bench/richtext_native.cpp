// Saving and loading a document of 5,000 paragraphs in mixed styles with 50 tables and 20
// pictures in the native format, against Qt's own HTML round trip of the same content
// (toHtml, then setHtml into a new document, the 20 pictures decoded and added as resources,
// since HTML carries only their names). The goal: no slower.
#include "BenchSupport.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichDocument.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Must stay a multiple of kTables and kPictures. With 5000 / 20 = 250 the picture numbers end at
// 19; a remainder could push p / pictureEvery past the end of the pictures vector.
constexpr int kParagraphs = 5000;
constexpr int kTables = 50;
constexpr int kPictures = 20;

struct Fixture
{
    std::unique_ptr<RichDocument> rich;
    // The same content for Qt: pictures as image resources.
    std::unique_ptr<QTextDocument> html;
    // PNG bytes by picture number. Both documents are built from them, and the HTML round trip
    // decodes them again in each iteration.
    std::vector<QByteArray> pictures;
    int items = 0;
    // Counted once the document is built; BM_NativeSaveLoad expects exactly this number after a
    // load.
    int blocks = 0;
};

// The generator is seeded with the picture's number, so each picture differs from the others but
// has the same pixels in every run.
QByteArray picture(int seed)
{
    QImage image(160, 120, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    // The product can outgrow 24 bits: at x = 159, y = 119 and noise 15 it is 1485 * 0x010203,
    // about 98 million. It still fits an unsigned int, and the OR sets the top byte to 0xFF
    // whatever was carried into it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x * 7 + y * 3 + int(rng() % 16)) * 0x010203u | 0xFF000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Built on the first call and then shared by both benchmarks, which only read it. They fetch it
// before their loops, so building it is not timed.
const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture out;
        out.rich = std::make_unique<RichDocument>();
        RichDocument &doc = *out.rich;
        StyleSheet &s = doc.styles();
        // Seven variants of style 0, with sizes 10 to 16 and each non-zero combination of the
        // three low Style bits. The text below picks styles 0 to 7, so this count and the % 8
        // there belong together.
        for (int i = 1; i < 8; ++i) {
            TextStyle t = s.TextStyles[0];
            t.Style = unsigned(i) & 0x7;
            t.Size = 9 + i;
            t.Color = i % 2 ? clNavy : clMaroon;
            s.TextStyles.push_back(t);
        }
        // Gives paragraph styles 1 to 3 a space after of 4, 8 and 12; p % 4 below relies on them.
        for (int i = 1; i < 4; ++i) {
            ParaStyle p = s.ParaStyles[0];
            p.Alignment = ParaAlignment(i);
            p.SpaceAfter = 4 * i;
            s.ParaStyles.push_back(p);
        }
        // Comes after the last style is added and before the formats are taken from the document
        // for the HTML side.
        doc.restyle();
        for (int i = 0; i < kPictures; ++i)
            out.pictures.push_back(picture(i));

        out.html = std::make_unique<QTextDocument>();
        QTextCursor html(out.html.get());
        ItemWriter w(doc, DocumentPart());
        // Every 100th paragraph is followed by a table (p = 99, 199, up to 4999), and every 250th
        // holds a picture from the middle of the first stretch on (p = 125, 375, up to 4875).
        const int tableEvery = kParagraphs / kTables;
        const int pictureEvery = kParagraphs / kPictures;
        for (int p = 0; p < kParagraphs; ++p) {
            // A new QTextDocument already has one empty block, so paragraph 0 formats that one;
            // inserting a block there would leave an empty one in front.
            const int para = p % 4;
            if (p > 0)
                html.insertBlock(doc.paraFormat(para, false, {}));
            else
                html.setBlockFormat(doc.paraFormat(para, false, {}));
            for (int run = 0; run < 4; ++run) {
                // Neighbouring runs always differ in style: paragraph 6 gets 6, 7, 0 and 1.
                const int style = (p + run) % 8;
                const QString text
                    = QStringLiteral(
                          "Lauf %1 des Absatzes %2 mit etwas Text f\u00fcr die L\u00e4nge ")
                          .arg(run)
                          .arg(p);
                // Only run 0 starts a paragraph; the other three continue it, as insertText does
                // on the HTML side.
                w.addText(text, style, para, run == 0);
                html.insertText(text, doc.textFormat(style));
            }
            if (p % pictureEvery == pictureEvery / 2) {
                const int n = p / pictureEvery;
                w.addPicture({GraphicRef{Graphic::fromBytes(GraphicKind::Bitmap,
                                                            out.pictures[std::size_t(n)])}},
                             para,
                             false);
                // BM_HtmlRoundTrip builds the same names for its resources, so change both
                // together.
                const QString name = QStringLiteral("picture%1").arg(n);
                out.html->addResource(QTextDocument::ImageResource,
                                      QUrl(name),
                                      QImage::fromData(out.pictures[std::size_t(n)]));
                QTextImageFormat image;
                image.setName(name);
                html.insertImage(image);
            }
            if (p % tableEvery == tableEvery - 1) {
                TableProperties tp;
                tp.BestWidth = -100;
                QTextTable *t = w.addTable(3, 3, tp, 0);
                QTextTableFormat tf;
                tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
                tf.setBorder(1);
                QTextTable *ht = html.insertTable(3, 3, tf);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) {
                        const QString text = QStringLiteral("Zelle %1/%2/%3").arg(p).arg(r).arg(c);
                        ItemWriter cell(doc, DocumentPart{t, r, c});
                        cell.addText(text, c, 0, true);
                        // A cursor of its own for each cell, with the same text and style as the
                        // native cell.
                        QTextCursor hc = ht->cellAt(r, c).firstCursorPosition();
                        hc.insertText(text, doc.textFormat(c));
                    }
                // insertTable leaves the cursor in the first cell; without this move the next
                // paragraphs would go into the table.
                html.movePosition(QTextCursor::End);
            }
        }
        out.items = static_cast<int>(doc.items().size());
        out.blocks = out.rich->textDocument().blockCount();
        std::printf("%d items, %d blocks; native %.2f MB, HTML %.2f MB\n",
                    out.items,
                    out.blocks,
                    double(SaveNative(doc).size()) / 1048576.0,
                    double(out.html->toHtml().toUtf8().size()) / 1048576.0);
        return out;
    }();
    return f;
}

void BM_NativeSaveLoad(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        const std::string bytes = SaveNative(*f.rich);
        auto loaded = std::make_unique<RichDocument>();
        if (!LoadNative(*loaded, bytes))
            state.SkipWithError("the document did not load");
        benchmark::DoNotOptimize(loaded.get());
        // Checking and destroying the loaded document stay outside the timing, here and in the
        // HTML benchmark.
        state.PauseTiming();
        if (loaded->textDocument().blockCount() != f.blocks)
            state.SkipWithError("the document did not load whole");
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_NativeSaveLoad, .repetitions = 5);

void BM_HtmlRoundTrip(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        const QString html = f.html->toHtml();
        auto loaded = std::make_unique<QTextDocument>();
        for (int n = 0; n < kPictures; ++n)
            loaded->addResource(QTextDocument::ImageResource,
                                QUrl(QStringLiteral("picture%1").arg(n)),
                                QImage::fromData(f.pictures[std::size_t(n)]));
        loaded->setHtml(html);
        benchmark::DoNotOptimize(loaded.get());
        state.PauseTiming();
        // A lower bound, not an exact count: the cells of the 50 tables add blocks of their own to
        // those of the paragraphs.
        if (loaded->blockCount() < kParagraphs)
            state.SkipWithError("the HTML did not load whole");
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_HtmlRoundTrip, .repetitions = 5);

} // namespace

// The HTML benchmark is the base and is named first; the limit of 1.0 lets the native format take
// at most as long.
BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"native save+load / Qt HTML round trip", "BM_HtmlRoundTrip", "BM_NativeSaveLoad", 1.0},
             },
         .buildFixture = [] { fixture(); })
