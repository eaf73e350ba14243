/*
 * Keeps one process-wide pointer to the dialog implementation and forwards each request to it, or
 * answers with an empty text while none is registered.
 */
#include "core/FileDialogServices.h"

#include "core/Logging.h"
#include "platform/text/Cp1252.h"

#include <atomic>

namespace core {

namespace {

// Atomic, so registering and asking may happen in different threads. The registered object has to
// live until it is unregistered.
std::atomic<FileDialogServices *> g_registered{nullptr};

} // namespace

FileDialogServices *fileDialogServices()
{
    return g_registered.load();
}

void registerFileDialogServices(FileDialogServices *services)
{
    g_registered.store(services);
}

std::string ExecuteFileDialog(std::string_view name,
                              std::string_view folderKey,
                              std::string_view filter,
                              std::string_view defaultExt,
                              std::string_view defaultFolder,
                              bool save,
                              std::string_view initialFile)
{
    // Read once into a local, so the pointer tested is also the one called.
    FileDialogServices *services = fileDialogServices();
    if (!services) {
        qCWarning(lcCore) << "No file dialog is registered; the choice"
                          << platform::Cp1252::toQString(name) << "counts as cancelled";
        return {};
    }
    return services->ExecuteFileDialog(
        name, folderKey, filter, defaultExt, defaultFolder, save, initialFile);
}

} // namespace core
