// Test peer: writes its arguments (without the program name), each followed by a zero byte,
// to the file named by the environment variable ECHO_ARGS_OUT (written beside it and renamed,
// so a test that sees the file sees it whole), then exits with the code in
// ECHO_ARGS_EXIT (0 when unset) after ECHO_ARGS_SLEEP_MS milliseconds. With ECHO_ARGS_STUBBORN
// set it ignores the request to end (SIGTERM). With ECHO_ARGS_CWD_OUT set it first writes its
// current folder there, so a test that sees the arguments sees the folder too.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (std::getenv("ECHO_ARGS_STUBBORN"))
        std::signal(SIGTERM, SIG_IGN);
    if (const char *cwdOut = std::getenv("ECHO_ARGS_CWD_OUT")) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) {
            if (FILE *f = std::fopen(cwdOut, "wb")) {
                std::fputs(cwd, f);
                std::fclose(f);
            }
        }
    }
    if (const char *out = std::getenv("ECHO_ARGS_OUT")) {
        const std::string part = std::string(out) + ".part";
        if (FILE *f = std::fopen(part.c_str(), "wb")) {
            for (int i = 1; i < argc; ++i) {
                std::fputs(argv[i], f);
                std::fputc('\0', f);
            }
            if (std::fclose(f) == 0)
                std::rename(part.c_str(), out);
        }
    }
    if (const char *ms = std::getenv("ECHO_ARGS_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    const char *code = std::getenv("ECHO_ARGS_EXIT");
    return code ? std::atoi(code) : 0;
}
