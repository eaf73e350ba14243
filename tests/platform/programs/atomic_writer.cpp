// Test peer: saves a file again and again the way the suite saves its INI files, until it is
// killed. Usage: atomic_writer <file> <size in bytes>
// The contents are `size` times "n"; creates "<file>.started" before the first save.
#include "platform/files/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string file = argv[1];
    const std::string contents(static_cast<std::size_t>(std::atol(argv[2])), 'n');
    if (FILE *f = std::fopen((file + ".started").c_str(), "w"))
        std::fclose(f);
    for (;;) {
        if (!platform::writeFileAtomic(file, contents))
            return 3;
    }
}
