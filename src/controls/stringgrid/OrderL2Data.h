#pragma once

#include "controls/stringgrid/LongText.h"
#include "core/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Stream;
}

namespace widgets {

// The long-text data of an order row: the stored document and the private temporary copy the
// editor works on. All copies of one run lie in one folder of their own, removed at the end.
class TOrderL2Data final : public TCustomL2Data
{
public:
    // 0 none, 1 loaded from a document file, 2 the copy exists for editing, 3 deleted.
    enum { StateNone = 0, StateLoaded = 1, StateTemp = 2, StateDeleted = 3 };

    TOrderL2Data() = default;

    void Clear() override;
    bool HasData() override;
    void LoadFromFile(const std::string &fileName) override;
    void CopyToNewTemp(std::string &fileName) override;
    void CopyToTemp(const std::string &prefix, std::string &fileName) override;
    void CurrentFileName(std::string &fileName) override;
    void Assign(const TCustomL2Data &source) override;
    void DeleteTemp() override;

    int State = StateNone;
    std::string TempFileName;
    std::string SourceFileName; // set by the owner
};

// The run's folder for long-text copies: the temporary folder, "_L2_Temp/" and the tick count
// at first use; made once, exclusively, so no other process shares it.
std::string L2TempFolder();
// prefix (the run's folder when empty) + a free number + ".RVF", reserved by creating the
// (empty) file exclusively, so two calls never give the same name; raises when it cannot be.
std::string NewL2TempName(const std::string &prefix = {});
// Copies a document to a temporary name; raises on failure.
void CopyL2File(const std::string &source, const std::string &target);

// For the editor: the row's temporary copy, made from the stored document on first use.
void EnsureL2TempCopy(TOrderL2Data &data, std::string &fileName);
void DeleteL2TempCopy(TOrderL2Data &data);

// Seam: the tick count the folder is named by (nullptr: the system's); for tests.
void setL2TickSourceForTests(std::function<std::uint32_t()> source);

// The small list of values the long-text editor stores in front of a document.
struct TAddMessage
{
    std::vector<core::Variant> Values;
};

// A message of 21 empty texts.
std::unique_ptr<TAddMessage> NewAddMessage();
// From position 0: the header and the values; nothing but the seek without a message.
void WriteAddMessage(platform::Stream &stream, const TAddMessage *message);
// A new message; with the header at position 0 its values are read and the stream is left after
// them, otherwise the stream is left at 0.
void ReadAddMessage(platform::Stream &stream, std::unique_ptr<TAddMessage> &message);

} // namespace widgets
