#pragma once

#include "platform/Logging.h"

// The records library's logging category "tarvo.records" (docs/architecture.md, "Logging").
namespace records {

Q_DECLARE_LOGGING_CATEGORY(lcRecords)

} // namespace records
