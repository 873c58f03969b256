#pragma once

#include "support/local_http_server.h"

#include <QUrl>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vellora::test {

// The sync service on 127.0.0.1, under "/api/v1/sync/": push, pull, state and the three
// restore-reset calls. Every request is recorded; each route answers with the replies scripted
// for it in turn, then as a working service would (every pushed or uploaded mutation succeeds,
// a pull page is empty and ends the log, the state is that of an empty account).
class FakeSyncService
{
public:
    struct Reply
    {
        int status = 200;
        std::string body{};
        std::string contentType = "application/json";
        // Held until the service goes, as a server that never answers.
        bool stall = false;
        // Held until release(), as a slow server.
        bool hold = false;
        // Announces more bytes than the body and closes the connection after the body.
        bool closeMidway = false;
        // Sent as the "Location" header when not empty.
        std::string location{};
    };

    struct Request
    {
        std::string method;
        // The path as sent, still escaped, without the query.
        std::string rawPath;
        // The query as sent, without "?"; empty when there was none.
        std::string query;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;

        // The header's value; empty when it was not sent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const { return headers.contains(name); }
    };

    FakeSyncService();
    ~FakeSyncService();

    QUrl pushUri() const;
    QUrl pullUri() const;
    QUrl stateUri() const;
    QUrl restoreResetStartUri() const;
    // Any address below the service, for tests of the derived addresses.
    QUrl url(const std::string& pathAndQuery) const;

    // `route` below "/api/v1/sync/", as sent (escaped): "push", "restore-reset/r-1/baseline".
    void script(const std::string& route, Reply reply);
    std::vector<Request> requests() const;
    // The requests to one route.
    std::vector<Request> requestsTo(const std::string& route) const;
    // Lets every reply held so far go out.
    void release();

private:
    Reply answer(const Request& request);
    static Reply defaultReply(const std::string& route, const std::string& body);

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_scripted;
    std::vector<Request> m_requests;
    std::atomic<bool> m_released = false;
    std::atomic<int> m_releases = 0;
    LocalHttpServer m_server;
};

} // namespace vellora::test
