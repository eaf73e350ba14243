// Test peer: holds a share lock on a file for a while, as another program of the suite would.
// Usage: lock_holder <file> <exclusive|denywrite> <milliseconds>
// Creates "<file>.held" once the lock is taken, so the test knows when to start.
#include "platform/files/SharedFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    platform::SharedFile file;
    if (!file.open(argv[1],
                   exclusive ? platform::OpenAccess::ReadWrite : platform::OpenAccess::Read,
                   exclusive ? platform::ShareMode::Exclusive : platform::ShareMode::DenyWrite,
                   platform::Disposition::OpenAlways)) {
        return 3;
    }
    const std::string marker = std::string(argv[1]) + ".held";
    if (FILE *f = std::fopen(marker.c_str(), "w"))
        std::fclose(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
    file.close();
    return 0;
}
