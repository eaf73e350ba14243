#pragma once

#include <stdexcept>
#include <string>

namespace widgets {

// A grid failure (German text), as the suite's grids raise them.
class EInvalidGridOperation final : public std::runtime_error
{
public:
    explicit EInvalidGridOperation(const std::string &message)
        : std::runtime_error(message)
    {}
};

} // namespace widgets
