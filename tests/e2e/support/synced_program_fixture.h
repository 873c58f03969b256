#pragma once

#include "vellora_session.h"

#include "support/fake_sync_service.h"
#include "support/signed_in_account_replies.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellora::e2e {

// `options` with the program that talks to `service`, started signed in to account "acc" as the
// device `deviceId`.
inline SessionOptions signedInTo(const test::FakeSyncService& service, SessionOptions options,
                                 const QString& deviceId = QStringLiteral("dev-1"))
{
    options.program = QStringLiteral(VELLORA_TEST_SERVICES_PROGRAM_PATH);
    options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PUSH_URL"),
                                     service.pushUri().toString());
    options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SYNC_PULL_URL"),
                                     service.pullUri().toString());
    options.environment.emplace_back(QStringLiteral("VELLORA_TEST_SIGNED_IN_ACCOUNT"),
                                     QStringLiteral("acc"));
    options.environment.emplace_back(QStringLiteral("VELLORA_TEST_DEVICE_ID"), deviceId);
    return options;
}

// The real program signed in to account "acc" against the tests' sync service on this machine.
// The service answers the account's refresh and legal calls; `onSyncRequest` may answer any
// request in its place, those calls too (none: the service serves it).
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
            if (m_onSyncRequest)
                if (auto replaced = m_onSyncRequest(request))
                    return *replaced;
            if (auto account = test::signedInAccountReply(request))
                return *account;
            return serve();
        });
        m_session = std::make_unique<VelloraSession>(signedInTo(m_service, std::move(options)));
    }

    VelloraSession& session() { return *m_session; }
    test::FakeSyncService& service() { return m_service; }

private:
    // Before the session: the program talks to it until the session ends the program.
    test::FakeSyncService m_service;
    SyncHook m_onSyncRequest;
    std::unique_ptr<VelloraSession> m_session;
};

// Two devices of account "acc", each the real program on a desktop of its own with its own
// library, syncing through one service: "dev-a" and "dev-b". `onRequest` decides each reply as
// the service's reply hook does; its `serve` answers the account's calls, and serves the rest.
class TwoSyncedDevices
{
public:
    explicit TwoSyncedDevices(test::FakeSyncService::ReplyHook onRequest = {},
                              SessionOptions a = {}, SessionOptions b = {})
        : m_onRequest(std::move(onRequest))
    {
        m_service.setReplyHook([this](const test::FakeSyncService::Request& request,
                                      const std::function<test::FakeSyncService::Reply()>& serve) {
            const std::function<test::FakeSyncService::Reply()> served = [&] {
                if (auto account = test::signedInAccountReply(request))
                    return *account;
                return serve();
            };
            return m_onRequest ? m_onRequest(request, served) : served();
        });
        m_a = std::make_unique<VelloraSession>(
            signedInTo(m_service, std::move(a), QStringLiteral("dev-a")));
        m_b = std::make_unique<VelloraSession>(
            signedInTo(m_service, std::move(b), QStringLiteral("dev-b")));
    }

    VelloraSession& a() { return *m_a; }
    VelloraSession& b() { return *m_b; }
    test::FakeSyncService& service() { return m_service; }

private:
    test::FakeSyncService m_service;
    test::FakeSyncService::ReplyHook m_onRequest;
    std::unique_ptr<VelloraSession> m_a;
    std::unique_ptr<VelloraSession> m_b;
};

} // namespace vellora::e2e
