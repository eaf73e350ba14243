// Test peer: another program of the suite (on another workstation) writing user-mode keys
// into the same "UserMode.INI" at the same time.
// Usage: usermode_writer <folder> <key prefix> <count> <ready file> <go file>
// Reads a key (as a program does long before it writes), creates <ready file>, waits until
// <go file> exists, then writes the keys <prefix>0 .. <prefix><count - 1> with the values 0 ..
// count - 1, each in its own write as the program's dialogs do. Exit code 0 when every key
// reads back as written right after its write, 3 when one does not.
#include "core/UserMode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 6)
        return 2;
    const std::string folder = argv[1];
    const std::string prefix = argv[2];
    const int count = std::atoi(argv[3]);
    core::UserModeReadInteger(prefix + "start", 0, folder);
    if (FILE *f = std::fopen(argv[4], "w"))
        std::fclose(f);
    while (::access(argv[5], F_OK) != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int i = 0; i < count; ++i) {
        const std::string key = prefix + std::to_string(i);
        core::UserModeWriteInteger(key, i, folder);
        if (core::UserModeReadInteger(key, -1, folder) != i) {
            std::fprintf(stderr, "usermode_writer: %s was not kept\n", key.c_str());
            return 3;
        }
    }
    return 0;
}
