/*
 * Holds the account screen's form state (mode, text fields, e-mail verification and password-reset
 * state, busy flags) and drives sign-in, registration, verification, password reset and sign-out
 * against the session, binding, orchestrator and access services. Each user action goes through
 * runAction, which sets a busy flag, runs a chain of Action::then steps and, on failure, calls
 * either the action's own handler or a generic error notice. State changes end with notify(),
 * which emits changed; session and binding changes are forwarded to the same signal so the view
 * rebuilds from panel(), heroInputs() and the fact getters. A step ends the chain quietly by
 * throwing ScreenLeft once m_attached is false or a finished future yields no value.
 */
#include "presentation/screens/sync_account/sync_account_screen_controller.h"

#include "application/services/library_access_controller.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/network/auth_api_errors.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/preferences/sync_device_id_provider.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace p = sync_account_presentation;
using Tone = p::ToastTone;

// Thrown into an action's chain when the screen was left during a wait: the action ends quietly.
struct ScreenLeft
{};

// Strips surrounding whitespace and gives nothing when only whitespace remains: "  a@b  " gives
// "a@b", while "   " gives nullopt.
std::optional<QString> trimmedGiven(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// An absent value and a whitespace-only value such as "  " both count as not given.
bool isGivenText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Tells auth-API failures apart from every other failure by rethrowing the stored error and
// catching it by type.
bool isAuthApiFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthApiException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// An empty pointer means there was no failure and gives false before anything is rethrown.
bool isAuthContextMismatch(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const SyncAuthContextMismatchException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

SyncAccountScreenController::SyncAccountScreenController(
    SyncAccountServices services, SyncAccountLegalAcceptance& legalAcceptance, const Clock& clock,
    AppLogger& logger, SyncAccountInitialMode initialMode, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_legalAcceptance(legalAcceptance)
    , m_clock(clock)
    , m_logger(logger)
    , m_initialMode(initialMode)
{
    // Every slot gets its own text controller here, because field() dereferences its slot without
    // a check.
    for (auto& field : m_fields)
        field = std::make_unique<TextEditingController>();
    // Only the registration initial mode opens in registration; every other initial mode,
    // including reviewLibraryBinding, opens in login.
    m_mode = initialMode == SyncAccountInitialMode::registration ? SyncAccountFormMode::registration
                                                                 : SyncAccountFormMode::login;
    // Prefills from the current session, falling back to an empty string when the session has no
    // value.
    field(Field::email).setText(m_services.session.userEmail().value_or(QString()));
    field(Field::displayName).setText(m_services.session.displayName().value_or(QString()));

    // Session and binding changes are re-emitted as this controller's changed signal, so the view
    // has one signal to rebuild on.
    connect(&m_services.session, &AuthSessionManager::changed, this,
            &SyncAccountScreenController::changed);
    connect(&m_services.binding, &LibrarySyncBindingController::changed, this,
            &SyncAccountScreenController::changed);

    // The device id is read asynchronously; a blank id leaves m_deviceId empty, and a failed read
    // returns before notify, so nothing is rebuilt for it.
    whenFinished(this, m_services.deviceIds.getDeviceId(), [this](QFuture<QString> read) {
        try {
            if (const auto id = resultOf(std::move(read)))
                m_deviceId = trimmedGiven(*id);
        } catch (...) {
            return; // the device card says "Unavailable"
        }
        notify();
    });
}

SyncAccountScreenController::~SyncAccountScreenController() = default;

// Indexes by the enum's numeric value, so every Field value must stay below the size of m_fields.
TextEditingController& SyncAccountScreenController::field(Field which) const
{
    return *m_fields[static_cast<std::size_t>(which)];
}

// Rebuilt from the live session and the local flow state on each call; nothing is cached between
// calls.
p::PanelContent SyncAccountScreenController::panel() const
{
    return p::panelFor({.hasAuthApiClient = m_services.session.hasAuthApiClient(),
                        .hasSession = m_services.session.session().has_value(),
                        .requiresDeviceSessionRefresh = m_requiresDeviceSessionRefresh,
                        .isPasswordResetRequestOpen = m_isPasswordResetRequestOpen,
                        .passwordResetEmail = m_passwordResetEmail,
                        .pendingVerificationEmail = m_pendingVerificationEmail,
                        .mode = m_mode});
}

p::HeroInputs SyncAccountScreenController::heroInputs() const
{
    const AuthSessionManager& session = m_services.session;
    return {.hasAuthApiClient = session.hasAuthApiClient(),
            .status = session.status(),
            .persistence = session.persistenceStatus(),
            .compatibility = m_services.binding.compatibilityForCurrentSession(),
            .requiresDeviceSessionRefresh = m_requiresDeviceSessionRefresh,
            .hasSession = session.session().has_value(),
            .mode = m_mode};
}

p::SessionFacts SyncAccountScreenController::sessionFacts() const
{
    return p::sessionFactsOf(m_services.session);
}

p::BindingFacts SyncAccountScreenController::bindingFacts() const
{
    return p::bindingFactsOf(m_services.binding);
}

// All local state changes go through this, so the view reacts to them exactly as it does to
// session or binding changes.
void SyncAccountScreenController::notify()
{
    emit changed();
}

// Notices go out as a signal; this controller never shows them itself.
void SyncAccountScreenController::showNotice(const QString& text, Tone tone, int durationMs)
{
    emit noticeShown(p::Notice{text, tone, durationMs});
}

void SyncAccountScreenController::showError(const QString& text)
{
    showNotice(text, Tone::error);
}

// Cooldowns are stored as absolute clock times: with nowMs() at 1000 and a duration of 60000 the
// result is 61000.
qint64 SyncAccountScreenController::cooldownFromNow(qint64 durationMs) const
{
    return m_clock.nowMs() + durationMs;
}

// Leaves m_passwordResetCooldownEndsAt as it is, so a reset cooldown outlives closing the reset
// flow.
void SyncAccountScreenController::clearPasswordResetState()
{
    m_isPasswordResetRequestOpen = false;
    m_passwordResetEmail.reset();
    field(Field::resetCode).clear();
    field(Field::newPassword).clear();
    field(Field::confirmPassword).clear();
}

void SyncAccountScreenController::clearVerification()
{
    m_pendingVerificationEmail.reset();
    m_verificationResendCooldownEndsAt.reset();
}

// Switching mode drops verification, device refresh and password-reset state, so the new mode
// starts without a leftover panel; e-mail, password and display name are kept.
void SyncAccountScreenController::changeMode(SyncAccountFormMode mode)
{
    m_mode = mode;
    clearVerification();
    field(Field::verificationCode).clear();
    m_requiresDeviceSessionRefresh = false;
    clearPasswordResetState();
    notify();
}

// Closes any verification flow and any earlier reset before opening the request form, so only the
// reset request is open.
void SyncAccountScreenController::openPasswordResetRequest()
{
    field(Field::password).clear();
    field(Field::verificationCode).clear();
    m_mode = SyncAccountFormMode::login;
    clearVerification();
    clearPasswordResetState();
    m_isPasswordResetRequestOpen = true;
    notify();
}

// Keeps the e-mail but drops the password and code typed so far.
void SyncAccountScreenController::backToLoginFromVerification()
{
    field(Field::password).clear();
    field(Field::verificationCode).clear();
    m_mode = SyncAccountFormMode::login;
    clearVerification();
    notify();
}

// Leaves verification state alone; only the reset flow is closed.
void SyncAccountScreenController::backToLoginFromPasswordReset()
{
    field(Field::password).clear();
    m_mode = SyncAccountFormMode::login;
    clearPasswordResetState();
    notify();
}

// Clears every other flow first, so the refresh panel is the only one shown.
void SyncAccountScreenController::showDeviceSessionRefresh()
{
    field(Field::password).clear();
    m_mode = SyncAccountFormMode::login;
    m_requiresDeviceSessionRefresh = true;
    clearVerification();
    field(Field::verificationCode).clear();
    clearPasswordResetState();
    // Refills the e-mail from the session, trimmed, only when the session holds a non-blank one.
    if (const auto email = m_services.session.userEmail(); isGivenText(email))
        field(Field::email).setText(email->trimmed());
    // The state change is announced before the error, so the panel switches before the notice
    // appears.
    notify();
    showError(u"This device’s sync session needs to be refreshed before sync can continue."_s);
}

// A step of an action's chain: once `future` has finished, stops quietly when the screen was left
// and otherwise hands its value (or rethrows its failure) to `next`.
class SyncAccountScreenController::Action
{
public:
    template<typename T, typename Next>
    static auto then(SyncAccountScreenController* screen, const QFuture<T>& future, Next next)
    {
        return continueOn(screen, future,
                          [screen, next = std::move(next)](QFuture<T> done) mutable {
                              // Checked before the result is read, so once the screen has been
                              // left, next never runs even when the future failed.
                              if (!screen->m_attached)
                                  throw ScreenLeft{};
                              if constexpr (std::is_void_v<T>) {
                                  // On a finished void future this rethrows its failure, which
                                  // carries the failure on down the chain.
                                  done.waitForFinished();
                                  return next();
                              } else {
                                  // A finished future that yields no value ends the chain quietly,
                                  // just like a left screen.
                                  std::optional<T> value = resultOf(std::move(done));
                                  if (!value)
                                      throw ScreenLeft{};
                                  return next(std::move(*value));
                              }
                          });
    }
};

QFuture<void>
SyncAccountScreenController::runAction(bool& busy, const std::function<QFuture<void>()>& body,
                                       std::function<void(std::exception_ptr)> onFailure)
{
    // The flag is set and announced before the body starts, so the view can lock its controls
    // right away.
    busy = true;
    notify();
    QFuture<void> running;
    try {
        // A body that throws synchronously becomes a failed future and takes the same failure path
        // as an asynchronous one.
        running = body();
    } catch (...) {
        running = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The returned future finishes only after failure handling and the busy reset are done, and
    // never carries the failure itself, so a caller awaiting it sees the final state.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    whenFinished(this, running,
                 [this, &busy, done, onFailure = std::move(onFailure)](QFuture<void> finished) {
                     try {
                         finished.waitForFinished();
                     } catch (const ScreenLeft&) {
                     } catch (...) {
                         // Once the screen has been left, failures are dropped without any notice.
                         if (m_attached) {
                             if (onFailure)
                                 onFailure(std::current_exception());
                             else
                                 showError(syncAccountActionErrorMessage(std::current_exception(),
                                                                         m_logger));
                         }
                     }
                     // A step may already have cleared the flag (sign-in and registration do);
                     // then no second notify is sent.
                     if (m_attached && busy) {
                         busy = false;
                         notify();
                     }
                     done->finish();
                 });
    return done->future();
}

QFuture<void> SyncAccountScreenController::submit()
{
    // A second submit while one is running does nothing.
    if (m_isSubmitting)
        return QtFuture::makeReadyFuture();
    // The mode is captured up front so that failure handling uses the mode of this attempt even if
    // the user switches mode meanwhile.
    const SyncAccountFormMode mode = m_mode;
    return runAction(
        m_isSubmitting,
        [this, mode] {
            return mode == SyncAccountFormMode::login ? submitLogin() : submitRegistration();
        },
        [this, mode](const std::exception_ptr& error) { handleSubmitFailure(error, mode); });
}

// Runs sign-in, then the legal check, then the post-auth sync, then the access recheck, each step
// waiting on the one before.
QFuture<void> SyncAccountScreenController::submitLogin()
{
    AuthSessionManager& session = m_services.session;
    const auto loggedIn = session.login(field(Field::email).text(), field(Field::password).text());
    const auto accepted = Action::then(this, loggedIn, [this](const AuthRuntimeSession&) {
        field(Field::password).clear();
        // The form unlocks as soon as sign-in succeeds, while the legal and sync steps go on;
        // runAction then skips its own reset.
        m_isSubmitting = false;
        notify();
        return ensureCurrentLegalAcceptance();
    });
    // goOn is false when the legal terms were declined, which skips the success notice and the
    // sync.
    const auto synced = Action::then(this, accepted, [this](bool goOn) -> QFuture<bool> {
        if (!goOn)
            return QtFuture::makeReadyFuture(false);
        // A session that is only kept temporarily gets an info notice instead of a success notice.
        showNotice(p::postLoginSuccessMessage(m_services.session.persistenceStatus()),
                   m_services.session.persistenceStatus() == AuthSessionPersistenceStatus::temporary
                       ? Tone::info
                       : Tone::success);
        return handlePostAuthSyncOrchestration();
    });
    // By the time synced finishes, accepted has finished too, so reading its result does not
    // block.
    return Action::then(this, synced, [this, accepted](bool proceed) -> QFuture<void> {
        // Declined legal terms end the sign-in before the access check.
        if (!accepted.result())
            return QtFuture::makeReadyFuture();
        // The access service is optional; without it the recheck counts as done at once.
        QFuture<void> recheck =
            m_services.access ? m_services.access->recheck() : QtFuture::makeReadyFuture();
        return Action::then(this, recheck, [this, proceed] {
            // proceed is false when the sync step said stop, which leaves the final success notice
            // out.
            if (!proceed)
                return;
            if (const auto text = p::postAuthSuccessMessage(m_lastPostAuthSyncDisposition))
                showNotice(*text, Tone::success);
        });
    });
}

// Resolves true when no acceptance is needed or the user accepts and the server records it;
// resolves false after a decline, once the session has been logged out.
QFuture<bool> SyncAccountScreenController::ensureCurrentLegalAcceptance()
{
    AuthSessionManager& session = m_services.session;
    return Action::then(
        this, session.legalStatus(),
        [this, &session](const LegalDocumentStatusPayload& status) -> QFuture<bool> {
            if (!status.requiresAcceptance)
                return QtFuture::makeReadyFuture(true);
            return Action::then(
                this, m_legalAcceptance.ensureAccepted(u"legalGate"_s),
                [this, &session](bool accepted) -> QFuture<bool> {
                    if (accepted)
                        return Action::then(this, session.acceptCurrentLegalDocuments(),
                                            [this](const LegalAcceptanceResponsePayload&) {
                                                // Marked as sent only after the server acknowledged
                                                // the acceptance.
                                                m_legalAcceptance.markSent();
                                                return true;
                                            });
                    // A decline logs the session out before the error notice, so no signed-in
                    // session is left behind unaccepted terms.
                    return Action::then(this, session.logout(), [this] {
                        showError(u"Legal terms must be accepted before using sync."_s);
                        return false;
                    });
                });
        });
}

QFuture<bool> SyncAccountScreenController::handlePostAuthSyncOrchestration()
{
    const SyncOrchestratorRequest request{.trigger = SyncOrchestratorTrigger::postAuth};
    // The request is captured by the step so the same trigger is passed on to the resolution
    // state.
    return Action::then(this, m_services.orchestrator.run(request),
                        [this, request](const SyncOrchestratorRunResult& result) {
                            m_lastPostAuthSyncDisposition = result.disposition;
                            // The resolution controller is optional and is fed the whole run
                            // result when present.
                            if (m_services.resolution)
                                m_services.resolution->applyRunResult(request, result);
                            // A failed run stops the flow only on an auth-context mismatch, which
                            // opens device session refresh; any other failure shows an error yet
                            // returns true, so sign-in still continues to the access check.
                            if (result.disposition == SyncOrchestratorResultDisposition::failed) {
                                if (isAuthContextMismatch(result.error)) {
                                    showDeviceSessionRefresh();
                                    return false;
                                }
                                showError(postAuthSyncErrorMessage(result.error, m_logger));
                                return true;
                            }
                            // Every other disposition is mapped to an optional notice and a
                            // proceed flag by the presentation helpers.
                            const p::PostAuthOutcome outcome =
                                p::postAuthOutcomeFor(result.disposition);
                            if (outcome.notice)
                                emit noticeShown(*outcome.notice);
                            return outcome.proceed;
                        });
}

QFuture<void> SyncAccountScreenController::submitRegistration()
{
    // The local legal acceptance comes before any request; a decline ends registration with no
    // request and no error.
    const auto accepted = m_legalAcceptance.ensureAccepted(u"registration"_s);
    return Action::then(this, accepted, [this](bool goOn) -> QFuture<void> {
        if (!goOn)
            return QtFuture::makeReadyFuture();
        AuthSessionManager& session = m_services.session;
        const auto registered = session.registerAccount(
            trimmedGiven(field(Field::displayName).text()), field(Field::email).text(),
            session.currentLegalAcceptancePayload(), field(Field::password).text());
        return Action::then(this, registered, [this](const AuthRegistrationPayload& reply) {
            m_legalAcceptance.markSent();
            field(Field::password).clear();
            field(Field::verificationCode).clear();
            // The reply's e-mail becomes the pending verification address and starts the resend
            // cooldown, which opens the code entry.
            m_pendingVerificationEmail = reply.email;
            m_verificationResendCooldownEndsAt = cooldownFromNow(p::defaultCooldownMs);
            field(Field::email).setText(reply.email);
            m_isSubmitting = false;
            notify();
            showNotice(u"Verification code sent."_s, Tone::success);
        });
    });
}

void SyncAccountScreenController::handleSubmitFailure(const std::exception_ptr& error,
                                                      SyncAccountFormMode mode)
{
    // A failed delivery of the verification e-mail still opens code entry for the typed address,
    // with a resend cooldown, and returns early after its error.
    if (p::shouldRecoverFromVerificationEmailDeliveryFailure(error, mode)) {
        field(Field::password).clear();
        field(Field::verificationCode).clear();
        m_pendingVerificationEmail = field(Field::email).text().trimmed();
        m_verificationResendCooldownEndsAt = cooldownFromNow(p::defaultCooldownMs);
        notify();
        showError(syncAccountErrorMessage(error, mode, m_logger));
        return;
    }
    // Resetting to login and opening verification are checked one after the other, so one failure
    // can do both before the single error notice below.
    if (p::shouldResetToLogin(error, mode)) {
        field(Field::password).clear();
        m_mode = SyncAccountFormMode::login;
        clearVerification();
        field(Field::verificationCode).clear();
        notify();
    }
    if (p::shouldOpenVerification(error, mode)) {
        m_pendingVerificationEmail = field(Field::email).text().trimmed();
        // No cooldown is set here, so resending is possible at once.
        m_verificationResendCooldownEndsAt.reset();
        field(Field::verificationCode).clear();
        notify();
    }
    // A session that exists together with a failure from outside the auth API means sign-in
    // succeeded and a later step failed, so the post-auth sync message is used.
    const bool signedIn = m_services.session.session().has_value();
    showError(!signedIn || isAuthApiFailure(error) ? syncAccountErrorMessage(error, mode, m_logger)
                                                   : postAuthSyncErrorMessage(error, m_logger));
}

QFuture<void> SyncAccountScreenController::confirmVerification()
{
    // Does nothing without a pending non-blank address or while a verification is already running.
    if (!isGivenText(m_pendingVerificationEmail) || m_isVerifyingEmail)
        return QtFuture::makeReadyFuture();
    return runAction(m_isVerifyingEmail, [this] {
        const auto confirmed = m_services.session.confirmEmailVerification(
            field(Field::verificationCode).text(), *m_pendingVerificationEmail);
        return Action::then(this, confirmed, [this](const EmailVerificationPayload& reply) {
            field(Field::password).clear();
            field(Field::verificationCode).clear();
            field(Field::email).setText(reply.email);
            clearVerification();
            // Verifying does not sign the user in; the form returns to login with the verified
            // e-mail filled in.
            m_mode = SyncAccountFormMode::login;
            notify();
            showNotice(u"Email verified. Log in to continue."_s, Tone::success);
        });
    });
}

QFuture<void> SyncAccountScreenController::resendVerification()
{
    // Shares the guard rule of confirmVerification but has its own busy flag, so a resend can run
    // while a confirmation does.
    if (!isGivenText(m_pendingVerificationEmail) || m_isResendingVerification)
        return QtFuture::makeReadyFuture();
    return runAction(
        m_isResendingVerification,
        [this] {
            const auto sent =
                m_services.session.resendEmailVerification(*m_pendingVerificationEmail);
            return Action::then(this, sent, [this](const EmailVerificationPayload& reply) {
                m_pendingVerificationEmail = reply.email;
                m_verificationResendCooldownEndsAt = cooldownFromNow(p::defaultCooldownMs);
                field(Field::email).setText(reply.email);
                notify();
                showNotice(u"Verification code sent."_s, Tone::success);
            });
        },
        [this](const std::exception_ptr& error) {
            // A failure can still start a cooldown when the error carries one, and the view is
            // notified before the error notice.
            if (const auto endsAt =
                    p::verificationResendCooldownEndsAtForError(error, m_clock.nowMs())) {
                m_verificationResendCooldownEndsAt = endsAt;
                notify();
            }
            showError(syncAccountActionErrorMessage(error, m_logger));
        });
}

QFuture<void> SyncAccountScreenController::requestPasswordReset()
{
    // The e-mail comes from the field, trimmed; an empty field makes the request do nothing.
    const QString email = field(Field::email).text().trimmed();
    if (email.isEmpty() || m_isRequestingPasswordReset)
        return QtFuture::makeReadyFuture();
    return runAction(m_isRequestingPasswordReset, [this, email] {
        const auto requested = m_services.session.requestPasswordReset(email);
        return Action::then(this, requested, [this, email](const PasswordResetPayload& reply) {
            field(Field::resetCode).clear();
            field(Field::newPassword).clear();
            field(Field::confirmPassword).clear();
            // Setting the reset e-mail while closing the request form leaves panel() with a reset
            // in progress and no open request.
            m_passwordResetEmail = email;
            m_passwordResetCooldownEndsAt =
                p::passwordResetCooldownEndsAtFor(reply.retryAfterSeconds, m_clock.nowMs());
            m_isPasswordResetRequestOpen = false;
            notify();
            showNotice(u"If that email can reset a password, a code has been sent."_s,
                       Tone::success);
        });
    });
}

QFuture<void> SyncAccountScreenController::requestNewPasswordResetCode()
{
    // Uses the e-mail kept from the first request and shares its busy flag, so only one reset
    // request runs at a time.
    if (!isGivenText(m_passwordResetEmail) || m_isRequestingPasswordReset)
        return QtFuture::makeReadyFuture();
    return runAction(m_isRequestingPasswordReset, [this] {
        const auto requested = m_services.session.requestPasswordReset(*m_passwordResetEmail);
        return Action::then(this, requested, [this](const PasswordResetPayload& reply) {
            field(Field::resetCode).clear();
            m_passwordResetCooldownEndsAt =
                p::passwordResetCooldownEndsAtFor(reply.retryAfterSeconds, m_clock.nowMs());
            notify();
            showNotice(u"If that email can reset a password, a new code has been sent."_s,
                       Tone::success);
        });
    });
}

QFuture<void> SyncAccountScreenController::confirmPasswordReset()
{
    if (!isGivenText(m_passwordResetEmail) || m_isConfirmingPasswordReset)
        return QtFuture::makeReadyFuture();
    return runAction(m_isConfirmingPasswordReset, [this] {
        // The e-mail is copied before the request, so later changes to the reset state cannot
        // change which address is filled in after success.
        const QString email = *m_passwordResetEmail;
        const auto confirmed = m_services.session.confirmPasswordReset(
            field(Field::resetCode).text(), email, field(Field::newPassword).text());
        return Action::then(this, confirmed, [this, email](const PasswordResetPayload&) {
            field(Field::password).clear();
            field(Field::email).setText(email);
            m_mode = SyncAccountFormMode::login;
            // Unlike clearPasswordResetState, this also drops the reset cooldown.
            m_passwordResetCooldownEndsAt.reset();
            clearPasswordResetState();
            notify();
            showNotice(u"Password reset. Log in to continue."_s, Tone::success);
        });
    });
}

QFuture<void> SyncAccountScreenController::logout()
{
    // Logging out while a submit is running does nothing, since both use m_isSubmitting.
    if (m_isSubmitting)
        return QtFuture::makeReadyFuture();
    // Without a counter the count is 0, and without a confirmation callback the sign-out happens
    // without asking.
    const int unsynced = m_services.countUnsyncedChanges ? m_services.countUnsyncedChanges() : 0;
    if (unsynced <= 0 || !m_confirmLogout)
        return signOut();
    return continueOn(this, m_confirmLogout(unsynced), [this](QFuture<bool> answered) {
        // A missing or negative answer cancels; m_isSubmitting is checked again because a submit
        // may have started while the question was open.
        if (!m_attached || resultOf(std::move(answered)) != true || m_isSubmitting)
            return QtFuture::makeReadyFuture();
        return signOut();
    });
}

QFuture<void> SyncAccountScreenController::signOut()
{
    // Runs under m_isSubmitting, so sign-in and sign-out never overlap.
    return runAction(
        m_isSubmitting,
        [this] {
            return Action::then(this, m_services.session.logout(),
                                [this] { showNotice(u"Logged out."_s, Tone::success); });
        },
        [this](const std::exception_ptr& error) {
            showError(syncAccountErrorMessage(error, SyncAccountFormMode::login, m_logger));
        });
}

QFuture<bool> SyncAccountScreenController::openInitialLibraryBindingReviewIfNeeded()
{
    // Runs once, only in reviewLibraryBinding mode and only while attached; any later call
    // resolves false at once.
    if (!m_attached || m_hasOpenedInitialLibraryBindingReview ||
        m_initialMode != SyncAccountInitialMode::reviewLibraryBinding)
        return QtFuture::makeReadyFuture(false);
    // Set before waiting, so a repeated call during the restore also resolves false.
    m_hasOpenedInitialLibraryBindingReview = true;
    // The session is restored before the binding, and the binding is restored only after that.
    const auto restored = Action::then(this, m_services.session.restore(),
                                       [this] { return m_services.binding.restore(); });
    const auto decided = Action::then(this, restored, [this] {
        const auto compatibility = m_services.binding.compatibilityForCurrentSession();
        // Review is asked for only when the binding's compatibility is mismatch or legacyConflict.
        return compatibility == LibrarySyncCompatibility::mismatch ||
               compatibility == LibrarySyncCompatibility::legacyConflict;
    });
    return continueOn(this, decided, [](QFuture<bool> finished) {
        // A failure, a left screen or a missing value all resolve false instead of failing the
        // future.
        try {
            return resultOf(std::move(finished)).value_or(false);
        } catch (...) {
            return false;
        }
    });
}

} // namespace vellora
