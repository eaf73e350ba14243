// Test child: writes user-mode keys as the program's dialogs do, each in its own write, and
// reports what the user was told.
// Usage: usermode_keys <folder> <key>...
//        usermode_keys <folder> --ini <file> <key>...   (the keys in section [V4] of <file> in
//        the folder, written together through the INI class, as the workstation file is)
// Every key gets the value 1. Prints "message: <text>" (UTF-8) for each message shown to the
// user and "kept: <key>" or "lost: <key>" for each key as read back afterwards; exit code 0.
#include "core/FastIniFile.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/text/Cp1252.h"

#include "../../support/RecordingUi.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    testsupport::RecordingUi ui;
    core::registerUiServices(&ui);
    const std::string folder = argv[1];
    if (std::string(argv[2]) == "--ini" && argc >= 5) {
        const std::string file = folder + argv[3];
        {
            core::TFastIniFile ini(file);
            for (int i = 4; i < argc; ++i)
                ini.WriteInteger("V4", argv[i], 1);
            try {
                ini.UpdateFile();
            } catch (const std::exception &error) {
                std::printf("failed: %s\n", platform::Cp1252::toUtf8(error.what()).c_str());
            }
        }
        for (const std::string &message : ui.messages)
            std::printf("message: %s\n", platform::Cp1252::toUtf8(message).c_str());
        core::TFastIniFile ini(file);
        for (int i = 4; i < argc; ++i)
            std::printf(
                "%s: %s\n", ini.ReadInteger("V4", argv[i], 0) == 1 ? "kept" : "lost", argv[i]);
        core::registerUiServices(nullptr);
        return 0;
    }
    for (int i = 2; i < argc; ++i)
        core::UserModeWriteInteger(argv[i], 1, folder);
    for (const std::string &message : ui.messages)
        std::printf("message: %s\n", platform::Cp1252::toUtf8(message).c_str());
    for (int i = 2; i < argc; ++i)
        std::printf("%s: %s\n",
                    core::UserModeReadInteger(argv[i], 0, folder) == 1 ? "kept" : "lost",
                    argv[i]);
    core::registerUiServices(nullptr);
    return 0;
}
