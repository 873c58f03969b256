#pragma once

#include "core/utils/captured_failure.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace vellora {

class AuthSessionManager;
class Clock;
class LocalLegalAcceptanceController;

enum class LegalCloudAccessDisposition
{
    allowed,
    acceptanceRequired,
    statusUnavailable,
};

// Whether the legal terms let cloud sync run, with the failure or refusal behind a "no".
struct LegalCloudAccessResult
{
    LegalCloudAccessDisposition disposition = LegalCloudAccessDisposition::allowed;
    std::optional<CapturedFailure> error{};

    bool operator==(const LegalCloudAccessResult&) const = default;
};

// What the sync engine asks of the legal terms before it works for the signed-in account.
class LegalCloudAccessGate
{
public:
    virtual ~LegalCloudAccessGate() = default;
    virtual QFuture<LegalCloudAccessResult> checkCloudAccess(bool forceRefresh) = 0;
    // The sync service refused a request until the signed-in account accepts the documents.
    virtual void markAcceptanceRequired(std::exception_ptr error) = 0;
};

// Lets cloud sync run for the signed-in account only while it has accepted the current legal
// documents on the server. Asks the server, replays an acceptance this device recorded for the
// account but could not send, trusts a positive answer for a day (per account, in memory only)
// and keeps a refusal the sync service reports until the same account is checked by force or
// accepts; another account is asked afresh.
//
// Checks are single flight: callers during one share its result. Apart from a failure to
// restore the session, nothing fails: failures become `statusUnavailable`, refused replays
// `acceptanceRequired`. Only a result that differs from the current one is published.
class LegalCloudAccessController final : public QObject, public LegalCloudAccessGate
{
    Q_OBJECT

public:
    static constexpr qint64 allowedLifetimeMs = 86'400'000;

    // The session, the local record and the clock must outlive the controller.
    LegalCloudAccessController(AuthSessionManager& session, LocalLegalAcceptanceController& local,
                               const Clock& clock, QObject* parent = nullptr);

    const LegalCloudAccessResult& result() const { return m_result; }

    // Without `forceRefresh` a fresh positive answer or a known refusal of the signed-in account
    // is answered at once.
    QFuture<LegalCloudAccessResult> checkCloudAccess(bool forceRefresh = false) override;
    // Sends the acceptance of the current documents the user has just given.
    QFuture<LegalCloudAccessResult> acceptCurrentLegalDocuments();
    void markAcceptanceRequired(std::exception_ptr error) override;

    // Checks that end later change nothing and notify nobody.
    void dispose();

signals:
    void changed();

private:
    using AccountId = std::optional<QString>;

    AccountId signedInAccountId() const;
    bool isAllowedCacheFresh() const;
    bool isRefusalOfSignedInAccount() const;
    QFuture<LegalCloudAccessResult> runCheck();
    QFuture<void> decideFromServer(const AccountId& account);
    QFuture<void> replayLocalAcceptance(const AccountId& account);
    void setAllowed(const AccountId& account);
    void refuse(const AccountId& account, std::optional<CapturedFailure> error);
    void failWith(std::exception_ptr error);
    void clearAllowedCache();
    void publish(LegalCloudAccessResult result);

    AuthSessionManager& m_session;
    LocalLegalAcceptanceController& m_local;
    const Clock& m_clock;

    LegalCloudAccessResult m_result;
    AccountId m_allowedAccountId;
    std::optional<qint64> m_allowedUntilMs;
    // The account a published refusal belongs to.
    AccountId m_refusedAccountId;
    std::optional<QFuture<LegalCloudAccessResult>> m_check;
    bool m_disposed = false;
};

} // namespace vellora
