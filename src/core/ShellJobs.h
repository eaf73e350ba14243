#pragma once

#include "core/WorkerThreadPool.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Opens a file, folder or link on a worker thread: with a program of the per-extension list
// that program gets the target as its one argument; without one the desktop's opener
// ("xdg-open") decides, as the shell would. A working folder, when given, is the started
// program's current folder; otherwise it inherits ours.
class TShellThreadJob final : public TWorkerThreadJob
{
public:
    TShellThreadJob(std::string verb,
                    std::string program,
                    std::string target,
                    std::string workingFolder = {});
    void Execute() override;

    const std::string &Program() const { return m_program; }
    const std::string &Target() const { return m_target; }
    const std::string &Verb() const { return m_verb; }
    const std::string &WorkingFolder() const { return m_workingFolder; }

private:
    std::string m_program;
    std::string m_target;
    std::string m_verb;
    std::string m_workingFolder;
};

// The per-extension program list "OpenFileEx.txt" in the plug-in folder (created on asking).
std::string OpenWithListFile();
// A web, mail or news address rather than a file.
bool IsUrlLike(std::string_view target);
// The program the desktop associates with the target's type: the type from "xdg-mime query
// filetype" (by the name when the content tells nothing, as for an empty file), its default
// desktop entry from "xdg-mime query default", and that entry's program (the first word of
// its Exec line, found in PATH when it names no folder). "" when any step finds nothing.
std::string AssociatedProgram(std::string_view target);

// Finds the program for the target (none for an address, else the per-extension list, else
// none, so the desktop opener decides; the user's choice when `ask` is set and the Ctrl key is
// held, with the associated program proposed) and queues the job on the global pool; a
// cancelled choice opens nothing. The program starts in the working folder when one is given.
void ShellOpen(std::string_view verb,
               std::string_view target,
               bool ask,
               std::string_view workingFolder = {});
// ShellOpen; the outcome is never observed, so the result is always false.
bool ShellOpenFile(std::string_view verb,
                   std::string_view target,
                   bool ask,
                   std::string_view workingFolder = {});

// Seam: whether the key that asks for a program (Ctrl) is held; nullptr restores the
// keyboard's state. For tests.
using ControlKeySource = std::function<bool()>;
void setControlKeySourceForTests(ControlKeySource source);

} // namespace core
