/*
 * Runs one HTTP GET at a time on Qt's event loop and gathers the body in memory. Get() resets the
 * state, sends the request and starts two timers; onReadyRead() appends the chunks, and
 * onFinished() sorts the result into an outcome that finish() reports. The time-outs and the size
 * cap write m_errorText and then call Abort(), so these stops end in onFinished() as well.
 */
#include "platform/net/HttpTransfer.h"

#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform::net {

HttpTransfer::HttpTransfer(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Set before Abort(), because onFinished() fills in Qt's own text only while m_errorText
        // is empty.
        m_errorText = "Zeit\xFC"
                      "berschreitung: der Server sendet keine Daten.";
        Abort();
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_errorText = "Zeit\xFC"
                      "berschreitung: die \xDC"
                      "bertragung dauert zu lange.";
        Abort();
    });
}

HttpTransfer::~HttpTransfer()
{
    if (m_reply) {
        // Disconnected first: abort() finishes the reply, which would otherwise call back into an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpTransfer::Get(const QUrl &url)
{
    if (m_reply) {
        // A transfer still running is dropped without a call to OnFinished. Its signals are cut
        // first so that they cannot touch the state of the new request.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_body.clear();
    m_progress = {};
    m_outcome = HttpOutcome::Running;
    m_stoppedByUs = false;
    m_status = 0;
    m_errorText.clear();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("User-Agent", "Spezies 8472");
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
    m_idle.start(inactivityTimeoutMs);
    // Chunks do not restart this timer, and its limit is read only here, so a change during a
    // transfer counts for the next one.
    m_deadline.start(overallTimeoutMs);
}

void HttpTransfer::Abort()
{
    if (!m_reply || m_outcome != HttpOutcome::Running)
        return;
    // Marked before abort(), which can run onFinished() before it returns; the flag makes the
    // outcome Aborted.
    m_stoppedByUs = true;
    m_reply->abort(); // finishes the reply, which reports the outcome
}

HttpOutcome HttpTransfer::Wait()
{
    if (m_outcome == HttpOutcome::Running && m_reply) {
        QEventLoop loop;
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        const auto previous = OnFinished;
        // The caller's handler still runs, before the loop ends; it is put back afterwards.
        OnFinished = [&loop, previous](HttpOutcome outcome) {
            if (previous)
                previous(outcome);
            loop.quit();
        };
        if (m_outcome == HttpOutcome::Running)
            loop.exec();
        OnFinished = previous;
    }
    return m_outcome;
}

void HttpTransfer::onReadyRead()
{
    if (!m_reply || m_outcome != HttpOutcome::Running)
        return;
    m_idle.start(inactivityTimeoutMs);
    const QByteArray chunk = m_reply->readAll();
    // Checked before appending, so m_body stays within the cap; the chunk that would pass it is
    // dropped whole.
    if (m_body.size() + chunk.size() > maxBodySize) {
        m_errorText = "Die Antwort des Servers ist zu gro\xDF.";
        Abort();
        return;
    }
    m_body += chunk;
    m_progress.contentType
        = m_reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
    m_progress.received = m_body.size();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_progress.expected = length.isValid() ? length.toLongLong() : -1;
    // 300 of 1200 bytes give 25; the cap of 100 covers a server that sends more than it announced.
    m_progress.percent
        = m_progress.expected > 0
              ? int(std::min<std::int64_t>(100, m_progress.received * 100 / m_progress.expected))
              : 0;
    if (OnProgress)
        OnProgress(m_progress);
}

void HttpTransfer::onFinished()
{
    if (!m_reply || m_outcome != HttpOutcome::Running)
        return;
    m_idle.stop();
    m_deadline.stop();
    // Fetches what still waits in the reply, because the length check below counts m_body.
    if (!m_stoppedByUs && m_reply->bytesAvailable() > 0)
        onReadyRead();
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    HttpOutcome outcome = HttpOutcome::Done;
    // The order matters: a stopped reply carries an error too, and Qt also reports a status of 400
    // or more as an error, so both are tested before the network errors.
    if (m_stoppedByUs || error == QNetworkReply::OperationCanceledError) {
        outcome = HttpOutcome::Aborted;
    } else if (m_status >= 400) {
        outcome = HttpOutcome::HttpError;
    } else if (error == QNetworkReply::HostNotFoundError
               || error == QNetworkReply::ConnectionRefusedError
               || error == QNetworkReply::TimeoutError
               || error == QNetworkReply::UnknownNetworkError) {
        outcome = HttpOutcome::HostUnreachable;
    } else if (error == QNetworkReply::RemoteHostClosedError
               || error == QNetworkReply::NetworkSessionFailedError
               || error == QNetworkReply::TemporaryNetworkFailureError
               || error == QNetworkReply::ProxyConnectionClosedError) {
        outcome = HttpOutcome::ConnectionLost;
    } else if (error != QNetworkReply::NoError) {
        outcome = m_status >= 400 ? HttpOutcome::HttpError : HttpOutcome::ConnectionLost;
    } else if (m_progress.expected >= 0 && m_body.size() < m_progress.expected) {
        // No error, yet too few bytes: 600 of 1000 announced count as a lost connection.
        outcome = HttpOutcome::ConnectionLost;
    }
    if (outcome != HttpOutcome::Done && m_errorText.empty())
        m_errorText = Cp1252::fromQString(m_reply->errorString());
    m_reply->deleteLater();
    // Cleared before finish(), so a handler may call Get() again. The reply is deleted later
    // because its own signal is still running.
    m_reply = nullptr;
    finish(outcome);
}

void HttpTransfer::finish(HttpOutcome outcome)
{
    m_outcome = outcome;
    if (OnFinished)
        OnFinished(outcome);
}

bool SaveBodyToNewFile(std::string_view fileName, const QByteArray &body)
{
    const int fd = ::open(osPath(fileName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char *data = body.constData();
    qsizetype left = body.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept because close() and unlink() may overwrite errno. The half-written file is
            // removed, so a new try does not fail on it.
            const int saved = errno;
            ::close(fd);
            ::unlink(osPath(fileName).c_str());
            errno = saved;
            return false;
        }
        // write() may take only a part, so the loop goes on behind the bytes taken.
        data += n;
        left -= n;
    }
    return ::close(fd) == 0;
}

} // namespace platform::net
