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

// Starts one output program from the program folder unless a process started under that path
// runs that has not begun to end (TOutputProgramEnd).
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
// case; false on any failure. With `fullPath` a process of this user counts when it was
// started under the path (ProgramPathsOf): a link in another program folder that leads to the
// same program is that folder's program, not this one.
bool IsProcessRunning(std::string_view name, bool fullPath);
// The paths a process was started under: the command line's program (its executable only when
// it was started by a bare name) and its first argument (a script run by its interpreter, a
// wrapper); relative ones taken from the process's working folder, the links of their folders
// resolved but not a link the path names itself.
std::vector<std::string> ProgramPathsOf(const platform::ProcessInfo &process);

// The mark an output program holds from the moment it begins to end: a file
// "OUTPUT/<machine>-<pid>.END" in the spool folder that it holds locked until it is gone or
// goes on working. The module does not count a program with the mark as running, so the
// program's last look at the spool after taking the mark finds every job the module left to
// it.
class TOutputProgramEnd final
{
public:
    TOutputProgramEnd() = default;
    ~TOutputProgramEnd();
    TOutputProgramEnd(const TOutputProgramEnd &) = delete;
    TOutputProgramEnd &operator=(const TOutputProgramEnd &) = delete;

    // Takes the mark for this process; false (logged) when it cannot.
    bool Begin(const std::string &spoolFolder);
    // Gives the mark up: the program goes on working.
    void Cancel();
    // Whether the process `pid` of this machine holds its mark in `spoolFolder`.
    static bool Marked(const std::string &spoolFolder, int pid);
    // Removes the marks of programs that are gone.
    static void RemoveStale(const std::string &spoolFolder);

private:
    std::string m_path;
    int m_fd = -1;
    bool m_begun = false;
};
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
