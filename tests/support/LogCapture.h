#pragma once

#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// One message of Qt's logging: its level, its category ("tarvo.core", ...) and its text.
struct LogEntry
{
    QtMsgType type;
    QString category;
    QString message;
};

// Takes every message of Qt's logging while it lives (from any thread) and hands none on, so a
// test sees which category logged what; the message handler in place before comes back at the
// end. Only messages of enabled categories arrive, as Qt filters before the handler.
class LogCapture final
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LogEntry> entries() const;
    // The texts of the warnings logged in `category`, oldest first.
    std::vector<QString> warnings(std::string_view category) const;
    // Whether one warning of `category` holds every part; parts are Windows-1252 texts, as the
    // program's own, and compared decoded, as the log shows them.
    bool hasWarning(std::string_view category, std::initializer_list<std::string_view> parts) const;
    // Every message as a "category type: text" line, for a failure message.
    std::string dump() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    LogCapture *m_outer = nullptr;
    std::vector<LogEntry> m_entries; // guarded by the capture's mutex
};

// Qt's logging filter rules ("tarvo.core.warning=false") for a scope; cleared at its end.
class LogRulesScope final
{
public:
    explicit LogRulesScope(const QString &rules);
    ~LogRulesScope();
    LogRulesScope(const LogRulesScope &) = delete;
    LogRulesScope &operator=(const LogRulesScope &) = delete;
};

} // namespace testsupport
