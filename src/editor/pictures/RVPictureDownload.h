#pragma once

#include "platform/net/HttpTransfer.h"

#include <QObject>

#include <cstdint>
#include <string>

namespace office {

// The receiver of a download's status texts.
class TOnHTTPDownload
{
public:
    virtual ~TOnHTTPDownload() = default;
    virtual void Download(const std::string &text) = 0;
};

// The limits of one picture download; a stall or a body past the cap ends it as "Abbruch".
struct TPictureDownloadLimits
{
    int inactivityTimeoutMs = 30000;
    int overallTimeoutMs = 5 * 60 * 1000;
    std::int64_t maxBodySize = std::int64_t(64) << 20;
};

// The sink of one transfer's events, never shown: the status text, whether the transfer has
// ended and the temporary file written.
class TFHTMLRequestImages final : public QObject
{
    Q_OBJECT

public:
    explicit TFHTMLRequestImages(const TPictureDownloadLimits &limits = {},
                                 QObject *owner = nullptr);

    platform::net::HttpTransfer HTTP;
    std::string StatusText;
    bool Done = false;
    std::string ResultFile;

    // Starts the transfer of the address (Windows-1252).
    void Start(const std::string &address);

private:
    void finished(platform::net::HttpOutcome outcome);

    std::string m_address;
};

// The extension of an address's path, cleaned to its small letters, digits and dots
// (".PNG" gives "."); empty when the path has none.
std::string CleanedAddressExtension(const std::string &address);

// A new, exclusively created temporary file "tmp<n><extension>" in the temporary folder with
// the bytes; the number starts at a random value and goes up past existing files. Empty when
// no file could be written.
std::string SaveToNewTempFile(const std::string &extension, const QByteArray &bytes);

// Fetches the address into a new temporary file (which then belongs to the caller), waiting on
// the user-interface thread while its events are processed. `progress` (may be nullptr) gets
// the status text on every turn of the wait once there is one, and an empty text at the end.
// `fileName` is the file on success, empty otherwise.
void DownloadPicture(const std::string &address,
                     TOnHTTPDownload *progress,
                     std::string &fileName,
                     const TPictureDownloadLimits &limits = {});

} // namespace office
