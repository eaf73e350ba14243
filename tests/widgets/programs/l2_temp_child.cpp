// A run of the program that makes one long-text copy: l2_temp_child <tick> <document>. It names
// its folder by the given tick (so two runs can be made to clash), prints the copy's name, waits
// for a line on its input and ends normally.
#include "controls/stringgrid/OrderL2Data.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QCoreApplication app(argc, argv);
    const auto tick = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    widgets::setL2TickSourceForTests([tick] { return tick; });
    widgets::TOrderL2Data data;
    data.SourceFileName = argv[2];
    std::string copy;
    widgets::EnsureL2TempCopy(data, copy);
    std::cout << copy << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
