#pragma once

#include "vellora_session.h"

#include "support/fake_account_service.h"
#include "support/fake_sync_service.h"

namespace vellora::e2e {

// The real program against the tests' fake sync and account services on this machine. Both
// answer on one address, as the real backend does: the sync service serves the sync calls and
// hands every other call below "/api/v1/" to the account service's replies (scripted or
// default). The program takes its sync addresses from there and keeps its secrets in memory.
// Script replies on `account()` and `sync()` before the program makes the calls.
class SyncServicesSession
{
public:
    explicit SyncServicesSession(SessionOptions options = {})
        : m_session(withServices(std::move(options), m_sync))
    {}

    test::FakeAccountService& account() { return m_account; }
    test::FakeSyncService& sync() { return m_sync; }
    VelloraSession& session() { return m_session; }
    const VelloraSession& session() const { return m_session; }

private:
    SessionOptions withServices(SessionOptions options, test::FakeSyncService& sync)
    {
        sync.setReplyHook([this](const test::FakeSyncService::Request& request,
                                 const std::function<test::FakeSyncService::Reply()>& serve) {
            if (request.rawPath.starts_with("/api/v1/sync/"))
                return serve();
            const test::FakeAccountService::Reply reply =
                m_account.answer({request.method, request.rawPath, request.headers, request.body});
            return test::FakeSyncService::Reply{
                .status = reply.status, .body = reply.body, .contentType = reply.contentType};
        });
        options.program = QStringLiteral(VELLORA_TEST_SERVICES_PROGRAM_PATH);
        options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PUSH_URL"),
                                         sync.pushUri().toString());
        options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PULL_URL"),
                                         sync.pullUri().toString());
        return options;
    }

    // Before the session: the services answer from the program's first call to its end.
    test::FakeAccountService m_account;
    test::FakeSyncService m_sync;
    VelloraSession m_session;
};

} // namespace vellora::e2e
