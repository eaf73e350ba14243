/*
 * Defines the category object that the header only declares.
 */
#include "shipping/Logging.h"

namespace shipping {

// Without a severity argument, debug messages start enabled too.
Q_LOGGING_CATEGORY(lcShipping, "tarvo.shipping")

} // namespace shipping
