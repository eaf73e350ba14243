#pragma once

#include "platform/Logging.h"

// The office library's logging category "tarvo.office" (docs/architecture.md, "Logging").
namespace office {

Q_DECLARE_LOGGING_CATEGORY(lcOffice)

} // namespace office
