#pragma once

#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/resend_cooldown.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace vellora {

class TextEditingController;
class SyncAccountTextField;

struct EmailVerificationFormInputs
{
    // Where the code was sent.
    QString email;
    TextEditingController& code;
    // The code is well formed; the host checks it with the service.
    std::function<QFuture<void>()> onConfirm;
    std::function<QFuture<void>()> onResend;
    std::function<void()> onBackToLogin;
};

// The six-digit code sent after a registration: the address, the code field, "Verify email",
// "Resend code" with the wait before another code may be asked for, and "Back to login".
class EmailVerificationForm final : public QWidget
{
    Q_OBJECT

public:
    EmailVerificationForm(EmailVerificationFormInputs inputs, Clock& clock,
                          const AppThemeData& theme, QWidget* parent = nullptr);
    ~EmailVerificationForm() override;

    void setBusy(bool busy);
    void setResending(bool resending);
    // Milliseconds since the epoch before which no new code may be asked for; the same time
    // again keeps the running countdown.
    void setResendAvailableAt(std::optional<qint64> availableAtMs);

    void confirm();
    void resend();
    bool showsValidationErrors() const { return m_showValidationErrors; }

private:
    void refresh();
    void refreshErrors();

    EmailVerificationFormInputs m_inputs;
    bool m_busy = false;
    bool m_resending = false;
    bool m_showValidationErrors = false;
    FormActionGuard m_confirming{*this};
    FormActionGuard m_resendingLocally{*this};
    ResendCooldown m_cooldown;

    SyncAccountTextField* m_code = nullptr;
    AccountActionButton* m_confirm = nullptr;
    CodeFormFooter m_footer;
};

} // namespace vellora
