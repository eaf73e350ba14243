#pragma once

#include <stdexcept>
#include <string>

namespace core::script {

// A failure of a script: raised while compiling (syntax, unknown name) or while running
// (conversion, overflow, division by zero, an exhausted budget). The text is Windows-1252.
class ScriptError final : public std::runtime_error
{
public:
    enum Kind { Compile, Run };
    ScriptError(Kind kind, const std::string &message)
        : std::runtime_error(message)
        , m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace core::script
