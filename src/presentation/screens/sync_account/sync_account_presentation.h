#pragma once

#include "application/services/auth_session_manager.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/sync_orchestration/sync_orchestrator_types.h"
#include "core/utils/iso8601_time.h"
#include "presentation/screens/sync_account/sync_account_validation.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

// What the sync account screen derives from the session, the binding and its own state: the
// primary panel, the hero, the cards' lines and the texts that follow a post-auth sync. Pure, so
// the screen and its controller only feed them.
namespace sync_account_presentation {

enum class Panel
{
    authUnavailable,
    resetRequest,
    resetConfirm,
    verification,
    deviceSessionRefresh,
    signIn,
    registration,
    sessionActions,
};

struct PanelInputs
{
    bool hasAuthApiClient = true;
    bool hasSession = false;
    bool requiresDeviceSessionRefresh = false;
    bool isPasswordResetRequestOpen = false;
    std::optional<QString> passwordResetEmail{};
    std::optional<QString> pendingVerificationEmail{};
    SyncAccountFormMode mode = SyncAccountFormMode::login;
};

struct PanelContent
{
    Panel panel;
    QString title;
    QString subtitle;
    QString icon; // a Material icon name
};

PanelContent panelFor(const PanelInputs& inputs);

// Side by side from this page-body width on, stacked below it.
inline constexpr double sideBySideMinimumWidth = 920.0;
bool columnsSideBySide(double pageBodyWidth);

struct HeroInputs
{
    bool hasAuthApiClient = true;
    AuthSessionStatus status = AuthSessionStatus::signedOut;
    AuthSessionPersistenceStatus persistence = AuthSessionPersistenceStatus::available;
    LibrarySyncCompatibility compatibility = LibrarySyncCompatibility::signedOut;
    bool requiresDeviceSessionRefresh = false;
    bool hasSession = false;
    SyncAccountFormMode mode = SyncAccountFormMode::login;
};

struct HeroContent
{
    QString title;
    QString description;
    QString pillLabel;
    QString pillIcon;
};

HeroContent heroFor(const HeroInputs& inputs);
// Changes exactly when the hero's texts may change: "authenticated-available-true-matching-login".
QString heroKey(const HeroInputs& inputs);

// The session as the status card and the fact lines read it.
struct SessionFacts
{
    AuthSessionStatus status = AuthSessionStatus::signedOut;
    AuthSessionPersistenceStatus persistence = AuthSessionPersistenceStatus::available;
    bool hasSession = false;
    std::optional<QString> userEmail{};
    std::optional<QString> displayName{};
    std::optional<QString> accountName{};
    std::optional<QString> accountId{};
    std::optional<QString> deviceRecordId{};
    std::optional<UtcTime> accessTokenExpiresAt{};
    std::optional<UtcTime> refreshTokenExpiresAt{};
};

SessionFacts sessionFactsOf(const AuthSessionManager& session);

QStringList statusLines(const SessionFacts& session);

struct BindingFacts
{
    LibrarySyncCompatibility compatibility = LibrarySyncCompatibility::loading;
    std::optional<LibrarySyncBinding> binding{};
    qsizetype historicalAccountCount = 0;
};

BindingFacts bindingFactsOf(const LibrarySyncBindingController& binding);

QStringList bindingFactLines(const BindingFacts& binding, const SessionFacts& session,
                             bool includeCurrentSessionStatus = false);
QString bindingStatusLabel(LibrarySyncCompatibility compatibility, bool hasBinding);
QString bindingDetailSentence(LibrarySyncCompatibility compatibility, bool hasBinding);
// The hint above "Review safe options"; none where the card offers no review.
std::optional<QString> bindingReviewHint(LibrarySyncCompatibility compatibility);

// What the binding resolution sheet says about the library and the account.
struct ResolutionSummary
{
    QString title;
    QString text;
};
ResolutionSummary resolutionSummaryFor(LibrarySyncCompatibility compatibility, bool hasBinding);

// "2026-05-01 10:00:00.000Z".
QString expiryText(UtcTime time);
// The bind time in local time, "2026-05-01 12:00:00.000".
QString boundAtText(qint64 boundAtMs);

enum class ToastTone
{
    info,
    success,
    error,
};

struct Notice
{
    QString text;
    ToastTone tone = ToastTone::info;
    int durationMs = 5000;
};

// What the sign-in says about its first sync, and whether the sign-in goes on to its success
// text. A failed run's text is the caller's, which logs the error.
struct PostAuthOutcome
{
    std::optional<Notice> notice;
    bool proceed = true;
};

PostAuthOutcome postAuthOutcomeFor(SyncOrchestratorResultDisposition disposition);
std::optional<QString>
postAuthSuccessMessage(const std::optional<SyncOrchestratorResultDisposition>& disposition);
QString postLoginSuccessMessage(AuthSessionPersistenceStatus persistence);

// The screen's tests of an account failure, each false for anything but an `AuthApiException`.
bool shouldRecoverFromVerificationEmailDeliveryFailure(const std::exception_ptr& error,
                                                       SyncAccountFormMode mode);
bool shouldResetToLogin(const std::exception_ptr& error, SyncAccountFormMode mode);
bool shouldOpenVerification(const std::exception_ptr& error, SyncAccountFormMode mode);

// When the next verification code may be asked for after a refused resend; none leaves the
// wait as it was.
std::optional<qint64> verificationResendCooldownEndsAtForError(const std::exception_ptr& error,
                                                               qint64 nowMs);
// After a reset code was sent: the service's wait when above 0, else 60 s.
qint64 passwordResetCooldownEndsAtFor(const std::optional<qint64>& retryAfterSeconds, qint64 nowMs);
inline constexpr qint64 defaultCooldownMs = 60'000;

} // namespace sync_account_presentation

class AppLogger;

// The text of a failed account action: the service's own message, or a generic one after
// logging what went wrong.
QString syncAccountActionErrorMessage(const std::exception_ptr& error, AppLogger& logger);
// Logs the failure of the sync that follows a sign-in and says so.
QString postAuthSyncErrorMessage(const std::exception_ptr& error, AppLogger& logger);
// `syncAccountActionErrorMessage`, with the screen's own texts for the failures it recovers from.
QString syncAccountErrorMessage(const std::exception_ptr& error, SyncAccountFormMode mode,
                                AppLogger& logger);

} // namespace vellora
