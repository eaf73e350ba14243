#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace testsupport {

// A small PNG of 7 x 5 pixels.
inline QByteArray smallPng()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// An HTTP server on the loopback that serves pictures by request target ("/pic.png?w=200")
// and counts the requests of each target. A known picture is sent in two halves a little
// apart, so a download reports progress; unknown targets get 404; "/stall" sends a part of
// its body and then nothing.
class PictureServer
{
public:
    PictureServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto *request = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n") || request->isEmpty())
                        return;
                    const QByteArray target = request->split(' ').value(1);
                    request->clear();
                    answer(socket, QString::fromLatin1(target));
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    QMap<QString, QByteArray> pictures;
    QMap<QString, int> hits;
    // Called when a request arrives, before it is answered.
    std::function<void(const QString &target)> onRequest;

private:
    void answer(QTcpSocket *socket, const QString &target)
    {
        ++hits[target];
        if (onRequest)
            onRequest(target);
        if (target == QLatin1String("/stall")) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3000\r\n\r\n");
            socket->write(QByteArray(10, 'x'));
            return;
        }
        const auto found = pictures.constFind(target);
        if (found == pictures.constEnd()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n"
                          "not found");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray body = *found;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n");
        socket->write(body.left(body.size() / 2));
        socket->flush();
        QTimer::singleShot(60, socket, [socket, body] {
            socket->write(body.mid(body.size() / 2));
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

} // namespace testsupport
