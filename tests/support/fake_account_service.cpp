/*
 * Serves the account API from a local HTTP server. Each GET or POST under the prefix is recorded
 * with lower-cased header names. It is then answered with a 401 when a signed-in call carries a
 * revoked token, else with the next reply scripted for its path, else with a default, and that
 * answer may be held before it goes out. Shared state is guarded by m_mutex, while the release
 * counter and flag are atomics that the waiting handler polls without the lock. Login and refresh
 * number the sessions they issue, and expireIssuedAccessTokens ends every number up to the current
 * one.
 */
#include "fake_account_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace vellora::test {

namespace {

const std::string prefix = "/api/v1/";

std::string lowerCase(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

FakeAccountService::FakeAccountService()
{
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Request recorded{request.method, request.path, {}, request.body};
        for (const auto& [name, value] : request.headers)
            recorded.headers[lowerCase(name)] = value;
        // Read before the reply is chosen, so a held reply goes out only on a release() made after
        // this request arrived; one made earlier does not free it.
        const int releases = m_releases;
        const Reply reply = answer(recorded);
        const auto held = [&] {
            return !m_released && (reply.stall || (reply.hold && m_releases == releases));
        };
        // Polls every 5 ms at most 6000 times, so any held or stalled reply goes out after about
        // 30 seconds even when nothing frees it.
        for (int spin = 0; held() && spin < 6000; ++spin)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType);
        // One request a connection: a kept-alive one would hold the server's stop (and a
        // body-less reply's reader) until its keep-alive time runs out.
        response.set_header("Connection", "close");
    };
    m_server.server().Post(R"(/api/v1/.*)", handle);
    m_server.server().Get(R"(/api/v1/.*)", handle);
    m_server.start();
}

FakeAccountService::~FakeAccountService()
{
    // Set before m_server is destroyed, so handlers still holding a reply stop waiting and the
    // server can stop.
    m_released = true;
}

AuthApiEndpoints FakeAccountService::endpoints() const
{
    const auto at = [this](const char* path) {
        return m_server.url(QString::fromStdString(prefix) + QString::fromUtf8(path));
    };
    return {
        .registration = at("auth/register"),
        .login = at("auth/login"),
        .refresh = at("auth/refresh"),
        .logout = at("auth/logout"),
        .emailVerificationConfirm = at("auth/email-verification/confirm"),
        .emailVerificationResend = at("auth/email-verification/resend"),
        .passwordResetRequest = at("auth/password-reset/request"),
        .passwordResetConfirm = at("auth/password-reset/confirm"),
        .legalStatus = at("legal/status"),
        .legalAcceptance = at("legal/acceptance"),
        .accountDeletionRequests = at("account/deletion-requests"),
    };
}

void FakeAccountService::script(const std::string& path, Reply reply)
{
    const std::lock_guard lock(m_mutex);
    m_scripted[prefix + path].push_back(std::move(reply));
}

std::vector<FakeAccountService::Request> FakeAccountService::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeAccountService::count(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    return int(std::ranges::count(m_requests, prefix + path, &Request::path));
}

void FakeAccountService::release()
{
    ++m_releases;
}

void FakeAccountService::expireIssuedAccessTokens()
{
    const std::lock_guard lock(m_mutex);
    // Every number issued so far is ended; tokens from later logins or refreshes are numbered
    // above it and stay valid.
    m_expiredSessions = m_issuedSessions;
}

bool FakeAccountService::carriesExpiredToken(const Request& request) const
{
    // Only legal and account calls are checked; auth calls go on with any token.
    const std::string route = request.path.substr(prefix.size());
    if (!route.starts_with("legal/") && !route.starts_with("account/"))
        return false;
    const auto header = request.headers.find("authorization");
    const std::string bearer = "Bearer access-";
    if (header == request.headers.end() || !header->second.starts_with(bearer))
        return false;
    const std::string number = header->second.substr(bearer.size());
    if (number.empty() ||
        !std::ranges::all_of(number, [](unsigned char c) { return std::isdigit(c); }))
        return false;
    // For example, after three sessions and an expiry, "Bearer access-3" is refused, while
    // "access-4" from the next refresh is accepted.
    return std::stoi(number) <= m_expiredSessions;
}

FakeAccountService::Reply FakeAccountService::answer(const Request& request)
{
    const std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    // Checked before the scripts, so a refused call leaves its path's scripted replies for a later
    // call; the request is still recorded.
    if (carriesExpiredToken(request))
        return {401, R"({"error":{"code":"invalid_token","message":"Unauthorized."}})"};
    // Each path keeps its own queue, used oldest first.
    auto& queue = m_scripted[request.path];
    if (!queue.empty()) {
        Reply reply = std::move(queue.front());
        queue.pop_front();
        return reply;
    }
    return defaultReply(request.path);
}

FakeAccountService::Reply FakeAccountService::defaultReply(const std::string& path)
{
    const std::string route = path.substr(prefix.size());
    if (route == "auth/login" || route == "auth/refresh") {
        // Each login or refresh issues the next number and uses it in both tokens, so the first
        // login yields access-1 and refresh-1.
        const std::string n = std::to_string(++m_issuedSessions);
        return {200, R"({"accessToken":"access-)" + n + R"(","refreshToken":"refresh-)" + n +
                         R"(","accessTokenExpiresAt":"2030-01-01T00:00:00Z",)"
                         R"("user":{"id":"user-1","email":"a@b.c"},"account":{"id":"acc-1"},)"
                         R"("device":{"clientDeviceId":"device-1"}})"};
    }
    if (route == "auth/register" || route.starts_with("auth/email-verification"))
        return {200, R"({"status":"ok","email":"a@b.c"})"};
    if (route.starts_with("auth/password-reset"))
        return {200, R"({"status":"ok"})"};
    if (route == "legal/status") {
        return {200, R"({"termsVersion":"t","privacyVersion":"p","termsDocumentHash":"th",)"
                     R"("privacyDocumentHash":"ph","acceptanceTextHash":"ah","accepted":true,)"
                     R"("requiresAcceptance":false,"acceptedAt":null})"};
    }
    if (route == "legal/acceptance")
        return {200, R"({"status":"accepted","termsVersion":"t","privacyVersion":"p"})"};
    if (route == "account/deletion-requests")
        return {200, R"({"status":"queued","requestId":"r1","requestedAt":null,"dueAt":null})"};
    // Any other path gets an empty JSON object.
    return {200, "{}"};
}

} // namespace vellora::test
