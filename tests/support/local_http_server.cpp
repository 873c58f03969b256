#include "local_http_server.h"

#include <stdexcept>

namespace vellora::test {

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer()
{
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::start()
{
    // Without it a reply written in two parts (httplib writes the head, then the body) waits
    // for the client's delayed acknowledgement: about 40 ms a round trip on loopback.
    m_server.set_tcp_nodelay(true);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("test HTTP server could not bind");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() does nothing until the loop runs; a test that ends at once would otherwise hang.
    while (!m_server.is_running())
        std::this_thread::yield();
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

} // namespace vellora::test
