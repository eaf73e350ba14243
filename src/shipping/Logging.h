#pragma once

#include "platform/Logging.h"

// The shipping library's logging category "tarvo.shipping" (docs/architecture.md, "Logging").
namespace shipping {

Q_DECLARE_LOGGING_CATEGORY(lcShipping)

} // namespace shipping
