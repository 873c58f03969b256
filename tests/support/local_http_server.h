#pragma once

#include <QString>
#include <QUrl>

#include <httplib.h>

#include <thread>

namespace vellora::test {

// A real HTTP server on 127.0.0.1 with a port the system chose, serving on its own thread for
// the lifetime of the object. Register handlers on server() before calling start().
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return m_server; }
    void start();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path) const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace vellora::test
