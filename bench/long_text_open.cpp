// Opening a long text in the default long-text editor (made as a caller makes it, loaded from
// the stored native bytes, its options loaded) against plain Qt inserting the same paragraphs
// into a QTextEdit's document in one edit block. Both end with the document laid out
// completely, at the same text width and font, in shown windows: the editor's form as it opens,
// and a QTextEdit wrapping at the editor's width in its font (a hidden QTextEdit gives its document
// no width, and Qt then lays nothing out). The texts are plain paragraphs of about 100 bytes each:
// 2 MB and 20 MB of stored text. The goal: within 2x at 20 MB.
#include "BenchSupport.h"
#include "StoredLongText.h"

#include "controls/stringgrid/OrderL2Data.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "platform/files/Stream.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QTextCursor>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenLongText(benchmark::State &state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    const std::string &stored = benchsupport::storedLongText(paragraphs);
    state.counters["MB"] = double(stored.size()) / (1 << 20);
    office::InitRVActions();
    office::RegisterDefaultLongTextEditor();
    widgets::TOrderL2Data data;
    int blocks = 0;
    for (auto _ : state) {
        std::unique_ptr<office::TCustomLongText2Editor> form = office::CreateLongTextEditor(
            office::DefaultLongTextEditorClass, nullptr, &data, nullptr);
        auto *editor = dynamic_cast<office::TDefaultLongTextEditor *>(form.get());
        // Shown first, so its editor has the width the user sees.
        state.PauseTiming();
        form->show();
        QApplication::processEvents();
        state.ResumeTiming();
        platform::MemoryStream stream(stored);
        editor->LoadFromStream(stream);
        editor->LoadOptions(false);
        QTextDocument &document = editor->RV->richDocument().textDocument();
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        blocks = document.blockCount();
        state.counters["width"] = document.textWidth();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    if (blocks != paragraphs)
        state.SkipWithError("the long text was not loaded whole");
    office::DoneRVActions();
}
BENCH_REPEATED(BM_OpenLongText, .repetitions = 5, .iterations = 1)->Arg(20971)->Arg(209714);

// The width and the font the long-text editor lays its text out at, as it is opened above.
struct EditorLayout
{
    qreal width = 0;
    QFont font;
};

const EditorLayout &editorLayout()
{
    static const EditorLayout layout = [] {
        office::InitRVActions();
        office::RegisterDefaultLongTextEditor();
        widgets::TOrderL2Data data;
        std::unique_ptr<office::TCustomLongText2Editor> form = office::CreateLongTextEditor(
            office::DefaultLongTextEditorClass, nullptr, &data, nullptr);
        auto *editor = dynamic_cast<office::TDefaultLongTextEditor *>(form.get());
        form->show();
        QApplication::processEvents();
        platform::MemoryStream stream(benchsupport::storedLongText(10));
        editor->LoadFromStream(stream);
        editor->LoadOptions(false);
        const QTextDocument &document = editor->RV->richDocument().textDocument();
        const EditorLayout result{document.textWidth(),
                                  QTextCursor(document.firstBlock()).charFormat().font()};
        form.reset();
        office::DoneRVActions();
        return result;
    }();
    return layout;
}

void BM_QtInsertInOneEditBlock(benchmark::State &state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    const qreal width = editorLayout().width;
    state.counters["width"] = width;
    if (width <= 0)
        state.SkipWithError("the editor lays its text out at no width");
    for (auto _ : state) {
        auto edit = std::make_unique<QTextEdit>();
        edit->resize(800, 600);
        edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit->setLineWrapColumnOrWidth(qRound(width));
        edit->document()->setDefaultFont(editorLayout().font);
        state.PauseTiming();
        edit->show();
        QApplication::processEvents();
        state.ResumeTiming();
        QTextCursor c(edit->document());
        c.beginEditBlock();
        for (int n = 0; n < paragraphs; ++n) {
            if (n > 0)
                c.insertBlock();
            c.insertText(benchsupport::longTextParagraph(n));
        }
        c.endEditBlock();
        benchmark::DoNotOptimize(edit->document()->documentLayout()->documentSize());
        if (edit->document()->blockCount() != paragraphs)
            state.SkipWithError("not every paragraph was inserted");
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}
BENCH_REPEATED(BM_QtInsertInOneEditBlock, .repetitions = 5, .iterations = 1)
    ->Arg(20971)
    ->Arg(209714);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"open long text / Qt insert, 2 MB",
                  "BM_QtInsertInOneEditBlock/20971",
                  "BM_OpenLongText/20971",
                  0},
                 {"open long text / Qt insert, 20 MB",
                  "BM_QtInsertInOneEditBlock/209714",
                  "BM_OpenLongText/209714",
                  2.0},
             },
         .buildFixture = [] { benchsupport::storedLongText(20971); benchsupport::storedLongText(209714); editorLayout(); })
