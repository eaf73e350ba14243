#pragma once

#include "platform/tables/MemTable.h"
#include "sending/CalcTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace office {

// An object on whose behalf a module runs: its helper lists travel in the table, and it hears
// when the module gave them back.
class TCalcModuleCaller
{
public:
    virtual ~TCalcModuleCaller() = default;

    std::vector<std::string> Helper;
    std::vector<std::string> HelperFlags;
    std::string ConnectPath;
    std::string AdressID;

    // After a "WRITE" answer, Helper reloaded from the table.
    virtual void HelperWritten() = 0;
    // After any other answer, Helper reloaded from the table.
    virtual void HelperReturned() = 0;
};

// The table event: in phase 1 (before the run) it may add rows and change Text, which is
// handed to a pipe-aware module as its connect path; in phase 0 (after a "WRITE" answer) it
// reads the returned table, and Text is scratch.
using TCalcTableEvent = std::function<void(const std::string &MapName,
                                           platform::MemTable &Table,
                                           bool Compressed,
                                           int Phase,
                                           std::uint8_t Mode,
                                           std::string &Text)>;

// Builds the table, hands it to the module (a program, a shared library exporting
// "CalcModuleRun", or a pipe-aware program whose name begins with "PIPE") in a named mapping
// and reads the answer back: 0 module not found, 1 no answer, 2 "WRITE", 3 "WRITEEXTERN",
// 4 "WRITEEXTERNERROR". Failures are shown in the message box. The mapping's files are gone
// afterwards, whatever happened.
std::uint8_t RunCalcModule(bool Compressed,
                           std::string_view ModulePath,
                           TCalcModuleCaller *Caller,
                           const TCalcTableEvent &OnCalcTable,
                           std::uint8_t Mode);
// Runs the module on the mapping; false when it could not be found, loaded or started.
bool RunModuleProgram(std::string_view ModulePath,
                      std::string_view MapName,
                      std::string_view ConnectPath);

// The key "LineCalculatorProviderPath.DebugPath" of the program folder's user-mode file when
// set, else the program folder + "LineCalculatorProviders/".
std::string ProviderFolder();
// The first existing of: program folder + Name, ProviderFolder() + file name, the program
// folder's "CalcINI/" and "AdressPlugin/" + file name; else Name unchanged.
std::string ResolveModulePath(std::string_view Name);

// The number by which other programs of the suite know this program's window: the main
// form's window id when it has one, else the process id.
std::int64_t ApplicationWindowNumber();
// Raises and activates the window; true when it is the active window afterwards.
bool BringToForeground(QWidget *window);

} // namespace office
