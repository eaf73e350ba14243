// Test helper: starts a program as another user. Usage: run_as_user <uid> <program> [args...]
// Only works when started by root; exits 3 when the user cannot be taken, 4 when exec fails.
#include <grp.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const auto id = static_cast<uid_t>(std::atoi(argv[1]));
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
        return 3;
    ::execv(argv[2], argv + 2);
    return 4;
}
