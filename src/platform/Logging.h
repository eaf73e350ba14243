#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The platform library's logging category "tarvo.platform". Every library has one category,
// declared in one header of its own (docs/architecture.md, "Logging"); messages go to standard
// error through Qt's logging, and QT_LOGGING_RULES switches them on and off.
namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// The what() of an exception for a log line, decoded from Windows-1252.
QString exceptionText(const std::exception &error);
// The same for the exception being handled; only to be called inside a catch handler. An
// exception that is no std::exception reads "unknown exception".
QString currentExceptionText();

} // namespace platform
