/*
 * Keeps mail texts as files in one folder and builds a mail subject from a template among them.
 * The file paths come from FilePrefix, so Folder and Prefix must be set before a text is loaded,
 * saved or deleted. ApplySubjectTemplate fills the template with the document data held in the
 * same object and falls back to the caller's subject. Read and write failures go to the log and
 * not to the caller.
 */
#include "sending/MailTextConnectPath.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "platform/Logging.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "sending/Logging.h"

#include <cerrno>
#include <cstring>

namespace office {

using platform::Cp1252;

namespace {

// A text of exactly 100 characters stays whole; one of 130 is cut to 98 and gets "..", which makes
// 100 again.
constexpr std::size_t kSubjectLimit = 100;
constexpr std::size_t kSubjectCut = 98;

} // namespace

const std::array<std::string, 10> &InfoPlaceholderNames()
{
    // Built once on first use. Index 0 holds "INFO1" and index 9 "INFO10", the same positions as
    // in InfoTexts.
    static const std::array<std::string, 10> names = [] {
        std::array<std::string, 10> result;
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = "INFO" + std::to_string(i + 1);
        return result;
    }();
    return names;
}

const std::array<std::string_view, 5> &DocumentPlaceholders()
{
    // The order must match the values array in ApplySubjectTemplate, which pairs the two by index.
    static const std::array<std::string_view, 5> names
        = {"[TYP]", "[NUMMER]", "[KNR]", "[DATE]", "[REF]"};
    return names;
}

TMailTextConnectPath::TMailTextConnectPath()
    : Folder(platform::AddTrailingBackslash(core::ProgramFolder()))
{}

void TMailTextConnectPath::GetFilePrefix(std::string &text) const
{
    // With Folder "/data/mail/" and Prefix "RE", the name "SMALLBODY.TXT" leads to
    // "/data/mail/RE-SMALLBODY.TXT"; without a prefix the "-" is left out too.
    text = platform::AddTrailingBackslash(Folder);
    if (!Prefix.empty())
        text += Prefix + "-";
}

std::string TMailTextConnectPath::FilePrefix() const
{
    std::string text;
    GetFilePrefix(text);
    return text;
}

void TMailTextConnectPath::ClearDocument()
{
    // Folder, DataPath and Prefix stay, so the object can take the next document with the same
    // texts.
    DocType.clear();
    CustomerNo.clear();
    Reference.clear();
    InfoTexts.fill({});
    Number = 0;
    Date = 0;
}

void TMailTextConnectPath::Assign(const TMailTextConnectPath &source)
{
    // Copies field by field, so a field added to the class has to be added here as well.
    DataPath = source.DataPath;
    Folder = source.Folder;
    Prefix = source.Prefix;
    DocType = source.DocType;
    Number = source.Number;
    CustomerNo = source.CustomerNo;
    Date = source.Date;
    Reference = source.Reference;
    InfoTexts = source.InfoTexts;
}

void TMailTextConnectPath::LoadText(std::vector<std::string> &list, std::string_view name) const
{
    const std::string file = FilePrefix() + std::string(name);
    try {
        // Tested first so that a missing file, which is a normal case, causes no warning.
        if (core::FileExistsShared(file))
            core::LoadStringsFromFileRetry(list, file);
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "mail text" << Cp1252::toQString(file)
                            << "not read:" << platform::exceptionText(e);
    }
}

void TMailTextConnectPath::SaveText(const std::vector<std::string> &list,
                                    std::string_view name) const
{
    const std::string file = FilePrefix() + std::string(name);
    if (!platform::writeFileAtomic(file, core::LinesToText(list)))
        qCWarning(lcOffice) << "mail text" << Cp1252::toQString(file)
                            << "not written:" << std::strerror(errno);
}

void TMailTextConnectPath::DeleteText(std::string_view name) const
{
    const std::string file = FilePrefix() + std::string(name);
    if (!core::DeleteFileIfExists(file))
        qCWarning(lcOffice) << "mail text" << Cp1252::toQString(file) << "not deleted";
}

void TMailTextConnectPath::ApplySubjectTemplate(std::string_view subject, std::string &result) const
{
    // The fallback is set first and replaced only after the template has been fully worked
    // through, so an exception on the way leaves the caller's subject.
    result = subject;
    const std::string file = FilePrefix() + std::string(SubjectUserTextFile);
    try {
        if (core::FileExistsShared(file)) {
            std::vector<std::string> lines;
            core::LoadStringsFromFileRetry(lines, file);
            std::string text = core::LinesToText(lines);
            const std::array<std::string, 5> values = {
                DocType, std::to_string(Number), CustomerNo, platform::DateToStr(Date), Reference};
            for (std::size_t i = 0; i < values.size(); ++i)
                core::ReplaceAllText(text, DocumentPlaceholders()[i], values[i]);
            // The names are stored without brackets. With them "[INFO1]" cannot match the
            // beginning of "[INFO10]".
            for (std::size_t i = 0; i < InfoTexts.size(); ++i)
                core::ReplaceAllText(text, "[" + InfoPlaceholderNames()[i] + "]", InfoTexts[i]);
            // Trimmed before measuring, so blanks and line breaks at the ends do not use up the
            // limit.
            text = core::Trim(text);
            if (text.size() > kSubjectLimit)
                text = text.substr(0, kSubjectCut) + "..";
            result = text;
        }
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "subject template" << Cp1252::toQString(file)
                            << "not read:" << platform::exceptionText(e);
    }
    // Applies to the template text and the fallback alike. Nothing takes the place of a break:
    // "A\r\nB" becomes "AB".
    core::ReplaceAllText(result, "\r\n", "");
}

void TMailTextConnectPath::LoadSubjectTemplate(std::string &text) const
{
    text.clear();
    std::vector<std::string> lines;
    LoadText(lines, SubjectUserTextFile);
    text = core::Trim(core::LinesToText(lines));
}

void TMailTextConnectPath::SaveSubjectTemplate(std::vector<std::string> &list) const
{
    const std::string text = core::Trim(core::LinesToText(list));
    list = core::TextToLines(text);
    // A blank template is removed, not saved as an empty file, because ApplySubjectTemplate would
    // turn an existing empty file into an empty subject instead of using its fallback.
    if (text.empty())
        DeleteText(SubjectUserTextFile);
    else
        SaveText(list, SubjectUserTextFile);
}

} // namespace office
