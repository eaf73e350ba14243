#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// Sets an environment variable for a scope and restores the old value (or its absence).
class EnvScope
{
public:
    EnvScope(std::string name, const std::string &value)
        : m_name(std::move(name))
    {
        if (const char *old = std::getenv(m_name.c_str()))
            m_old = old;
        ::setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~EnvScope()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvScope(const EnvScope &) = delete;
    EnvScope &operator=(const EnvScope &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Points the program folder (TARVO_PROGRAM_DIR) at a test folder for the scope.
class ProgramDirScope final : public EnvScope
{
public:
    explicit ProgramDirScope(const std::string &folder)
        : EnvScope("TARVO_PROGRAM_DIR", folder)
    {}
};

} // namespace testsupport
