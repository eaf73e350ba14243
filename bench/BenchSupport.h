#pragma once

// What the benchmark programs share: how a benchmark is repeated (BENCH_REPEATED), the main of
// a program (runProgram), a temporary folder for their fixtures, plain SQL baselines, and a
// console reporter that prints each ratio with its goal at the end.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include "platform/tables/DbConnection.h"
#include "platform/tables/MemTable.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// A temporary folder (with trailing "/") under $TMPDIR or /tmp, removed with the object.
class TempFolder final
{
public:
    TempFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// A PNG of random pixels `side` wide and high: noise does not compress, so the file is as
// large as its pixels. The same seed gives the same bytes in every run.
inline QByteArray noisePng(int side)
{
    QImage noise(side, side, QImage::Format_RGB32);
    std::mt19937 rng(5);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng() | 0xFF000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    return png;
}

// Programs that paint draw off screen unless a platform is asked for by hand, so a run
// needs no display and no window manager's work lands in the timings.
inline void paintOffscreenUnlessAsked()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Warnings a run expects by the thousand (of `category`, "default" for those without one, and
// starting with `startsWith`) are left out of standard error, so that they do not bury what it
// reports; each is counted. Every other message passes. Returns the number for quietCount.
struct QuietWarning
{
    std::string category;
    std::string startsWith;
    long long count = 0;
};

inline std::vector<QuietWarning> &quietWarningList()
{
    static std::vector<QuietWarning> list;
    return list;
}

inline std::mutex &quietWarningMutex()
{
    static std::mutex mutex;
    return mutex;
}

inline std::size_t quietWarnings(std::string category, std::string startsWith)
{
    static QtMessageHandler previous = nullptr;
    static const bool installed = [] {
        previous = qInstallMessageHandler([](QtMsgType type,
                                             const QMessageLogContext &context,
                                             const QString &message) {
            if (type == QtWarningMsg && context.category) {
                const std::lock_guard<std::mutex> lock(quietWarningMutex());
                for (QuietWarning &quiet : quietWarningList())
                    if (quiet.category == context.category
                        && message.startsWith(QString::fromStdString(quiet.startsWith))) {
                        ++quiet.count;
                        return;
                    }
            }
            if (previous)
                previous(type, context, message);
            else
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        });
        return true;
    }();
    (void)installed;
    const std::lock_guard<std::mutex> lock(quietWarningMutex());
    quietWarningList().push_back({std::move(category), std::move(startsWith)});
    return quietWarningList().size() - 1;
}

inline long long quietCount(std::size_t filter)
{
    const std::lock_guard<std::mutex> lock(quietWarningMutex());
    return quietWarningList().at(filter).count;
}

// The offscreen platform answers window calls it has no use for (raise() of every popup shown)
// with a warning each, in Qt's default category.
inline void quietUnsupportedWindowCalls()
{
    quietWarnings("default", "This plugin does not support");
}

// Adds the minimum and maximum over the repetitions to the statistics Google Benchmark reports
// (it gives mean, median and deviation by itself).
inline benchmark::internal::Benchmark *withMinAndMax(benchmark::internal::Benchmark *b)
{
    return b
        ->ComputeStatistics(
            "min",
            [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        });
}

// How the runs of a benchmark are repeated; the ratios read every repetition, and the
// statistics give their minimum and maximum beside the median.
struct Runs
{
    int repetitions = 5;
    benchmark::TimeUnit unit = benchmark::kMillisecond;
    // > 0: exactly this many iterations per repetition, for work too long to repeat often.
    benchmark::IterationCount iterations = 0;
    // > 0: each repetition runs at least this many seconds (Google Benchmark's own choice
    // otherwise).
    double minTime = 0;
};

inline benchmark::internal::Benchmark *repeated(benchmark::internal::Benchmark *b, const Runs &runs)
{
    b->Unit(runs.unit)->Repetitions(runs.repetitions);
    if (runs.iterations > 0)
        b->Iterations(runs.iterations);
    if (runs.minTime > 0)
        b->MinTime(runs.minTime);
    return withMinAndMax(b);
}

} // namespace benchsupport

// Registers `fn` as BENCHMARK does, repeated as the designated initializers of Runs say, e.g.
// BENCH_REPEATED(BM_Walk, .repetitions = 7, .unit = benchmark::kMicrosecond)->Arg(1000);
// arguments and other settings chain after it.
#define BENCH_REPEATED(fn, ...)                                                                    \
    BENCHMARK(fn)->Apply([](benchmark::internal::Benchmark *b) {                                   \
        benchsupport::repeated(b, benchsupport::Runs{__VA_ARGS__});                                \
    })

namespace benchsupport {

// A read-only handle on a table file with the map and cache the program gives its tables, so
// a baseline and the program read the file the same way. `noMutex`: without the handle's mutex,
// as the program's connection runs, for baselines whose every column read would pay for it.
inline sqlite3 *openLikeTheProgram(const std::string &file, bool noMutex = false)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(
        file.c_str(), &db, SQLITE_OPEN_READONLY | (noMutex ? SQLITE_OPEN_NOMUTEX : 0), nullptr);
    const std::string pragmas
        = "PRAGMA mmap_size=" + std::to_string(platform::DbConnection::kMmapBytes)
          + "; PRAGMA cache_size=-" + std::to_string(platform::DbConnection::kCacheKiB);
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    return db;
}

inline sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return st;
}

// Reads every column of a row with the getter of its declared type (chosen once per
// statement), as plain code that knows its schema does: integers and Booleans as integers,
// numbers and dates as doubles, texts and bytes without a copy. What it sums keeps the reads.
class TypedColumns final
{
public:
    explicit TypedColumns(sqlite3_stmt *st)
    {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const char *declared = sqlite3_column_decltype(st, c);
            const std::string type = declared ? declared : "INTEGER"; // rowid has none
            if (type == "INTEGER" || type == "BOOLEAN")
                m_kinds.push_back(Kind::Integer);
            else if (type == "DOUBLE" || type == "MONEY" || type == "DATETIME" || type == "DATE")
                m_kinds.push_back(Kind::Double);
            else if (type == "BLOB" || type.starts_with("MEMO"))
                m_kinds.push_back(Kind::Bytes);
            else
                m_kinds.push_back(Kind::Text);
        }
    }

    void read(sqlite3_stmt *st)
    {
        for (std::size_t c = 0; c < m_kinds.size(); ++c) {
            const int col = static_cast<int>(c);
            switch (m_kinds[c]) {
            case Kind::Integer:
                integers += sqlite3_column_int64(st, col);
                break;
            case Kind::Double:
                doubles += sqlite3_column_double(st, col);
                break;
            case Kind::Text:
                benchmark::DoNotOptimize(sqlite3_column_text(st, col));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, col));
                break;
            case Kind::Bytes:
                benchmark::DoNotOptimize(sqlite3_column_blob(st, col));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, col));
                break;
            }
        }
    }

    long long integers = 0;
    double doubles = 0;
    std::size_t bytes = 0;

private:
    enum class Kind { Integer, Double, Text, Bytes };
    std::vector<Kind> m_kinds;
};

// Inserts `count` rows into the SQLite file in one transaction: `bindRow(statement, i)` binds
// row i (0 .. count-1) of the prepared `insertSql`. Plain SQL, because the fixtures are there
// to be read, not to measure posting.
inline void insertRows(const std::string &file,
                       const char *insertSql,
                       int count,
                       const std::function<void(sqlite3_stmt *, int)> &bindRow)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = prepare(db, insertSql);
    for (int i = 0; i < count; ++i) {
        bindRow(st, i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Collects the time of every repetition of every benchmark and prints, at the end, the ratio
// measured / reference of each pair as minimum, median and maximum over the repetitions (the
// i-th repetition of one against the i-th of the other), next to its goal. Every benchmark
// program ends with these lines, so scripts/bench.sh reads the same form from each.
class RatiosReporter final : public benchmark::ConsoleReporter
{
public:
    // The times of every repetition of every benchmark, by name with arguments; beside them
    // the values of each benchmark's counters, by "<name>@<counter>", so that a ratio may
    // compare counters (the requests of two runs) or build a floor from them.
    using Times = std::map<std::string, std::vector<double>>;

    struct Pair
    {
        std::string label;
        // Benchmark names with their arguments, e.g. "BM_Walk/100000" or
        // "BM_Paint/rows:1000"; an empty reference is a floor of `referenceOffset` alone.
        std::string reference;
        std::string measured;
        double goal = 0; // 0: reported, no goal
        // Added to the reference's time (in the benchmarks' unit): a fixed part of the floor,
        // such as a time limit the measured run is to end after.
        double referenceOffset = 0;
        // A floor made of several benchmarks: its value for repetition i (< 0: none), in place
        // of `reference`.
        std::function<double(const Times &, std::size_t)> floorOf = nullptr;
        // What the line says after its figures, asked once the runs are done (empty: nothing),
        // where a ratio needs a word to be read right.
        std::function<std::string()> note = nullptr;
    };

    explicit RatiosReporter(std::vector<Pair> pairs)
        : m_pairs(std::move(pairs))
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            m_times[name].push_back(r.GetAdjustedRealTime());
            for (const auto &[counter, value] : r.counters)
                m_times[name + "@" + counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair &p : m_pairs) {
            const auto &mea = m_times[p.measured];
            std::vector<double> ref
                = p.reference.empty() ? std::vector<double>(mea.size(), 0.0) : m_times[p.reference];
            if (p.floorOf)
                for (std::size_t i = 0; i < ref.size(); ++i)
                    ref[i] = p.floorOf(m_times, i);
            std::vector<double> ratios;
            for (std::size_t i = 0; i < std::min(ref.size(), mea.size()); ++i)
                if (ref[i] >= 0 && ref[i] + p.referenceOffset > 0)
                    ratios.push_back(mea[i] / (ref[i] + p.referenceOffset));
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            std::printf("ratio %-44s min %s  median %s  max %s",
                        p.label.c_str(),
                        ratioText(ratios.front()).c_str(),
                        ratioText(ratios[ratios.size() / 2]).c_str(),
                        ratioText(ratios.back()).c_str());
            if (p.goal > 0)
                std::printf("  (goal: at most %.2f: %s)",
                            p.goal,
                            ratios[ratios.size() / 2] <= p.goal ? "met" : "NOT met");
            if (p.note)
                if (const std::string note = p.note(); !note.empty())
                    std::printf("  (%s)", note.c_str());
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    // Two decimals, or the exponent form where two decimals would read 0.00: a ratio of a few
    // microseconds against many milliseconds is small, not nothing.
    static std::string ratioText(double ratio)
    {
        char text[32];
        std::snprintf(text, sizeof text, ratio >= 0.005 || ratio <= 0 ? "%6.2f" : "%.1e", ratio);
        return text;
    }

private:
    std::vector<Pair> m_pairs;
    Times m_times;
};

// The application a benchmark program makes before anything else, if any; programs that
// paint draw off screen unless a platform is asked for by hand.
enum class Application { None, Core, Gui, Widgets };

// What a benchmark program is besides its benchmarks: the main of each is runProgram.
struct Program
{
    Application application = Application::None;
    std::vector<RatiosReporter::Pair> ratios = {};
    // Made after the options are read and before any timing.
    std::function<void()> buildFixture = nullptr;
    // The repetitions of all benchmarks run in mixed order, for work on a disk or a machine that
    // other work shares: a busy spell then falls on both sides of a ratio and not on one of them.
    // An interleaving option given by hand wins.
    bool interleaved = false;
    // After the ratio lines, while the application still exists: the program's own lines and
    // the release of what needs the application.
    std::function<void()> finish = nullptr;
};

inline int runProgram(int argc, char **argv, const Program &program)
{
    std::unique_ptr<QCoreApplication> app;
    switch (program.application) {
    case Application::None:
        break;
    case Application::Core:
        app = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case Application::Gui:
        paintOffscreenUnlessAsked();
        app = std::make_unique<QGuiApplication>(argc, argv);
        quietUnsupportedWindowCalls();
        break;
    case Application::Widgets:
        paintOffscreenUnlessAsked();
        app = std::make_unique<QApplication>(argc, argv);
        quietUnsupportedWindowCalls();
        break;
    }
    // After the application, which takes its own options out of argv.
    std::vector<char *> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (program.interleaved)
        args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
    int count = static_cast<int>(args.size());
    RatiosReporter reporter(program.ratios);
    benchmark::Initialize(&count, args.data());
    if (program.buildFixture)
        program.buildFixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (program.finish)
        program.finish();
    return 0;
}

} // namespace benchsupport

// The main of a benchmark program that needs nothing before its application: the designated
// initializers of benchsupport::Program, e.g.
// BENCH_MAIN(.application = benchsupport::Application::Widgets, .ratios = {...})
#define BENCH_MAIN(...)                                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return benchsupport::runProgram(argc, argv, benchsupport::Program{__VA_ARGS__});           \
    }

namespace benchsupport {

// One round of a plain baseline over a statement: steps it to its end, reads every column of
// every row with the getter of its type and hands each row to `eachRow`, then resets it for the
// next round. Returns the rows read.
template<class EachRow>
int readEveryRow(sqlite3_stmt *st, EachRow &&eachRow)
{
    TypedColumns columns(st);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        columns.read(st);
        eachRow(st);
        ++rows;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(columns.integers);
    benchmark::DoNotOptimize(columns.doubles);
    benchmark::DoNotOptimize(columns.bytes);
    return rows;
}

inline int readEveryRow(sqlite3_stmt *st)
{
    return readEveryRow(st, [](sqlite3_stmt *) {});
}

// A key pressed and released on `receiver`, and what it changed painted.
inline void pressKey(QWidget &receiver, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&receiver, &release);
    QApplication::processEvents();
}

// One keystroke on `receiver` per iteration, a letter and Backspace in turn, so the text keeps
// its size; afterwards it is as it was.
inline void typeLetterAndBackspace(benchmark::State &state, QWidget &receiver)
{
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            pressKey(receiver, Qt::Key_E, QStringLiteral("e"));
        else
            pressKey(receiver, Qt::Key_Backspace, QString());
        letter = !letter;
    }
    if (!letter)
        pressKey(receiver, Qt::Key_Backspace, QString());
}

// The shape of the module's result rows that the output benchmarks feed: names with umlauts and
// "&", a street, post code, town, country, telephone, a two-line memo and a weight.
struct ResultRowsShape
{
    bool quotedNames = false;    // names carry double quotes, which CSV must escape
    bool someEmptyTowns = false; // every seventh town is empty
};

inline std::unique_ptr<platform::MemTable> MakeResultRows(int rows, ResultRowsShape shape)
{
    using K = platform::FieldKind;
    auto owned = std::make_unique<platform::MemTable>(
        std::vector<platform::FieldDef>{{"ID_ORDER", K::Integer, 0},
                                        {"NAME", K::String, 60},
                                        {"STRASSE", K::String, 60},
                                        {"PLZ", K::String, 10},
                                        {"ORT", K::String, 40},
                                        {"LAND", K::String, 3},
                                        {"TEL", K::String, 30},
                                        {"INFO1", K::Memo, 0},
                                        {"GEWICHT", K::Float, 0}});
    platform::MemTable &t = *owned;
    t.open();
    for (int i = 0; i < rows; ++i) {
        const std::string branch = "Filiale " + std::to_string(i % 97);
        t.append();
        t.field(0).setAsInteger(100000 + i);
        t.field(1).setAsString("M\xFCller & S\xF6hne "
                               + (shape.quotedNames ? "\"" + branch + "\"" : branch));
        t.field(2).setAsString("Hauptstra\xDF"
                               "e "
                               + std::to_string(i % 300));
        t.field(3).setAsString(std::to_string(10000 + i % 89999));
        t.field(4).setAsString(shape.someEmptyTowns && i % 7 == 0 ? "" : "M\xFCnchen");
        t.field(5).setAsString("D");
        t.field(6).setAsString("+49 89 " + std::to_string(1000000 + i));
        t.field(7).setAsBytes("Tor " + std::to_string(i % 9) + "\r\nRampe Ost");
        t.field(8).setAsFloat(0.25 * (i % 400));
        t.post();
    }
    return owned;
}

} // namespace benchsupport
