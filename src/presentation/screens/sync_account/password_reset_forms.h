#pragma once

#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/resend_cooldown.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

namespace vellora {

class TextEditingController;
class SyncAccountTextField;

struct PasswordResetRequestFormInputs
{
    TextEditingController& email;
    // The address is well formed; the host asks the service to mail a reset code.
    std::function<QFuture<void>()> onSubmit;
    std::function<void()> onBackToLogin;
};

// The first step of a forgotten password: the address to mail a reset code to, the button that
// asks for it (or the wait before another may be asked for) and "Back to login".
class PasswordResetRequestForm final : public QWidget
{
    Q_OBJECT

public:
    PasswordResetRequestForm(PasswordResetRequestFormInputs inputs, Clock& clock,
                             const AppThemeData& theme, QWidget* parent = nullptr);
    ~PasswordResetRequestForm() override;

    void setBusy(bool busy);
    // Milliseconds since the epoch before which no code may be asked for.
    void setCooldownEndsAt(std::optional<qint64> endsAtMs);

    void submit();
    bool showsValidationErrors() const { return m_showValidationErrors; }

private:
    void refresh();
    void refreshErrors();

    PasswordResetRequestFormInputs m_inputs;
    bool m_busy = false;
    bool m_showValidationErrors = false;
    FormActionGuard m_submitting{*this};
    ResendCooldown m_cooldown;

    SyncAccountTextField* m_email = nullptr;
    AccountActionButton* m_submit = nullptr;
    AccountActionButton* m_backToLogin = nullptr;
};

struct PasswordResetConfirmFormInputs
{
    // Where the code was sent.
    QString email;
    TextEditingController& code;
    TextEditingController& newPassword;
    TextEditingController& confirmPassword;
    // All three fields passed; the host sets the new password.
    std::function<QFuture<void>()> onConfirm;
    std::function<QFuture<void>()> onRequestNewCode;
    std::function<void()> onBackToLogin;
};

// The second step: the reset code, the new password twice, "Reset password", "Request new code"
// with its wait, and "Back to login".
class PasswordResetConfirmForm final : public QWidget
{
    Q_OBJECT

public:
    PasswordResetConfirmForm(PasswordResetConfirmFormInputs inputs, Clock& clock,
                             const AppThemeData& theme, QWidget* parent = nullptr);
    ~PasswordResetConfirmForm() override;

    void setBusy(bool busy);
    void setRequestingNewCode(bool requesting);
    void setCooldownEndsAt(std::optional<qint64> endsAtMs);

    void confirm();
    void requestNewCode();
    bool showsValidationErrors() const { return m_showValidationErrors; }

private:
    bool hasErrors() const;
    void refresh();
    void refreshErrors();

    PasswordResetConfirmFormInputs m_inputs;
    bool m_busy = false;
    bool m_requestingNewCode = false;
    bool m_showValidationErrors = false;
    FormActionGuard m_confirming{*this};
    FormActionGuard m_requestingLocally{*this};
    ResendCooldown m_cooldown;

    SyncAccountTextField* m_code = nullptr;
    SyncAccountTextField* m_newPassword = nullptr;
    SyncAccountTextField* m_confirmPassword = nullptr;
    AccountActionButton* m_confirm = nullptr;
    CodeFormFooter m_footer;
};

} // namespace vellora
