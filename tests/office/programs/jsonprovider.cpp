// A JSON-file provider: started with the data file, the time-out and the argument; answers
// in "<data file without extension>.jsonresult".
//
// jsonprovider <data file> <time-out> <argument>
// The data file's first line says what to do: "SUCCESS" (answers "RESULT=Success"), "FAIL"
// (answers "RESULT=FAILED"), "SILENT" (no answer file), "SLEEP <ms>" (sleeps, then answers
// success). Before that it writes "<data file>.args": its process id, working folder and
// arguments, one a line.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 4;
    const std::string dataFile = argv[1];
    {
        char cwd[4096] = {};
        std::ofstream args(dataFile + ".args");
        args << ::getpid() << "\n" << (::getcwd(cwd, sizeof cwd) ? cwd : "") << "\n";
        for (int i = 1; i < argc; ++i)
            args << argv[i] << "\n";
    }
    std::string command;
    {
        std::ifstream in(dataFile);
        std::getline(in, command);
    }
    if (command.rfind("SLEEP ", 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(command.substr(6))));
    const std::size_t dot = dataFile.rfind('.');
    const std::size_t slash = dataFile.rfind('/');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? dataFile.substr(0, dot)
                                 : dataFile;
    if (command == "SILENT")
        return 0;
    std::ofstream answer(base + ".jsonresult");
    answer << "STATUS=done\r\n"
           << (command == "FAIL" ? "RESULT=FAILED" : "RESULT=Success") << "\r\n";
    return 0;
}
