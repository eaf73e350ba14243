// List work over many paragraphs, as a user numbers a long letter's paragraphs at once, moves
// them a level down, undoes the numbering, opens a letter with a long list (RTF, native) or
// prints it (the print copy).
// Both sizes handle 10,000 paragraphs per iteration (the 100-paragraph case works on 100
// documents), so their ratio is the ratio of the time per paragraph (goal: within 1.5x; the
// engine's own list bookkeeping made it grow with the list's length). The documents are built,
// numbered, selected and saved outside the timing.
#include "BenchSupport.h"

#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"
#include "platform/richtext/RichTextFiles.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphsPerIteration = 10000;

platform::ListStyle numbering()
{
    platform::ListStyle s;
    for (int i = 0; i < 9; ++i) {
        platform::ListLevel l;
        l.ListType = platform::ListKind::Decimal;
        l.LeftIndent = 24 + 48 * i;
        l.MarkerIndent = 48 * i;
        l.FormatString = "%" + std::to_string(i) + ":s.";
        s.Levels.push_back(l);
    }
    return s;
}

enum class Work { Number, Indent, Undo, OpenRtf, OpenNative, Copy };

// One document's part of an iteration: an editor holding `count` paragraphs, all selected
// (numbered unless numbering is the work), and for the opening work the saved file and an
// empty document to open it into.
struct Case
{
    std::unique_ptr<platform::RichEditor> editor;
    int listNo = 0;
    std::string file;
    std::unique_ptr<platform::RichDocument> opened;
};

Case prepare(Work work, int count)
{
    Case c;
    c.editor = std::make_unique<platform::RichEditor>();
    c.listNo = c.editor->styles().addListStyle(numbering());
    platform::ItemWriter w(c.editor->richDocument(), platform::DocumentPart{});
    for (int i = 0; i < count; ++i)
        w.addText(QStringLiteral("Position %1: 12 St\u00fcck Paketband").arg(i), 0, 0, true);
    c.editor->clearUndo();
    QTextCursor all(&c.editor->richDocument().textDocument());
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.editor->setTextCursor(all);
    if (work != Work::Number)
        platform::RichLists(*c.editor).applyListStyle(c.listNo, 0, 1, false, false);
    if (work == Work::OpenRtf)
        c.file = platform::SaveRtf(c.editor->richDocument());
    if (work == Work::OpenNative)
        c.file = platform::SaveNative(c.editor->richDocument());
    if (!c.file.empty()) {
        c.opened = std::make_unique<platform::RichDocument>();
        c.opened->setStyles(c.editor->styles());
    }
    return c;
}

void run(Work work, Case &c)
{
    switch (work) {
    case Work::Number:
        platform::RichLists(*c.editor).applyListStyle(c.listNo, 0, 1, false, false);
        break;
    case Work::Indent:
        platform::RichLists(*c.editor).changeListLevels(+1);
        break;
    case Work::Undo:
        c.editor->undo();
        break;
    case Work::OpenRtf:
        platform::LoadRtf(*c.opened, c.file);
        break;
    case Work::OpenNative:
        platform::LoadNative(*c.opened, c.file);
        break;
    case Work::Copy:
        c.opened = c.editor->richDocument().copy();
        break;
    }
}

// The last paragraph shows that the work was done.
bool done(Work work, const Case &c)
{
    const platform::RichDocument &doc = c.opened ? *c.opened : c.editor->richDocument();
    const platform::ListMarker m = platform::RichLists::marker(doc.textDocument().lastBlock());
    switch (work) {
    case Work::Indent:
        return m.ListNo >= 0 && m.Level == 1;
    case Work::Undo:
        return m.ListNo < 0;
    default:
        return m.ListNo >= 0 && m.Level == 0;
    }
}

void listWork(benchmark::State &state, Work work)
{
    const int count = int(state.range(0));
    const int documents = kParagraphsPerIteration / count;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Case> cases;
        for (int d = 0; d < documents; ++d)
            cases.push_back(prepare(work, count));
        state.ResumeTiming();
        for (Case &c : cases)
            run(work, c);
        state.PauseTiming();
        if (!done(work, cases.back()))
            state.SkipWithError("the list work was not done");
        cases.clear();
        state.ResumeTiming();
    }
}

void BM_NumberParagraphs(benchmark::State &state)
{
    listWork(state, Work::Number);
}
void BM_IndentParagraphs(benchmark::State &state)
{
    listWork(state, Work::Indent);
}
void BM_UndoNumbering(benchmark::State &state)
{
    listWork(state, Work::Undo);
}
void BM_OpenRtfList(benchmark::State &state)
{
    listWork(state, Work::OpenRtf);
}
void BM_OpenNativeList(benchmark::State &state)
{
    listWork(state, Work::OpenNative);
}

void BM_CopyList(benchmark::State &state)
{
    listWork(state, Work::Copy);
}

void sizes(benchmark::internal::Benchmark *b)
{
    benchsupport::repeated(b->Arg(100)->Arg(kParagraphsPerIteration),
                           {.repetitions = 5, .iterations = 1});
}
BENCHMARK(BM_NumberParagraphs)->Apply(sizes);
BENCHMARK(BM_IndentParagraphs)->Apply(sizes);
BENCHMARK(BM_UndoNumbering)->Apply(sizes);
BENCHMARK(BM_OpenRtfList)->Apply(sizes);
BENCHMARK(BM_OpenNativeList)->Apply(sizes);
BENCHMARK(BM_CopyList)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    const std::string big = "/" + std::to_string(kParagraphsPerIteration);
    std::vector<benchsupport::RatiosReporter::Pair> pairs;
    for (const auto &[label, name] : {std::pair{"numbering", "BM_NumberParagraphs"},
                                      std::pair{"a level down", "BM_IndentParagraphs"},
                                      std::pair{"undo of numbering", "BM_UndoNumbering"},
                                      std::pair{"opening RTF", "BM_OpenRtfList"},
                                      std::pair{"opening native", "BM_OpenNativeList"},
                                      std::pair{"copy to print", "BM_CopyList"}})
        pairs.push_back({std::string(label) + ", per paragraph, 10000 / 100",
                         std::string(name) + "/100",
                         std::string(name) + big,
                         1.5});
    return benchsupport::runProgram(
        argc, argv, {.application = benchsupport::Application::Widgets, .ratios = pairs});
}
