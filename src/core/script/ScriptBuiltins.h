#pragma once

#include "core/Variant.h"
#include "core/script/ScriptTree.h"
#include "core/script/ScriptValues.h"

#include <vector>

namespace core::script {

// Runs one function of the script library on evaluated arguments (their count checked by the
// parser); number and date texts use the run's formats, "Now" and "Date" the program's clock.
Variant callBuiltin(Builtin function, const std::vector<Variant> &args, const Values &values);

} // namespace core::script
