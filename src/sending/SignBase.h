#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace office {

// The two hints the send dialog shows on its format boxes.
struct TSignHint
{
    std::string Html;
    std::string TextPdf;
};

// The automatic signature and attachments of one sending account, kept per mail kind in
// "MAILSIGNING/" below a base folder: finds the files, reads a signature, lists the attachment
// files and builds the send dialog's hints.
class TSignBase final
{
public:
    static constexpr std::uint8_t KindHtml = 1;
    static constexpr std::uint8_t KindText = 2;
    static constexpr std::uint8_t KindAttachments = 3;

    TSignBase(std::int32_t accountIndex, std::string folder, std::uint8_t kind);

    std::int32_t AccountIndex = 0;
    // The base folder; the temporary folder when empty at first use.
    std::string Folder;
    std::uint8_t Kind = 0;

    // The folders are created when missing.
    std::string GetSigningFolder();
    std::string GetAttachFolder();
    // "<account>-<kind>.TXT" in the signing folder.
    std::string GetFileName();
    // The current kind's file byte for byte; empty when there is none.
    std::string LoadSignature();
    // The listed attachment files that exist and that ExistingText does not name yet (in any
    // letter case), one full path a line.
    std::string GetAttachmentFiles(std::string_view existingText);
    TSignHint GetHints();
};

// Replaces every "[SCRIPTCODEBEGIN]...[SCRIPTCODEEND]" block of the text, in order, by the
// Result of running it with the variables N, B, NUM and I1 to I10; an empty block stops the
// expansion. A block that fails gives empty text, or with raiseErrors throws
// std::runtime_error with the script's error text. All blocks share one run budget (the
// runner's steps and time); the blocks left once it is spent give empty text and are logged,
// or with raiseErrors throw.
void ExpandSignatureScripts(bool raiseErrors,
                            std::string &text,
                            const std::string &userName,
                            double amount,
                            const std::string &number,
                            const std::array<std::string, 10> &infos);

} // namespace office
