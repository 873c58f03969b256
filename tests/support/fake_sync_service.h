#pragma once

#include "support/local_http_server.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vellora::test {

// The sync service on 127.0.0.1, under "/api/v1/sync/": push, pull, state and the three
// restore-reset calls. Every request is recorded; each route answers with the replies scripted
// for it in turn, then as a working service would: it keeps a row per entity with its row
// version and a commit log. A pushed mutation whose base row version is behind the row's fails
// with "stale_row_version" and the row as "remoteSnapshot"; any other succeeds, commits and
// answers the new row version (one above the base, or above the row's). A mutation id that
// succeeded before gets its first answer again, with nothing committed. Like a server, it
// stamps a row's "createdAt" and "updatedAt" with the commit's time when the change brings none.
// A pull page holds the commits after the cursor. A restore-reset starts the next generation
// ("gen-2" after "gen-1"; started again under the client restore id that made the active one, it
// remakes that one): its uploaded baseline succeeds, and once it completes the baseline's
// creates (row version 1, from the uploading device) replace every row and commit. The state
// names the active generation, counts the rows not deleted and reports cloud history from the
// first commit or completed restore on; before that it is the state of an empty account. The
// account calls below "/api/v1/" are recorded and answered by the reply hook alone ("not found"
// without one).
class FakeSyncService
{
public:
    struct Reply
    {
        int status = 200;
        std::string body{};
        // With its charset, as servers commonly send it; the bare type would also make the
        // HTTP library compress every reply at its strongest setting, which costs more CPU than
        // the whole sync exchange under the sanitizers and tests nothing of the program's.
        std::string contentType = "application/json; charset=utf-8";
        // Held until the service goes, as a server that never answers.
        bool stall = false;
        // Held until release(), as a slow server, but never longer than `holdAtMost`: a slow
        // server that still answers each request within the client's time-out.
        bool hold = false;
        std::chrono::milliseconds holdAtMost{30'000};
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
    // Decides the reply of every request nothing is scripted for: `serve` does the service's
    // work and gives its reply; the hook may leave it undone, change the reply or answer in its
    // place, as a faulty network or server would. Runs with the service locked, so it must not
    // call the service. An empty hook serves every request as is.
    using ReplyHook =
        std::function<Reply(const Request& request, const std::function<Reply()>& serve)>;
    void setReplyHook(ReplyHook hook);
    std::vector<Request> requests() const;
    // The requests to one route.
    std::vector<Request> requestsTo(const std::string& route) const;
    // Lets every reply held so far go out.
    void release();

    // The service's row of an entity: its fields, "id", "rowVersion" and, once deleted,
    // "deletedAt". An object without "rowVersion" when there is no row.
    nlohmann::ordered_json row(const std::string& entityType, const std::string& entityId) const;
    // Commits a row as another device would have, with the next commit id.
    void putRow(const std::string& entityType, const std::string& entityId, long long rowVersion,
                nlohmann::ordered_json fields);
    // The commit log, oldest first, each as a pulled change.
    std::vector<nlohmann::ordered_json> commits() const;

private:
    Reply answer(const Request& request);
    Reply defaultReply(const std::string& route, const std::string& body);
    // With m_mutex held.
    std::string pushed(const std::string& body);
    std::string page(const std::string& body) const;
    std::string state() const;
    std::string startedRestore(const std::string& body);
    std::string stagedBaseline(const std::string& body);
    std::string completedRestore();
    void commit(const std::string& entityType, const std::string& entityId,
                nlohmann::ordered_json fields, long long rowVersion, bool deleted,
                const std::string& originDevice);

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_scripted;
    ReplyHook m_hook;
    std::vector<Request> m_requests;
    std::map<std::pair<std::string, std::string>, nlohmann::ordered_json> m_rows;
    std::vector<nlohmann::ordered_json> m_commits;
    std::map<std::string, nlohmann::ordered_json> m_succeeded;
    long long m_nextCommitId = 1;
    // The number of the active generation, "gen-<n>".
    int m_generation = 1;
    bool m_restored = false;
    // The generation the restore-reset under way makes, and its client restore id.
    int m_restoringGeneration = 2;
    std::string m_restoringClientId;
    // The client restore id of the restore-reset that made the active generation.
    std::string m_completedRestoreId;
    // The baseline mutations of the restore-reset under way, in upload order.
    std::vector<nlohmann::ordered_json> m_baseline;
    std::atomic<bool> m_released = false;
    std::atomic<int> m_releases = 0;
    LocalHttpServer m_server;
};

} // namespace vellora::test
