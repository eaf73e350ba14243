#pragma once

#include "platform/Logging.h"

// The core library's logging category "tarvo.core" (docs/architecture.md, "Logging").
namespace core {

Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace core
