/*
 * Defines the logging category that the records sources write to.
 */
#include "records/Logging.h"

namespace records {

Q_LOGGING_CATEGORY(lcRecords, "tarvo.records")

} // namespace records
