/*
 * Defines the lcWidgets category function that the header only declares.
 */
#include "ui/Logging.h"

namespace widgets {

Q_LOGGING_CATEGORY(lcWidgets, "tarvo.widgets")

} // namespace widgets
