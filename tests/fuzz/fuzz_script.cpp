// Script texts from the settings and templates: compiled and run with two variables, on a
// small budget so that a runaway script costs the fuzzer little.
#include "FuzzSupport.h"

#include "core/ScriptRunner.h"

#include <chrono>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const core::ScriptRunLimitsScope limits({100'000, std::chrono::milliseconds(300)});
    const std::string source(fuzz::AsText(data, size));
    core::Variant result;
    (void)core::EvaluateScriptChecked(source,
                                      {"Betrag", "Name"},
                                      {core::Variant::ofFloat(12.5), core::Variant::ofText("Eva")},
                                      1,
                                      '|',
                                      result);
    return 0;
}
