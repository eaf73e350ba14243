// Test stand-in for an output program: appends its program path (as started) and a line end
// to the file named by OUTPUT_STUB_LOG, then runs until it is ended, at most OUTPUT_STUB_MS
// milliseconds (default 60000). With OUTPUT_STUB_STUBBORN set it ignores SIGTERM; with
// OUTPUT_STUB_ENDING naming a spool folder it first takes the mark of a program that ends
// there, as an output program does in its last look.
#include "shipping/OutputPrograms.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int, char **argv)
{
    if (std::getenv("OUTPUT_STUB_STUBBORN"))
        std::signal(SIGTERM, SIG_IGN);
    shipping::TOutputProgramEnd end;
    if (const char *spoolFolder = std::getenv("OUTPUT_STUB_ENDING")) {
        if (!end.Begin(spoolFolder))
            return 2;
    }
    if (const char *log = std::getenv("OUTPUT_STUB_LOG")) {
        if (FILE *f = std::fopen(log, "ab")) {
            std::fprintf(f, "%s\n", argv[0]);
            std::fclose(f);
        }
    }
    const char *ms = std::getenv("OUTPUT_STUB_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atoi(ms) : 60000));
    return 0;
}
