// Dropping a folder of 2,000, 8,000 and 32,000 files on a file list (the alias form, the
// duplicate check without regard to case, events let through during the walk). Every iteration
// lists 32,000 files: 16 drops of the 2,000-file folder, 4 of the 8,000-file one, one of the
// 32,000-file one, each into an empty list, so the times compare per file. Goal: a file of the
// 32,000-file drop costs at most 1.3 times one of a 2,000-file drop (linear, not quadratic).
// The plain code for the same work: a recursive directory iterator with a hash set of the
// upper-cased names.
#include "BenchSupport.h"

#include "core/FileLinks.h"
#include "core/FileLinksClipboard.h"
#include "core/ProgramFolders.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kFilesPerIteration = 32000;
constexpr int kFilesPerSubFolder = 500;

benchsupport::TempFolder &temp()
{
    static benchsupport::TempFolder folder;
    return folder;
}

std::string share()
{
    return temp().path() + "share/";
}

std::string dropFolder(int files)
{
    return share() + "Drop " + std::to_string(files) + "/";
}

// Sub-folders of 500 files each, with names as a scanner or a mail program writes them.
void buildFolder(int files)
{
    for (int i = 0; i < files; ++i) {
        const std::string sub
            = dropFolder(files) + "Ordner " + std::to_string(i / kFilesPerSubFolder);
        if (i % kFilesPerSubFolder == 0)
            std::filesystem::create_directories(sub);
        const std::string name = sub + "/Rechnung " + std::to_string(100000 + i) + ".pdf";
        if (std::FILE *f = std::fopen(name.c_str(), "w"))
            std::fclose(f);
    }
}

void buildFixture()
{
    std::filesystem::create_directories(temp().path() + "prog");
    setenv("TARVO_PROGRAM_DIR", (temp().path() + "prog/").c_str(), 1);
    const std::string docs = temp().path() + "docs";
    core::setSpecialFolderSourceForTests([docs](int) { return docs; });
    core::SetInternalRootsKey("Bench");
    core::TInternalRootClass roots;
    roots.Roots = {share(), temp().path() + "intern/"};
    roots.Save();
    for (int files : {2000, 8000, 32000})
        buildFolder(files);
}

void BM_DropFolder(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const std::string folder = dropFolder(files);
    for (auto _ : state) {
        for (int drop = 0; drop < kFilesPerIteration / files; ++drop) {
            std::vector<std::string> list;
            core::AddFolderFiles(list, folder);
            if (list.size() != static_cast<std::size_t>(files)) {
                state.SkipWithError("the drop did not list every file once");
                return;
            }
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.counters["per_file"] = benchmark::Counter(kFilesPerIteration,
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

void BM_PlainWalk(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const std::string folder = dropFolder(files);
    for (auto _ : state) {
        for (int drop = 0; drop < kFilesPerIteration / files; ++drop) {
            std::vector<std::string> list;
            std::unordered_set<std::string> keys;
            for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (entry.is_directory())
                    continue;
                std::string name = entry.path().string();
                if (keys.insert(platform::Cp1252::upper(name)).second)
                    list.push_back(std::move(name));
            }
            if (list.size() != static_cast<std::size_t>(files)) {
                state.SkipWithError("the plain walk did not list every file once");
                return;
            }
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.counters["per_file"] = benchmark::Counter(kFilesPerIteration,
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

BENCH_REPEATED(BM_DropFolder, .repetitions = 5)->Arg(2000)->Arg(8000)->Arg(32000);
BENCH_REPEATED(BM_PlainWalk, .repetitions = 5)->Arg(2000)->Arg(8000)->Arg(32000);

} // namespace

BENCH_MAIN(.application = benchsupport::Application::Core,
         .ratios = {
             {"per file: drop of 32,000 / drop of 2,000",
              "BM_DropFolder/2000",
              "BM_DropFolder/32000",
              1.3},
             {"per file: drop of 8,000 / drop of 2,000", "BM_DropFolder/2000", "BM_DropFolder/8000", 0},
             {"per file: plain walk of 32,000 / of 2,000", "BM_PlainWalk/2000", "BM_PlainWalk/32000", 0},
             {"drop / plain walk, 32,000 files", "BM_PlainWalk/32000", "BM_DropFolder/32000", 0},
         },
         .buildFixture = buildFixture,
         // The folders lie on a disk other work shares.
         .interleaved = true,
         .finish = [] { core::setSpecialFolderSourceForTests(nullptr); })
