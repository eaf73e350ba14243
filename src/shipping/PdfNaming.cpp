/*
 * Works out where a PDF job's file goes and what it is called. GetPDFFileName joins the parts: the
 * PDF backup folder, the folder cut out of the job's X5 text, the nested folders made from the
 * list caption, and a name taken either from the print name and order id or from a macro. On the
 * way it fills fields of the job record, creates the folder and removes an old spool copy. The
 * spool folder knows a PDF by its bare file name, so the target folder plays no part there.
 */
#include "shipping/PdfNaming.h"

#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/SanitizeFileName.h"
#include "core/SetupFolders.h"
#include "core/TextUtils.h"
#include "platform/files/PathNames.h"
#include "platform/tables/DataSet.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "shipping/Logging.h"

namespace shipping {

namespace {

constexpr std::size_t MacroFileNameLength = 100;
constexpr std::size_t X5FolderStart = 3;   // character 4
constexpr std::size_t X5FolderLength = 47; // through character 50

// Only lengthens: a text at or above the width comes back whole, so a five-digit document number
// is not cut to two characters.
std::string padRight(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The search goes on behind the inserted text, so a pass does not match its own output again. A
// run of five blanks becomes three with the three-blank pattern and then two with the two-blank
// pattern.
void replaceAllOnce(std::string &text, std::string_view pattern, std::string_view newText)
{
    std::string::size_type pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos) {
        text.replace(pos, pattern.size(), newText);
        pos += newText.size();
    }
}

// The list caption as nested folders: the characters a file name may not hold are dropped,
// but a backslash separates folders, as the suite's captions write them. "." and ".."
// parts are dropped so that the folder stays below the PDF backup folder.
std::string captionToSubPath(std::string_view caption)
{
    std::string path;
    std::string part;
    auto flush = [&] {
        if (!part.empty() && part != "." && part != "..")
            path += part + "/";
        part.clear();
    };
    for (const char c : caption) {
        // The backslash is tested first, so it separates folders even if it also counts as a
        // reserved character.
        if (c == '\\')
            flush();
        else if (!core::IsFileNameReservedChar(c))
            part.push_back(c);
    }
    // The last part has no backslash behind it and is added here: "Nord\..\Juni" gives
    // "Nord/Juni/", and an empty caption gives an empty path.
    flush();
    return path;
}

} // namespace

std::string PDFSpoolFolder()
{
    std::string folder = core::SpoolerFolder() + "PDFX/";
    try {
        core::ForceFolder(folder);
    } catch (...) {
        // The wait then never sees the copy and ends by its time limit.
        qCWarning(lcShipping) << "Creating the PDF spool folder"
                              << platform::Cp1252::toQString(folder)
                              << "failed:" << platform::currentExceptionText();
    }
    return folder;
}

std::string PDFSpoolFileName(std::string_view name, std::int64_t number)
{
    std::string result = core::SanitizeFileName(name, 0);
    if (number > 0)
        result += platform::IntToStr(number);
    return result + ".PDF";
}

std::string MacroFileName(std::string_view text)
{
    std::string cleaned;
    for (const char c : text) {
        // Where char is signed, an umlaut byte such as 0xF6 is negative and would fall under the
        // "below 1" test; the cast keeps it in the name.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 1 || byte > 31)
            cleaned.push_back(c);
    }
    replaceAllOnce(cleaned, "   ", " ");
    replaceAllOnce(cleaned, "  ", " ");
    std::string result;
    for (const char c : cleaned) {
        if (c == ' ')
            result.push_back('-');
        else if (!core::IsFileNameReservedChar(c))
            result.push_back(c);
    }
    // The cut comes before GetPDFFileName adds ".PDF", so the whole file name can reach 104
    // characters.
    if (result.size() > MacroFileNameLength)
        result.resize(MacroFileNameLength);
    return result;
}

std::string
X5Text(std::int64_t documentType, std::int64_t documentNumber, std::string_view databaseShortName)
{
    return padRight(platform::IntToStr(documentType), 1)
           + padRight(platform::IntToStr(documentNumber), 2) + std::string(databaseShortName);
}

std::string X5TextWithoutDocument(std::string_view databaseShortName)
{
    // Three characters stand before the short name (a blank, "0" and a blank), so X5Folder, which
    // starts at the fourth, gets the short name back.
    return padRight("", 1) + padRight(platform::IntToStr(0), 2) + std::string(databaseShortName);
}

std::string X5Folder(std::string_view x5)
{
    // substr throws when its start lies beyond the end, so a text too short to hold a folder
    // returns empty here.
    if (x5.size() <= X5FolderStart)
        return {};
    return core::Trim(x5.substr(X5FolderStart, X5FolderLength));
}

std::string GetPDFFileName(platform::DataSet &job,
                           std::string &listCaption,
                           std::string_view macro,
                           std::string_view pdfBackupFolder)
{
    // Has to come before the caption is cleared further down.
    const std::string subPath = captionToSubPath(listCaption);
    if (platform::DataSetField *field = job.findField("SubPath"))
        field->setAsString(subPath);

    const platform::DataSetField *printName = job.findField("PrintName");
    const platform::DataSetField *orderId = job.findField("ID_ORDER");
    std::string name
        = PDFSpoolFileName(printName != nullptr ? printName->asString() : std::string(),
                           orderId != nullptr && !orderId->isNull() ? orderId->asInteger() : 0);
    // The macro counts only when the record has the field for it; otherwise the name from print
    // name and order id stays.
    if (!macro.empty()) {
        if (platform::DataSetField *field = job.findField("MACROPDFFILENAME")) {
            name = MacroFileName(macro) + ".PDF";
            field->setAsString(name);
        }
    }

    const platform::DataSetField *x5 = job.findField("X5");
    std::string folder = core::AddTrailingBackslash(pdfBackupFolder);
    folder = core::AddTrailingBackslash(folder + X5Folder(x5 != nullptr ? x5->asString() : ""));
    folder = core::AddTrailingBackslash(folder + subPath);
    try {
        core::ForceFolder(folder);
    } catch (...) {
        // The output program reports a folder it cannot write to.
        qCWarning(lcShipping) << "Creating the PDF folder" << platform::Cp1252::toQString(folder)
                              << "failed:" << platform::currentExceptionText();
    }
    std::string fileName = folder + name;
    listCaption.clear();
    // TFPDFWait takes a file of this name in the spool folder as the sign that the PDF is done, so
    // a copy left by an earlier job would end the wait at once.
    core::DeleteFileRetry(PDFSpoolFolder() + platform::ExtractFileName(fileName));
    return fileName;
}

} // namespace shipping
