#pragma once

#include "platform/Logging.h"

// The settings library's logging category "tarvo.settings" (docs/architecture.md, "Logging").
namespace settings {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

} // namespace settings
