/*
 * Checks HTTP downloads against a small server inside the test program: a full body, several kinds
 * of failure, the time-outs, aborting, and saving a body to a new file. The server collects the
 * request and answers once in the way its mode asks. Server and transfer share one thread, so Wait
 * has to let the Qt event loop run for the server to answer at all. The tests set limits and the
 * progress callback before they call Get.
 */
#include "platform/net/HttpTransfer.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace platform::net;

// A one-request HTTP server on the loopback that answers as the test says.
class Server
{
public:
    enum class Mode { Ok, NotFound, CloseInBody, Stall, Huge, Trickle };

    explicit Server(Mode mode)
        : m_mode(mode)
    {
        // No port is given, so the system picks a free one, which url then reads. EXPECT is used
        // because ASSERT returns from the function and does not compile in a constructor.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                // A request can arrive in pieces; the blank line ends its headers. The flag keeps
                // later data from being answered a second time.
                if (!request.contains("\r\n\r\n") || answered)
                    return;
                answered = true;
                answer(socket);
            });
        });
    }

    QUrl url(const QString &path = "/bild.png") const
    {
        return QUrl(QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QByteArray request;
    bool answered = false;
    // Its length must match the Content-Length of 3000 written out in answer.
    const QByteArray body = QByteArray(3000, 'x');

private:
    void answer(QTcpSocket *socket)
    {
        switch (m_mode) {
        case Mode::Ok:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3000\r\n"
                          "Connection: close\r\n\r\n");
            socket->write(body.left(1000));
            socket->flush();
            socket->write(body.mid(1000));
            socket->disconnectFromHost();
            break;
        case Mode::NotFound:
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n"
                          "not found");
            socket->disconnectFromHost();
            break;
        case Mode::CloseInBody:
            // 3000 bytes are announced but 500 sent, so closing here breaks off the body instead
            // of ending it.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n");
            socket->write(body.left(500));
            socket->flush();
            socket->close();
            break;
        case Mode::Stall:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n");
            socket->write(body.left(10));
            break; // and then nothing
        case Mode::Trickle: {
            // One byte every tenth of a second: never idle, never done.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n");
            // Child of the socket, so it stops when the socket is destroyed.
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("t"); });
            drip->start(100);
            break;
        }
        case Mode::Huge:
            // Without a Content-Length the size limit can be noticed only by counting what
            // arrives: 10000 bytes against the 5000 set in the test.
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < 10; ++i)
                socket->write(QByteArray(1000, 'h'));
            socket->disconnectFromHost();
            break;
        }
    }

    Mode m_mode;
    // Declared last and so destroyed first: its sockets are its children and go with it, while the
    // members their handlers use still exist.
    QTcpServer m_server;
};

TEST(HttpTransfer, BodyArrivesWithProgressAndTheSuitesHeaders)
{
    Server server(Server::Mode::Ok);
    HttpTransfer transfer;
    std::vector<HttpProgress> reports;
    transfer.OnProgress = [&](const HttpProgress &p) { reports.push_back(p); };
    transfer.Get(server.url());
    EXPECT_EQ(transfer.Wait(), HttpOutcome::Done);
    EXPECT_EQ(transfer.Body(), server.body);
    EXPECT_EQ(transfer.StatusCode(), 200);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().received, 3000);
    EXPECT_EQ(reports.back().expected, 3000);
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().contentType, "image/png");
    // The line breaks on both sides make sure that the whole header line matches.
    EXPECT_TRUE(server.request.contains("\r\nAccept: */*\r\n")) << server.request.toStdString();
    EXPECT_TRUE(server.request.contains("\r\nUser-Agent: Spezies 8472\r\n"));
}

struct Failure
{
    Server::Mode mode;
    HttpOutcome outcome;
};

TEST(HttpTransfer, EveryEndHasItsOutcome)
{
    const Failure cases[] = {
        {Server::Mode::NotFound, HttpOutcome::HttpError},
        {Server::Mode::CloseInBody, HttpOutcome::ConnectionLost},
        {Server::Mode::Stall, HttpOutcome::Aborted},
        {Server::Mode::Huge, HttpOutcome::Aborted},
    };
    for (const Failure &c : cases) {
        SCOPED_TRACE(int(c.mode));
        Server server(c.mode);
        HttpTransfer transfer;
        // Only the stalling server waits for the time-out; the others keep the real one, so a
        // loaded machine cannot turn their ends into a time-out.
        transfer.inactivityTimeoutMs = c.mode == Server::Mode::Stall ? 500 : 30000;
        // Above the 3000 bytes that other modes announce, so only Huge, with 10000, goes over it.
        transfer.maxBodySize = 5000;
        transfer.Get(server.url());
        EXPECT_EQ(transfer.Wait(), c.outcome);
        if (c.outcome != HttpOutcome::HttpError) {
            EXPECT_FALSE(transfer.ErrorText().empty());
        }
    }
    // A port nobody listens on.
    quint16 port = 0;
    {
        // Borrows a free port, which is released when probe is destroyed at the end of the block.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    HttpTransfer transfer;
    transfer.Get(QUrl(QString("http://127.0.0.1:%1/").arg(port)));
    EXPECT_EQ(transfer.Wait(), HttpOutcome::HostUnreachable);
}

TEST(HttpTransfer, TricklingServerIsCutOffAtTheOverallDeadline)
{
    Server server(Server::Mode::Trickle);
    HttpTransfer transfer;
    EXPECT_EQ(transfer.overallTimeoutMs, 5 * 60 * 1000);
    // Longer than the overall limit set next, so the overall deadline comes first even if the
    // bytes stop.
    transfer.inactivityTimeoutMs = 5000;
    transfer.overallTimeoutMs = 1000;
    transfer.Get(server.url());
    EXPECT_EQ(transfer.Wait(), HttpOutcome::Aborted);
    // Split after \xFC and \xDC because the b and e that follow are hex digits and would join the
    // escape.
    EXPECT_EQ(transfer.ErrorText(),
              "Zeit\xFC"
              "berschreitung: die \xDC"
              "bertragung dauert zu lange.");
    // Bytes kept arriving, so the inactivity time-out never ran.
    EXPECT_GT(transfer.Body().size(), 0);
    EXPECT_LT(transfer.Body().size(), 3000);
}

TEST(HttpTransfer, CallerCanAbortAndBodiesNeverOverwriteFiles)
{
    Server server(Server::Mode::Stall);
    HttpTransfer transfer;
    // Abort is called from inside the callback, while the transfer is still running, so it must
    // cope with being entered there.
    transfer.OnProgress = [&](const HttpProgress &) { transfer.Abort(); };
    transfer.Get(server.url());
    EXPECT_EQ(transfer.Wait(), HttpOutcome::Aborted);

    testsupport::TempDir dir;
    EXPECT_TRUE(SaveBodyToNewFile(dir.file("tmp1.png"), "PNG"));
    EXPECT_EQ(testsupport::readFileBytes(dir.file("tmp1.png")), "PNG");
    EXPECT_FALSE(SaveBodyToNewFile(dir.file("tmp1.png"), "anders"));
    // Checked before any other call can change errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testsupport::readFileBytes(dir.file("tmp1.png")), "PNG");
}

} // namespace
