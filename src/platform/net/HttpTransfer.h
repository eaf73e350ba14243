#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::net {

// How a transfer ended.
enum class HttpOutcome {
    Running,
    Done,            // the whole body arrived
    Aborted,         // stopped: by the caller, a time-out or the size cap
    ConnectionLost,  // the server closed the connection before the body was complete
    HostUnreachable, // unknown host, refused port, no route
    HttpError        // the server answered with a status of 400 or more
};

struct HttpProgress
{
    std::string contentType;
    std::int64_t received = 0;
    std::int64_t expected = -1; // -1 when the server did not say
    int percent = 0;            // 0 while the size is unknown
};

// One GET with the suite's headers (Accept "*/*", User-Agent "Spezies 8472"). Waits never
// hang: no data for `inactivityTimeoutMs`, a transfer still running after `overallTimeoutMs`
// (a server that sends a byte now and then) or a body past `maxBodySize` aborts the transfer.
class HttpTransfer final : public QObject
{
    Q_OBJECT

public:
    explicit HttpTransfer(QObject *parent = nullptr);
    ~HttpTransfer() override;

    int inactivityTimeoutMs = 30000;
    int overallTimeoutMs = 5 * 60 * 1000;
    std::int64_t maxBodySize = std::int64_t(64) << 20;

    std::function<void(const HttpProgress &)> OnProgress;
    std::function<void(HttpOutcome)> OnFinished;

    void Get(const QUrl &url);
    void Abort();
    // Runs the application's events until the transfer ends; the outcome.
    HttpOutcome Wait();

    HttpOutcome Outcome() const { return m_outcome; }
    int StatusCode() const { return m_status; }
    const QByteArray &Body() const { return m_body; }
    const HttpProgress &Progress() const { return m_progress; }
    // The error text of a failed transfer (Windows-1252), empty after success.
    const std::string &ErrorText() const { return m_errorText; }

private:
    void onReadyRead();
    void onFinished();
    void finish(HttpOutcome outcome);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    QTimer m_deadline;
    QByteArray m_body;
    HttpProgress m_progress;
    HttpOutcome m_outcome = HttpOutcome::Running;
    bool m_stoppedByUs = false;
    int m_status = 0;
    std::string m_errorText;
};

// Creates `fileName` for a received body, never over an existing file (O_EXCL), and writes the
// bytes; false (errno set) when the file exists or cannot be written.
bool SaveBodyToNewFile(std::string_view fileName, const QByteArray &body);

} // namespace platform::net
