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
std::unique_ptr<Fixture> fixture;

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
    benchsupport::typeLetterAndBackspace(state, edit);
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
        benchsupport::pressKey(*edit,
                               letter ? Qt::Key_E : Qt::Key_Backspace,
                               letter ? QStringLiteral("e") : QString());
        letter = !letter;
        state.ResumeTiming();
        edit->SettleMarks();
        QApplication::processEvents();
    }
    if (!letter)
        benchsupport::pressKey(*edit, Qt::Key_Backspace, QString());
}

BENCH_REPEATED(BM_Keystroke, .repetitions = 5, .unit = benchmark::kMicrosecond, .minTime = 0.2)
    ->ArgsProduct({{1, 50, 200, 1000}, {0, 50, 100}, {0, 1}})
    ->ArgNames({"addresses", "at", "dialog"});

BENCH_REPEATED(BM_Settle, .repetitions = 5, .unit = benchmark::kMicrosecond, .minTime = 0.2)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->ArgNames({"addresses"});

std::string keystroke(int count, int at, int dialog)
{
    return "BM_Keystroke/addresses:" + std::to_string(count) + "/at:" + std::to_string(at)
           + "/dialog:" + std::to_string(dialog);
}

// The goal's floor for one caret place and repetition: twice the key at one address plus the
// plain edit's growth from one to 200 addresses; < 0 when a side did not run.
double allowedKey(const benchsupport::RatiosReporter::Times &times, int at, std::size_t i)
{
    const auto time = [&](int count, int dialog) {
        const auto found = times.find(keystroke(count, at, dialog));
        return found != times.end() && i < found->second.size() ? found->second[i] : -1.0;
    };
    const double one = time(1, 1);
    const double plainOne = time(1, 0);
    const double plainMany = time(200, 0);
    if (one < 0 || plainOne < 0 || plainMany < 0)
        return -1;
    return 2 * one + std::max(0.0, plainMany - plainOne);
}

} // namespace

int main(int argc, char **argv)
{
    benchsupport::Program program{.application = benchsupport::Application::Widgets};
    for (int at : {0, 50, 100}) {
        benchsupport::RatiosReporter::Pair pair;
        pair.label = "key at 200 addresses / allowed, caret at " + std::to_string(at) + "%";
        pair.measured = keystroke(200, at, 1);
        pair.goal = 1.0;
        pair.floorOf = [at](const benchsupport::RatiosReporter::Times &times, std::size_t i) {
            return allowedKey(times, at, i);
        };
        program.ratios.push_back(std::move(pair));
    }
    program.buildFixture = [] {
        fixture = std::make_unique<Fixture>();
        setenv("TARVO_PROGRAM_DIR", fixture->program.path().c_str(), 1);
        for (int count : kCounts) {
            fieldFor(count, true);
            fieldFor(count, false);
        }
    };
    // Other work on the machine falls on both sides of the goal: the repetitions run mixed.
    program.interleaved = true;
    // The windows go before the application.
    program.finish = [] { fixture.reset(); };
    return benchsupport::runProgram(argc, argv, program);
}
