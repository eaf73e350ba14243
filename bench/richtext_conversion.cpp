// One style conversion (bold on, then off, alternately) over a selection of 5,000 paragraphs in
// three styles, through the editor, against the same change made directly with
// QTextCursor::mergeCharFormat on a QTextEdit holding the same text, both shown (a hidden
// QTextEdit that was never shown lays nothing out). The goal: within 3x.
#include "BenchSupport.h"

#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

using namespace platform;

constexpr int kParagraphs = 5000;

QString paragraphText(int n)
{
    return QStringLiteral("Paragraph %1 of the document, with some words to lay out").arg(n);
}

// Paragraphs in three styles, every third one in two.
void fill(RichEditor &editor)
{
    StyleSheet &sheet = editor.styles();
    for (int size : {12, 14}) {
        TextStyle s = sheet.TextStyles[0];
        s.Size = size;
        sheet.addTextStyle(s);
    }
    ItemWriter w(editor.richDocument(), DocumentPart{});
    for (int n = 0; n < kParagraphs; ++n) {
        w.addText(paragraphText(n), n % 3, 0, true);
        if (n % 3 == 0)
            w.addText(QStringLiteral(" and a tail"), 1, 0, false);
    }
}

void BM_EditorStyleConversion(benchmark::State &state)
{
    RichEditor editor;
    editor.resize(800, 600);
    fill(editor);
    StyleSheet &sheet = editor.styles();
    editor.OnStyleConversion = [&sheet](int styleNo, int, bool, int &newStyleNo) {
        TextStyle s = sheet.TextStyles[static_cast<std::size_t>(styleNo)];
        s.Style ^= rvfsBoldBit;
        newStyleNo = sheet.findOrAddTextStyle(s);
    };
    editor.selectEverything();
    // Both widgets are shown, so both documents are laid out as an editor's is.
    editor.show();
    QApplication::processEvents();
    for (auto _ : state)
        editor.applyStyleConversion(0);
    if (editor.richDocument().textDocument().blockCount() < kParagraphs)
        state.SkipWithError("the document is not whole");
}
BENCH_REPEATED(BM_EditorStyleConversion, .repetitions = 7);

void BM_MergeCharFormat(benchmark::State &state)
{
    QTextEdit edit;
    edit.resize(800, 600);
    QTextCursor c(edit.document());
    QTextCharFormat formats[3];
    for (int i = 0; i < 3; ++i)
        formats[i].setFontPointSize(10 + 2 * i);
    for (int n = 0; n < kParagraphs; ++n) {
        if (n > 0)
            c.insertBlock();
        c.insertText(paragraphText(n), formats[n % 3]);
        if (n % 3 == 0)
            c.insertText(QStringLiteral(" and a tail"), formats[1]);
    }
    c.select(QTextCursor::Document);
    edit.setTextCursor(c);
    edit.show();
    QApplication::processEvents();
    bool bold = false;
    for (auto _ : state) {
        bold = !bold;
        QTextCharFormat change;
        change.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        QTextCursor cursor = edit.textCursor();
        cursor.mergeCharFormat(change);
    }
    if (edit.document()->blockCount() < kParagraphs)
        state.SkipWithError("the document is not whole");
}
BENCH_REPEATED(BM_MergeCharFormat, .repetitions = 7);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
           .ratios = {
               {"editor conversion / mergeCharFormat",
                "BM_MergeCharFormat",
                "BM_EditorStyleConversion",
                3.0},
           })
