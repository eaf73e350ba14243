#pragma once

#include "support/TempDir.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// The test program "echo_args": it writes its arguments, each ended by a zero byte, to the
// file named in ECHO_ARGS_OUT (see tests/platform/programs/echo_args.cpp).
inline std::string echoArgsProgram()
{
    return testProgramDir() + "echo_args";
}

// The arguments an echo_args run recorded in `file`.
inline std::vector<std::string> recordedArgs(const std::string &file)
{
    std::vector<std::string> args;
    const std::string bytes = readFileBytes(file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

} // namespace testsupport
