/*
 * Collects Qt log messages through a static handler that gives each one to the capture in
 * g_active. Captures nest as a stack: a new one remembers the outer capture and the handler before
 * it, and its end puts both back, so they must end in reverse order. Queries work on a copy of the
 * entries taken under the mutex.
 */
#include "support/LogCapture.h"

#include "platform/text/Cp1252.h"

#include <QLoggingCategory>

#include <mutex>

namespace testsupport {

namespace {

std::mutex g_mutex;
LogCapture *g_active = nullptr; // guarded by g_mutex

const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(g_mutex);
    m_outer = g_active;
    g_active = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    std::lock_guard lock(g_mutex);
    g_active = m_outer;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Another thread may still be in this handler when the last capture ends; it then finds
    // g_active null and the message is dropped.
    std::lock_guard lock(g_mutex);
    if (g_active)
        g_active->m_entries.push_back(
            {type, QString::fromUtf8(context.category ? context.category : ""), message});
}

std::vector<LogEntry> LogCapture::entries() const
{
    std::lock_guard lock(g_mutex);
    return m_entries;
}

std::vector<QString> LogCapture::warnings(std::string_view category) const
{
    const QString name = QString::fromUtf8(category.data(), qsizetype(category.size()));
    std::vector<QString> found;
    // entries() has released the mutex by now, so the search does not hold up threads that log.
    for (const LogEntry &entry : entries())
        if (entry.type == QtWarningMsg && entry.category == name)
            found.push_back(entry.message);
    return found;
}

// The parts must all lie in the same message, in any order; with an empty list any warning of the
// category will do.
bool LogCapture::hasWarning(std::string_view category,
                            std::initializer_list<std::string_view> parts) const
{
    for (const QString &message : warnings(category)) {
        bool all = true;
        for (std::string_view part : parts)
            all = all && message.contains(platform::Cp1252::toQString(part));
        if (all)
            return true;
    }
    return false;
}

std::string LogCapture::dump() const
{
    std::string text;
    for (const LogEntry &entry : entries())
        text += entry.category.toStdString() + " " + typeName(entry.type) + ": "
                + entry.message.toStdString() + "\n";
    return text.empty() ? std::string("(nothing logged)\n") : text;
}

LogRulesScope::LogRulesScope(const QString &rules)
{
    QLoggingCategory::setFilterRules(rules);
}

LogRulesScope::~LogRulesScope()
{
    QLoggingCategory::setFilterRules(QString());
}

} // namespace testsupport
