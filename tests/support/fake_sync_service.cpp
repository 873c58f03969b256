/*
 * Runs an in-memory sync service behind a local HTTP server. The handler splits each target into a
 * raw path and a query, records the request and asks answer for a reply. That reply is the next
 * one scripted for that exact path when one is queued, otherwise whatever the hook and the default
 * routes give. The default routes push mutations into per-entity rows and a commit log, page
 * through that log, report state, and stage and complete restore-resets. All of that state is
 * touched only with m_mutex held, while the hold and release flags are atomics that the waiting
 * handler polls.
 */
#include "fake_sync_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

namespace vellora::test {

namespace {

using Json = nlohmann::ordered_json;

const std::string syncPrefix = "/api/v1/sync/";

std::string lowerCaseHeaderName(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The mutations of an uploaded baseline chunk; none when the body holds no list of them.
Json baselineMutations(const std::string& body)
{
    // Parsing without exceptions gives a discarded value on bad JSON, which is not an object, so a
    // malformed body yields no mutations.
    const Json request = Json::parse(body, nullptr, false);
    if (request.is_object() && request.contains("mutations") && request["mutations"].is_array())
        return request["mutations"];
    return Json::array();
}

// The counts the state reports under "visibleCounts", keyed by the entity types they count.
const std::vector<std::pair<std::string, std::string>> visibleCountKeys = {
    {"projects", "project"},
    {"conversations", "conversation"},
    {"dialogs", "dialog"},
    {"snippets", "snippet"},
};

} // namespace

std::string FakeSyncService::Request::header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

FakeSyncService::FakeSyncService()
{
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        // The target is the path as sent, still escaped and with any query, so rawPath and query
        // keep the client's exact encoding.
        const std::string& target = request.target;
        const size_t mark = target.find('?');
        Request recorded{request.method,
                         target.substr(0, mark),
                         mark == std::string::npos ? std::string() : target.substr(mark + 1),
                         {},
                         request.body};
        for (const auto& [name, value] : request.headers)
            recorded.headers[lowerCaseHeaderName(name)] = value;
        // Read before the reply is chosen, so only a release() made after this request arrived
        // frees a held reply.
        const int releases = m_releases;
        const Reply reply = answer(recorded);
        const auto held = [&] {
            return !m_released && (reply.stall || (reply.hold && m_releases == releases));
        };
        // A stall waits at most 30 seconds and a hold at most its holdAtMost; either ends early
        // once the service is being destroyed.
        const auto holdEnds = std::chrono::steady_clock::now() +
                              (reply.stall ? std::chrono::seconds(30) : reply.holdAtMost);
        while (held() && std::chrono::steady_clock::now() < holdEnds)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response.status = reply.status;
        if (!reply.location.empty())
            response.set_header("Location", reply.location);
        if (reply.closeMidway) {
            const std::string sent = reply.body;
            // The announced length is 64 bytes past the body: the provider writes the whole body
            // at offset 0 and returns false when it is asked again, so the connection closes short
            // of that length.
            response.set_content_provider(
                sent.size() + 64, reply.contentType,
                [sent](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset < sent.size())
                        sink.write(sent.data() + offset, sent.size() - offset);
                    return offset < sent.size(); // false closes the connection
                });
        } else {
            response.set_content(reply.body, reply.contentType);
        }
        // One request a connection: a kept-alive one would hold the server's stop (and a
        // body-less reply's reader) until its keep-alive time runs out.
        response.set_header("Connection", "close");
    };
    // The account calls of a program built with this service's address reach it too: they are
    // recorded and answered by the reply hook alone (else "not found").
    m_server.server().Post(R"(/api/v1/.*)", handle);
    m_server.server().Get(R"(/api/v1/.*)", handle);
    m_server.start();
}

FakeSyncService::~FakeSyncService()
{
    // Set in the destructor body, before m_server is destroyed, so handlers still holding a reply
    // stop waiting.
    m_released = true;
}

QUrl FakeSyncService::url(const std::string& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                    .arg(m_server.port())
                    .arg(QString::fromStdString(pathAndQuery)));
}

QUrl FakeSyncService::pushUri() const
{
    return url(syncPrefix + "push");
}

QUrl FakeSyncService::pullUri() const
{
    return url(syncPrefix + "pull");
}

QUrl FakeSyncService::stateUri() const
{
    return url(syncPrefix + "state");
}

QUrl FakeSyncService::restoreResetStartUri() const
{
    return url(syncPrefix + "restore-reset/start");
}

void FakeSyncService::script(const std::string& route, Reply reply)
{
    const std::lock_guard lock(m_mutex);
    m_scripted[syncPrefix + route].push_back(std::move(reply));
}

std::vector<FakeSyncService::Request> FakeSyncService::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<FakeSyncService::Request> FakeSyncService::requestsTo(const std::string& route) const
{
    std::vector<Request> matching;
    // Copies the log under the lock, then filters it with the lock released; only exact raw paths
    // match.
    for (Request& request : requests()) {
        if (request.rawPath == syncPrefix + route)
            matching.push_back(std::move(request));
    }
    return matching;
}

void FakeSyncService::release()
{
    ++m_releases;
}

FakeSyncService::Reply FakeSyncService::answer(const Request& request)
{
    const std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    auto& queue = m_scripted[request.rawPath];
    if (!queue.empty()) {
        Reply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
    }
    // Paths outside the sync prefix, such as account calls, get a 404 unless the hook answers
    // them.
    const auto serve = [&] {
        if (!request.rawPath.starts_with(syncPrefix))
            return Reply{404, R"({"errorCode":"not_found"})"};
        return defaultReply(request.rawPath.substr(syncPrefix.size()), request.body);
    };
    // The hook runs under m_mutex and decides whether serve runs at all, and with it any change to
    // rows or commits.
    return m_hook ? m_hook(request, serve) : serve();
}

void FakeSyncService::setReplyHook(ReplyHook hook)
{
    const std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

FakeSyncService::Reply FakeSyncService::defaultReply(const std::string& route,
                                                     const std::string& body)
{
    if (route == "push")
        return {200, pushed(body)};
    // The suffix checks accept any restore id, so "restore-reset/r-1/baseline" stages a chunk and
    // any path ending in "/complete" completes the restore under way.
    if (route.ends_with("/baseline"))
        return {200, stagedBaseline(body)};
    if (route == "pull")
        return {200, page(body)};
    if (route == "state")
        return {200, state()};
    if (route == "restore-reset/start")
        return {200, startedRestore(body)};
    if (route.ends_with("/complete"))
        return {200, completedRestore()};
    return {404, R"({"errorCode":"not_found"})"};
}

std::string FakeSyncService::startedRestore(const std::string& body)
{
    const Json request = Json::parse(body, nullptr, false);
    // The id is empty when the body is not an object or lacks it, and an empty id never matches
    // the completed one. Example: with gen-1 active, starting under "x" makes gen-2; after that
    // completes, starting under "x" again remakes gen-2, while "y" makes gen-3.
    const std::string clientRestoreId =
        request.is_object() ? request.value("clientRestoreId", "") : "";
    // A restore started again after it completed (its device stopped before it heard) makes
    // the same generation again rather than another one.
    m_restoringGeneration = clientRestoreId == m_completedRestoreId && !clientRestoreId.empty()
                                ? m_generation
                                : m_generation + 1;
    m_restoringClientId = clientRestoreId;
    // A new start drops every chunk staged by an earlier one; the restore id it answers is always
    // r-1.
    m_baseline.clear();
    return Json{{"restoreId", "r-1"},
                {"syncGenerationId", "gen-" + std::to_string(m_restoringGeneration)},
                {"status", "started"},
                {"baselineUploadRequired", true}}
        .dump();
}

std::string FakeSyncService::stagedBaseline(const std::string& body)
{
    Json results = Json::array();
    for (const Json& mutation : baselineMutations(body)) {
        // Only staged: rows and commits stay untouched until the restore completes, and each
        // mutation is answered with row version 1.
        m_baseline.push_back(mutation);
        results.push_back({{"status", "success"},
                           {"clientMutationId", mutation.value("clientMutationId", "")},
                           {"resolvedRowVersion", 1}});
    }
    return Json{{"results", results}}.dump();
}

std::string FakeSyncService::completedRestore()
{
    // The max keeps the active number from dropping; a remade generation leaves it as it was.
    m_generation = std::max(m_restoringGeneration, m_generation);
    m_completedRestoreId = m_restoringClientId;
    const std::string generation = "gen-" + std::to_string(m_generation);
    m_restored = true;
    // Rows, commits and remembered push results all go, so mutation ids used before the restore
    // are committed afresh; the commit counter is not reset, so new commit ids continue above the
    // old ones.
    m_rows.clear();
    m_commits.clear();
    m_succeeded.clear();
    // The staged list is moved out and left empty; each mutation becomes a live row at version 1
    // from its own device.
    for (const Json& mutation : std::exchange(m_baseline, {})) {
        commit(mutation.value("entityType", ""), mutation.value("entityId", ""),
               mutation.value("changedFields", Json::object()), 1, false,
               mutation.value("deviceId", ""));
    }
    return Json{{"status", "completed"}, {"syncGenerationId", generation}}.dump();
}

std::string FakeSyncService::state() const
{
    Json counts = Json::object();
    for (const auto& [key, entityType] : visibleCountKeys) {
        // A row counts while its "deletedAt" is absent or null; entity types outside the list are
        // not counted.
        counts[key] = std::ranges::count_if(m_rows, [&](const auto& stored) {
            return stored.first.first == entityType &&
                   stored.second.value("deletedAt", Json(nullptr)).is_null();
        });
    }
    // History starts with the first commit ever made or with a completed restore, and it stays
    // after a restore clears the log.
    const bool history = m_restored || m_nextCommitId > 1;
    return Json{
        {"syncProtocolVersion", 2},
        {"activeGenerationId", "gen-" + std::to_string(m_generation)},
        {"latestCommitId", m_commits.empty() ? Json(nullptr) : m_commits.back()["commitId"]},
        {"isPristine", !history},
        {"hasCloudHistory", history},
        {"visibleCounts", counts},
        {"restore", {{"status", "none"}, {"restoreId", nullptr}, {"initiatingDeviceId", nullptr}}},
        {"requiredAction", "none"}}
        .dump();
}

std::string FakeSyncService::pushed(const std::string& body)
{
    Json results = Json::array();
    const Json request = Json::parse(body, nullptr, false);
    if (!request.is_object() || !request.contains("mutations") || !request["mutations"].is_array())
        return Json{{"results", results}}.dump();
    for (const Json& mutation : request["mutations"]) {
        const std::string id = mutation.value("clientMutationId", "");
        // A mutation id that succeeded before gets its stored result and commits nothing; failures
        // are not stored, so a retried failure is checked again.
        if (const auto done = m_succeeded.find(id); done != m_succeeded.end()) {
            results.push_back(done->second);
            continue;
        }
        const std::string type = mutation.value("entityType", "");
        const std::string entity = mutation.value("entityId", "");
        const Json base = mutation.value("baseRowVersion", Json(nullptr));
        const auto stored = m_rows.find({type, entity});
        const long long current =
            stored == m_rows.end() ? 0 : stored->second.value("rowVersion", 0LL);
        // A mutation is stale only when a row exists and its base is a number below the row's
        // version; a missing or non-numeric base never fails.
        if (stored != m_rows.end() && base.is_number() && base.get<long long>() < current) {
            results.push_back({{"status", "permanentFailure"},
                               {"clientMutationId", id},
                               {"resolvedRowVersion", current},
                               {"errorCode", "stale_row_version"},
                               {"errorMessage", "Base row version is behind the server row."},
                               {"remoteSnapshot", stored->second}});
            continue;
        }
        // Example: a row at version 3 with base 3 becomes 4, with base 5 becomes 6, and with no
        // base becomes 4; a new entity with no base becomes 1.
        const long long next = std::max(base.is_number() ? base.get<long long>() : 0, current) + 1;
        commit(type, entity, mutation.value("changedFields", Json::object()), next,
               mutation.value("operation", "") == "deleteEntity", mutation.value("deviceId", ""));
        results.push_back(
            {{"status", "success"}, {"clientMutationId", id}, {"resolvedRowVersion", next}});
        m_succeeded[id] = results.back();
    }
    return Json{{"results", results}}.dump();
}

std::string FakeSyncService::page(const std::string& body) const
{
    const Json request = Json::parse(body, nullptr, false);
    // Without an object body the cursor is 0 and the limit is 200.
    const long long after = request.is_object() ? request.value("afterCommitId", 0LL) : 0;
    const long long limit = request.is_object() ? request.value("limit", 200LL) : 200;
    Json changes = Json::array();
    long long next = after;
    bool more = false;
    for (const Json& change : m_commits) {
        if (change["commitId"].get<long long>() <= after)
            continue;
        // Reaching the limit with another commit left sets hasMore: with commits 1 to 5, a cursor
        // of 2 and a limit of 2, the page holds 3 and 4, with nextCommitId 4 and hasMore true.
        if (static_cast<long long>(changes.size()) == limit) {
            more = true;
            break;
        }
        changes.push_back(change);
        next = change["commitId"].get<long long>();
    }
    return Json{{"changes", changes}, {"nextCommitId", next}, {"hasMore", more}}.dump();
}

void FakeSyncService::commit(const std::string& entityType, const std::string& entityId,
                             Json fields, long long rowVersion, bool deleted,
                             const std::string& originDevice)
{
    Json& row = m_rows[{entityType, entityId}];
    if (!row.is_object())
        row = Json::object();
    const long long commitId = m_nextCommitId++;
    // Commit times rise by one with each commit id, so they are distinct and ordered like the log.
    const long long committedAt = 1'700'000'000'000LL + commitId;
    // The service keeps a row's times itself when a change does not bring them.
    if (!row.contains("createdAt") && !fields.contains("createdAt"))
        row["createdAt"] = committedAt;
    if (!fields.contains("updatedAt"))
        row["updatedAt"] = committedAt;
    // Fields are copied after the stamps, so a change's own createdAt or updatedAt wins; id and
    // rowVersion are set afterwards, so fields cannot change them.
    for (const auto& [key, value] : fields.items())
        row[key] = value;
    row["id"] = entityId;
    row["rowVersion"] = rowVersion;
    // An upsert leaves an earlier deletedAt in place unless its fields bring one.
    if (deleted)
        row["deletedAt"] = committedAt;
    m_commits.push_back({{"commitId", commitId},
                         {"entityType", entityType},
                         {"entityId", entityId},
                         {"operation", deleted ? "delete" : "upsert"},
                         {"rowVersion", rowVersion},
                         {"deletedAt", deleted ? row["deletedAt"] : Json(nullptr)},
                         {"snapshot", row},
                         {"originClientDeviceId", originDevice},
                         {"committedAt", committedAt}});
}

Json FakeSyncService::row(const std::string& entityType, const std::string& entityId) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_rows.find({entityType, entityId});
    return found == m_rows.end() ? Json::object() : found->second;
}

void FakeSyncService::putRow(const std::string& entityType, const std::string& entityId,
                             long long rowVersion, Json fields)
{
    const std::lock_guard lock(m_mutex);
    // The commit names device-other as its origin and is never a delete.
    commit(entityType, entityId, std::move(fields), rowVersion, false, "device-other");
}

std::vector<Json> FakeSyncService::commits() const
{
    const std::lock_guard lock(m_mutex);
    return m_commits;
}

} // namespace vellora::test
