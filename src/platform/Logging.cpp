/*
 * Turns exceptions into log text; currentExceptionText() rethrows the current one to find its
 * type.
 */
#include "platform/Logging.h"

#include "platform/text/Cp1252.h"

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "tarvo.platform")

QString exceptionText(const std::exception &error)
{
    return Cp1252::toQString(error.what());
}

QString currentExceptionText()
{
    try {
        // Without an exception being handled, this statement calls std::terminate.
        throw;
    } catch (const std::exception &error) {
        return exceptionText(error);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace platform
