// Scans 100,000 in-memory records with the full-text search bar, whose hit test reads the field
// NAME and looks for the term in it, and with a bare cursor walk that reads the same field and
// makes the same test, its bound controls kept still as the bar keeps them. Every thousandth record
// holds the term, so both walk the whole table (100 hits, under the bar's limit of 200). The bar's
// scan lets the user's clicks in every thousand records, shows its bubble and returns to the first
// hit; it is meant to stay within 2x of the bare walk.

#include "BenchSupport.h"

#include "controls/popups/MessageBubble.h"
#include "controls/search/FindInterface.h"
#include "platform/tables/MemTable.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000;
const std::string kTerm = "treffer";

bool nameHolds(const platform::DataSet &dataSet, const std::string &term)
{
    return dataSet.field(1).asString().find(term) != std::string::npos;
}

// The bar of a form that searches the names.
class NameBar final : public widgets::TFFindInterface
{
public:
    bool RecordMatches() override { return nameHolds(*SearchDataSet, kTerm); }
};

platform::MemTable &records()
{
    static const std::unique_ptr<platform::MemTable> table = [] {
        auto t = std::make_unique<platform::MemTable>(std::vector<platform::FieldDef>{
            {"ID", platform::FieldKind::Integer, 0}, {"NAME", platform::FieldKind::String, 60}});
        t->open();
        for (int i = 0; i < kRecords; ++i) {
            t->append();
            t->field(0).setAsInteger(i);
            std::string name = "M\xFCller & S\xF6hne Filiale " + std::to_string(i % 97);
            if (i % 1000 == 999)
                name += " " + kTerm;
            t->field(1).setAsString(name);
            t->post();
        }
        return t;
    }();
    return *table;
}

void BM_BareWalk(benchmark::State &state)
{
    platform::MemTable &t = records();
    for (auto _ : state) {
        // Kept still for the walk, as the bar keeps it.
        const platform::DataSet::DisabledControls still(t);
        int hits = 0;
        int visited = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++visited;
            if (nameHolds(t, kTerm))
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
        if (visited != kRecords || hits != kRecords / 1000)
            state.SkipWithError("the walk did not see every record");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_BarScan(benchmark::State &state)
{
    platform::MemTable &t = records();
    NameBar bar;
    bar.SearchDataSet = &t;
    bar.DCCfullS->setEditText(QString::fromStdString(kTerm));
    for (auto _ : state) {
        bar.RunSearch();
        if (bar.Hits->Count() != kRecords / 1000)
            state.SkipWithError("the bar did not find every hit");
    }
    widgets::HideMessageBubble();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCH_REPEATED(BM_BareWalk, .repetitions = 5, .minTime = 1.0);
BENCH_REPEATED(BM_BarScan, .repetitions = 5, .minTime = 1.0);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Widgets,
         .ratios = {
                 {"search bar scan / bare cursor walk", "BM_BareWalk", "BM_BarScan", 2.0},
             },
         .buildFixture = [] { records(); })
