// One keystroke in the send dialog's Cc field holding 1, 50, 200 and 1,000 addresses, beside
// the same keystroke in a plain QLineEdit with the same text: the floor that Qt's own editing,
// layout and painting set. The caret stands at the start, in the middle and at the end of the
// list; keystrokes alternate a letter and Backspace, so the field keeps its size. Each one is
// handled and painted. A second benchmark times the work after the typing pause: the field
// parsed, laid out and marked once.
// Goal: a key in a field of 200 addresses costs at most twice a key in a field of one address
// plus the linear part, the growth of the plain edit's own cost from 1 to 200 addresses.
// Run: QT_QPA_PLATFORM=offscreen build/release/bench/bench_address_typing
#include "BenchSupport.h"

#include "sending/AddressEdit.h"
#include "sending/SendDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCounts[] = {1, 50, 200, 1000};

QString addressList(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("mitarbeiter%1@kunde-beispiel.de ").arg(i);
    return text.trimmed();
}

// One shown dialog per address count, its Cc field holding the list, and one plain edit of
// the Cc field's size and font with the same text; built once, before any timing.
struct Fixture
{
    benchsupport::TempFolder program;
    std::map<int, std::unique_ptr<office::TSendDlg>> dialogs;
    std::map<int, std::unique_ptr<QLineEdit>> plain;
};
Fixture *fixture = nullptr;

void activate(QWidget &window, QWidget &field)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field.setFocus();
    QApplication::processEvents();
}

QLineEdit &fieldFor(int count, bool dialog)
{
    if (dialog) {
        auto &dlg = fixture->dialogs[count];
        if (!dlg) {
            dlg = std::make_unique<office::TSendDlg>();
            // A mail destination enables the Cc field.
            dlg->FlatEdit_faxnumber_->setText(QStringLiteral("kunde@firma.example"));
            dlg->DCCC->setText(addressList(count));
            activate(*dlg, *dlg->DCCC);
            dlg->DCCC->SettleMarks();
        }
        return *dlg->DCCC;
    }
    auto &edit = fixture->plain[count];
    if (!edit) {
        QLineEdit &cc = fieldFor(count, true);
        edit = std::make_unique<QLineEdit>();
        edit->setFont(cc.font());
        edit->resize(cc.size());
        edit->setMaxLength(cc.maxLength());
        edit->setText(addressList(count));
        activate(*edit, *edit);
    }
    return *edit;
}

void send(QLineEdit &edit, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &release);
    QApplication::processEvents(); // the changed field painted
}

// The field's window active and the field focused, as the user types into it.
void placeCaret(QLineEdit &edit, int percent)
{
    activate(*edit.window(), edit);
    // Inside an address, so the letter lands in one.
    const QString text = edit.text();
    int at = static_cast<int>(text.size()) * percent / 100;
    while (at > 0 && at < text.size() && text.at(at - 1) == QLatin1Char(' '))
        --at;
    edit.setCursorPosition(at);
    QApplication::processEvents();
}

// Args: addresses, caret place in percent of the text, the dialog's Cc field (1) or a plain
// edit (0).
void BM_Keystroke(benchmark::State &state)
{
    QLineEdit &edit = fieldFor(static_cast<int>(state.range(0)), state.range(2) != 0);
    placeCaret(edit, static_cast<int>(state.range(1)));
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            send(edit, Qt::Key_E, QStringLiteral("e"));
        else
            send(edit, Qt::Key_Backspace, QString());
        letter = !letter;
    }
    if (!letter) // leave the field as it was
        send(edit, Qt::Key_Backspace, QString());
}

// The work after the pause: parse, lay out and mark the changed field, then paint it.
void BM_Settle(benchmark::State &state)
{
    auto *edit
        = static_cast<office::TDCChoiceEdit *>(&fieldFor(static_cast<int>(state.range(0)), true));
    placeCaret(*edit, 100);
    bool letter = true;
    for (auto _ : state) {
        state.PauseTiming();
        send(*edit,
             letter ? Qt::Key_E : Qt::Key_Backspace,
             letter ? QStringLiteral("e") : QString());
        letter = !letter;
        state.ResumeTiming();
        edit->SettleMarks();
        QApplication::processEvents();
    }
    if (!letter)
        send(*edit, Qt::Key_Backspace, QString());
}

BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{1, 50, 200, 1000}, {0, 50, 100}, {0, 1}})
    ->ArgNames({"addresses", "at", "dialog"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(5)
    ->Apply([](benchmark::internal::Benchmark *b) { benchsupport::withMinAndMax(b); });

BENCHMARK(BM_Settle)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->ArgNames({"addresses"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2)
    ->Repetitions(5)
    ->Apply([](benchmark::internal::Benchmark *b) { benchsupport::withMinAndMax(b); });

std::string keystroke(int count, int at, int dialog)
{
    return "BM_Keystroke/addresses:" + std::to_string(count) + "/at:" + std::to_string(at)
           + "/dialog:" + std::to_string(dialog);
}

// Prints, for each caret place, min/median/max of the goal's two sides over the repetitions:
// the key at 200 addresses, and twice the key at one address plus the plain edit's growth.
class GoalReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            m_times[r.run_name.function_name + "/" + r.run_name.args].push_back(
                r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int at : {0, 50, 100}) {
            const auto &one = m_times[keystroke(1, at, 1)];
            const auto &many = m_times[keystroke(200, at, 1)];
            const auto &plainOne = m_times[keystroke(1, at, 0)];
            const auto &plainMany = m_times[keystroke(200, at, 0)];
            const std::size_t n
                = std::min({one.size(), many.size(), plainOne.size(), plainMany.size()});
            if (n == 0)
                continue;
            std::vector<double> measured(many.begin(), many.begin() + static_cast<long>(n));
            std::vector<double> allowed;
            for (std::size_t i = 0; i < n; ++i)
                allowed.push_back(2 * one[i] + std::max(0.0, plainMany[i] - plainOne[i]));
            std::sort(measured.begin(), measured.end());
            std::sort(allowed.begin(), allowed.end());
            std::printf("caret at %3d%%: key at 200 addresses min %8.1f median %8.1f max %8.1f us;"
                        " allowed min %8.1f median %8.1f max %8.1f us: %s\n",
                        at,
                        measured.front(),
                        measured[n / 2],
                        measured.back(),
                        allowed.front(),
                        allowed[n / 2],
                        allowed.back(),
                        measured[n / 2] <= allowed[n / 2] ? "goal met" : "goal NOT met");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchsupport::paintOffscreenUnlessAsked();
    QApplication app(argc, argv);
    GoalReporter reporter;
    Fixture owned;
    fixture = &owned;
    setenv("TARVO_PROGRAM_DIR", owned.program.path().c_str(), 1);
    // Other work on the machine falls on both sides of the goal: the repetitions run mixed.
    const int result = benchsupport::runInterleaved(
        argc,
        argv,
        [] {
            for (int count : kCounts) {
                fieldFor(count, true);
                fieldFor(count, false);
            }
        },
        reporter);
    owned.dialogs.clear();
    owned.plain.clear();
    return result;
}
