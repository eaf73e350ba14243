#include "core/Logging.h"

namespace core {

Q_LOGGING_CATEGORY(lcCore, "tarvo.core")

} // namespace core
