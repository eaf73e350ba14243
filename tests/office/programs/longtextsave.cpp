// Saves a long text into an existing temporary copy with a file-size limit, as a save that a
// full disk or a quota stops half-way.
//
// longtextsave <stored text> <temporary copy> <file-size limit in bytes>
// Exit code 0 when the save raised, 1 when it went through, 2 when the text cannot be loaded.

#include "controls/stringgrid/OrderL2Data.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "platform/files/Stream.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 3;
    QApplication app(argc, argv);
    widgets::TOrderL2Data data;
    data.TempFileName = argv[2];
    data.State = widgets::TOrderL2Data::StateTemp;
    office::TDefaultLongTextEditor editor;
    editor.Create(nullptr);
    editor.InterfaceHelper->Data = &data;
    {
        platform::FileStream stored(argv[1], platform::FileMode::openRead());
        if (!editor.LoadFromStream(stored))
            return 2;
    }
    editor.LoadOptions(false);
    // A write beyond the limit fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = std::strtoul(argv[3], nullptr, 10);
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 3;
    try {
        editor.SaveToTemp();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 0;
    }
    return 1;
}
