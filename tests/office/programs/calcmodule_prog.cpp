// A calculation module as a program: started with the mapping's name as its only argument.
//
// calcmodule_prog <map name>
// Exit code 0 when the table was answered, 2 when the mapping could not be read, 4 for a
// wrong argument count. In its working folder it leaves "<map name>.args" (the working
// folder and its arguments, one a line) and an empty file named like the mapping, as the
// suite's modules leave their working files there.

#include "../peer/CalcPeer.h"

#include "platform/files/AtomicFile.h"

#include <fstream>
#include <unistd.h>

int main(int argc, char **argv)
{
    char cwd[4096] = {};
    if (::getcwd(cwd, sizeof cwd) != nullptr && argc >= 2) {
        std::ofstream args(std::string(cwd) + "/" + argv[1] + ".args");
        args << cwd << "\n";
        for (int i = 1; i < argc; ++i)
            args << argv[i] << "\n";
        std::ofstream marker(std::string(cwd) + "/" + argv[1]);
    }
    if (argc != 2)
        return 4;
    return calcpeer::AnswerMappedTable(argv[1], "program");
}
