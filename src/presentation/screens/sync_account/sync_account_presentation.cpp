/*
 * Pure functions that turn snapshots of the auth session, the library binding and the form's own
 * state into the sync account screen's texts, panels and decisions. `sessionFactsOf` and
 * `bindingFactsOf` copy what the managers report into plain structs. `panelFor`, `heroFor`,
 * `statusLines` and `bindingFactLines` then read only those structs or the input structs, so their
 * results depend on nothing but their arguments. The error helpers unpack an `std::exception_ptr`
 * into an optional `AuthApiException` and compare its code with fixed strings. The cooldown
 * helpers return absolute end times in milliseconds from the caller's `nowMs`.
 */
#include "presentation/screens/sync_account/sync_account_presentation.h"

#include "core/logging/app_logger.h"
#include "core/utils/captured_failure.h"
#include "core/utils/masked_email.h"
#include "infrastructure/network/auth_api_errors.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace vellora {
namespace sync_account_presentation {
namespace {

// A value counts as given only when it is present and not all whitespace, so an empty or blank
// value (such as "   ") adds no line and picks no panel.
bool hasGivenText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// The exception when `error` holds an account service failure.
std::optional<AuthApiException> authApiException(const std::exception_ptr& error)
{
    // A null pointer is answered without rethrowing, because `std::rethrow_exception` on a null
    // `exception_ptr` is undefined.
    if (!error)
        return std::nullopt;
    // Rethrowing and catching by type is the only way to look inside an `exception_ptr`. Any type
    // other than `AuthApiException` maps to none, and callers then treat the failure as one that
    // did not come from the service.
    try {
        std::rethrow_exception(error);
    } catch (const AuthApiException& exception) {
        return exception;
    } catch (...) {
        return std::nullopt;
    }
}

// False when there is no exception, when it carries no code, or when the list is empty. Otherwise
// it is true if the code equals any listed code.
bool hasCode(const std::optional<AuthApiException>& exception,
             std::initializer_list<QLatin1StringView> codes)
{
    if (!exception || !exception->code())
        return false;
    return std::any_of(codes.begin(), codes.end(),
                       [&](QLatin1StringView code) { return *exception->code() == code; });
}

// The last enumerator breaks out of the switch instead of returning. Any value the switch does not
// match, including an out-of-range one, therefore also gets "authenticated". `persistenceName` and
// `compatibilityName` follow the same pattern and feed `heroKey`.
QString statusName(AuthSessionStatus status)
{
    switch (status) {
    case AuthSessionStatus::restoring:
        return u"restoring"_s;
    case AuthSessionStatus::signedOut:
        return u"signedOut"_s;
    case AuthSessionStatus::authenticated:
        break;
    }
    return u"authenticated"_s;
}

QString persistenceName(AuthSessionPersistenceStatus persistence)
{
    switch (persistence) {
    case AuthSessionPersistenceStatus::available:
        return u"available"_s;
    case AuthSessionPersistenceStatus::temporary:
        return u"temporary"_s;
    case AuthSessionPersistenceStatus::unavailable:
        break;
    }
    return u"unavailable"_s;
}

QString compatibilityName(LibrarySyncCompatibility compatibility)
{
    switch (compatibility) {
    case LibrarySyncCompatibility::loading:
        return u"loading"_s;
    case LibrarySyncCompatibility::legacyConflict:
        return u"legacyConflict"_s;
    case LibrarySyncCompatibility::signedOut:
        return u"signedOut"_s;
    case LibrarySyncCompatibility::unboundWillBind:
        return u"unboundWillBind"_s;
    case LibrarySyncCompatibility::matching:
        return u"matching"_s;
    case LibrarySyncCompatibility::mismatch:
        break;
    }
    return u"mismatch"_s;
}

} // namespace

// The rules are checked in order and the first that matches wins, so the order is the priority.
// For example, with a session that needs a device refresh and no reset or verification email, the
// session-actions rule is skipped and the result is `deviceSessionRefresh`. A pending reset or
// verification email still takes precedence over that refresh.
PanelContent panelFor(const PanelInputs& inputs)
{
    if (!inputs.hasAuthApiClient)
        return {Panel::authUnavailable, u"Sync auth unavailable"_s,
                u"Auth uses the same backend base URLs as sync. Once push or pull is configured, "
                u"this form becomes active immediately."_s,
                u"cloud_off"_s};
    // A session that needs a refresh does not count as ready here, so it falls through to the
    // reset, verification and refresh checks below.
    if (inputs.hasSession && !inputs.requiresDeviceSessionRefresh)
        return {Panel::sessionActions, u"Session actions"_s,
                u"The current account is ready for authenticated push and pull on this device."_s,
                u"lock_open"_s};
    // An open reset request is checked before a stored reset email, so reopening the request form
    // wins over the confirm stage.
    if (inputs.isPasswordResetRequestOpen)
        return {Panel::resetRequest, u"Reset your password"_s,
                u"Enter your account email. If the account can reset its password, Vellora will "
                u"email a reset code."_s,
                u"lock_reset"_s};
    if (hasGivenText(inputs.passwordResetEmail))
        return {Panel::resetConfirm, u"Choose a new password"_s,
                u"Enter the reset code from your email and choose a new password. After it "
                u"succeeds, log in normally."_s,
                u"lock_reset"_s};
    if (hasGivenText(inputs.pendingVerificationEmail))
        return {Panel::verification, u"Verify your email"_s,
                u"Enter the code sent to your email. After verification, log in with the same "
                u"email and password."_s,
                u"mark_email_read"_s};
    if (inputs.requiresDeviceSessionRefresh)
        return {Panel::deviceSessionRefresh, u"Refresh this device’s session"_s,
                u"Your account is still local to this app, but the sync server needs a fresh "
                u"sign-in for this device."_s,
                u"lock_reset"_s};
    // Only registration mode is tested; every other mode falls through to sign-in.
    if (inputs.mode == SyncAccountFormMode::registration)
        return {Panel::registration, u"Create a sync account"_s,
                u"Create an account for this installation without changing the rest of your "
                u"local-first workflow."_s,
                u"person_add"_s};
    return {Panel::signIn, u"Sign in to this device"_s,
            u"Use the same account you already trust so sync can authenticate quietly in the "
            u"background."_s,
            u"person"_s};
}

// The boundary itself is side by side: 920.0 gives true and 919.5 gives false.
bool columnsSideBySide(double pageBodyWidth)
{
    return pageBodyWidth >= sideBySideMinimumWidth;
}

// The checks run in priority order: no auth client, then a restoring session, then the guarded
// binding states, then refresh and persistence, then the signed-out forms. A mismatch or legacy
// conflict therefore shows its hero even when the device also needs a session refresh.
HeroContent heroFor(const HeroInputs& inputs)
{
    if (!inputs.hasAuthApiClient)
        return {u"Sync account"_s,
                u"This workspace is ready for account-based sync, but the backend URLs still need "
                u"to be configured first. Your local Vellora remains fully usable in the "
                u"meantime."_s,
                u"Auth unavailable"_s, u"portable_wifi_off"_s};
    if (inputs.status == AuthSessionStatus::restoring)
        return {u"Restoring your sync session"_s,
                u"Vellora is bringing back your saved sync session locally. The app stays usable "
                u"while that happens, and sync can pick up once the session is ready."_s,
                u"Restoring"_s, u"history_toggle_off"_s};
    // `loading`, `signedOut` and `matching` reach the default case and fall through to the
    // session-based heroes below.
    switch (inputs.compatibility) {
    case LibrarySyncCompatibility::legacyConflict:
        return {u"This library needs sync attention"_s,
                u"Vellora found conflicting sync-account history inside this local library. Sync "
                u"is disabled for safety until you return to the correct library/account or "
                u"resolve it in a later step."_s,
                u"Guarded"_s, u"shield"_s};
    case LibrarySyncCompatibility::mismatch:
        return {u"This library belongs to another sync account"_s,
                u"The current signed-in account does not match the account already bound to this "
                u"local library. Cloud sync is paused so Vellora cannot mix account-owned local "
                u"data, but local work remains available."_s,
                u"Mismatch"_s, u"sync_disabled"_s};
    case LibrarySyncCompatibility::unboundWillBind:
        return {u"Ready to link this library"_s,
                u"This local library is not bound yet. Vellora links it to the authenticated "
                u"account automatically before the workspace continues."_s,
                u"Will link"_s, u"link"_s};
    default:
        break;
    }
    if (inputs.requiresDeviceSessionRefresh)
        return {u"Refresh this device’s session"_s,
                u"The server rejected this device’s sync context. Sign in again so Vellora can "
                u"issue a fresh session for this device, then the pending sync can continue."_s,
                u"Refresh session"_s, u"lock_reset"_s};
    // A temporary session shows this hero before the "You are connected" one.
    if (inputs.persistence == AuthSessionPersistenceStatus::temporary)
        return {u"Signed in for this session"_s,
                u"Vellora cannot access secure storage, so this sign-in is temporary. Until secure "
                u"storage is fixed, Vellora may ask you to log in again next time."_s,
                u"Session only"_s, u"lock_clock"_s};
    // Registration mode picks the "Create your sync home" hero only when there is no session. With
    // a session, the mode is ignored here.
    if (!inputs.hasSession && inputs.mode == SyncAccountFormMode::registration)
        return {u"Create your sync home"_s,
                u"Set up an account for this device with the same look and feel as the rest of "
                u"your workspace. After that, sync can authenticate quietly behind the scenes."_s,
                u"Register"_s, u"person_add"_s};
    if (!inputs.hasSession)
        return {u"Welcome back"_s,
                u"Sign in to reconnect sync without changing how Vellora feels. Your drafts, "
                u"autosave, and local-first workflow stay exactly where you expect them."_s,
                u"Log in"_s, u"login"_s};
    return {u"You are connected"_s,
            u"This device already has an authenticated sync session. Push and pull can use it "
            u"automatically while your editing flow stays local-first and familiar."_s,
            u"Signed in"_s, u"verified_user"_s};
}

// Joins five parts with '-'. For example, restoring, temporary, no client, loading and
// registration mode give "restoring-temporary-false-loading-register". Any mode other than login
// is written as "register". The refresh flag and `hasSession` are not part of the key.
QString heroKey(const HeroInputs& inputs)
{
    return QStringList{statusName(inputs.status), persistenceName(inputs.persistence),
                       inputs.hasAuthApiClient ? u"true"_s : u"false"_s,
                       compatibilityName(inputs.compatibility),
                       inputs.mode == SyncAccountFormMode::login ? u"login"_s : u"register"_s}
        .join(u'-');
}

// The status, persistence, account name and account id always come from the manager. The user,
// device and token fields are filled only when a runtime session exists, and otherwise stay none.
SessionFacts sessionFactsOf(const AuthSessionManager& session)
{
    SessionFacts facts{.status = session.status(),
                       .persistence = session.persistenceStatus(),
                       .hasSession = session.session().has_value(),
                       .accountName = session.accountName(),
                       .accountId = session.accountId()};
    if (const auto& runtime = session.session()) {
        facts.userEmail = runtime->userEmail();
        facts.displayName = runtime->displayName();
        facts.deviceRecordId = runtime->deviceRecordId();
        facts.accessTokenExpiresAt = runtime->accessTokenExpiresAt;
        facts.refreshTokenExpiresAt = runtime->refreshTokenExpiresAt;
    }
    return facts;
}

// The lines are built in a fixed order: status, storage, the given text facts, then the expiries.
// "available" storage adds no line. For example, authenticated with temporary storage and the
// email "a@b" gives "Status: authenticated", "Secure storage: session only" and "Email: a@b".
QStringList statusLines(const SessionFacts& session)
{
    QStringList lines;
    switch (session.status) {
    case AuthSessionStatus::authenticated:
        lines << u"Status: authenticated"_s;
        break;
    case AuthSessionStatus::signedOut:
        lines << u"Status: signed out"_s;
        break;
    case AuthSessionStatus::restoring:
        lines << u"Status: restoring local session"_s;
        break;
    }
    if (session.persistence == AuthSessionPersistenceStatus::unavailable)
        lines << u"Secure storage: unavailable"_s;
    else if (session.persistence == AuthSessionPersistenceStatus::temporary)
        lines << u"Secure storage: session only"_s;
    // Skips values that are absent or blank, so an empty display name adds no "Display name: "
    // line.
    const auto addGiven = [&](const QString& label, const std::optional<QString>& value) {
        if (hasGivenText(value))
            lines << label + *value;
    };
    addGiven(u"Email: "_s, session.userEmail);
    addGiven(u"Display name: "_s, session.displayName);
    addGiven(u"Account: "_s, session.accountName);
    addGiven(u"Device record id: "_s, session.deviceRecordId);
    // Each expiry is added only when present, in the format `expiryText` produces.
    if (session.accessTokenExpiresAt)
        lines << u"Access token expiry: "_s + expiryText(*session.accessTokenExpiresAt);
    if (session.refreshTokenExpiresAt)
        lines << u"Refresh token expiry: "_s + expiryText(*session.refreshTokenExpiresAt);
    return lines;
}

// Only the number of historical account ids is kept, not the ids themselves.
BindingFacts bindingFactsOf(const LibrarySyncBindingController& binding)
{
    return {binding.compatibilityForCurrentSession(), binding.binding(),
            binding.historicalAccountIds().size()};
}

// Reads the binding and the session snapshot together. The current-session status line is added
// only when `includeCurrentSessionStatus` is true, while the current-session email line is always
// considered.
QStringList bindingFactLines(const BindingFacts& binding, const SessionFacts& session,
                             bool includeCurrentSessionStatus)
{
    QStringList lines{u"Binding status: "_s +
                      bindingStatusLabel(binding.compatibility, binding.binding.has_value())};
    // When `maskedEmail` yields no text for the bound email but a binding exists, the card states
    // only that the library belongs to another account.
    if (const auto bound = maskedEmail(binding.binding ? binding.binding->userEmail : std::nullopt))
        lines << u"Bound email: "_s + *bound;
    else if (binding.binding)
        lines << u"This library belongs to another sync account."_s;
    if (binding.binding && hasGivenText(binding.binding->accountName))
        lines << u"Bound account name: "_s + *binding.binding->accountName;
    // Every binding gets a bind-time line, shown in local time by `boundAtText`.
    if (binding.binding)
        lines << u"Bound at: "_s + boundAtText(binding.binding->boundAt);
    if (includeCurrentSessionStatus)
        lines << (session.hasSession ? u"Current session: authenticated"_s
                                     : u"Current session: signed out"_s);
    // An account id with no email text gives the "another account" line. With neither, no line is
    // added.
    if (const auto current = maskedEmail(session.userEmail))
        lines << u"Current session email: "_s + *current;
    else if (hasGivenText(session.accountId))
        lines << u"Current session: signed in with another account."_s;
    // The count picks the noun: 1 gives "1 account detected" and 3 gives "3 accounts detected".
    // Zero adds no line.
    if (binding.historicalAccountCount > 0)
        lines << u"Historical sync account history: %1 %2 detected"_s.arg(
            QString::number(binding.historicalAccountCount),
            binding.historicalAccountCount == 1 ? u"account"_s : u"accounts"_s);
    return lines;
}

// Only `signedOut` depends on `hasBinding`. `legacyConflict` and any unmatched value both reach
// the final return.
QString bindingStatusLabel(LibrarySyncCompatibility compatibility, bool hasBinding)
{
    switch (compatibility) {
    case LibrarySyncCompatibility::loading:
        return u"checking local library"_s;
    case LibrarySyncCompatibility::signedOut:
        return hasBinding ? u"bound while signed out"_s : u"unbound and signed out"_s;
    case LibrarySyncCompatibility::unboundWillBind:
        return u"unbound, ready to link"_s;
    case LibrarySyncCompatibility::matching:
        return u"bound and matching"_s;
    case LibrarySyncCompatibility::mismatch:
        return u"account mismatch"_s;
    case LibrarySyncCompatibility::legacyConflict:
        break;
    }
    return u"guarded legacy conflict"_s;
}

// Same shape as `bindingStatusLabel`: `signedOut` is split by `hasBinding`, and the conflict text
// is the fall-through return.
QString bindingDetailSentence(LibrarySyncCompatibility compatibility, bool hasBinding)
{
    switch (compatibility) {
    case LibrarySyncCompatibility::loading:
        return u"Checking this local library for an explicit or historical sync-account binding."_s;
    case LibrarySyncCompatibility::signedOut:
        return hasBinding
                   ? u"Sync stays disabled until this device signs back into the matching account."_s
                   : u"Sign in to enable sync for this library."_s;
    case LibrarySyncCompatibility::unboundWillBind:
        return u"Vellora will prepare this local library for sync with the current signed-in "
               u"account."_s;
    case LibrarySyncCompatibility::matching:
        return u"This library and the current signed-in account are compatible for sync."_s;
    case LibrarySyncCompatibility::mismatch:
        return u"This local library is already bound to another sync account. Sync is disabled "
               u"for safety. Sign out or switch to the correct library/account."_s;
    case LibrarySyncCompatibility::legacyConflict:
        break;
    }
    return u"Vellora found conflicting historical sync-account state in this library. Sync is "
           u"disabled for safety until that library state is resolved in a later step."_s;
}

// A hint is returned only for `legacyConflict` and `mismatch`. The screen shows the review offer
// exactly when this is not none.
std::optional<QString> bindingReviewHint(LibrarySyncCompatibility compatibility)
{
    if (compatibility == LibrarySyncCompatibility::legacyConflict)
        return u"Review the local library history before choosing the correct account."_s;
    if (compatibility == LibrarySyncCompatibility::mismatch)
        return u"Review the account and library facts before choosing the correct combination."_s;
    return std::nullopt;
}

// Each guarded or signed-out case tells the user that no local data was touched. `signedOut` has
// two texts depending on whether a binding exists, and `unboundWillBind` uses the fall-through
// return.
ResolutionSummary resolutionSummaryFor(LibrarySyncCompatibility compatibility, bool hasBinding)
{
    switch (compatibility) {
    case LibrarySyncCompatibility::mismatch:
        return {u"This local library is already bound to another sync account"_s,
                u"Sync is disabled for safety so Vellora does not mix data from different "
                u"accounts. Choose the correct account first. No local data has been deleted or "
                u"changed."_s};
    case LibrarySyncCompatibility::legacyConflict:
        return {u"This local library contains conflicting sync-account history"_s,
                u"Vellora found mismatched historical account evidence in this library, so sync "
                u"is disabled for safety. Choose the correct account first. No local data has "
                u"been deleted or changed."_s};
    case LibrarySyncCompatibility::signedOut:
        if (hasBinding)
            return {u"This device is signed out, but the library binding is unchanged"_s,
                    u"The local library still belongs to its existing sync account. Sync stays "
                    u"disabled until this device signs into the matching account again. No local "
                    u"data has been deleted or changed."_s};
        return {u"You can keep using this library locally"_s,
                u"Sync is off because this device is signed out. You can continue working "
                u"locally and sign into the correct account later. No local data has been "
                u"deleted or changed."_s};
    case LibrarySyncCompatibility::loading:
        return {u"Checking this local library again"_s,
                u"Vellora is re-reading the library binding and historical account evidence. "
                u"Local data stays untouched while this status refresh runs."_s};
    case LibrarySyncCompatibility::matching:
        return {u"This library and account are compatible now"_s,
                u"Vellora no longer sees a guarded mismatch for this library/account "
                u"combination. No local data has been deleted or changed."_s};
    case LibrarySyncCompatibility::unboundWillBind:
        break;
    }
    return {u"This library is not bound yet"_s,
            u"The current signed-in account can bind this local library on the next sync pass. "
            u"No local data has been deleted or changed."_s};
}

// Replaces every 'T' in the ISO text with a space and keeps the rest as `formatIso8601Utc` writes
// it.
QString expiryText(UtcTime time)
{
    return formatIso8601Utc(time).replace(u'T', u' ');
}

// The stored milliseconds are read as UTC and then converted to the local zone. The `zzz` part
// keeps millisecond precision.
QString boundAtText(qint64 boundAtMs)
{
    return QDateTime::fromMSecsSinceEpoch(boundAtMs, Qt::UTC)
        .toLocalTime()
        .toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// Choice and recovery dispositions show an info notice but let the sign-in proceed to its success
// text. The blocked ones show a notice and stop it. Every other disposition shows nothing and
// proceeds.
PostAuthOutcome postAuthOutcomeFor(SyncOrchestratorResultDisposition disposition)
{
    using D = SyncOrchestratorResultDisposition;
    switch (disposition) {
    case D::needsSourceChoice:
        return {Notice{u"Sync needs your choice before cloud sync can continue."_s}, true};
    case D::needsSyncRecovery:
        return {Notice{u"Sync needs recovery before cloud sync can continue."_s}, true};
    case D::blockedLegal:
        return {Notice{u"Legal terms must be accepted before using sync."_s, ToastTone::error},
                false};
    case D::blockedAccountMismatch:
        return {Notice{u"This local library belongs to another sync account."_s, ToastTone::error},
                false};
    case D::blockedRestoreInProgress:
        // The restore notice stays for 10,000 ms, twice the `Notice` default of 5000.
        return {Notice{u"A cloud restore is still in progress. Try again shortly."_s,
                       ToastTone::info, 10'000},
                false};
    default:
        return {std::nullopt, true};
    }
}

// None when there is no disposition and for every disposition not listed, so the caller can skip a
// success toast. `synced` and `noOp` share one text.
std::optional<QString>
postAuthSuccessMessage(const std::optional<SyncOrchestratorResultDisposition>& disposition)
{
    using D = SyncOrchestratorResultDisposition;
    if (!disposition)
        return std::nullopt;
    switch (*disposition) {
    case D::promotedLocalLibrary:
        return u"Synced your local library."_s;
    case D::pulledCloudLibrary:
        return u"Pulled your cloud library."_s;
    case D::synced:
    case D::noOp:
        return u"Sync complete."_s;
    default:
        return std::nullopt;
    }
}

// Only `temporary` persistence gets the longer warning text; `available` and `unavailable` both
// give "Logged in.".
QString postLoginSuccessMessage(AuthSessionPersistenceStatus persistence)
{
    return persistence == AuthSessionPersistenceStatus::temporary
               ? u"Signed in for this session only. Until secure storage is fixed, Vellora may "
                 u"ask you to log in again next time."_s
               : u"Logged in."_s;
}

// True only in registration mode and only for the `verification_email_delivery_failed` code.
bool shouldRecoverFromVerificationEmailDeliveryFailure(const std::exception_ptr& error,
                                                       SyncAccountFormMode mode)
{
    return mode == SyncAccountFormMode::registration &&
           hasCode(authApiException(error), {"verification_email_delivery_failed"_L1});
}

// Only in registration mode: a session-persistence failure or an already registered email sends
// the form back to login.
bool shouldResetToLogin(const std::exception_ptr& error, SyncAccountFormMode mode)
{
    const auto exception = authApiException(error);
    return mode == SyncAccountFormMode::registration && exception &&
           (exception->isSessionPersistenceFailure() ||
            hasCode(exception, {"email_already_registered"_L1}));
}

// Only a login attempt can open verification, on either of the two codes.
bool shouldOpenVerification(const std::exception_ptr& error, SyncAccountFormMode mode)
{
    return mode == SyncAccountFormMode::login &&
           hasCode(authApiException(error), {"email_not_verified"_L1, "verification_required"_L1});
}

// The service's wait is converted from seconds to milliseconds. "Too soon" uses it when present
// and otherwise the 60,000 ms default. "Limit exceeded" sets a cooldown only when the service gave
// a wait. Example: `nowMs` 1,000,000 with a 30 s wait gives 1,030,000; "too soon" with no wait
// gives 1,060,000. Any other code returns none.
std::optional<qint64> verificationResendCooldownEndsAtForError(const std::exception_ptr& error,
                                                               qint64 nowMs)
{
    const auto exception = authApiException(error);
    const auto retryAfterMs = [&]() -> std::optional<qint64> {
        if (exception && exception->retryAfterSeconds())
            return *exception->retryAfterSeconds() * 1000;
        return std::nullopt;
    }();
    if (hasCode(exception, {"verification_resend_too_soon"_L1}))
        return nowMs + retryAfterMs.value_or(defaultCooldownMs);
    if (hasCode(exception, {"verification_resend_limit_exceeded"_L1}) && retryAfterMs)
        return nowMs + *retryAfterMs;
    return std::nullopt;
}

// A missing, zero or negative wait falls back to the default. For example, a wait of 0 with
// `nowMs` 5000 gives 65,000, and a wait of 2 gives 7000.
qint64 passwordResetCooldownEndsAtFor(const std::optional<qint64>& retryAfterSeconds, qint64 nowMs)
{
    if (retryAfterSeconds && *retryAfterSeconds > 0)
        return nowMs + *retryAfterSeconds * 1000;
    return nowMs + defaultCooldownMs;
}

} // namespace sync_account_presentation

// A service failure returns its own message and is not logged. Any other failure, including a null
// pointer, is logged under the auth category with the captured failure text and gets the generic
// text.
QString syncAccountActionErrorMessage(const std::exception_ptr& error, AppLogger& logger)
{
    if (const auto exception = sync_account_presentation::authApiException(error))
        return exception->message();
    logger.error(u"sync account action failed"_s, LogCategory::auth,
                 {{u"error"_s, CapturedFailure(error).text()}});
    return u"Unable to complete this account action. Please try again."_s;
}

// Always logs, even for a null pointer, in which case the entry has no error detail. The returned
// text is the same in every case.
QString postAuthSyncErrorMessage(const std::exception_ptr& error, AppLogger& logger)
{
    LogDetails details;
    if (error)
        details.emplace_back(u"error"_s, CapturedFailure(error).text());
    logger.error(u"post-auth sync failed"_s, LogCategory::sync, std::move(details));
    return u"Logged in, but sync could not finish. Please try syncing again."_s;
}

// Non-service failures go through `syncAccountActionErrorMessage`, which logs them. The
// delivery-failure check comes first. The switched-to-login text is given for a reset-to-login
// failure unless its code is `email_already_registered`, so an already registered email shows the
// service's own message. A persistence failure without a code also gets the switched text.
QString syncAccountErrorMessage(const std::exception_ptr& error, SyncAccountFormMode mode,
                                AppLogger& logger)
{
    namespace p = sync_account_presentation;
    const auto exception = p::authApiException(error);
    if (!exception)
        return syncAccountActionErrorMessage(error, logger);
    if (p::shouldRecoverFromVerificationEmailDeliveryFailure(error, mode))
        return u"We could not send the first verification email. Try resending the code."_s;
    if (p::shouldResetToLogin(error, mode) && exception->code() != u"email_already_registered"_s)
        return u"This device could not finish signing you in. We switched you to Log in so you "
               u"can try again."_s;
    return exception->message();
}

} // namespace vellora
