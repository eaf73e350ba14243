// Paint time of one screen of the typed grid with a second text line under every row, at 1,000
// and at 100,000 rows, against plain QPainter code drawing the same texts into the same cells.
// Each iteration shows the next of 64 screens spread over the whole table, so the walk covers
// the start, the middle and the end (the goal: within 1.5x); the grid paints only the rows
// it shows, so the time per screen should not depend on the row count (100,000 rows within
// 1.25x of 1,000).
#include "BenchSupport.h"

#include "controls/stringgrid/TDataGrid.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A Fixture fills one grid and keeps the same texts in plain vectors; both benchmarks then walk
// the same list of top rows and paint into the same image, one through the grid's PaintTo, the
// other with direct QPainter calls. The fixtures are kept per row count in a map, built before the
// measurements and shared by both benchmarks, so neither side pays for filling. Painting is
// sequential on one image, so each painter has to be finished before the next one starts on it.
constexpr int kCols = 6;
constexpr int kScreens = 64;

// Depends on column and row alone, so every run draws the same texts. Row 100 gives "100",
// "Artikel 100100", "3,5" (100 % 97 is 3) and "Lager 9"; column 5 takes the default.
std::string cellText(int col, int row)
{
    switch (col) {
    case 1:
        return std::to_string(row);
    case 2:
        return "Artikel " + std::to_string(100000 + row);
    case 3:
        return std::to_string(row % 97) + ",5";
    case 4:
        return "Lager " + std::to_string(row % 13);
    default:
        // The literal is split because a hex escape swallows every hex digit after it: unsplit,
        // the "c" would become part of the escape. The byte is Latin-1, which is why the plain
        // code converts with fromLatin1.
        return "St\xFC"
               "ck";
    }
}

// The line break in the text gives every row at least two long-text lines; word wrap may add more.
std::string longText(int row)
{
    return "Langtext der Position " + std::to_string(row)
           + " mit einer zweiten Zeile,\r\ndie unter den Zellen umbricht.";
}

// A typed grid of the given rows, shown, with texts in every cell and a long text per row.
struct Fixture
{
    widgets::TDataGrid grid;
    QImage image;
    // The first row of each screen, in walking order; both benchmarks index it with their screen
    // counter.
    std::vector<int> tops;
    // What the plain code draws from: the same texts and, once painted, the same heights.
    std::vector<std::array<std::string, kCols>> cells;
    std::vector<std::string> longTexts;
    std::vector<int> heights;

    // The order matters: size and columns first, then the texts, then showing the grid, and only
    // after that the image and the first walk, which need the shown grid's size.
    explicit Fixture(int rows)
    {
        grid.setColCount(kCols);
        // Row 0 holds the titles, so the data rows run from 1 to rows and the vectors below get
        // one extra entry as well.
        grid.setRowCount(rows + 1);
        grid.setDefaultColWidth(110);
        grid.setColWidths(0, 20);
        grid.setUseSecondLine(true);
        grid.setLeftStartSecond(1);
        grid.setRightEndSecond(kCols - 1);
        grid.Columns().GetColumn(3).setFormat(widgets::cfNumber);
        grid.Columns().GetColumn(3).SetDisplayMask("#,##0.00");
        grid.Columns().GetColumn(3).SetAlignment(widgets::taRightJustify);
        cells.resize(static_cast<std::size_t>(rows + 1));
        longTexts.resize(static_cast<std::size_t>(rows + 1));
        grid.setUpdating(true);
        for (int row = 1; row <= rows; ++row) {
            auto &line = cells[static_cast<std::size_t>(row)];
            for (int col = 1; col < kCols; ++col) {
                // The string stored for the plain code is the very one handed to the grid, so the
                // two sides cannot drift apart.
                line[static_cast<std::size_t>(col)] = cellText(col, row);
                grid.SetCellText(col, row, line[static_cast<std::size_t>(col)]);
            }
            // Every fifth row carries a code in column 0; the plain code draws such a row's cells
            // in bold.
            if (row % 5 == 0) {
                line[0] = "t";
                grid.SetCellText(0, row, "t");
            }
            longTexts[static_cast<std::size_t>(row)] = longText(row);
            // Column -2 is no visible cell: it takes the row's long text, drawn under the cells
            // from column 1 to the last.
            grid.SetCellText(-2, row, longTexts[static_cast<std::size_t>(row)]);
        }
        grid.setUpdating(false);
        grid.resize(640, 480);
        grid.show();
        QApplication::processEvents();
        // Taken after the events have run, when the viewport has its shown size.
        image = QImage(grid.viewport()->size(), QImage::Format_RGB32);
        // Spreads the tops evenly from row 1. With 1,000 rows they are 1, 16, 32 and so on up to
        // 984, with 100,000 rows the last is 98437, so rows remain below the last top to fill its
        // screen.
        for (int i = 0; i < kScreens; ++i)
            tops.push_back(1 + static_cast<int>(static_cast<long long>(rows - 1) * i / kScreens));
        // One walk first: the rows on these screens take their heights once.
        for (int top : tops) {
            grid.setTopRow(top);
            paint();
        }
        heights.resize(static_cast<std::size_t>(rows + 1));
        for (int row = 0; row <= rows; ++row)
            heights[static_cast<std::size_t>(row)] = grid.RowHeights(row);
    }
    // The painter lives only for this call. Its end releases the image, which accepts one active
    // painter at a time.
    void paint()
    {
        QPainter painter(&image);
        platform::Canvas canvas(&painter);
        grid.PaintTo(canvas);
    }
};

// Holds widgets, which must not outlive the QApplication; main therefore empties it in its finish
// step instead of leaving it to static destruction.
std::map<int, std::unique_ptr<Fixture>> g_fixtures;

Fixture &fixture(int rows)
{
    // The lookup inserts an empty pointer for a new row count, which the next lines fill. The
    // fixture itself sits on the heap, so references to it stay valid when more are added.
    auto &f = g_fixtures[rows];
    if (!f)
        f = std::make_unique<Fixture>(rows);
    return *f;
}

// Moving to the next top row is timed along with the painting. A run of fewer than 64 iterations
// covers only the first screens; a longer one wraps around.
void BM_DataGridPaintScreen(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    std::size_t screen = 0;
    for (auto _ : state) {
        f.grid.setTopRow(f.tops[screen]);
        f.paint();
        benchmark::DoNotOptimize(f.image.constBits());
        screen = (screen + 1) % f.tops.size();
    }
    state.counters["rows_on_screen"] = f.grid.VisibleRowCount();
}

// The best plain code for the same screen: the titles on a gradient, the rows from the same
// top with their code cell, the cells filled and their texts drawn with QPainter, the grid
// lines, and the long text measured (rows fit their second lines) and word-wrapped under them.
void BM_PlainPaintScreen(benchmark::State &state)
{
    Fixture &f = fixture(static_cast<int>(state.range(0)));
    const QFont font = f.grid.Font().toQFont();
    QFont bold = font;
    bold.setBold(true);
    const QFont second = f.grid.SecondFont().toQFont();
    const int rowHeight = f.grid.DefaultRowHeight();
    // The extra pixel is the grid line under the titles; the title rectangles below leave it out
    // again.
    const int titleHeight = f.grid.RowHeights(0) + 1;
    std::vector<int> lefts;
    std::vector<int> widths;
    // One pixel between columns is left for the grid line. With widths of 20 and five times 110
    // the left edges are 0, 21, 132, 243, 354 and 465, so the long text spans from 20 to 576.
    for (int col = 0, x = 0; col < kCols; ++col) {
        lefts.push_back(x);
        widths.push_back(f.grid.ColWidths(col));
        x += f.grid.ColWidths(col) + 1;
    }
    const int secondLeft = lefts[1] - 1;
    const int secondRight = lefts[kCols - 1] + widths[kCols - 1] + 1;
    const int gridRight = secondRight;
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode the 0 to 1 range is stretched over whatever shape is filled, so one gradient
    // serves the titles and code cells of any height.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    std::size_t screen = 0;
    for (auto _ : state) {
        QPainter painter(&f.image);
        // Clears the previous screen, also where no cell is drawn: right of the last column and
        // below the last row.
        painter.fillRect(f.image.rect(), Qt::white);
        const int bottom = f.image.height();
        painter.setFont(font);
        for (int col = 0; col < kCols; ++col) {
            const QRect title(lefts[static_cast<std::size_t>(col)],
                              0,
                              widths[static_cast<std::size_t>(col)],
                              titleHeight - 1);
            painter.fillRect(title, gradient);
            painter.drawText(title.adjusted(2, 2, -2, -2),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             QStringLiteral("Spalte"));
        }
        int y = titleHeight;
        // Stops at the end of the table or at the first row starting below the image; a row cut by
        // the lower edge is still drawn and clipped by the painter.
        for (int row = f.tops[screen]; row < static_cast<int>(f.cells.size()) && y < bottom;
             ++row) {
            const auto &line = f.cells[static_cast<std::size_t>(row)];
            const QString longText
                = QString::fromLatin1(f.longTexts[static_cast<std::size_t>(row)]);
            // Set before measuring, because boundingRect uses the painter's current font.
            painter.setFont(second);
            // The rectangle's zero height does not limit the result; only its width decides where
            // the text wraps.
            const int textHeight = painter
                                       .boundingRect(QRect(0, 0, secondRight - secondLeft - 4, 0),
                                                     Qt::AlignLeft | Qt::TextWordWrap,
                                                     longText)
                                       .height();
            // The cap keeps a long text from filling the screen. With a row height of 20, a text
            // of 30 gives 60, while one of 80 would give 110 and is cut to 100.
            const int height = std::min(textHeight + rowHeight + 10, 100);
            painter.fillRect(QRect(0, y, widths[0], height), gradient);
            if (!line[0].empty())
                painter.drawText(QRect(0, y, widths[0], rowHeight),
                                 Qt::AlignCenter,
                                 QString::fromLatin1(line[0]));
            const QColor back = row % 2 == 1 ? QColor(0xFD, 0xFB, 0xEA) : QColor(Qt::white);
            // Measuring left the second-line font active, so the cell font has to be chosen again
            // for each row.
            painter.setFont(line[0] == "t" ? bold : font);
            for (int col = 1; col < kCols; ++col) {
                const QRect cell(lefts[static_cast<std::size_t>(col)],
                                 y,
                                 widths[static_cast<std::size_t>(col)],
                                 height);
                painter.fillRect(cell, back);
                painter.drawText(QRect(cell.left() + 2, y + 2, cell.width() - 4, rowHeight - 2),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                 QString::fromLatin1(line[static_cast<std::size_t>(col)]));
            }
            painter.setFont(second);
            // Below the cap this leaves 7 pixels more than the measured text needs; in a capped
            // row drawText clips what does not fit.
            painter.drawText(QRect(secondLeft + 2,
                                   y + rowHeight + 3,
                                   secondRight - secondLeft - 4,
                                   height - rowHeight - 3),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             longText);
            painter.fillRect(QRect(0, y + height, gridRight, 1), QColor(0xC0, 0xC0, 0xC0));
            y += height + 1;
        }
        // Comes after the rows because only now y tells how far down the lines must reach.
        for (int col = 0; col < kCols; ++col)
            painter.fillRect(
                QRect(lefts[static_cast<std::size_t>(col)] + widths[static_cast<std::size_t>(col)],
                      0,
                      1,
                      y),
                QColor(0xC0, 0xC0, 0xC0));
        // Finishes the drawing before the pixels are read and the next round opens a new painter
        // on the image.
        painter.end();
        benchmark::DoNotOptimize(f.image.constBits());
        screen = (screen + 1) % f.tops.size();
    }
}

// The argument's name becomes part of the benchmark's name, as in "/rows:1000"; main builds its
// ratio names from the same pattern.
void rowCounts(benchmark::internal::Benchmark *b)
{
    b->ArgName("rows")->Arg(1000)->Arg(100000);
}

} // namespace

BENCH_REPEATED(BM_DataGridPaintScreen, .repetitions = 7, .unit = benchmark::kMicrosecond)
    ->Apply(rowCounts);
BENCH_REPEATED(BM_PlainPaintScreen, .repetitions = 7, .unit = benchmark::kMicrosecond)
    ->Apply(rowCounts);

int main(int argc, char **argv)
{
    const std::string grid = "BM_DataGridPaintScreen/rows:";
    const std::string plain = "BM_PlainPaintScreen/rows:";
    return benchsupport::runProgram(
        argc,
        argv,
        {.application = benchsupport::Application::Widgets,
         .ratios = {
             {"typed grid screen / plain screen, 1,000 rows", plain + "1000", grid + "1000", 1.5},
             {"typed grid screen / plain screen, 100,000 rows", plain + "100000", grid + "100000", 1.5},
             {"typed grid screen at 100,000 rows / at 1,000", grid + "1000", grid + "100000", 1.25},
         },
         .buildFixture =
             [] {
                 // Runs as a callback because a grid is a widget and can be created only once the
                 // QApplication exists.
                 fixture(1000);
                 fixture(100000);
             },
         .finish = [] { g_fixtures.clear(); }});
}
