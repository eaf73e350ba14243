// Writes the demo database that scripts/run.sh starts the module on:
//   paketlisten-demo <folder>
// The folder is made when missing; a folder that already holds the tables is left alone
// (exit code 1).
#include "platform/text/Cp1252.h"
#include "shipping/DemoDatabase.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        shipping::DemoDatabase::Create(platform::Cp1252::fromUtf8(argv[1]));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(error.what()).c_str());
        return 1;
    }
    std::printf("Demo database written to %s\n", argv[1]);
    return 0;
}
