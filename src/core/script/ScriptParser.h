#pragma once

#include "core/script/ScriptTree.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core::script {

// Compiles a script program ("begin" ... "end.") into a tree over the given variable names
// (found without regard to case). Every name used must be one of them or a library function;
// anything else, and nesting deeper than MaxNesting, is a compile ScriptError.
class Parser final
{
public:
    static constexpr int MaxNesting = 200;

    static std::unique_ptr<Stmt> compile(std::string_view source,
                                         const std::vector<std::string> &variableNames);
};

} // namespace core::script
