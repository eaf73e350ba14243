// Writes the demo database that scripts/run.sh starts the module on:
//   paketlisten-demo <folder> [--server <URI>]
// The folder is made when missing; a folder (or, with --server, a database) that already holds
// the tables is left alone (exit code 1). With --server the tables go to that PostgreSQL
// database (a libpq URI without password) and the folder's "DBSERVER.INI" names it.
#include "platform/text/Cp1252.h"
#include "shipping/DemoDatabase.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char **argv)
{
    const bool server = argc == 4 && std::strcmp(argv[2], "--server") == 0;
    if (argc != 2 && !server) {
        std::fprintf(stderr, "usage: %s <folder> [--server <URI>]\n", argv[0]);
        return 2;
    }
    try {
        shipping::DemoDatabase::Create(platform::Cp1252::fromUtf8(argv[1]),
                                       server ? std::string(argv[3]) : std::string());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(error.what()).c_str());
        return 1;
    }
    if (server)
        std::printf("Demo database written to %s, DBSERVER.INI written to %s\n", argv[3], argv[1]);
    else
        std::printf("Demo database written to %s\n", argv[1]);
    return 0;
}
