/*
 * Builds the two password-reset forms: one asks for a reset code by email, the other takes the
 * code and a new password typed twice. Both follow one pattern. Host-set flags and a
 * ResendCooldown feed refresh(), which recomputes each button's label, busy and enabled state. A
 * FormActionGuard per action is consulted to drop repeat presses. Field errors stay hidden until a
 * submit or confirm fails validation, and from then on they are re-checked on every edit. The host
 * owns the text controllers and the requests; the forms validate, show state and call its
 * callbacks.
 */
#include "presentation/screens/sync_account/password_reset_forms.h"

#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/sync_account_text_field.h"
#include "presentation/screens/sync_account/sync_account_validation.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

namespace validation = sync_account_validation;

// Both forms share this column setup; the layout is installed on the form itself, so the form owns
// it.
QVBoxLayout* formColumn(QWidget& form)
{
    auto* column = new QVBoxLayout(&form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

} // namespace

// The cooldown callback calls refresh(), which needs m_submit and m_backToLogin. It only fires
// after setCooldownEndsAt() has started the timer, by which point both buttons exist.
PasswordResetRequestForm::PasswordResetRequestForm(PasswordResetRequestFormInputs inputs,
                                                   Clock& clock, const AppThemeData& theme,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_cooldown(clock, this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("passwordResetRequestForm"));
    QVBoxLayout* column = formColumn(*this);
    m_email = new SyncAccountTextField(m_inputs.email,
                                       {.label = QStringLiteral("Email"),
                                        .iconName = QStringLiteral("alternate_email"),
                                        .key = QStringLiteral("passwordResetRequestEmailField"),
                                        .kind = SyncAccountFieldKind::email},
                                       theme, this);
    // Errors only appear after a failed submit; before that, refreshErrors() returns without
    // touching the field.
    connect(m_email, &SyncAccountTextField::edited, this, &PasswordResetRequestForm::refreshErrors);
    column->addWidget(m_email);

    // No label is set here. refresh() gives the button "Send reset code" or the countdown text, so
    // the refresh() at the end of the constructor is what first labels it.
    m_submit = new AccountActionButton(QStringLiteral("mail_outline"),
                                       AccountActionButton::Look::filled, clock, theme, this);
    m_submit->setObjectName(QStringLiteral("passwordResetRequestButton"));
    m_submit->setMinimumHeight(54);
    connect(m_submit, &QPushButton::clicked, this, &PasswordResetRequestForm::submit);
    column->addWidget(m_submit);

    m_backToLogin = new AccountActionButton(QStringLiteral("login"),
                                            AccountActionButton::Look::text, clock, theme, this);
    m_backToLogin->setObjectName(QStringLiteral("passwordResetRequestBackToLoginButton"));
    m_backToLogin->setLabel(QStringLiteral("Back to login"));
    connect(m_backToLogin, &QPushButton::clicked, this, [this] {
        if (m_inputs.onBackToLogin)
            m_inputs.onBackToLogin();
    });
    // Left alignment keeps the text button at its own width instead of stretching across the
    // column.
    column->addWidget(m_backToLogin, 0, Qt::AlignLeft);

    // Enter in the email field submits through the same guards and validation as the button.
    auto* enterKeys = new FormEnterKeyFilter([this] { submit(); }, this);
    m_email->lineEdit()->installEventFilter(enterKeys);
    setFocusProxy(m_email->lineEdit());
    focusAfterFirstShow(*this, *m_email->lineEdit());
    refresh();
}

PasswordResetRequestForm::~PasswordResetRequestForm() = default;

void PasswordResetRequestForm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void PasswordResetRequestForm::setCooldownEndsAt(std::optional<qint64> endsAtMs)
{
    m_cooldown.setAvailableAt(endsAtMs);
    refresh();
}

void PasswordResetRequestForm::submit()
{
    // Refused while the host is busy, a local submit runs, or the cooldown counts. The button is
    // already disabled in those cases, but Enter and direct calls still reach this method.
    if (m_busy || m_submitting.isRunning() || m_cooldown.isRunning())
        return;
    // A malformed address switches errors on and shows the message. The host callback is not
    // called.
    if (validation::emailError(m_inputs.email.text())) {
        m_showValidationErrors = true;
        refreshErrors();
        return;
    }
    m_submitting.run(m_inputs.onSubmit, {});
}

void PasswordResetRequestForm::refresh()
{
    // With 90 s left the button reads "Send in 1:30"; with no wait it reads "Send reset code".
    m_submit->setLabel(
        m_cooldown.label(QStringLiteral("Send reset code"), QStringLiteral("Send in ")));
    m_submit->setBusy(m_busy);
    m_submit->setEnabled(!m_busy && !m_cooldown.isRunning());
    // Back to login stays usable during the cooldown and is blocked only while the host is busy.
    m_backToLogin->setEnabled(!m_busy);
}

void PasswordResetRequestForm::refreshErrors()
{
    if (m_showValidationErrors)
        m_email->setErrorText(validation::emailError(m_inputs.email.text()));
}

// As in the request form, the cooldown callback can only reach refresh() after
// setCooldownEndsAt(), when m_confirm and m_footer are built.
PasswordResetConfirmForm::PasswordResetConfirmForm(PasswordResetConfirmFormInputs inputs,
                                                   Clock& clock, const AppThemeData& theme,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_cooldown(clock, this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("passwordResetConfirmForm"));
    QVBoxLayout* column = formColumn(*this);
    column->addWidget(
        makeEmailLine(m_inputs.email, QStringLiteral("passwordResetEmailLabel"), *this));

    m_code = new SyncAccountTextField(m_inputs.code,
                                      {.label = QStringLiteral("Reset code"),
                                       .iconName = QStringLiteral("pin"),
                                       .key = QStringLiteral("passwordResetCodeField"),
                                       .kind = SyncAccountFieldKind::code},
                                      theme, this);
    m_newPassword =
        new SyncAccountTextField(m_inputs.newPassword,
                                 {.label = QStringLiteral("New password"),
                                  .iconName = QStringLiteral("lock_outline"),
                                  .key = QStringLiteral("passwordResetNewPasswordField"),
                                  .kind = SyncAccountFieldKind::password},
                                 theme, this);
    m_confirmPassword =
        new SyncAccountTextField(m_inputs.confirmPassword,
                                 {.label = QStringLiteral("Confirm password"),
                                  .iconName = QStringLiteral("lock_outline"),
                                  .key = QStringLiteral("passwordResetConfirmPasswordField"),
                                  .kind = SyncAccountFieldKind::password},
                                 theme, this);
    // One filter serves all three fields, so Enter in any of them calls confirm().
    auto* enterKeys = new FormEnterKeyFilter([this] { confirm(); }, this);
    for (SyncAccountTextField* field : {m_code, m_newPassword, m_confirmPassword}) {
        // Any field's edit re-checks all three. For example, the confirm-password error is
        // re-evaluated as soon as the new password changes.
        connect(field, &SyncAccountTextField::edited, this,
                &PasswordResetConfirmForm::refreshErrors);
        field->lineEdit()->installEventFilter(enterKeys);
        column->addWidget(field);
    }

    m_confirm = new AccountActionButton(QStringLiteral("lock_reset"),
                                        AccountActionButton::Look::filled, clock, theme, this);
    m_confirm->setObjectName(QStringLiteral("passwordResetConfirmButton"));
    m_confirm->setLabel(QStringLiteral("Reset password"));
    m_confirm->setMinimumHeight(54);
    connect(m_confirm, &QPushButton::clicked, this, &PasswordResetConfirmForm::confirm);
    column->addWidget(m_confirm);

    m_footer =
        makeCodeFormFooter(QStringLiteral("passwordResetRequestNewCodeButton"),
                           QStringLiteral("passwordResetBackToLoginButton"), clock, theme, *this);
    connect(m_footer.resend, &QPushButton::clicked, this,
            &PasswordResetConfirmForm::requestNewCode);
    connect(m_footer.backToLogin, &QToolButton::clicked, this, [this] {
        if (m_inputs.onBackToLogin)
            m_inputs.onBackToLogin();
    });
    column->addWidget(m_footer.row);
    column->addWidget(makeSpamNote(*this));

    // The code field takes focus first, both through the proxy and after the form is first shown.
    setFocusProxy(m_code->lineEdit());
    focusAfterFirstShow(*this, *m_code->lineEdit());
    refresh();
}

PasswordResetConfirmForm::~PasswordResetConfirmForm() = default;

void PasswordResetConfirmForm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void PasswordResetConfirmForm::setRequestingNewCode(bool requesting)
{
    m_requestingNewCode = requesting;
    refresh();
}

void PasswordResetConfirmForm::setCooldownEndsAt(std::optional<qint64> endsAtMs)
{
    m_cooldown.setAvailableAt(endsAtMs);
    refresh();
}

bool PasswordResetConfirmForm::hasErrors() const
{
    // True if any of the three checks fails. Matching passwords with a malformed code still count
    // as an error. confirm() uses this single answer, while refreshErrors() shows each field's
    // message separately.
    return validation::resetCodeError(m_inputs.code.text()) ||
           validation::newPasswordError(m_inputs.newPassword.text()) ||
           validation::confirmPasswordError(m_inputs.newPassword.text(),
                                            m_inputs.confirmPassword.text());
}

void PasswordResetConfirmForm::confirm()
{
    // Blocked by the host's requesting flag but not by the cooldown or the local request guard;
    // those only gate requestNewCode().
    if (m_busy || m_requestingNewCode || m_confirming.isRunning())
        return;
    if (hasErrors()) {
        m_showValidationErrors = true;
        refreshErrors();
        return;
    }
    // All three fields passed, so the host callback runs through m_confirming, whose isRunning()
    // the check above consults.
    m_confirming.run(m_inputs.onConfirm, {});
}

void PasswordResetConfirmForm::requestNewCode()
{
    // Refused while anything runs or the wait is still counting. This repeats the button's enabled
    // rule for calls that do not come from a click.
    if (m_busy || m_requestingNewCode || m_confirming.isRunning() ||
        m_requestingLocally.isRunning() || m_cooldown.isRunning())
        return;
    m_requestingLocally.run(m_inputs.onRequestNewCode, {});
}

void PasswordResetConfirmForm::refresh()
{
    m_confirm->setBusy(m_busy);
    // Confirm is disabled while a new code is being requested, but it only shows busy for m_busy.
    m_confirm->setEnabled(!m_busy && !m_requestingNewCode);
    // With 59 s left the footer button reads "Request in 0:59"; with no wait it reads "Request new
    // code".
    m_footer.resend->setLabel(
        m_cooldown.label(QStringLiteral("Request new code"), QStringLiteral("Request in ")));
    m_footer.resend->setBusy(m_requestingNewCode);
    m_footer.resend->setEnabled(!m_busy && !m_requestingNewCode && !m_cooldown.isRunning());
    m_footer.backToLogin->setEnabled(!m_busy && !m_requestingNewCode);
}

void PasswordResetConfirmForm::refreshErrors()
{
    if (!m_showValidationErrors)
        return;
    // Each field's error text is rewritten from the current texts on every call, not only the
    // field that was edited.
    m_code->setErrorText(validation::resetCodeError(m_inputs.code.text()));
    m_newPassword->setErrorText(validation::newPasswordError(m_inputs.newPassword.text()));
    m_confirmPassword->setErrorText(validation::confirmPasswordError(
        m_inputs.newPassword.text(), m_inputs.confirmPassword.text()));
}

} // namespace vellora

#include "moc_password_reset_forms.cpp"
