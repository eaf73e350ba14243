#pragma once

#include <string_view>

namespace core {

// Starts `program` with `parameters` (one blank between them; callers quote names with
// blanks, as for any command line) directly, never through a shell. Returns the process id,
// or 0 when the program cannot be started. With `wait` it returns once the program has ended,
// letting paint events through meanwhile (no input); it has no time limit.
// The wish for a minimised first window has no equivalent here and is dropped.
int RunProgram(std::string_view program, std::string_view parameters, bool wait);

// Waits until a process has ended, checking every 100 ms and letting only paint events through
// in between; the exit code of an own child nobody else waits for, else -1.
int WaitForProcessExit(int pid);

} // namespace core
