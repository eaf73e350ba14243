/*
 * Defines the category object that the library's log lines go to.
 */
#include "output/Logging.h"

namespace output {

Q_LOGGING_CATEGORY(lcOutput, "tarvo.output")

} // namespace output
