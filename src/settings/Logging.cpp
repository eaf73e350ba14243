/*
 * Defines the logging category that the header declares for the library's sources.
 */
#include "settings/Logging.h"

namespace settings {

Q_LOGGING_CATEGORY(lcSettings, "tarvo.settings")

} // namespace settings
