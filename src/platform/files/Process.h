#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into arguments by the suite's one rule: blanks separate; a double
// quote starts or ends a quoted stretch, in which blanks belong to the argument and two
// double quotes stand for one; "" alone is an empty argument.
std::vector<std::string> splitCommandLine(std::string_view line);

// Starts a program directly (never through a shell): argv[0] is the program (searched in PATH
// when it holds no "/"), the rest its arguments, all Windows-1252. The child inherits the
// environment and current folder (or starts in `workingFolder` when one is given), but no open
// files beyond standard input, output and error.
// Returns the process id, or 0 with `error` (errno) set when it cannot start.
int spawnProcess(const std::vector<std::string> &argv,
                 int *error = nullptr,
                 std::string_view workingFolder = {});
// spawnProcess (in the current folder) with the child's standard error sent into a pipe:
// `errorOutput` receives its reading end (close-on-exec; the caller reads and closes it), -1
// when the program cannot start.
int spawnProcessReadingErrors(const std::vector<std::string> &argv,
                              int *errorOutput,
                              int *error = nullptr);
// Nobody will wait for this child: it is reaped in the background when it ends.
void detachProcess(int pid);
// True once the process has ended; for an own child `exitCode` receives its exit code
// (128 + the signal when a signal ended it), else -1. Does not block.
bool pollProcessExit(int pid, int *exitCode = nullptr);
// Blocks until an own child has ended; its exit code as above.
int waitProcessExit(int pid);

// A running process as the process list shows it.
struct ProcessInfo
{
    int pid = 0;
    std::string exePath; // full path of its program, "" when it cannot be read
    std::string name;    // the program's file name (the kernel's short name when no path)
    int uid = -1;        // the real owner; -1 when it cannot be read
    // The command line as started (a script's interpreter shows the script as its first
    // argument); empty when it cannot be read.
    std::vector<std::string> arguments;
    std::string workingFolder; // for relative paths of the command line; "" when unknown
};
std::vector<ProcessInfo> listProcesses();
bool processExists(int pid);
// Asks the process to end (SIGTERM), and kills it (SIGKILL) when it has not ended after
// `graceMs`. True when it has ended.
bool terminateProcess(int pid, int graceMs);

// The full path of the running program; "" when the system does not tell.
std::string executablePath();
// The machine's host name; "" when the system does not tell.
std::string computerName();
// This process as a part of a file name that differs between the processes of all machines
// sharing a folder: the host name (letters, digits, "-", "_" and "." kept, other characters
// as "_") and the process id, joined by "-".
std::string machineProcessTag();
// The same for another process of this machine.
std::string machineProcessTag(int pid);

} // namespace platform
