#pragma once

#include "platform/Logging.h"

// The output library's logging category "tarvo.output" (docs/architecture.md, "Logging").
namespace output {

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

} // namespace output
