// Preloaded into a child program (LD_PRELOAD), it makes the process's files behave as on a
// share mounted without lock support: every fcntl lock call fails with the errno named in
// NOLOCKS_ERRNO (ENOLCK when unset), every other fcntl call goes to the C library. At exit it
// writes "nolocks: <n> lock calls refused" to standard error, so a test can tell a failure
// known at once from one that was tried again and again.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

std::atomic<long> g_refused{0};

bool isLockCommand(int cmd)
{
    switch (cmd) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
        return true;
    default:
        return false;
    }
}

int refusal()
{
    const char *name = std::getenv("NOLOCKS_ERRNO");
    const int err = name ? std::atoi(name) : 0;
    return err > 0 ? err : ENOLCK;
}

using Fcntl = int (*)(int, int, ...);

int forward(const char *symbol, int fd, int cmd, void *arg)
{
    static const Fcntl next = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl"));
    static const Fcntl next64 = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl64"));
    const Fcntl call = (symbol[5] == '6' && next64) ? next64 : next;
    if (isLockCommand(cmd)) {
        ++g_refused;
        errno = refusal();
        return -1;
    }
    return call(fd, cmd, arg);
}

struct Report
{
    ~Report() { std::fprintf(stderr, "nolocks: %ld lock calls refused\n", g_refused.load()); }
} g_report;

} // namespace

// Every fcntl command passes at most one argument, an int or a pointer, which the C library
// reads from the same register either way.
extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    void *arg = va_arg(args, void *);
    va_end(args);
    return forward("fcntl", fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    void *arg = va_arg(args, void *);
    va_end(args);
    return forward("fcntl64", fd, cmd, arg);
}
