#pragma once

#include "vellora_session.h"

#include "support/fake_sync_service.h"
#include "support/signed_in_account_replies.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellora::e2e {

// The real program signed in to account "acc" against the tests' sync service on this machine.
// The service answers the account's refresh and legal calls; `onSyncRequest` may answer a sync
// request in its place (none: the service serves it).
class SyncedProgram
{
public:
    using SyncHook = std::function<std::optional<test::FakeSyncService::Reply>(
        const test::FakeSyncService::Request&)>;

    explicit SyncedProgram(SessionOptions options, SyncHook onSyncRequest = {})
        : m_onSyncRequest(std::move(onSyncRequest))
    {
        m_service.setReplyHook([this](const test::FakeSyncService::Request& request,
                                      const std::function<test::FakeSyncService::Reply()>& serve) {
            if (auto account = test::signedInAccountReply(request))
                return *account;
            if (m_onSyncRequest)
                if (auto replaced = m_onSyncRequest(request))
                    return *replaced;
            return serve();
        });
        options.program = QStringLiteral(VELLORA_TEST_SERVICES_PROGRAM_PATH);
        options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PUSH_URL"),
                                         m_service.pushUri().toString());
        options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PULL_URL"),
                                         m_service.pullUri().toString());
        options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SIGNED_IN_ACCOUNT"),
                                         QStringLiteral("acc"));
        m_session = std::make_unique<VelloraSession>(options);
    }

    VelloraSession& session() { return *m_session; }
    test::FakeSyncService& service() { return m_service; }

private:
    // Before the session: the program talks to it until the session ends the program.
    test::FakeSyncService m_service;
    SyncHook m_onSyncRequest;
    std::unique_ptr<VelloraSession> m_session;
};

} // namespace vellora::e2e
