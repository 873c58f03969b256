#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace vellora::test {

// A server on 127.0.0.1 that carries out every POST it receives and then loses the connection
// before a byte of the reply went out, as a server does whose reply was lost after it
// committed. A GET is answered "200 ok" on a connection kept alive, so that the next request
// can reuse it. It runs on the test's thread: the client's event loop serves it.
class CommitThenDropServer
{
public:
    struct Received
    {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    CommitThenDropServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, buffer] { serve(*socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // Every request that arrived whole, in order.
    const QList<Received>& received() const { return m_received; }
    int connections() const { return m_connections; }

private:
    void serve(QTcpSocket& socket, QByteArray& buffer)
    {
        buffer += socket.readAll();
        while (true) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            m_received.append(
                {requestLine.value(0), requestLine.value(1), buffer.mid(headEnd + 4, length)});
            buffer.remove(0, headEnd + 4 + length);
            if (requestLine.value(0) != "GET") {
                socket.abort();
                return;
            }
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                         "Connection: keep-alive\r\n\r\nok");
        }
    }

    QTcpServer m_server;
    QList<Received> m_received;
    int m_connections = 0;
};

} // namespace vellora::test
