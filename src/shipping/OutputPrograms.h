#pragma once

#include "core/WorkerThreadPool.h"
#include "platform/files/Process.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace shipping {

// One output program of the suite: the class of its main window and its file name.
struct TSpoolerItem
{
    std::string WindowClass;
    std::string ExeName;
};

// The three output programs: ZAPR1 for every job, ZAPR2 also for a PDF, ZAPR3 only ended.
const std::array<TSpoolerItem, 3> &OutputProgramItems();
// The window class of the output programs' preview window.
inline constexpr const char *PreviewWindowClass = "TFprvfrm0007432CIX";

// Starts one output program from the program folder unless a process with that path runs.
class TSpoolerRun final : public core::TWorkerThreadJob
{
public:
    explicit TSpoolerRun(TSpoolerItem item);
    void Execute() override;

private:
    TSpoolerItem m_item;
};

// Hands a start of ZAPR1 (and with `withPDF` one of ZAPR2 after it) to the pool; returns at
// once.
void StartOutputPrograms(core::TclThreadPool &pool, bool withPDF);
// Closes and ends all three output programs (own processes only); returns when done.
void StopOutputPrograms();

// Closing another program's top-level window by its class has no counterpart here: does
// nothing.
void CloseTopLevelWindow(std::string_view windowClass);
// The notification area needs no refresh here: does nothing.
void RefreshTrayIcons();

// The program paths of the running processes.
std::vector<std::string> ListProcesses();
// True when a running process has this path (`fullPath`) or this file name, without regard to
// case; false on any failure. With `fullPath` a process of this user counts however the
// program was started: its executable, or its command line's program or first argument (a
// script run by its interpreter, a wrapper) is the path, links resolved on both sides.
bool IsProcessRunning(std::string_view name, bool fullPath);
// The paths a process may be running as its program: the executable, the command line's
// program and its first argument (relative ones taken from the process's working folder),
// each with its links resolved.
std::vector<std::string> ProgramPathsOf(const platform::ProcessInfo &process);
// Ends the first process of this file name (without regard to case) that ends within 5 s;
// only processes of this user are touched. True when one ended.
bool TerminateProcessByName(std::string_view name);
// SIGTERM, then SIGKILL when it has not ended after `milliseconds`: 0 when it ended, EPERM
// for another user's process, ESRCH when there is none, else WaitTimeout.
int TerminateProcessById(int processId, int milliseconds);
inline constexpr int WaitTimeout = 258;

// The folder of the running program with a trailing "/".
std::string ProgramFolderOfProcess();
// The path of this program's file.
std::string ThisProgramPath();
// Running processes whose program path equals `path` without regard to case.
int CountProcessesOfProgram(std::string_view path);

// Seams for tests: the path taken as this program's (empty: the real one), and a folder that
// limits the process list to programs inside it (empty: every process), so tests never touch
// output programs that others run.
void setThisProgramPathForTests(std::string path);
void setProcessScopeForTests(std::string folder);

} // namespace shipping
