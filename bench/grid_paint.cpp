// Paint time of one screen of the data-aware grid against the number of rows of its table:
// the grid reads only the records it shows, so the time per screen should stay flat.
#include "controls/dbgrid/GridDataLink.h"
#include "controls/dbgrid/TDataSource.h"
#include "controls/dbgrid/TI_DBGrid.h"
#include "platform/DataSetField.h"
#include "platform/FormatSettings.h"
#include "platform/MemTable.h"
#include "platform/MemTableCsv.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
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

void BM_GridPaintScreen(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    auto table = makeTable(rows);
    widgets::TDataSource source(table.get());
    widgets::TI_DBGrid grid;
    grid.resize(900, 480);
    grid.setOptions(widgets::dgTitles | widgets::dgColumnResize | widgets::dgColLines
                    | widgets::dgRowLines | widgets::dgRowSelect | widgets::dgAlwaysShowSelection
                    | widgets::dgFlatButtons | widgets::dgCompleteLines | widgets::dgAutoSize);
    grid.OnDrawColumn = [](platform::DataSet &ds, platform::Canvas &canvas, widgets::TColumn &) {
        if (ds.fieldByName("BETRAG").asFloat() > 0)
            canvas.font().setStyle(platform::fsBold);
    };
    grid.setDataSource(&source);
    grid.show();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    int recNo = 1;
    for (auto _ : state) {
        // A screen further down each time, as when the user pages through the list.
        recNo = recNo + 37 > rows ? 1 : recNo + 37;
        table->setRecNo(recNo);
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        grid.PaintTo(canvas);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows_on_screen"] = grid.DataLink().RecordCount();
}

} // namespace

BENCHMARK(BM_GridPaintScreen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
