#pragma once

#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/sync_account_validation.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace vellora {

class ClockAnimation;
class TextEditingController;
class SyncAccountTextField;

// What the sign-in and registration form edits and whom it tells. The host owns the texts and
// runs the account actions; the form only checks and asks.
struct SyncAccountAuthFormInputs
{
    TextEditingController& email;
    TextEditingController& password;
    TextEditingController& displayName;
    std::function<void(SyncAccountFormMode)> onModeChanged;
    // The input passed the checks; the host reads the texts.
    std::function<QFuture<void>()> onSubmit;
    bool showModeSwitch = true;
    // Offered in sign-in mode when given.
    std::function<void()> onForgotPassword{};
};

// The form that signs this device in to an account or creates one: the mode switch, e-mail,
// display name (registration only), password, the submit button and "Forgot password?". Errors
// show once a submit found one and then follow every keystroke. Enter or keypad Enter anywhere
// in it, without Alt or Shift, submits.
class SyncAccountAuthForm final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int displayNameAnimationMs = 220;

    SyncAccountAuthForm(SyncAccountAuthFormInputs inputs, SyncAccountFormMode mode, Clock& clock,
                        const AppThemeData& theme, QWidget* parent = nullptr);
    ~SyncAccountAuthForm() override;

    SyncAccountFormMode mode() const { return m_mode; }
    void setMode(SyncAccountFormMode mode);
    // An account action of the host runs: the submit button is disabled and spins.
    void setBusy(bool busy);
    // Replaces the submit button's label when not blank.
    void setSubmitLabel(const std::optional<QString>& label);

    // The submit button's, the fields' and Enter's action.
    void submit();
    bool showsValidationErrors() const { return m_showValidationErrors; }
    QPushButton* submitButton() const;

private:
    QWidget* buildModeSwitch(const AppThemeData& theme);
    void refreshErrors();
    void refreshSubmitButton();
    void revealDisplayName(bool animate);

    SyncAccountAuthFormInputs m_inputs;
    SyncAccountFormMode m_mode;
    bool m_busy = false;
    std::optional<QString> m_submitLabel;
    bool m_showValidationErrors = false;
    FormActionGuard m_submitting{*this};

    QList<QPushButton*> m_segments;
    SyncAccountTextField* m_email = nullptr;
    QWidget* m_displayNameSlot = nullptr;
    SyncAccountTextField* m_displayName = nullptr;
    SyncAccountTextField* m_password = nullptr;
    AccountActionButton* m_submit = nullptr;
    AccountActionButton* m_forgotPassword = nullptr;
    ClockAnimation* m_displayNameAnimation = nullptr;
    int m_displayNameFrom = 0;
};

} // namespace vellora
