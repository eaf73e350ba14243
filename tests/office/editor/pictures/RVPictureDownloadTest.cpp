/*
 * Fetches pictures from a local test server and checks the final status, the temporary file and
 * the progress texts. The first test drives the request form itself: Start begins the transfer and
 * the event loop has to be run until Done is set. The second calls DownloadPicture, which hands
 * back the file path on return and reports to a receiver on the way. TMPDIR points to a temporary
 * folder in both, so the downloaded files land there.
 */
#include "PictureServer.h"

#include "editor/pictures/RVPictureDownload.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace office;

namespace {

// Keeps the texts in the order they arrive, which lets a test check both the last one and how
// often one occurs.
struct Recorder final : TOnHTTPDownload
{
    std::vector<std::string> texts;
    void Download(const std::string &text) override { texts.push_back(text); }
};

// A port nothing listens on.
int refusedPort()
{
    QTcpServer probe;
    // Without a port argument the system picks a free one. Once the probe is closed, connecting to
    // that number is refused.
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(RVPictureDownload, TheStatusAndTheTemporaryFileTellHowADownloadEnded)
{
    testsupport::TempDir temp;
    testsupport::EnvScope tmp("TMPDIR", temp.path());
    testsupport::PictureServer server;
    const QByteArray png = testsupport::smallPng();
    server.pictures["/pic.png"] = png;
    // Same bytes under an upper-case path. The expected file name then ends in a bare dot, so the
    // case of the extension matters.
    server.pictures["/PIC.PNG"] = png;
    struct Case
    {
        QString address;
        TPictureDownloadLimits limits;
        std::string status;
        QString fileName; // a pattern of the file's name; empty: no file
    };
    TPictureDownloadLimits tight;
    // The /stall address is meant to run into this limit of 300 ms without activity.
    tight.inactivityTimeoutMs = 300;
    TPictureDownloadLimits small;
    // A PNG exceeds 20 bytes with its signature and header chunk alone (8 + 25 = 33), so this
    // download must be broken off.
    small.maxBodySize = 20;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/pic.png").arg(refusedPort());
    const Case cases[] = {
        {server.base() + "/pic.png", {}, "Download beendet", "^tmp\\d+\\.png$"},
        {server.base() + "/PIC.PNG", {}, "Download beendet", "^tmp\\d+\\.$"},
        {server.base() + "/fehlt.png", {}, "HTTP Fehler", ""},
        {refused, {}, "URL nicht gefunden", ""},
        {server.base() + "/stall", tight, "Abbruch", ""},
        {server.base() + "/pic.png", small, "Abbruch", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        TFHTMLRequestImages form(c.limits);
        form.Start(c.address.toStdString());
        // Done changes only while events are processed. WaitForMoreEvents sleeps until something
        // arrives, so the loop does not spin.
        while (!form.Done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(form.StatusText, c.status);
        if (c.fileName.isEmpty()) {
            // A failed download must leave the path empty; there is then no file to examine.
            EXPECT_EQ(form.ResultFile, "");
            continue;
        }
        const QString name = QString::fromStdString(form.ResultFile);
        EXPECT_TRUE(name.startsWith(QString::fromStdString(temp.path()))) << form.ResultFile;
        EXPECT_TRUE(
            QRegularExpression(c.fileName).match(name.mid(name.lastIndexOf('/') + 1)).hasMatch())
            << form.ResultFile;
        EXPECT_EQ(QByteArray::fromStdString(testsupport::readFileBytes(form.ResultFile)), png);
    }
}

TEST(RVPictureDownload, TheReceiverSeesTheProgressThenAnEmptyText)
{
    testsupport::TempDir temp;
    testsupport::EnvScope tmp("TMPDIR", temp.path());
    testsupport::PictureServer server;
    server.pictures["/pic.png"] = testsupport::smallPng();
    Recorder progress;
    std::string file;
    DownloadPicture((server.base() + "/pic.png").toStdString(), &progress, file);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(QByteArray::fromStdString(testsupport::readFileBytes(file)), testsupport::smallPng());
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.back(), "");
    // The empty text marks the end, so it must not turn up between progress texts.
    EXPECT_EQ(std::count(progress.texts.begin(), progress.texts.end(), ""), 1)
        << "an empty text only at the end";
    // Integer arithmetic from left to right: an even size gives 50%, while an odd one such as 67
    // bytes gives 33 * 100 / 67 = 49%. The expected text has to be worked out the same way.
    const std::string half = "image/png "
                             + std::to_string(testsupport::smallPng().size() / 2 * 100
                                              / testsupport::smallPng().size())
                             + "%";
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), half), progress.texts.end())
        << "no " << half;

    // A failure ends the same way, with no file.
    Recorder failed;
    // `file` still holds the path of the first download, so this also shows that a failure clears
    // it.
    DownloadPicture(QStringLiteral("http://127.0.0.1:%1/x.png").arg(refusedPort()).toStdString(),
                    &failed,
                    file);
    EXPECT_EQ(file, "");
    ASSERT_FALSE(failed.texts.empty());
    EXPECT_EQ(failed.texts.back(), "");
}
