#pragma once

#include "sending/BatchPrinting.h"

#include <string>
#include <vector>

namespace testsupport {

// Test double of the batch printing: records every call with its lists, so a document list
// that offers batch printing can be tested without a window or a printer.
class RecordingBatchPrinting final : public office::BatchPrinting
{
public:
    struct ShowCall
    {
        std::vector<std::string> files;
        std::vector<int> preselected;
        std::vector<std::string> displayTexts;
    };
    std::vector<ShowCall> shown;
    int closeCalls = 0;

    void ShowBatchPrint(const std::vector<std::string> &files,
                        const std::vector<int> &preselected,
                        const std::vector<std::string> &displayTexts) override
    {
        shown.push_back({files, preselected, displayTexts});
    }
    void CloseBatchPrint() override { ++closeCalls; }
};

} // namespace testsupport
