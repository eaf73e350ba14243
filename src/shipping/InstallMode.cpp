/*
 * Registers the running program in the suite's menu file and takes over the active colour scheme;
 * the two jobs are separate calls that share no state. RunModuleInstaller tries
 * registerInMenuFile, which reads, changes and rewrites the whole menu file; an exception from
 * there ends in startCheck. CopyColorScheme fills a list with ListColorSchemes, has
 * ReadActiveColorScheme pick a position in it and builds the file name to copy from that entry.
 */
#include "shipping/InstallMode.h"

#include "shipping/CommandLine.h"
#include "shipping/Logging.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SharedFile.h"
#include "platform/files/Stream.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"

#include <QWidget>

#include <stdexcept>

namespace shipping {

namespace {

// Callers append file names directly to the result, so a given folder gets its trailing backslash
// here.
std::string folderOrProgramFolder(std::string_view folder)
{
    return folder.empty() ? core::ProgramFolder() : core::AddTrailingBackslash(folder);
}

// Files other programs of the suite write are found whatever the case of their names; a
// file not found keeps the name as given.
std::string findFileIgnoringCase(const std::string &folder, const std::string &name)
{
    // The last argument puts the folder in front of each name found, so that the hit can be opened
    // as it is. When several names match, the first one listed wins.
    std::vector<std::string> found;
    core::ListFiles(folder + name, found, false, folder);
    return found.empty() ? folder + name : found.front();
}

std::vector<std::string> readMenuLines(const std::string &fileName)
{
    // Other writers are kept out while the size is taken and the bytes are read. The stream closes
    // on return, so the file is no longer held open here when writeMenuLines replaces it.
    platform::FileStream in(fileName, platform::FileMode::openRead(platform::ShareMode::DenyWrite));
    std::string bytes(static_cast<std::size_t>(in.size()), '\0');
    in.setPosition(0);
    in.readBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return core::TextToLines(bytes);
}

void writeMenuLines(const std::string &fileName, const std::vector<std::string> &lines)
{
    // The read-only attribute protects the file from being replaced, too.
    platform::FileInfo info;
    // A menu file that does not exist yet fails statPath and skips this test, so the first
    // registration can create it.
    if (platform::statPath(fileName, info) == platform::FileError::None && info.readOnly)
        throw std::runtime_error("Datei " + fileName + " ist schreibgesch\xFCtzt");
    if (!platform::writeFileAtomic(fileName, core::LinesToText(lines)))
        throw std::runtime_error("Datei " + fileName + " kann nicht geschrieben werden");
}

void registerInMenuFile(const std::string &name, const std::string &subFolder)
{
    std::string folder = core::ProgramFolder();
    if (!subFolder.empty()) {
        // The backslash on both parts lets the sub folder match at the end of the path:
        // "C:\ZS\Modul\" without "Modul\" gives "C:\ZS\".
        folder = core::AddTrailingBackslash(folder);
        core::ReplaceAllText(folder, core::AddTrailingBackslash(subFolder), "");
        folder = core::AddTrailingBackslash(folder);
    }
    const std::string newLine = ProgramFilePath() + ";" + name;
    const std::string menuFile = findFileIgnoringCase(folder, MenuFileName);
    std::vector<std::string> lines;
    if (core::FileExists(menuFile)) {
        lines = readMenuLines(menuFile);
        bool replaced = false;
        for (std::string &line : lines) {
            // A line without ";" names no module.
            std::string path;
            // Both strings must be new for each line: SplitMenuLine leaves them untouched without
            // a separator, and the name of the line before would otherwise be compared again.
            std::string lineName;
            SplitMenuLine(line, ";", path, lineName);
            if (lineName == name) {
                line = newLine;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.push_back(newLine);
    } else {
        lines.push_back(newLine);
    }
    writeMenuLines(menuFile, lines);
}

void startCheck(const std::string &name, QWidget *form, int minRelease)
{
    if (!form)
        return;
    core::BusyCursorScope busy;
    // Draws the form at once, before a message box can hold up its normal painting.
    form->repaint();
    // The release is compared only when all three arguments are given: 12339 against a minimum of
    // 12340 stops here, 12340 does not.
    if (!ParamStr(1).empty() && !ParamStr(2).empty() && !ParamStr(3).empty()
        && ParamInt(3) < minRelease) {
        core::ShowInfoBox("Das Programm ben\xF6tigt mindestens  , Release "
                          + platform::IntToStr(minRelease));
        platform::postMessage(form, platform::WM_CLOSE);
        return;
    }
    core::ShowInfoBox("Starten Sie das Programm \xFC"
                      "ber zus\xE4tzlich > "
                      + name);
    platform::postMessage(form, platform::WM_CLOSE);
}

} // namespace

void ListColorSchemes(std::vector<std::string> &list, std::string_view folder)
{
    const std::string dir = folderOrProgramFolder(folder);
    // Position 0 means "no scheme" to ReadActiveColorScheme only if the caller passes an empty
    // list, since entries are appended.
    list.emplace_back(NoColorScheme);
    std::vector<std::string> files;
    core::ListFiles(dir + "COLORSHEMA*.DAT", files, false, "");
    // "COLORSHEMA_Blau.DAT" has 19 characters: 11 before the name and 4 after it leave 19 - 15 =
    // 4, "Blau". The size test keeps the unsigned subtraction from wrapping around; shorter names
    // still get an entry, an empty one.
    for (const std::string &file : files)
        list.push_back(file.size() > 15 ? file.substr(11, file.size() - 15) : std::string());
}

int ReadActiveColorScheme(const std::vector<std::string> &list, std::string_view folder)
{
    try {
        const std::string dir = folderOrProgramFolder(folder);
        core::TFastIniFile ini(findFileIgnoringCase(dir, "SHEMA.INI"));
        const std::string active = ini.ReadString("ASHEMA", "VALUE", "");
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (platform::Cp1252::sameText(list[i], active))
                return static_cast<int>(i);
        }
    } catch (...) {
        // An unreadable "SHEMA.INI" names no scheme.
        qCWarning(lcShipping) << "Reading SHEMA.INI in"
                              << platform::Cp1252::toQString(folderOrProgramFolder(folder))
                              << "failed:" << platform::currentExceptionText();
    }
    // The caller cannot tell a failure from "no scheme". For an empty list 0 is no valid position,
    // so the list has to be filled first.
    return 0;
}

void CopyColorScheme(std::string_view schemeFolder, std::string_view targetFolder)
{
    try {
        const std::string source = folderOrProgramFolder(schemeFolder);
        const std::string target = folderOrProgramFolder(targetFolder);
        std::vector<std::string> list;
        ListColorSchemes(list, source);
        const std::string name
            = list[static_cast<std::size_t>(ReadActiveColorScheme(list, source))];
        if (name.empty())
            return;
        const std::string schemeFile = findFileIgnoringCase(source, "COLORSHEMA_" + name + ".DAT");
        // Without an active scheme the name is "Kein Farbschema", for which there is normally no
        // file; this test then ends the copy quietly.
        if (core::FileExists(schemeFile))
            core::CopyFileBusy(schemeFile, target + ProgramFileName() + ".SKM");
    } catch (...) {
        // The module keeps the scheme file it has.
        qCWarning(lcShipping) << "Copying the active colour scheme from"
                              << platform::Cp1252::toQString(folderOrProgramFolder(schemeFolder))
                              << "failed:" << platform::currentExceptionText();
    }
}

void SplitMenuLine(std::string_view line,
                   std::string_view separator,
                   std::string &path,
                   std::string &name)
{
    // An empty separator would be found at position 0, so it counts as not found.
    const std::size_t pos = separator.empty() ? std::string_view::npos : line.find(separator);
    if (pos == std::string_view::npos)
        return;
    // `line` must not view into `path` or `name`, as `path` is overwritten before the name is cut
    // out. The 200 characters are counted before trimming, so leading blanks use them up; a line
    // ending in the separator gives an empty name.
    path = std::string(line.substr(0, pos));
    name = core::Trim(line.substr(pos + separator.size(), 200));
}

bool RunModuleInstaller(const std::string &name,
                        const std::string & /*programPath*/,
                        const std::string &subFolder,
                        QWidget *form,
                        int minRelease)
{
    // The comparison is exact, so "install" goes straight to the start check.
    if (ParamStr(1) == "INSTALL") {
        try {
            registerInMenuFile(name, subFolder);
            if (form)
                platform::postMessage(form, platform::WM_CLOSE);
            return true;
        } catch (...) {
            // The registration is given up; the start check tells the user what to do.
            qCWarning(lcShipping) << "Registering" << platform::Cp1252::toQString(name)
                                  << "in the menu file failed:" << platform::currentExceptionText();
        }
    }
    startCheck(name, form, minRelease);
    return false;
}

} // namespace shipping
