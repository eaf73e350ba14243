#pragma once

#include "platform/Logging.h"

// The widgets library's logging category "tarvo.widgets" (docs/architecture.md, "Logging"),
// the one of src/controls and src/ui alike.
namespace widgets {

Q_DECLARE_LOGGING_CATEGORY(lcWidgets)

} // namespace widgets
