// A pipe-aware calculation module: it asks the caller for the mapping's name over the text
// channel, answers the table and reports that it is done.
//
// PIPEMODULE <window number> <number> <connect path> <monitor>
// Exit code 0 when done, 2 when no name came, 4 for a wrong argument count. Its arguments
// go to "PIPEMODULE.args" in the program folder.

#include "../peer/CalcPeer.h"

#include "sending/TarvoPipeClientConnect.h"

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        std::ofstream args(core::ProgramFolder() + "PIPEMODULE.args");
        for (int i = 1; i < argc; ++i)
            args << argv[i] << "\n";
    }
    if (argc != 5)
        return 4;
    const std::int32_t window = static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10));
    std::string mapName;
    std::uint8_t named = 0;
    const auto onExchange = [&](std::int32_t n1,
                                std::int32_t,
                                std::int32_t,
                                std::int32_t,
                                const std::string &text,
                                std::int32_t n5,
                                std::int32_t) {
        if (n1 == 6066 && n5 == window) {
            const std::vector<std::string> lines = office::TextToList(text);
            mapName = lines.empty() ? std::string() : lines.front();
            named = 1;
        }
    };
    if (office::ConnectTarvoPipe(nullptr, argv[3], onExchange, nullptr) == nullptr)
        return 2;
    office::SendTarvoPipeText(6065, 0, 0, 0, "", window, 0);
    office::WaitForPipeAnswer(named, 10000, nullptr, nullptr);
    if (named == 0 || mapName.empty())
        return 2;
    office::SendTarvoPipeText(6068, 0, 0, 0, "", window, 0);
    const int rc = calcpeer::AnswerMappedTable(mapName, "pipe");
    office::SendTarvoPipeText(6067, 0, 0, 0, rc == 0 ? "fertig" : "", window, 0);
    return rc;
}
