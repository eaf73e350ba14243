/*
 * Fetches one picture over HTTP into a new temporary file while the calling thread waits in an
 * event loop. DownloadPicture builds a TFHTMLRequestImages, starts it and turns the loop until
 * Done is set. The transfer's callbacks and the loop share StatusText, ResultFile and Done:
 * progress reports write the first, and the finished handler saves the body and sets the other
 * two. Callers get only a file name, so an empty name stands for every kind of failure.
 */
#include "editor/pictures/RVPictureDownload.h"

#include "platform/text/Cp1252.h"
#include "sending/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

namespace office {

using platform::net::HttpOutcome;

TFHTMLRequestImages::TFHTMLRequestImages(const TPictureDownloadLimits &limits, QObject *owner)
    : QObject(owner)
{
    HTTP.inactivityTimeoutMs = limits.inactivityTimeoutMs;
    HTTP.overallTimeoutMs = limits.overallTimeoutMs;
    HTTP.maxBodySize = limits.maxBodySize;
    // Content type "image/png" at 40 percent gives the text "image/png 40%", which the loop in
    // DownloadPicture passes on at its next turn.
    HTTP.OnProgress = [this](const platform::net::HttpProgress &p) {
        StatusText = p.contentType + ' ' + std::to_string(p.percent) + '%';
        QCoreApplication::processEvents();
    };
    HTTP.OnFinished = [this](HttpOutcome outcome) { finished(outcome); };
}

void TFHTMLRequestImages::Start(const std::string &address)
{
    m_address = address;
    Done = false;
    ResultFile.clear();
    // A bare "photo.jpg" parses as a valid relative URL, so the host is checked as well; a refused
    // address ends the request without a transfer.
    const QUrl url(platform::Cp1252::toQString(address));
    if (!url.isValid() || url.host().isEmpty()) {
        StatusText = "URL nicht gefunden";
        Done = true;
        return;
    }
    HTTP.Get(url);
}

void TFHTMLRequestImages::finished(HttpOutcome outcome)
{
    switch (outcome) {
    case HttpOutcome::Done:
        ResultFile = SaveToNewTempFile(CleanedAddressExtension(m_address), HTTP.Body());
        // A body that cannot be kept is as good as none.
        StatusText = ResultFile.empty() ? "Abbruch" : "Download beendet";
        break;
    case HttpOutcome::ConnectionLost:
        StatusText = "Verbindung verloren";
        break;
    case HttpOutcome::HostUnreachable:
        StatusText = "URL nicht gefunden";
        break;
    case HttpOutcome::HttpError:
        StatusText = "HTTP Fehler";
        break;
    case HttpOutcome::Aborted:
    case HttpOutcome::Running:
        StatusText = "Abbruch";
        break;
    }
    // Set last: the waiting loop stops on this flag and then reads ResultFile.
    Done = true;
}

std::string CleanedAddressExtension(const std::string &address)
{
    // Taking the path leaves out a query: "/pics/photo.jpg?x=1" gives ".jpg". A dot before the
    // last slash belongs to a folder, so "/a.b/c" has no extension.
    const QString path = QUrl(platform::Cp1252::toQString(address)).path();
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return {};
    static constexpr std::string_view kept = "01234567890abcdefghijklmnopqrstuvwxyz.";
    std::string cleaned;
    for (char c : platform::Cp1252::fromQString(path.mid(dot)))
        if (kept.find(c) != std::string_view::npos)
            cleaned += c;
    return cleaned;
}

std::string SaveToNewTempFile(const std::string &extension, const QByteArray &bytes)
{
    std::string folder = platform::Cp1252::fromQString(QDir::tempPath());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    static std::mt19937 random{std::random_device{}()};
    // Starts within 1..0x3FFFFFFF, so the up to 999 increments below cannot overflow 32 bits.
    std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(0, 0x3FFFFFFE)(random) + 1;
    // Bounded, so a folder that refuses every file ends the search.
    for (int attempt = 0; attempt < 1000; ++attempt, ++n) {
        const std::string name = folder + "tmp" + std::to_string(n) + extension;
        if (platform::net::SaveBodyToNewFile(name, bytes))
            return name;
        // Only a taken name is worth another number; any other error would meet the next name too.
        // This needs errno as the save left it.
        if (errno != EEXIST) {
            qCWarning(lcOffice) << "A downloaded picture could not be saved:"
                                << platform::Cp1252::toQString(name) << std::strerror(errno);
            return {};
        }
    }
    return {};
}

void DownloadPicture(const std::string &address,
                     TOnHTTPDownload *progress,
                     std::string &fileName,
                     const TPictureDownloadLimits &limits)
{
    fileName.clear();
    {
        TFHTMLRequestImages form(limits);
        form.Start(address);
        while (!form.Done) {
            // Before the first report there is nothing to say; an empty text means the end.
            if (progress && !form.StatusText.empty())
                progress->Download(form.StatusText);
            // Sleeps until an event arrives instead of spinning; the transfer's own events wake
            // it.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        fileName = form.ResultFile;
    }
    if (progress)
        progress->Download(std::string());
}

} // namespace office
