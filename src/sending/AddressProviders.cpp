/*
 * Finds outside address programs through their INI descriptions, works out the document folder of
 * an order or a customer, and starts a program on that folder. Both Open functions first look up
 * KX7 and return quietly without it, then fill a TStartParameter and hand it to
 * RunAddressProvider. Folder names are built from order and address data, so each value is first
 * stripped by folderValue and the finished path is then checked by liesInside. An empty folder
 * string means refused, and callers test for it before starting anything. No state is kept between
 * calls: each lookup reads the descriptions from disk again.
 */
#include "sending/AddressProviders.h"

#include "core/FastIniFile.h"
#include "core/FileAccess.h"
#include "core/FileLinks.h"
#include "core/ProgramFolders.h"
#include "core/SetupFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "ui/Monitors.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

namespace office {

namespace {

constexpr const char *kProviderFolder = "ExternAdressProviderPlugin/";
constexpr const char *kDirLinkFolder = "Adress.Plugin.DirLnk/";
constexpr const char *kFormatDirKey = "Adress.Plugin.DirLnk.FormatDir";
constexpr const char *kDefaultFormatDir = "[FULLDBPATH]Dokumente\\[KNR]";
// The build the suite's providers are told they are started by.
constexpr const char *kBuildText = "12287";

std::string withoutChars(std::string_view text, std::string_view chars)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (chars.find(c) == std::string_view::npos)
            result += c;
    return result;
}

// An address value as a part of one folder name: without separators and without "..", so
// no customer number leads out of the folder the pattern names. Dots pair off, as taking out
// every ".." until none is left does.
std::string folderValue(std::string_view value)
{
    // Example: "../../12" gives "12", because the second dot of each pair removes the first and
    // the slashes are skipped. Since separators are dropped before dots are compared, "./." cannot
    // leave a ".." behind. A single "." can remain, as from "..."; liesInside refuses it when it
    // is the whole folder name, because it resolves to the base itself.
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        if (c == '/' || c == '\\')
            continue;
        if (c == '.' && !text.empty() && text.back() == '.')
            text.pop_back();
        else
            text += c;
    }
    return text;
}

// The parts of the path with its links and "." and ".." resolved as far as it exists.
std::vector<std::filesystem::path> resolvedParts(const std::string &path)
{
    std::error_code ec;
    // weakly_canonical accepts a path whose tail does not exist yet, which a folder still to be
    // created needs. An empty path stands for the current directory.
    const std::filesystem::path real = std::filesystem::weakly_canonical(
        std::filesystem::absolute(platform::osPath(path.empty() ? "." : path), ec), ec);
    std::vector<std::filesystem::path> parts;
    if (ec)
        return parts;
    // A path ending in "/" iterates with an empty last part. Dropping it keeps "a/b/" and "a/b"
    // the same length for the comparison in liesInside.
    for (const std::filesystem::path &part : real)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// A link on the way from `base` down to `folder` whose target cannot be resolved (missing, a
// loop): resolving the path stops there and reads the rest by its names, so a folder created
// through it would land wherever the link points once its target appears.
bool passesUnresolvedLink(const std::string &folder, const std::string &base)
{
    std::error_code ec;
    const std::filesystem::path start = std::filesystem::absolute(platform::osPath(base), ec);
    const std::filesystem::path whole = std::filesystem::absolute(platform::osPath(folder), ec);
    if (ec)
        return true;
    std::filesystem::path prefix;
    for (const std::filesystem::path &part : whole) {
        prefix /= part;
        // Comparing lengths is enough because callers build `folder` by appending to the text of
        // `base`. With base "/db/Dokumente/" (14 characters), the prefix "/db/Dokumente" is
        // skipped and "/db/Dokumente/12" is the first one examined, so links within the base path
        // itself are not judged.
        if (part.empty() || prefix.native().size() <= start.native().size())
            continue;
        // symlink_status describes the link itself, where status follows it. A broken link
        // therefore exists here and fails only in the second test below.
        const std::filesystem::file_status own = std::filesystem::symlink_status(prefix, ec);
        if (ec || !std::filesystem::exists(own))
            return false; // nothing further down exists, so no further link either
        if (std::filesystem::is_symlink(own)) {
            std::error_code targetError;
            if (!std::filesystem::exists(std::filesystem::status(prefix, targetError)))
                return true;
        }
    }
    return false;
}

// `folder` lies below `base`, both resolved, and no broken link lies between them.
bool liesInside(const std::string &folder, const std::string &base)
{
    const std::vector<std::filesystem::path> inner = resolvedParts(folder);
    const std::vector<std::filesystem::path> outer = resolvedParts(base);
    // Whole parts are compared, not text, so "/db/Dokumente2" does not count as inside
    // "/db/Dokumente". The strict size test refuses the base itself and also keeps std::equal from
    // reading past the end of `inner`. An empty `outer` means the base could not be resolved, and
    // without that test every folder would match it.
    return !outer.empty() && inner.size() > outer.size()
           && std::equal(outer.begin(), outer.end(), inner.begin())
           && !passesUnresolvedLink(folder, base);
}

// A number that can name a folder: not blank, and without control characters, which no
// document manager shows and which a log or a file name would hide.
bool usableFolderNumber(std::string_view number)
{
    bool seen = false;
    for (char c : number) {
        // Where char is signed, a letter such as 0xC4 is negative and would pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        // 0xA0 is the no-break space of Windows-1252; a number made only of it and blanks is as
        // blank as an empty one.
        if (byte != ' ' && byte != 0xA0)
            seen = true;
    }
    return seen;
}

bool isKX7Name(std::string_view path)
{
    const std::string name = platform::Cp1252::upper(platform::ExtractFileName(path));
    return name == "KX7.EXE" || name == "KX7";
}

// Blanks are the only form of an empty value the providers read.
std::string argument(std::string value)
{
    return value.empty() ? std::string(" ") : value;
}

// The file of that name in the folder, its letter case as the folder has it: descriptions name
// programs the way the suite spells them ("KX7.EXE"). Empty when there is none.
std::string fileInFolder(const std::string &folder, const std::string &fileName)
{
    if (core::FileExists(folder + fileName))
        return folder + fileName;
    // ListFiles takes a pattern, so a name with wildcards would return whichever file happens to
    // match first.
    if (fileName.find_first_of("*?") != std::string::npos)
        return {};
    std::vector<std::string> found;
    core::ListFiles(folder + fileName, found, false, folder);
    return found.empty() ? std::string() : found.front();
}

} // namespace

void ClearKX7Parameter(TKX7Parameter &parameter)
{
    parameter = TKX7Parameter{};
}

std::string AddressProviderFolder()
{
    const std::string folder = core::ProgramFolder() + kProviderFolder;
    // A failure is only logged and the path is returned all the same. Even a plain query such as
    // IsKX7Available comes through here and may create the folder.
    if (!core::ForceFolder(folder))
        qCWarning(lcOffice) << "address provider folder" << platform::Cp1252::toQString(folder)
                            << "cannot be created";
    return folder;
}

std::string ResolvePluginPath(std::string_view name)
{
    // Backslashes are turned first so that the folder part of a Windows path is cut off as well:
    // "C:\Suite\KX7.EXE" is looked up as "KX7.EXE".
    const std::string fileName = platform::ExtractFileName(platform::ToSlashes(name));
    if (fileName.empty())
        return std::string(name);
    std::string path = fileInFolder(core::ProgramFolder(), fileName);
    if (path.empty())
        path = fileInFolder(AddressProviderFolder(), fileName);
    // The unchanged name may still be a valid path elsewhere, so a result is no proof that the
    // file exists; LoadAddressProviders tests that itself.
    return path.empty() ? std::string(name) : path;
}

void LoadAddressProviders(std::vector<TAddressProviderEntry> &list)
{
    list.clear();
    try {
        std::vector<std::string> files;
        const std::string folder = AddressProviderFolder();
        core::ListFiles(folder + "*.INI", files, false, folder);
        for (const std::string &file : files) {
            // The inner try costs one description when reading fails; the outer one ends the
            // listing but keeps the entries already gathered.
            try {
                core::TFastIniFile ini(file);
                TAddressProviderEntry entry;
                entry.Item.Caption = ini.ReadString("GLOBAL", "Caption", "-");
                entry.Path = ResolvePluginPath(ini.ReadString("GLOBAL", "DLL", ""));
                entry.Item.Parameters = ini.ReadString("GLOBAL", "Parameters", "");
                // A description without a "DLL" value arrives here with an empty path, since
                // ResolvePluginPath returns an empty name as it is.
                if (!entry.Path.empty() && core::FileExists(entry.Path))
                    list.push_back(std::move(entry));
            } catch (const std::exception &e) {
                qCWarning(lcOffice)
                    << "address provider description" << platform::Cp1252::toQString(file)
                    << "left out:" << platform::exceptionText(e);
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "address providers not listed:" << platform::exceptionText(e);
    }
}

std::string FindKX7Program()
{
    std::vector<TAddressProviderEntry> providers;
    LoadAddressProviders(providers);
    // With several matching descriptions the first one listed wins.
    for (const TAddressProviderEntry &entry : providers)
        if (isKX7Name(entry.Path))
            return entry.Path;
    return {};
}

bool IsKX7Available()
{
    // This costs a full read of all descriptions, so avoid calling it in a paint or update loop.
    return !FindKX7Program().empty();
}

std::vector<std::string> AddressProviderArguments(const TStartParameter &parameter)
{
    QWidget *mainForm = widgets::MainForm();
    // Without a main form the provider gets "-1" as its last argument.
    const int monitor = mainForm ? widgets::MonitorIndexOfForm(mainForm) : -1;
    // The arguments are positional, so inserting or reordering one shifts the meaning of those
    // after it. Numbers are never blank: an order start, which sets neither AdressId nor
    // CustomerNumber, passes "0" for the first and " " for the second. The fourth argument is a
    // fixed blank.
    return {argument(parameter.ConnectPath),
            argument(std::to_string(core::Servertype().ServerType)),
            argument(kBuildText),
            argument({}),
            argument(std::to_string(parameter.AdressId)),
            argument(parameter.Name),
            argument(std::to_string(parameter.Value1)),
            argument(std::to_string(parameter.Value2)),
            argument(parameter.CustomerNumber),
            argument(std::to_string(parameter.Key)),
            argument(parameter.Folder),
            argument(std::to_string(monitor))};
}

bool RunAddressProvider(std::string_view programPath, const TStartParameter &parameter)
{
    // A path from FindKX7Program is looked up once more here by its file name, which lets callers
    // pass either a bare name or a resolved path.
    std::vector<std::string> argv{ResolvePluginPath(programPath)};
    for (std::string &arg : AddressProviderArguments(parameter))
        argv.push_back(std::move(arg));
    int error = 0;
    const int pid = platform::spawnProcess(argv, &error);
    if (pid <= 0) {
        qCWarning(lcOffice) << "address provider" << platform::Cp1252::toQString(argv.front())
                            << "did not start, errno" << error;
        return false;
    }
    // True therefore means only that the process was started, not that it opened the folder.
    platform::detachProcess(pid);
    return true;
}

std::string OrderDocumentFolder(std::string_view connectPath, std::string_view orderNumber)
{
    if (!usableFolderNumber(orderNumber)) {
        qCWarning(lcOffice) << "order number" << platform::Cp1252::toQString(orderNumber)
                            << "names no document folder";
        return {};
    }
    // "\xE4" is the Windows-1252 byte for "ä". The hex escape ends only because "g" is not a hex
    // digit; a following letter from a to f would be read as part of it.
    const std::string base = platform::AddTrailingBackslash(connectPath) + "Dokumente Auftr\xE4ge/";
    const std::string folder = base + folderValue(orderNumber) + "/";
    // The number ".." passes the first test but folderValue empties it, so the folder resolves to
    // the base and is refused here. The folder itself need not exist.
    if (!liesInside(folder, base)) {
        qCWarning(lcOffice) << "order folder" << platform::Cp1252::toQString(folder)
                            << "does not lie inside" << platform::Cp1252::toQString(base)
                            << "; the order gives no folder";
        return {};
    }
    return folder;
}

void OpenOrderDocumentFolder(std::string_view connectPath,
                             std::string_view orderNumber,
                             std::string_view orderText,
                             std::uint32_t key)
{
    const std::string program = FindKX7Program();
    if (program.empty())
        return;
    TStartParameter parameter;
    parameter.ConnectPath = connectPath;
    parameter.Name = orderText;
    parameter.Key = key;
    parameter.Folder = OrderDocumentFolder(connectPath, orderNumber);
    // Unlike OpenCustomerFolder, this does not create the folder first.
    if (!parameter.Folder.empty())
        RunAddressProvider(program, parameter);
}

std::string OrderLinksFile(std::string_view orderNumber)
{
    // The name depends on the order number alone, so writing again for the same order addresses
    // the same file.
    return core::TempFolder() + std::to_string(core::ElfHashText(orderNumber)) + ".INTERN";
}

void WriteOrderLinks(std::string_view text, std::string_view orderNumber)
{
    if (orderNumber.empty())
        return;
    try {
        std::vector<std::string> links;
        core::ExtractFileLinks(text, links, {});
        // This runs even when the text holds no links.
        core::SaveStringsToFileRetry(links, OrderLinksFile(orderNumber));
    } catch (const std::exception &e) {
        // The links only spare the user collecting the files in the document manager.
        qCWarning(lcOffice) << "file links of order" << platform::Cp1252::toQString(orderNumber)
                            << "not written:" << platform::exceptionText(e);
    }
}

std::string CustomerFolder(std::string_view connectPath,
                           std::string_view customerNumber,
                           std::string_view postcode,
                           std::string_view place,
                           std::string_view company,
                           std::string_view surname)
{
    const std::string fullPath = platform::AddTrailingBackslash(connectPath);
    std::string_view withoutDrive = fullPath;
    if (withoutDrive.size() >= 2 && withoutDrive[1] == ':')
        withoutDrive.remove_prefix(2);
    // The whole database path is squeezed into one folder name for "[DBPATH]": "D:\Data\Shop\"
    // becomes "DataShop".
    const std::string shortPath = withoutChars(withoutDrive, ":\\/");

    const std::string settingsFolder = core::ProgramFolder() + kDirLinkFolder;
    core::ForceFolder(settingsFolder);
    const std::string pattern
        = core::UserModeReadString(kFormatDirKey, kDefaultFormatDir, settingsFolder, true);

    // A "/" of the pattern or of an address value would make a folder level of its own; the
    // database paths keep theirs.
    const std::string shape = withoutChars(pattern, "/");
    // Folder and base go through the same replacement, so the base stays a textual start of the
    // folder, as passesUnresolvedLink expects. Slashes are converted last: the levels of the
    // pattern are its backslashes, which were kept when "/" was taken out.
    auto withDatabase = [&](std::string text) {
        core::ReplaceAllText(text, "[DBPATH]", shortPath);
        core::ReplaceAllText(text, "[FULLDBPATH]", fullPath);
        return platform::ToSlashes(text);
    };
    std::string folder = shape;
    // An empty value simply vanishes. With the default pattern and no customer number the result
    // is the "Dokumente/" folder itself, which the check at the end refuses.
    core::ReplaceAllText(folder, "[KNR]", folderValue(customerNumber));
    core::ReplaceAllText(folder, "[PLZ]", folderValue(postcode));
    core::ReplaceAllText(folder, "[ORT]", folderValue(place));
    core::ReplaceAllText(folder, "[FIRMA]", folderValue(company));
    core::ReplaceAllText(folder, "[NAME]", folderValue(surname));
    folder = withDatabase(folder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    // The folder the pattern names before its first address value ("Dokumente/" of the
    // database by default): the customer's folder must lie inside it.
    const std::string upperShape = platform::Cp1252::upper(shape);
    std::size_t firstValue = upperShape.size();
    // A value that is absent gives npos, the largest size_t, so min ignores it. In the default
    // pattern "[KNR]" is found at 22, after the 12 characters of "[FULLDBPATH]" and the 10 of
    // "Dokumente\".
    for (const char *value : {"[KNR]", "[PLZ]", "[ORT]", "[FIRMA]", "[NAME]"})
        firstValue = std::min(firstValue, upperShape.find(value));
    if (firstValue == upperShape.size())
        return folder; // no address value: nothing the address holds moves the folder
    std::string base = withDatabase(shape.substr(0, firstValue));
    // Text between the last slash and the first value belongs to the customer's own folder name.
    // For "[FULLDBPATH]Kunden\K[KNR]" and the database "/db/", the base is cut from "/db/Kunden/K"
    // to "/db/Kunden/". Without a slash it becomes empty, which resolvedParts reads as the current
    // directory.
    const std::size_t lastSlash = base.find_last_of('/');
    base.resize(lastSlash == std::string::npos ? 0 : lastSlash + 1);
    if (!liesInside(folder, base)) {
        qCWarning(lcOffice) << "customer folder" << platform::Cp1252::toQString(folder)
                            << "does not lie inside" << platform::Cp1252::toQString(base)
                            << "; the address gives no folder";
        return {};
    }
    return folder;
}

void OpenCustomerFolder(std::string_view connectPath,
                        std::int32_t adressId,
                        std::string_view customerNumber,
                        std::string_view postcode,
                        std::string_view place,
                        std::string_view company,
                        std::string_view surname,
                        std::uint32_t key)
{
    const std::string program = FindKX7Program();
    if (program.empty())
        return;
    // Asked only after the program was found, so a user without the document manager never sees
    // this message.
    if (customerNumber.empty()) {
        core::ShowInfoBox("Ohne Kundennummer Verzeichnis nicht m\xF6glich.");
        return;
    }
    TStartParameter parameter;
    parameter.ConnectPath = connectPath;
    // Trim removes the joining blank when company or surname is empty: " Meier" becomes "Meier".
    parameter.Name = core::Trim(std::string(company) + " " + std::string(surname));
    for (char &c : parameter.Name)
        if (c == '\xAC' || c == '\xB6')
            c = ' ';
    parameter.AdressId = adressId;
    parameter.CustomerNumber = customerNumber;
    parameter.Key = key;
    parameter.Folder
        = CustomerFolder(connectPath, customerNumber, postcode, place, company, surname);
    // CustomerFolder has already logged the reason.
    if (parameter.Folder.empty())
        return;
    // A folder that cannot be created is logged, and the provider is started with its path anyway.
    if (!core::DirectoryExistsEx(parameter.Folder) && !core::ForceFolder(parameter.Folder))
        qCWarning(lcOffice) << "customer folder" << platform::Cp1252::toQString(parameter.Folder)
                            << "cannot be created";
    RunAddressProvider(program, parameter);
}

} // namespace office
