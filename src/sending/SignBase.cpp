/*
 * Builds the file paths of a sending account's signature from its number and mail kind, reads the
 * signature and attachment lists found there, and runs the script blocks inside a signature text.
 * Path building, reading and hints work on the object's Kind, so methods that need another kind
 * switch it before they call LoadSignature. A missing or unreadable file ends up as empty text,
 * not as an error to the caller. ExpandSignatureScripts stands apart from the class and changes
 * the text it is given in place.
 */
#include "sending/SignBase.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/ScriptRunner.h"
#include "core/TextUtils.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatFloat.h"
#include "sending/Logging.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace office {

namespace {

// Both markers are searched for exactly as written, in upper case.
constexpr std::string_view kBlockBegin = "[SCRIPTCODEBEGIN]";
constexpr std::string_view kBlockEnd = "[SCRIPTCODEEND]";
constexpr const char *kCrLf = "\r\n";
constexpr int kNamedFiles = 3;

std::string forcedFolder(std::string folder)
{
    // A failure is only logged and the path is returned all the same, so callers still get a
    // usable string and find no file there later.
    if (!core::ForceFolder(folder))
        qCWarning(lcOffice) << "signature folder" << platform::Cp1252::toQString(folder)
                            << "cannot be created";
    return folder;
}

} // namespace

TSignBase::TSignBase(std::int32_t accountIndex, std::string folder, std::uint8_t kind)
    : AccountIndex(accountIndex)
    , Folder(std::move(folder))
    , Kind(kind)
{}

std::string TSignBase::GetSigningFolder()
{
    // The temporary folder is stored in Folder, so later calls keep using it.
    if (Folder.empty())
        Folder = core::TempFolder();
    return forcedFolder(platform::AddTrailingBackslash(Folder) + "MAILSIGNING/");
}

std::string TSignBase::GetAttachFolder()
{
    return forcedFolder(GetSigningFolder() + "ATTACH" + std::to_string(AccountIndex) + "/");
}

std::string TSignBase::GetFileName()
{
    return GetSigningFolder() + std::to_string(AccountIndex) + "-" + std::to_string(Kind) + ".TXT";
}

std::string TSignBase::LoadSignature()
{
    const std::string file = GetFileName();
    if (!core::FileExists(file))
        return {};
    std::string bytes;
    try {
        core::LoadStreamFromFileRetry(bytes, file);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "signature" << platform::Cp1252::toQString(file)
                            << "not read:" << platform::exceptionText(e);
        // Whatever was read before the failure is dropped, so a caller gets the whole file or
        // nothing.
        return {};
    }
    return bytes;
}

std::string TSignBase::GetAttachmentFiles(std::string_view existingText)
{
    // The attachment list is a file of its own kind, so Kind is switched for this one read and put
    // back before the result is used.
    const std::uint8_t kind = Kind;
    Kind = KindAttachments;
    const std::string list = LoadSignature();
    Kind = kind;
    const std::string folder = GetAttachFolder();
    const std::string existing = platform::Cp1252::upper(existingText);
    std::string files;
    for (const std::string &line : core::TextToLines(list)) {
        // The list holds paths relative to the attachment folder: for account 2 the line "a.pdf"
        // becomes ".../MAILSIGNING/ATTACH2/a.pdf".
        const std::string path = folder + platform::ToSlashes(line);
        if (core::FileExists(path)
            && existing.find(platform::Cp1252::upper(path)) == std::string::npos)
            files += kCrLf + path;
    }
    // Each path was added with a line break before it; trimming takes off the leading one.
    return core::Trim(files);
}

// The attachment names are collected once and appear in both hints. Afterwards Kind is KindText,
// whatever it was before the call.
TSignHint TSignBase::GetHints()
{
    TSignHint hint;
    std::string names;
    const std::vector<std::string> files = core::TextToLines(GetAttachmentFiles({}));
    // The loop goes one step past the named files to add the ellipsis: five files give "a, b, c,
    // .." and end there, since index 4 is beyond kNamedFiles.
    for (std::size_t i = 0; i < files.size() && i <= kNamedFiles; ++i) {
        if (i == kNamedFiles)
            names += ", ..";
        else
            names += (i > 0 ? ", " : "") + platform::ExtractFileName(files[i]);
    }
    for (std::uint8_t kind : {KindHtml, KindText}) {
        Kind = kind;
        // A hint stays empty only when this kind has no signature text and there are no
        // attachments either; attachments alone are enough for both hints.
        if (LoadSignature().empty() && names.empty())
            continue;
        std::string text = std::string(kCrLf) + "Automatische Signatur ist vorhanden!";
        if (!core::Trim(names).empty())
            text += std::string(kCrLf) + "Dateien: " + kCrLf + core::Trim(names);
        (kind == KindHtml ? hint.Html : hint.TextPdf) = text;
    }
    Kind = KindText;
    return hint;
}

void ExpandSignatureScripts(bool raiseErrors,
                            std::string &text,
                            const std::string &userName,
                            double amount,
                            const std::string &number,
                            const std::array<std::string, 10> &infos)
{
    // Names and values are parallel lists: entry i of one belongs to entry i of the other, so both
    // must grow together. The amount is passed as text with two decimals.
    std::vector<std::string> names{"N", "B", "NUM"};
    std::vector<core::Variant> values{
        core::Variant::ofText(userName),
        core::Variant::ofText(platform::FormatFloat("#############0.00", amount)),
        core::Variant::ofText(number)};
    for (std::size_t i = 0; i < infos.size(); ++i) {
        names.push_back("I" + std::to_string(i + 1));
        values.push_back(core::Variant::ofText(infos[i]));
    }
    // The index of the last value, not the count: 3 fixed values and 10 infos give 12.
    const int lastValue = static_cast<int>(values.size()) - 1;
    // One budget for the whole signature: the mail job waits for all its blocks, so ten
    // looping blocks must not take ten times as long as one.
    const core::script::RunLimits whole = core::scriptRunLimits();
    const auto started = std::chrono::steady_clock::now();
    std::int64_t stepsLeft = whole.maxSteps;
    int leftOut = 0;
    // Each block is looked for behind the text that replaced the one before, so a result that
    // itself holds a block is not run again and again.
    std::size_t from = 0;
    for (;;) {
        const std::size_t begin = text.find(kBlockBegin, from);
        if (begin == std::string::npos)
            break;
        const std::size_t bodyStart = begin + kBlockBegin.size();
        const std::size_t end = text.find(kBlockEnd, bodyStart);
        // An unclosed or empty block ends the whole loop, so it and everything behind it stay in
        // the text unchanged, markers included.
        if (end == std::string::npos || end == bodyStart)
            break;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        // Checked before each run, so the limits handed on below are above zero. With raiseErrors
        // the throw leaves the text with the earlier blocks already replaced.
        if (stepsLeft <= 0 || spent >= whole.maxTime) {
            if (raiseErrors)
                throw std::runtime_error("Skript abgebrochen (Signatur: Zeit- oder Schrittlimit)");
            ++leftOut;
            text.erase(begin, end + kBlockEnd.size() - begin);
            // The text behind the erased block has moved up to begin, so the search goes on there.
            from = begin;
            continue;
        }
        core::Variant result;
        core::TScriptOutcome outcome;
        {
            // The run gets only what is left: with a limit of 1000 ms and 400 ms spent, this block
            // has 600 ms. The limits hold while budget lives, so the braces must enclose the
            // evaluation.
            const core::ScriptRunLimitsScope budget({stepsLeft, whole.maxTime - spent});
            outcome = core::EvaluateScriptChecked(
                text.substr(bodyStart, end - bodyStart), names, values, lastValue, '\0', result);
        }
        stepsLeft -= outcome.Steps;
        std::string replacement;
        if (outcome.Failed) {
            if (raiseErrors)
                throw std::runtime_error(outcome.ErrorText);
            qCWarning(lcOffice) << "signature script left out:"
                                << platform::Cp1252::toQString(outcome.ErrorText);
        } else {
            replacement = result.toTextOrEmpty();
        }
        // The markers go together with the body; after a failed run replacement is empty and the
        // block simply disappears.
        text.replace(begin, end + kBlockEnd.size() - begin, replacement);
        from = begin + replacement.size();
    }
    if (leftOut > 0)
        qCWarning(lcOffice) << "signature:" << leftOut
                            << "script blocks left out, the signature's script budget is spent";
}

} // namespace office
