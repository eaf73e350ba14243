#pragma once

#include "core/UiServices.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Test double of the UI services: records every message and answers questions and input
// boxes from preset values, so core code that asks the user runs unattended.
class RecordingUi final : public core::UiServices
{
public:
    std::vector<std::string> messages; // info and question texts, in order
    std::vector<std::string> captions;
    bool answer = false;                    // what every question box answers
    std::string inputAnswer;                // what every input box returns
    std::vector<std::string> inputDefaults; // the text each input box started with
    int busyDepth = 0;
    int busyOnCalls = 0;
    int dimDepth = 0;
    int preferredMonitor = -1;
    std::vector<std::string> progress;
    // Runs before a progress text is recorded, e.g. to hold a sender until something happened.
    std::function<void(const std::string &)> onProgress;
    bool progressShown = false; // between ShowProgress and HideProgress

    void
    ShowInfoBox(const std::string &msg, const std::string &, const std::string &caption) override
    {
        messages.push_back(msg);
        captions.push_back(caption);
    }
    bool ShowQuestionBox(const std::string &msg,
                         const std::string &,
                         const std::string &caption) override
    {
        messages.push_back(msg);
        captions.push_back(caption);
        return answer;
    }
    void ShowInputBox(const std::string &defaultText,
                      const std::string &msg,
                      const std::string &,
                      bool,
                      int,
                      const std::vector<std::string> &,
                      std::string &result) override
    {
        messages.push_back(msg);
        inputDefaults.push_back(defaultText);
        result = inputAnswer;
    }
    void BusyCursorOn() override
    {
        ++busyDepth;
        ++busyOnCalls;
    }
    void BusyCursorOff() override
    {
        if (busyDepth > 0)
            --busyDepth;
    }
    void SetCursorAjax01() override { ++busyDepth; }
    void SetCursorAjax04() override { ++busyDepth; }
    void BeginDimming(int) override { ++dimDepth; }
    void EndDimming() override
    {
        if (dimDepth > 0)
            --dimDepth;
    }
    void ShowProgress(const std::string &msg, int, int, int) override
    {
        if (onProgress)
            onProgress(msg);
        progress.push_back(msg);
        progressShown = true;
    }
    void UpdateProgress(const std::string &msg, int) override
    {
        if (onProgress)
            onProgress(msg);
        progress.push_back(msg);
    }
    int HideProgress() override
    {
        progressShown = false;
        return 0;
    }
    void SetPreferredMonitor(int index) override { preferredMonitor = index; }
    int GetPreferredMonitor() override { return preferredMonitor; }
    void PlaceForm(QWidget *, bool) override {}
    int MonitorIndexOfForm(QWidget *) override { return 0; }
    int MonitorRelativePos(QWidget *, int value, bool) override { return value; }
};

} // namespace testsupport
