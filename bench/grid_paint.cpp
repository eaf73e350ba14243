// Paint time of one screen of the data-aware grid at the start, the middle and the end of a
// table of 100,000 rows, against plain QPainter code drawing the same texts (the goal: within
// 2x at each place); the grid reads only the records it shows, once each, so the time per
// screen should not depend on the place (the end within 1.25x of the start). And one Down key
// with its repaint near the end of the table, within 1.5x of painting that screen.
#include "BenchSupport.h"

#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/tables/DataSetField.h"
#include "platform/tables/MemTable.h"
#include "platform/tables/MemTableCsv.h"
#include "platform/text/FormatSettings.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<platform::MemTable> makeTable(int rows)
{
    auto table = std::make_unique<platform::MemTable>(std::vector<platform::FieldDef>{
        {"ID_ORDER", platform::FieldKind::String, 20},
        {"ADRESSFIRMA", platform::FieldKind::String, 40},
        {"BETRAG", platform::FieldKind::Float, 0},
        {"ADRESSORT", platform::FieldKind::String, 30},
        {"ADRESSEMAIL", platform::FieldKind::String, 60},
    });
    table->open();
    std::string csv = "\"@@FILE VERSION@@\",\"3.10\",\r\n"
                      "\"ID_ORDER\",\"ADRESSFIRMA\",\"BETRAG\",\"ADRESSORT\",\"ADRESSEMAIL\",\r\n";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = platform::IntToStr(i);
        csv += "\"" + platform::IntToStr(100000 + i) + "\",\"Firma " + n + " GmbH\",\"" + n
               + ",5\",\"Ort " + n + "\",\"info" + n + "@example.com\",\r\n";
    }
    table->loadFromCsv(csv, platform::MemTableCsvFormat{});
    table->first();
    return table;
}

constexpr int kRows = 100000;

// One grid over the table of 100,000 rows, built once for all benchmarks.
struct Fixture
{
    std::unique_ptr<platform::MemTable> table = makeTable(kRows);
    widgets::TDataSource source{table.get()};
    widgets::TI_DBGrid grid;
    QImage image;
    Fixture()
    {
        grid.resize(900, 480);
        grid.setOptions(widgets::dgTitles | widgets::dgIndicator | widgets::dgColumnResize
                        | widgets::dgColLines | widgets::dgRowLines | widgets::dgRowSelect
                        | widgets::dgAlwaysShowSelection | widgets::dgFlatButtons
                        | widgets::dgCompleteLines | widgets::dgAutoSize);
        grid.OnDrawColumn
            = [](platform::DataSet &ds, platform::Canvas &canvas, widgets::TColumn &) {
                  if (ds.fieldByName("BETRAG").asFloat() > 0)
                      canvas.font().setStyle(platform::fsBold);
              };
        grid.setDataSource(&source);
        grid.show();
        QApplication::processEvents(); // shown and exposed: repaint() paints
        image = QImage(grid.viewport()->size(), QImage::Format_RGB32);
    }
    void paint()
    {
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        grid.PaintTo(canvas);
    }
};

// Released after the runs, so the grid goes before the application does: a widget outliving
// QApplication crashes in its destructor.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// The position of a benchmark argument: 0 start, 1 middle, 2 end of the table.
int positionOf(std::int64_t where)
{
    return where == 0 ? 1 : where == 1 ? kRows / 2 : kRows - 10;
}

// One screen of the grid with the current record at the start, the middle or the end.
void BM_GridPaintScreen(benchmark::State &state)
{
    Fixture &f = fixture();
    const int recNo = positionOf(state.range(0));
    f.table->setRecNo(recNo);
    for (auto _ : state) {
        f.paint();
        benchmark::DoNotOptimize(f.image.constBits());
    }
    state.counters["record"] = recNo;
    state.counters["rows_on_screen"] = f.grid.DataLink().RecordCount();
}

// The best plain code for the same screen: the same rows read by position straight from the
// table and their texts drawn into the same cells with QPainter, no grid in between.
void BM_PlainPaintScreen(benchmark::State &state)
{
    Fixture &f = fixture();
    const int recNo = positionOf(state.range(0));
    f.table->setRecNo(recNo);
    const int first = f.grid.DataLink().FirstRecNo();
    const int shown = f.grid.DataLink().RecordCount();
    const int columns = f.table->fieldCount();
    for (auto _ : state) {
        QPainter painter(&f.image);
        painter.fillRect(f.image.rect(), Qt::white);
        for (int r = 0; r < shown; ++r) {
            f.table->setRecNo(first + r);
            for (int c = 0; c < columns; ++c) {
                const platform::Rect cell = f.grid.CellRect(c + 1, r + 1);
                painter.drawText(cell.toQRect().adjusted(2, 2, -1, -1),
                                 Qt::AlignLeft | Qt::AlignTop,
                                 QString::fromLatin1(f.table->field(c).displayText()));
            }
        }
        painter.end();
        benchmark::DoNotOptimize(f.image.constBits());
    }
    f.table->setRecNo(recNo);
}

// One Down key and the repaint it asks for at record 99,990 (Down and Up in turn, so the
// position stays there).
void BM_GridDownAndRepaint(benchmark::State &state)
{
    Fixture &f = fixture();
    f.table->setRecNo(kRows - 10);
    f.paint();
    bool down = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(&f.grid, &key);
        f.grid.viewport()->repaint();
        down = !down;
    }
    state.counters["record"] = f.table->recNo();
}

void positions(benchmark::internal::Benchmark *b)
{
    b->ArgName("start_middle_end")->Arg(0)->Arg(1)->Arg(2);
}

} // namespace

BENCH_REPEATED(BM_GridPaintScreen, .repetitions = 7, .unit = benchmark::kMicrosecond)
    ->Apply(positions);
BENCH_REPEATED(BM_PlainPaintScreen, .repetitions = 7, .unit = benchmark::kMicrosecond)
    ->Apply(positions);
BENCH_REPEATED(BM_GridDownAndRepaint, .repetitions = 7, .unit = benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    const std::string grid = "BM_GridPaintScreen/start_middle_end:";
    const std::string plain = "BM_PlainPaintScreen/start_middle_end:";
    return benchsupport::runProgram(
        argc,
        argv,
        {.application = benchsupport::Application::Widgets,
         .ratios = {
             {"grid screen / plain screen, start", plain + "0", grid + "0", 2.0},
             {"grid screen / plain screen, middle", plain + "1", grid + "1", 2.0},
             {"grid screen / plain screen, end", plain + "2", grid + "2", 2.0},
             {"grid screen at the end / at the start", grid + "0", grid + "2", 1.25},
             {"Down key and repaint / grid screen, end", grid + "2", "BM_GridDownAndRepaint", 1.5},
         },
         .buildFixture = [] { fixture(); },
         .finish = [] { g_fixture.reset(); }});
}
