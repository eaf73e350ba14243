// Opens a named mapping as another program of the suite would, checks its first bytes and
// writes a text into it.
//
// mappeer <map name> <expected first bytes> <offset> <text>
// Exit code 0 when done, 1 when the first bytes differ, 2 when the mapping cannot be opened.

#include "sending/MappedFileStream.h"
#include "sending/NamedMappingView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 3;
    try {
        office::NamedMappingView view(argv[1]);
        const std::string expected = argv[2];
        if (view.size() < static_cast<std::int64_t>(expected.size())
            || std::memcmp(view.data(), expected.data(), expected.size()) != 0)
            return 1;
        const long offset = std::strtol(argv[3], nullptr, 10);
        const std::string text = argv[4];
        if (offset < 0 || offset + static_cast<long>(text.size()) > view.size())
            return 1;
        std::memcpy(view.data() + offset, text.data(), text.size());
        view.flush();
        return 0;
    } catch (const office::EFOpenError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
