#pragma once

#include <string>
#include <string_view>

namespace core {

// The toolkit's open and save dialog, which remembers folder, file type and size per purpose:
// the toolkit implements it and the app registers the implementation at start, so the core
// never includes a layer above it. Text is Windows-1252.
class FileDialogServices
{
public:
    virtual ~FileDialogServices() = default;

    // `name` keys the dialog's size and file type, `folderKey` its last folder (none when
    // empty); `defaultFolder` is used when no folder is stored; `initialFile` pre-fills the
    // name. Returns the chosen file, empty when cancelled.
    virtual std::string ExecuteFileDialog(std::string_view name,
                                          std::string_view folderKey,
                                          std::string_view filter,
                                          std::string_view defaultExt,
                                          std::string_view defaultFolder,
                                          bool save,
                                          std::string_view initialFile)
        = 0;
};

// The registered implementation; nullptr while none is registered.
FileDialogServices *fileDialogServices();
// Registers the implementation (not owned; nullptr unregisters).
void registerFileDialogServices(FileDialogServices *services);

// Asks through the registered dialog. Without one (console tools) nobody can answer: the
// choice counts as cancelled and an empty text is returned.
std::string ExecuteFileDialog(std::string_view name,
                              std::string_view folderKey,
                              std::string_view filter,
                              std::string_view defaultExt,
                              std::string_view defaultFolder,
                              bool save,
                              std::string_view initialFile);

} // namespace core
