/*
 * Holds the single definition of lcOffice, which its header only declares.
 */
#include "sending/Logging.h"

namespace office {

Q_LOGGING_CATEGORY(lcOffice, "tarvo.office")

} // namespace office
