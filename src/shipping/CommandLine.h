#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shipping {

// The module's command line, read by position as the suite's programs read it: argument 0 is
// the program file, a missing argument is an empty text. Texts are Windows-1252.

// Sets the arguments (argument 0 first); the program entry does it before anything reads
// them, tests set their own. Without a call, the application's arguments are used.
void SetCommandLine(std::vector<std::string> arguments);
// Argument `index`; "" when there is no such argument. Argument 0 is ProgramFilePath().
std::string ParamStr(int index);
// The number of arguments after argument 0.
int ParamCount();
// Argument `index` as a 32-bit integer; 0 when it is missing or not a number.
std::int32_t ParamInt(int index);
// The full path of the running program's file.
std::string ProgramFilePath();
// The running program's file name (no folder).
std::string ProgramFileName();

} // namespace shipping
