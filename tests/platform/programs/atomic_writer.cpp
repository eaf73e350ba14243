// Test peer: a program of the suite that saves a file the way the suite saves its INI files
// and exports.
// Usage: atomic_writer <file> <size in bytes>
//   saves again and again until it is killed; creates "<file>.started" before the first save.
// Usage: atomic_writer <file> <size in bytes> once
//   saves once; exit code 0 when the save succeeded, 3 when it failed.
// Usage: atomic_writer <file> <size in bytes> hold <ready file> <go file>
//   writes the contents into its temporary file, creates <ready file>, waits until <go file>
//   exists and then puts the file in place; exit code 0 when that succeeded, 3 when not.
// The contents are `size` times "n".
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void touch(const std::string &file)
{
    if (FILE *f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string file = argv[1];
    const std::string contents(static_cast<std::size_t>(std::atol(argv[2])), 'n');
    const std::string mode = argc > 3 ? argv[3] : "";
    if (mode == "once" && argc == 4)
        return platform::writeFileAtomic(file, contents) ? 0 : 3;
    if (mode == "hold" && argc == 6) {
        platform::AtomicFileWriter writer;
        if (!writer.open(file) || !writer.write(contents))
            return 3;
        touch(argv[4]);
        while (::access(argv[5], F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return writer.commit() ? 0 : 3;
    }
    if (argc != 3)
        return 2;
    touch(file + ".started");
    for (;;) {
        if (!platform::writeFileAtomic(file, contents))
            return 3;
    }
}
