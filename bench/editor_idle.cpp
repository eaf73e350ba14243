// What the long-text editor costs while nobody types: one idle update of every editor command
// (their enabled and checked states) with the caret in a long text against one in a letter, the
// update after a typed key likewise, a word typed key by key likewise, and the processor time
// of ten seconds of idling with the caret blinking in a 2 MB text, as a share of one core. The
// editor is made, loaded and shown as a caller does it; the caret visits paragraphs over the
// whole text.
#include "BenchSupport.h"
#include "StoredLongText.h"

#include "controls/stringgrid/OrderL2Data.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "editor/longtext/RVController.h"
#include "platform/actions/Actions.h"
#include "platform/files/Stream.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kLetter = 10;
constexpr int kLongText = 20000;
constexpr int kTwoMegabytes = 20971; // paragraphs of stored text

// The default long-text editor holding a text, shown, active and focused, its commands
// registered with the program's controller.
class ShownEditor final
{
public:
    explicit ShownEditor(int paragraphs)
    {
        office::InitRVActions();
        office::RegisterDefaultLongTextEditor();
        office::GetRVController();
        std::unique_ptr<office::TCustomLongText2Editor> form = office::CreateLongTextEditor(
            office::DefaultLongTextEditorClass, nullptr, &m_data, nullptr);
        m_form.reset(dynamic_cast<office::TDefaultLongTextEditor *>(form.release()));
        platform::MemoryStream stream(benchsupport::storedLongText(paragraphs));
        m_form->LoadFromStream(stream);
        m_form->LoadOptions(false);
        m_form->show();
        m_form->activateWindow();
        QApplication::setActiveWindow(m_form.get());
        m_form->RV->setFocus();
        QApplication::processEvents();
    }
    ~ShownEditor()
    {
        m_form->close();
        m_form.reset();
        office::ReleaseRVController();
        office::DoneRVActions();
    }
    ShownEditor(const ShownEditor &) = delete;
    ShownEditor &operator=(const ShownEditor &) = delete;

    platform::RichEditor &editor() { return *m_form->RV; }
    int paragraphs() { return editor().richDocument().textDocument().blockCount(); }
    // The caret into paragraph n, some characters in.
    void caretTo(int n)
    {
        const QTextBlock block = editor().richDocument().textDocument().findBlockByNumber(n);
        editor().setCaretCharCount(block.position() + 10);
    }

private:
    widgets::TOrderL2Data m_data;
    std::unique_ptr<office::TDefaultLongTextEditor> m_form;
};

// Seconds of `work` alone.
template<typename Work>
double timed(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The paragraph the caret visits in round i: steps over the whole text.
int visited(int round, int paragraphs)
{
    return static_cast<int>((static_cast<long long>(round) * 7919) % paragraphs);
}

void BM_IdleUpdateAfterCaretMove(benchmark::State &state)
{
    ShownEditor shown(static_cast<int>(state.range(0)));
    platform::TActionIdleUpdates &idle = platform::TActionIdleUpdates::instance();
    idle.flush();
    int round = 0;
    for (auto _ : state) {
        shown.caretTo(visited(round++, shown.paragraphs()));
        state.SetIterationTime(timed([&] { idle.flush(); }));
    }
}
BENCH_REPEATED(BM_IdleUpdateAfterCaretMove,
               .repetitions = 5,
               .unit = benchmark::kMicrosecond,
               .minTime = 0.5)
    ->UseManualTime()
    ->Arg(kLetter)
    ->Arg(kLongText);

void BM_IdleUpdateAfterTyping(benchmark::State &state)
{
    ShownEditor shown(static_cast<int>(state.range(0)));
    platform::TActionIdleUpdates &idle = platform::TActionIdleUpdates::instance();
    platform::RichEditor &editor = shown.editor();
    int round = 0;
    for (auto _ : state) {
        shown.caretTo(visited(round++, shown.paragraphs()));
        idle.flush();
        editor.insertTextAsTyped(QStringLiteral("a"));
        state.SetIterationTime(timed([&] { idle.flush(); }));
        editor.undoStep(); // the text stays as it was
    }
}
BENCH_REPEATED(BM_IdleUpdateAfterTyping,
               .repetitions = 5,
               .unit = benchmark::kMicrosecond,
               .minTime = 0.5)
    ->UseManualTime()
    ->Arg(kLetter)
    ->Arg(kLongText);

// A word typed key by key where the caret stands, as the window system delivers the keys to
// the focused editor: each key joins the undo step of its word, whose checks must not grow with
// the text. The floor is the same word typed into a plain text edit of the same size holding
// the same paragraphs: what Qt's own editing and layout cost (they grow with the text after
// the caret). Each word is undone afterwards, untimed, so the text stays as it was (and the
// form closes without asking); the caret's move and the undo take far longer in the long text
// than the word, so the repetitions run a fixed number of words.
template<typename Caret, typename Undo>
void typeWords(
    benchmark::State &state, QWidget &editor, int paragraphs, Caret &&caretTo, Undo &&undo)
{
    const QString word = QStringLiteral("Liste");
    int round = 0;
    for (auto _ : state) {
        caretTo(visited(round++, paragraphs));
        state.SetIterationTime(timed([&] {
            for (const QChar ch : word) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(&editor, &press);
            }
        }));
        undo();
    }
}

void BM_TypedWord(benchmark::State &state)
{
    ShownEditor shown(static_cast<int>(state.range(0)));
    platform::RichEditor &editor = shown.editor();
    platform::TActionIdleUpdates::instance().flush();
    typeWords(
        state,
        editor,
        shown.paragraphs(),
        [&](int n) { shown.caretTo(n); },
        [&] {
            while (editor.canUndo())
                editor.undoStep();
        });
}
BENCH_REPEATED(BM_TypedWord, .repetitions = 5, .unit = benchmark::kMicrosecond, .iterations = 200)
    ->UseManualTime()
    ->Arg(kLetter)
    ->Arg(kLongText);

void BM_TypedWordPlainEdit(benchmark::State &state)
{
    const int paragraphs = static_cast<int>(state.range(0));
    QTextEdit edit;
    {
        ShownEditor sized(kLetter); // the long-text editor's size for its text
        edit.resize(sized.editor().size());
    }
    QStringList text;
    for (int n = 0; n < paragraphs; ++n)
        text << benchsupport::longTextParagraph(n);
    edit.setPlainText(text.join(QLatin1Char('\n')));
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
    typeWords(
        state,
        edit,
        paragraphs,
        [&](int n) {
            QTextCursor c(edit.document()->findBlockByNumber(n));
            c.setPosition(c.position() + 10);
            edit.setTextCursor(c);
        },
        [&] {
            while (edit.document()->isUndoAvailable())
                edit.undo();
        });
}
BENCH_REPEATED(BM_TypedWordPlainEdit,
               .repetitions = 5,
               .unit = benchmark::kMicrosecond,
               .iterations = 200)
    ->UseManualTime()
    ->Arg(kLetter)
    ->Arg(kLongText);

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Ten seconds of the event loop with nothing to do but blink the caret; the time reported is
// the processor time the program used meanwhile.
void BM_TenSecondsIdleWithBlinkingCaret(benchmark::State &state)
{
    ShownEditor shown(static_cast<int>(state.range(0)));
    shown.caretTo(shown.paragraphs() / 2);
    platform::TActionIdleUpdates::instance().flush();
    QApplication::processEvents();
    for (auto _ : state) {
        const double before = processSeconds();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(processSeconds() - before);
    }
    state.counters["blinks"] = QApplication::cursorFlashTime() > 0
                                   ? 10000.0 / (QApplication::cursorFlashTime() / 2.0)
                                   : 0;
}
BENCH_REPEATED(BM_TenSecondsIdleWithBlinkingCaret,
               .repetitions = 3,
               .unit = benchmark::kMillisecond,
               .iterations = 1)
    ->UseManualTime()
    ->Arg(kTwoMegabytes);

} // namespace

BENCH_MAIN(
        .application = benchsupport::Application::Widgets,
        .ratios
        = {{"idle update after a caret move, 20,000 / 10 paragraphs",
            "BM_IdleUpdateAfterCaretMove/10",
            "BM_IdleUpdateAfterCaretMove/20000",
            1.5},
           {"idle update after a typed key, 20,000 / 10 paragraphs",
            "BM_IdleUpdateAfterTyping/10",
            "BM_IdleUpdateAfterTyping/20000",
            1.5},
           {"a typed word / plain text edit, 10 paragraphs",
            "BM_TypedWordPlainEdit/10",
            "BM_TypedWord/10"},
           {"a typed word / plain text edit, 20,000 paragraphs",
            "BM_TypedWordPlainEdit/20000",
            "BM_TypedWord/20000"},
           // The editor's own work on a key beside Qt's grows no more with the text than 1.5x:
           // the long text's word against the plain edit's, scaled by the letter's ratio.
           {"a typed word, 20,000 paragraphs / floor",
            "",
            "BM_TypedWord/20000",
            1.5,
            0,
            [](const benchsupport::RatiosReporter::Times &t, std::size_t i) {
                const auto at = [&t, i](const char *name) {
                    const auto found = t.find(name);
                    return found != t.end() && i < found->second.size() ? found->second[i] : -1.0;
                };
                const double plain = at("BM_TypedWordPlainEdit/10");
                return plain > 0 ? at("BM_TypedWordPlainEdit/20000") * at("BM_TypedWord/10") / plain
                                 : -1.0;
            }},
           {"a typed word, 20,000 / 10 paragraphs", "BM_TypedWord/10", "BM_TypedWord/20000"},
           {"CPU of 10 s idle in 2 MB / one core (10 s)",
            "",
            "BM_TenSecondsIdleWithBlinkingCaret/20971",
            0.02,
            10000}},
        .buildFixture = [] {
            benchsupport::storedLongText(kLetter);
            benchsupport::storedLongText(kLongText);
            benchsupport::storedLongText(kTwoMegabytes);
        })
