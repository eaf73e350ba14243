#pragma once

#include <string>
#include <vector>

namespace office {

// Batch printing of document files, which the editor's document lists offer: the shipping
// layer implements it and the app registers the implementation at start, so this layer never
// includes a layer above it. Text is Windows-1252.
class BatchPrinting
{
public:
    virtual ~BatchPrinting() = default;

    // Opens the batch window for `files` (closing an open one first): `preselected` holds the
    // indexes of the files that start ticked, `displayTexts` per file the text shown instead of
    // its name (either may be empty).
    virtual void ShowBatchPrint(const std::vector<std::string> &files,
                                const std::vector<int> &preselected,
                                const std::vector<std::string> &displayTexts)
        = 0;
    // Closes the batch window when it is open.
    virtual void CloseBatchPrint() = 0;
};

// The registered implementation; nullptr while none is registered (then nothing is printed).
BatchPrinting *batchPrinting();
// Registers the implementation (not owned; nullptr unregisters).
void registerBatchPrinting(BatchPrinting *implementation);

} // namespace office
