#pragma once

// What the fuzz harnesses share. Each harness defines LLVMFuzzerTestOneInput over the public
// entry point of one surface that reads input from outside; libFuzzer drives it in the fuzz
// build, ReplayMain.cpp replays the committed corpus through it in the regular build.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// A QApplication on the offscreen platform with the program's fonts, made on the first call,
// for the surfaces that lay out text, decode pictures or make widgets.
void EnsureApplication();

// A folder of this process for the surfaces that read files by name; removed at a normal exit.
const std::string &ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder and gives its path.
std::string WriteScratchFile(std::string_view name, const std::uint8_t *data, std::size_t size);

inline std::string_view AsText(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
