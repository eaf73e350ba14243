#pragma once

namespace platform {

// Sets a flag for the duration of a scope and gives it back its old value however the scope
// is left.
class FlagScope final
{
public:
    explicit FlagScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace platform
