#pragma once

#include "infrastructure/network/auth_api_endpoints.h"
#include "support/local_http_server.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vellora::test {

// The account service on 127.0.0.1, under "/api/v1": every request is recorded, and each path
// answers with the replies scripted for it in turn, then with its default reply. By default
// login and refresh hand out numbered tokens and the other calls answer as a working service.
// Signed-in calls (legal and account) refuse with 401 an access token the service ended early.
class FakeAccountService
{
public:
    struct Reply
    {
        int status = 200;
        std::string body{};
        // With its charset, as the sync service's fake sends it: the bare type would make the
        // HTTP library compress every reply at its strongest setting, at a cost in CPU that
        // tests nothing of the program's.
        std::string contentType = "application/json; charset=utf-8";
        // Held until the service goes, as a server that never answers.
        bool stall = false;
        // Held until release(), as a slow server.
        bool hold = false;
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    FakeAccountService();
    ~FakeAccountService();

    AuthApiEndpoints endpoints() const;
    // `path` below the prefix, "auth/login".
    void script(const std::string& path, Reply reply);
    std::vector<Request> requests() const;
    int count(const std::string& path) const;
    // Lets every reply held so far go out.
    void release();
    // Ends every access token handed out so far, long before its announced expiry, as a service
    // that revokes tokens: signed-in calls carrying one are answered 401 from now on.
    void expireIssuedAccessTokens();
    LocalHttpServer& server() { return m_server; }
    // Records `request` and gives the reply this service would send (scripted or default), for a
    // server on another address that serves the account calls too. Holds are not applied.
    Reply answer(const Request& request);

private:
    Reply defaultReply(const std::string& path);
    bool carriesExpiredToken(const Request& request) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_scripted;
    std::vector<Request> m_requests;
    int m_issuedSessions = 0;
    // Access tokens "access-<n>" with n up to this are ended.
    int m_expiredSessions = 0;
    std::atomic<bool> m_released = false;
    std::atomic<int> m_releases = 0;
    LocalHttpServer m_server;
};

} // namespace vellora::test
