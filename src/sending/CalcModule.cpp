/*
 * Runs an external calculation module on a key/value table and takes its answer back.
 * RunCalcModule fills the table, writes it as bytes into a named file mapping, lets
 * RunModuleProgram start the module with that name, then reads the same mapping again and picks
 * the result from the ACTION row. RunModuleProgram resolves the path and chooses between a shared
 * library, a pipe exchange and a plain child process. The mapping has to exist before the module
 * starts and stay open until the answer is read; the files on disk are removed after that.
 */
#include "sending/CalcModule.h"

#include "core/CurrencyFormats.h"
#include "core/FileAccess.h"
#include "core/ProcessStart.h"
#include "core/ProgramFolders.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathNames.h"
#include "platform/files/Process.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "sending/FormRestore.h"
#include "sending/Logging.h"
#include "sending/MappedFileStream.h"
#include "sending/PipeExChange.h"
#include "ui/Monitors.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

namespace office {

namespace {

// The system tick count as the suite's mapping names carry it: milliseconds since the
// machine started, as an unsigned 32-bit number.
std::uint32_t tickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the number starts again at 0 after 4294967296 ms, about
    // 49.7 days.
    return static_cast<std::uint32_t>(ms.count());
}

// Calls the library's "CalcModuleRun"; false when the library does not load.
bool runLibraryModule(const std::string &path, const std::string &mapName)
{
    // RTLD_NOW resolves the symbols at load, so an unresolved one makes the load fail here and not
    // in the middle of the module's run; RTLD_LOCAL keeps the module's symbols away from libraries
    // loaded later.
    void *library = ::dlopen(platform::osPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    using CalcModuleRunProc = void (*)(const char *);
    // A library without this export still counts as run: the table comes back as it was sent,
    // ACTION is still empty and RunCalcModule returns 1.
    if (auto *run = reinterpret_cast<CalcModuleRunProc>(::dlsym(library, "CalcModuleRun"))) {
        try {
            run(mapName.c_str());
        } catch (...) { // whatever the module lets escape stays in the module's call
            qCWarning(lcOffice) << "Calculation module" << platform::Cp1252::toQString(path)
                                << "let a failure escape:" << platform::currentExceptionText();
        }
    }
    ::dlclose(library);
    return true;
}

// Starts a module program with the mapping's name in its own folder and waits for its end
// without a time limit, keeping the windows painted; false when it cannot start.
bool runProgramModule(const std::string &path, const std::string &mapName)
{
    core::BusyCursorScope busy;
    const int pid
        = platform::spawnProcess({path, mapName}, nullptr, platform::ExtractFilePath(path));
    if (pid <= 0)
        return false;
    // The mapping must not be read before the module has ended, so the call blocks here. The exit
    // code is not looked at; the answer is in the mapping alone.
    core::WaitForProcessExit(pid);
    return true;
}

} // namespace

std::string ProviderFolder()
{
    std::string debugPath = core::UserModeReadString(
        "LineCalculatorProviderPath.DebugPath", "", core::ProgramFolder(), false);
    // The configured path is returned as it stands, and ResolveModulePath puts the file name
    // directly behind it, so the setting has to end in a separator.
    if (!debugPath.empty())
        return debugPath;
    return core::ProgramFolder() + "LineCalculatorProviders/";
}

std::string ResolveModulePath(std::string_view Name)
{
    // Stored module names may use "\"; a path handed to the system uses "/".
    std::string name = platform::ToSlashes(Name);
    const std::string fileName = platform::ExtractFileName(name);
    const std::string program = core::ProgramFolder();
    const std::string calcIni = program + "CalcINI/";
    const std::string adressPlugin = program + "AdressPlugin/";
    // The order decides when a file exists in several places. Only the first candidate keeps the
    // folders in the name: "Sub\Calc.exe" is looked for as "Sub/Calc.exe" below the program
    // folder, then as "Calc.exe" in the other three.
    for (const std::string &candidate : {program + name,
                                         platform::ToSlashes(ProviderFolder()) + fileName,
                                         calcIni + fileName,
                                         adressPlugin + fileName}) {
        if (core::FileExists(candidate))
            return candidate;
    }
    // An absolute path gets through here, with its slashes converted, and the caller tests it
    // itself. A file of the same name in one of the plugin folders has already won over it.
    return name;
}

std::int64_t ApplicationWindowNumber()
{
    if (QWidget *main = widgets::MainForm()) {
        // internalWinId() gives 0 for a widget without a native window, where winId() would create
        // one as a side effect.
        if (const WId id = main->internalWinId())
            return static_cast<std::int64_t>(id);
    }
    return static_cast<std::int64_t>(::getpid());
}

bool BringToForeground(QWidget *window)
{
    if (window == nullptr)
        return false;
    window->raise();
    window->activateWindow();
    // activeWindow() returns a top-level window, so a child widget is compared through its
    // window().
    return QApplication::activeWindow() == window->window();
}

bool RunModuleProgram(std::string_view ModulePath,
                      std::string_view MapName,
                      std::string_view ConnectPath)
{
    TFormRestore restore;
    core::DimmingScope dimming(1);
    std::string path = ResolveModulePath(ModulePath);
    const std::string mapName(MapName);
    // Upper case, so that ".dll" and ".DLL" are treated alike in the tests below.
    const std::string extension = platform::Cp1252::upper(platform::ExtractFileExt(path));
    if (extension == ".DLL" || extension == ".SO") {
        // A suite library named "X.DLL" is the shared library "X.so" here.
        if (extension == ".DLL" && !core::FileExists(path))
            path = ResolveModulePath(
                platform::ChangeFileExt(platform::ToSlashes(ModulePath), ".so"));
        try {
            return runLibraryModule(path, mapName);
        } catch (const std::exception &e) {
            qCWarning(lcOffice) << "Running calculation module" << platform::Cp1252::toQString(path)
                                << "failed:" << platform::exceptionText(e);
            return false;
        }
    }
    // Tested for programs only; for a library the failing load gives the same false.
    if (!core::FileExists(path))
        return false;
    // rfind from position 0 tests the beginning of the name only, and case counts: "PIPECalc.exe"
    // matches, "PipeCalc.exe" and "MyPIPE.exe" run as plain programs.
    if (platform::ExtractFileName(path).rfind("PIPE", 0) == 0) {
        std::vector<std::string> list{mapName};
        TExPipeExChange exchange(nullptr, list);
        exchange.Run(path, ConnectPath, 2);
        return true;
    }
    return runProgramModule(path, mapName);
}

// The result rises step by step: 0 until the module ran, 1 once it did, 2 to 4 by its ACTION. An
// exception therefore leaves the value reached so far; an answer that cannot be read still returns
// 1, together with the message box.
std::uint8_t RunCalcModule(bool Compressed,
                           std::string_view ModulePath,
                           TCalcModuleCaller *Caller,
                           const TCalcTableEvent &OnCalcTable,
                           std::uint8_t Mode)
{
    // A tick count of 123456 gives "123456TARVO-MAP". The module gets this name; the backing
    // file's name adds the machine and process tag.
    const std::string mapName = std::to_string(tickCount()) + "TARVO-MAP";
    std::uint8_t result = 0;
    std::string backingFile;
    std::string error;
    try {
        // In the shared program folder: the tick count alone may be another workstation's too.
        backingFile
            = core::PluginsTempFolder() + mapName + "-" + platform::machineProcessTag() + "-X";
        platform::MemTable table(CalcTableFields());
        table.open();
        const core::TQZCurrencySetup &currency = core::CurrencySetup();
        AppendCalcRow(table, "Verinfo", "V5");
        AppendCalcRow(table, "Screen", platform::IntToStr(widgets::ChooseMonitor()));
        AppendCalcRow(table,
                      "Schweiz_EinzelpreisNOT5Rappenrundung",
                      core::BoolToOneZero(currency.SingleAmountFiveRappen));
        AppendCalcRow(
            table, "C.AlterCurrencySchweiz.Use", core::BoolToOneZero(currency.AltCurrency.FlagA));
        AppendCalcRow(table,
                      "C.AlterCurrSchweiz.EinzelpNOT5Rappen",
                      core::BoolToOneZero(currency.AltCurrency.FlagB));
        AppendCalcRow(table, "Servertype", "1");
        AppendCalcRow(table, "APPLICATIONHANDLE", platform::IntToStr(ApplicationWindowNumber()));
        std::string text;
        if (Caller != nullptr) {
            AppendCalcRow(table, "ConnectPath", Caller->ConnectPath);
            AppendCalcRow(table, "CPAdressID", Caller->AdressID);
            AppendCalcListRow(table, "HelperFlags", Caller->HelperFlags, Compressed);
            // Both lists are emptied once they are in the table. Helper is filled again only from
            // a returned "Helper" row, HelperFlags not at all in this call, so a caller that needs
            // them later has to keep its own copy.
            Caller->HelperFlags.clear();
            AppendCalcListRow(table, "Helper", Caller->Helper, Compressed);
            Caller->Helper.clear();
            text = Caller->ConnectPath;
        }
        // Runs before the mapping is written, so that the rows it adds reach the module. The
        // changed text is used below as the connect path.
        if (OnCalcTable)
            OnCalcTable(mapName, table, Compressed, 1, Mode, text);
        // The row the module fills in to answer. CalcTableValue takes the first "ACTION" row, so a
        // row of that name added by the event would be read in its place.
        AppendCalcRow(table, "ACTION", "");

        // Lives to the end of the try block, across the module's run and the reading of its
        // answer, and is closed before the backing file is deleted below.
        TMemoryMappedFileStream mapping(backingFile, TMemoryMappedFileStream::fmCreate, mapName);
        {
            core::BusyCursorScope busy;
            const std::string bytes = CalcTableBytes(table);
            // The closing NUL is left out of the count. A CSV of exactly 1000000 bytes makes
            // 1000001 with it and passes; the write then cuts the NUL off, and LoadCalcTable takes
            // all bytes when it finds none.
            if (static_cast<std::int64_t>(bytes.size()) - 1 > CalcMappingSize)
                throw std::runtime_error("Auftragsdaten sind zu umfangreich");
            // The full size even for a small table, so the module has room to answer with a longer
            // one.
            mapping.setSize(CalcMappingSize);
            mapping.seek(0, platform::SeekOrigin::Begin);
            mapping.writeBuffer(std::string_view(bytes).substr(0, CalcMappingSize));
        }
        // Only a help for finding the last call: a file that cannot be written (in use,
        // blocked) must neither stop nor delay the module.
        try {
            core::SaveStringsToFile({mapName, std::string(ModulePath)},
                                    core::TempFolder() + "DEBUGCALCMODULE.TXT");
        } catch (const std::exception &e) {
            qCWarning(lcOffice) << "DEBUGCALCMODULE.TXT not written, the module runs anyway:"
                                << platform::Cp1252::toQString(e.what());
        }

        if (RunModuleProgram(ModulePath, mapName, text)) {
            result = 1;
            table.emptyTable();
            {
                core::BusyCursorScope busy;
                std::string bytes(static_cast<std::size_t>(mapping.Size()), '\0');
                mapping.seek(0, platform::SeekOrigin::Begin);
                // A module that cut the file shorter left a damaged answer: the read raises.
                mapping.readBuffer(bytes.data(), mapping.Size());
                LoadCalcTable(table, bytes);
            }
            const std::string action = CalcTableValue(table, "ACTION");
            if (action == "WRITE") {
                result = 2;
                std::string scratch;
                // The event may move the table's position, which is why the loop below starts
                // again from the first row.
                if (OnCalcTable)
                    OnCalcTable(mapName, table, Compressed, 0, Mode, scratch);
                if (Caller != nullptr) {
                    // Each "Helper" row replaces the list and is reported, so with several rows
                    // the caller hears each one and keeps the last. The other answers use the
                    // first row only.
                    for (table.first(); !table.eof(); table.next()) {
                        if (table.fieldByName("Ident").asString() != "Helper")
                            continue;
                        Caller->Helper = CalcRowList(table, Compressed);
                        Caller->HelperWritten();
                    }
                }
            } else {
                // Any other action, the empty one included, leaves the result at 1.
                if (action == "WRITEEXTERN")
                    result = 3;
                else if (action == "WRITEEXTERNERROR")
                    result = 4;
                // locate() makes the found row current, and CalcRowList reads the current row.
                // Without such a row Helper stays empty and the caller is not told.
                if (Caller != nullptr && table.locate("Ident", "Helper")) {
                    Caller->Helper = CalcRowList(table, Compressed);
                    Caller->HelperReturned();
                }
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcOffice) << "Calling calculation module"
                            << platform::Cp1252::toQString(ModulePath) << "through mapping"
                            << platform::Cp1252::toQString(mapName)
                            << "failed:" << platform::exceptionText(e);
        core::ErrorMessagePrefix(error);
        error += e.what();
    }
    // The module's folder (where a program module runs) may hold a file named like the
    // mapping; neither it nor the backing file may outlive the call.
    const std::string moduleFolder = platform::ExtractFilePath(ResolveModulePath(ModulePath));
    // Without a folder the name alone would be deleted relative to the working directory.
    if (!moduleFolder.empty())
        core::DeleteFileIfExists(moduleFolder + mapName);
    // Still empty when building the path itself failed.
    if (!backingFile.empty())
        core::DeleteFileIfExists(backingFile);
    // Shown only now, so the files are already gone while the message is on screen.
    if (!error.empty())
        core::ShowInfoBox(error);
    return result;
}

} // namespace office
