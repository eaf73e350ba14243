#pragma once

#include "core/FileDialogServices.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Test double of the file dialogs: records every request and answers with the next queued
// file (cancels, with an empty answer, once the queue is empty).
class RecordingFileDialogs final : public core::FileDialogServices
{
public:
    struct Request
    {
        std::string name;
        std::string folderKey;
        std::string filter;
        std::string defaultExt;
        std::string defaultFolder;
        bool save = false;
        std::string initialFile;
    };
    std::vector<Request> requests;
    std::deque<std::string> answers;

    std::string ExecuteFileDialog(std::string_view name,
                                  std::string_view folderKey,
                                  std::string_view filter,
                                  std::string_view defaultExt,
                                  std::string_view defaultFolder,
                                  bool save,
                                  std::string_view initialFile) override
    {
        requests.push_back({std::string(name),
                            std::string(folderKey),
                            std::string(filter),
                            std::string(defaultExt),
                            std::string(defaultFolder),
                            save,
                            std::string(initialFile)});
        if (answers.empty())
            return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Registers a file-dialog double for a scope, and unregisters it however the scope is left.
class FileDialogsScope final
{
public:
    explicit FileDialogsScope(core::FileDialogServices &services)
    {
        core::registerFileDialogServices(&services);
    }
    ~FileDialogsScope() { core::registerFileDialogServices(nullptr); }
    FileDialogsScope(const FileDialogsScope &) = delete;
    FileDialogsScope &operator=(const FileDialogsScope &) = delete;
};

} // namespace testsupport
