// The main of a harness in the regular build: replays a corpus folder through the harness, each
// input in a child process of its own (this program again, with --one) that has 6 seconds of
// processor time and 256 MB of address space above what it holds after a first, empty input.
// A child that crashes, runs out of that memory, lets an exception escape or overruns its time
// fails the replay. The time is processor time, so a loaded machine does not fail an input that
// is fast; a wall-clock backstop ten times as long catches an input that blocks without
// computing.

#include "FuzzSupport.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr long kSeconds = TARVO_REPLAY_SECONDS;
constexpr long kWallSeconds = 10 * kSeconds;
constexpr std::uint64_t kMemoryAbove = std::uint64_t{256} << 20;

enum ChildExit { Done = 0, OutOfMemory = 3, Escaped = 4, Unreadable = 5 };

std::uint64_t addressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024; // kB
    return 0;
}

int runOne(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Unreadable;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        // The first input makes what every input needs (the application, fonts, caches), so the
        // bounds measure the input alone.
        LLVMFuzzerTestOneInput(nullptr, 0);
        const rlimit memory{addressSpace() + kMemoryAbove, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &memory);
        const itimerval cpu{{0, 0}, {kSeconds, 0}};
        setitimer(ITIMER_PROF, &cpu, nullptr); // SIGPROF ends the child: all its threads count
        const itimerval wall{{0, 0}, {kWallSeconds, 0}};
        setitimer(ITIMER_REAL, &wall, nullptr); // SIGALRM ends a child that blocks
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    } catch (const std::bad_alloc &) {
        return OutOfMemory;
    } catch (const std::exception &e) {
        std::cerr << "exception: " << e.what() << "\n";
        return Escaped;
    }
    return Done;
}

// The outcome of one input as a sentence, empty when it passed.
std::string replay(const std::string &self, const std::string &file)
{
    const char *args[] = {self.c_str(), "--one", file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char **>(args), environ) != 0)
        return "could not be started";
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case Done:
            return {};
        case OutOfMemory:
            return "ran out of its 256 MB";
        case Escaped:
            return "let an exception escape";
        case Unreadable:
            return "could not be read";
        default:
            return "exited with " + std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGPROF)
            return "took more than " + std::to_string(kSeconds) + " s of processor time";
        if (WTERMSIG(status) == SIGALRM)
            return "blocked for " + std::to_string(kWallSeconds) + " s";
        return std::string("ended by signal ") + strsignal(WTERMSIG(status))
               + " (a crash, or memory beyond its 256 MB)";
    }
    return "ended oddly";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--one") == 0) {
        const int outcome = runOne(argv[2]);
        std::fflush(nullptr);
        _exit(outcome); // the teardown of the application is no part of the input's outcome
    }
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder(argv[1]);
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "no inputs in " << folder << "\n";
        return 1;
    }
    // The children's scratch files go to one folder, removed here also after a killed child.
    const char *tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-replay-XXXXXX";
    if (!mkdtemp(scratch.data())) {
        std::cerr << "no scratch folder\n";
        return 1;
    }
    setenv("TMPDIR", scratch.c_str(), 1);
    // The surfaces log each refused input at warning level; the outcome says enough here.
    setenv("QT_LOGGING_RULES", "*.warning=false;*.info=false", 0);
    const std::string self = fs::read_symlink("/proc/self/exe");
    const std::string surface = fs::absolute(folder).lexically_normal().filename().string();
    int failed = 0, passed = 0;
    for (const fs::path &file : files) {
        const std::string name = surface + "/" + file.filename().string();
        const auto start = std::chrono::steady_clock::now();
        const std::string outcome = replay(self, file.string());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (outcome.empty()) {
            std::cout << "ok " << name << " (" << ms << " ms with start-up)\n";
            ++passed;
        } else {
            std::cout << "FAILED " << name << ": " << outcome << "\n";
            ++failed;
        }
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed ? 1 : 0;
}
