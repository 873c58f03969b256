#pragma once

#include "presentation/screens/sync_account/sync_account_presentation.h"

#include <QFuture>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vellora {

class AppLogger;
class Clock;
class LibraryAccessController;
class SyncDeviceIdProvider;
class SyncOrchestrator;
class SyncResolutionStateController;
class TextEditingController;

// How the account screen is opened: from the account command, for registration, or to review the
// library's binding (which opens the resolution sheet by itself when the binding needs it).
enum class SyncAccountInitialMode
{
    login,
    registration,
    reviewLibraryBinding,
};

// The acceptance of the current legal documents on this device, which only a view can ask for.
class SyncAccountLegalAcceptance
{
public:
    virtual ~SyncAccountLegalAcceptance() = default;
    // True when accepted already or now; false when declined. `source` names the asking flow
    // ("registration", "legalGate").
    virtual QFuture<bool> ensureAccepted(const QString& source) = 0;
    // The account service has recorded the acceptance.
    virtual void markSent() = 0;
};

// What the account screen works with; the optional ones are skipped when absent.
struct SyncAccountServices
{
    AuthSessionManager& session;
    LibrarySyncBindingController& binding;
    SyncDeviceIdProvider& deviceIds;
    SyncOrchestrator& orchestrator;
    LibraryAccessController* access = nullptr;
    SyncResolutionStateController* resolution = nullptr;
    // How many local changes the server has not received yet; empty counts none.
    std::function<int()> countUnsyncedChanges = {};
};

// The state and the account actions of the sync account screen: the texts of its fields, the
// form mode, the pending verification and password reset, the waits before another code, the busy
// flags and the device session refresh. The view binds to it and shows its notices as toasts.
//
// An action that finds the screen gone after any of its waits stops there: no state change and no
// notice. The screen is "shown" while attached; destroying the controller stops everything too.
class SyncAccountScreenController final : public QObject
{
    Q_OBJECT

public:
    enum class Field
    {
        email,
        password,
        displayName,
        verificationCode,
        resetCode,
        newPassword,
        confirmPassword,
    };

    // The services, legal acceptance, clock and logger must outlive the controller.
    SyncAccountScreenController(SyncAccountServices services,
                                SyncAccountLegalAcceptance& legalAcceptance, const Clock& clock,
                                AppLogger& logger, SyncAccountInitialMode initialMode,
                                QObject* parent = nullptr);
    ~SyncAccountScreenController() override;

    const SyncAccountServices& services() const { return m_services; }
    TextEditingController& field(Field field) const;

    void setAttached(bool attached) { m_attached = attached; }
    bool isAttached() const { return m_attached; }

    SyncAccountFormMode mode() const { return m_mode; }
    const std::optional<QString>& pendingVerificationEmail() const
    {
        return m_pendingVerificationEmail;
    }
    bool isPasswordResetRequestOpen() const { return m_isPasswordResetRequestOpen; }
    const std::optional<QString>& passwordResetEmail() const { return m_passwordResetEmail; }
    std::optional<qint64> verificationResendCooldownEndsAt() const
    {
        return m_verificationResendCooldownEndsAt;
    }
    std::optional<qint64> passwordResetCooldownEndsAt() const
    {
        return m_passwordResetCooldownEndsAt;
    }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isVerifyingEmail() const { return m_isVerifyingEmail; }
    bool isResendingVerification() const { return m_isResendingVerification; }
    bool isRequestingPasswordReset() const { return m_isRequestingPasswordReset; }
    bool isConfirmingPasswordReset() const { return m_isConfirmingPasswordReset; }
    bool requiresDeviceSessionRefresh() const { return m_requiresDeviceSessionRefresh; }
    const std::optional<SyncOrchestratorResultDisposition>& lastPostAuthSyncDisposition() const
    {
        return m_lastPostAuthSyncDisposition;
    }
    // The client device id once read: none before and when the read failed.
    const std::optional<QString>& deviceId() const { return m_deviceId; }

    sync_account_presentation::PanelContent panel() const;
    sync_account_presentation::HeroInputs heroInputs() const;
    sync_account_presentation::SessionFacts sessionFacts() const;
    sync_account_presentation::BindingFacts bindingFacts() const;

    // The synchronous transitions between the panels.
    void changeMode(SyncAccountFormMode mode);
    void openPasswordResetRequest();
    void backToLoginFromVerification();
    void backToLoginFromPasswordReset();

    // The account actions; each finishes when done (cancelled when the controller went away).
    QFuture<void> submit();
    QFuture<void> confirmVerification();
    QFuture<void> resendVerification();
    QFuture<void> requestPasswordReset();
    QFuture<void> requestNewPasswordResetCode();
    QFuture<void> confirmPasswordReset();
    // With local changes the server has not received, asks first (when a confirmation is set);
    // the changes stay in the library either way.
    QFuture<void> logout();
    // Asks whether to log out with `unsyncedChanges` (at least 1) not sent yet; true to go on.
    void setLogoutConfirmation(std::function<QFuture<bool>(int unsyncedChanges)> confirm)
    {
        m_confirmLogout = std::move(confirm);
    }

    // Once per screen, for `reviewLibraryBinding`: restores the session and the binding and
    // yields whether the resolution sheet is to open.
    QFuture<bool> openInitialLibraryBindingReviewIfNeeded();

signals:
    // The state, the session or the binding changed.
    void changed();
    void noticeShown(const sync_account_presentation::Notice& notice);

private:
    class Action;

    void notify();
    void showNotice(const QString& text, sync_account_presentation::ToastTone tone,
                    int durationMs = 5000);
    void showError(const QString& text);
    void clearPasswordResetState();
    void clearVerification();
    void showDeviceSessionRefresh();
    qint64 cooldownFromNow(qint64 durationMs) const;
    // Runs `body` with `busy` set; clears it afterwards while shown and turns a failure into
    // `onFailure` (or an error notice with the action's message).
    QFuture<void> runAction(bool& busy, const std::function<QFuture<void>()>& body,
                            std::function<void(std::exception_ptr)> onFailure = {});

    QFuture<void> signOut();
    QFuture<void> submitLogin();
    QFuture<void> submitRegistration();
    void handleSubmitFailure(const std::exception_ptr& error, SyncAccountFormMode mode);
    QFuture<bool> ensureCurrentLegalAcceptance();
    QFuture<bool> handlePostAuthSyncOrchestration();

    SyncAccountServices m_services;
    SyncAccountLegalAcceptance& m_legalAcceptance;
    const Clock& m_clock;
    AppLogger& m_logger;
    const SyncAccountInitialMode m_initialMode;
    std::array<std::unique_ptr<TextEditingController>, 7> m_fields;
    std::function<QFuture<bool>(int)> m_confirmLogout;

    bool m_attached = true;
    SyncAccountFormMode m_mode = SyncAccountFormMode::login;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_pendingVerificationEmail;
    bool m_isPasswordResetRequestOpen = false;
    std::optional<QString> m_passwordResetEmail;
    std::optional<qint64> m_verificationResendCooldownEndsAt;
    std::optional<qint64> m_passwordResetCooldownEndsAt;
    bool m_isSubmitting = false;
    bool m_isVerifyingEmail = false;
    bool m_isResendingVerification = false;
    bool m_isRequestingPasswordReset = false;
    bool m_isConfirmingPasswordReset = false;
    bool m_requiresDeviceSessionRefresh = false;
    bool m_hasOpenedInitialLibraryBindingReview = false;
    std::optional<SyncOrchestratorResultDisposition> m_lastPostAuthSyncDisposition;
};

} // namespace vellora
