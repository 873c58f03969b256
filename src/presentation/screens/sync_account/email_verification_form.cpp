/*
 * Builds the email-verification form and keeps its buttons in step with three sources of state:
 * the host's busy and resending flags, the local guards around confirm and resend, and the resend
 * countdown. Every setter and each countdown tick ends in refresh(). refresh() recomputes all
 * enabled, busy and label states from scratch rather than patching them. Validation errors stay
 * hidden until the first confirm that fails. From then on, each edit of the code field re-checks
 * it.
 */
#include "presentation/screens/sync_account/email_verification_form.h"

#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/sync_account_text_field.h"
#include "presentation/screens/sync_account/sync_account_validation.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

// The cooldown's callback calls refresh(), which dereferences m_confirm and m_footer. It can only
// fire after setAvailableAt() has started the timer, and by then the constructor has built those
// widgets.
EmailVerificationForm::EmailVerificationForm(EmailVerificationFormInputs inputs, Clock& clock,
                                             const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_cooldown(clock, this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("emailVerificationForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        makeEmailLine(m_inputs.email, QStringLiteral("emailVerificationEmailLabel"), *this));

    m_code = new SyncAccountTextField(m_inputs.code,
                                      {.label = QStringLiteral("Verification code"),
                                       .iconName = QStringLiteral("pin"),
                                       .key = QStringLiteral("emailVerificationCodeField"),
                                       .kind = SyncAccountFieldKind::code},
                                      theme, this);
    // This re-checks on each edit, but refreshErrors() does nothing until a failed confirm has
    // switched errors on, so typing alone never brings up an error.
    connect(m_code, &SyncAccountTextField::edited, this, &EmailVerificationForm::refreshErrors);
    column->addWidget(m_code);

    m_confirm = new AccountActionButton(QStringLiteral("verified"),
                                        AccountActionButton::Look::filled, clock, theme, this);
    m_confirm->setObjectName(QStringLiteral("emailVerificationConfirmButton"));
    m_confirm->setLabel(QStringLiteral("Verify email"));
    m_confirm->setMinimumHeight(54);
    connect(m_confirm, &QPushButton::clicked, this, &EmailVerificationForm::confirm);
    column->addWidget(m_confirm);

    m_footer = makeCodeFormFooter(QStringLiteral("emailVerificationResendButton"),
                                  QStringLiteral("emailVerificationBackToLoginButton"), clock,
                                  theme, *this);
    connect(m_footer.resend, &QPushButton::clicked, this, &EmailVerificationForm::resend);
    connect(m_footer.backToLogin, &QToolButton::clicked, this, [this] {
        if (m_inputs.onBackToLogin)
            m_inputs.onBackToLogin();
    });
    column->addWidget(m_footer.row);
    column->addWidget(makeSpamNote(*this));

    // Enter in the code field confirms.
    auto* enterKeys = new FormEnterKeyFilter([this] { confirm(); }, this);
    // Enter goes through confirm(), so it is ignored under the same busy, guard and validation
    // rules as a click on the button.
    m_code->lineEdit()->installEventFilter(enterKeys);
    // Focusing the form as a whole lands the cursor in the code field.
    setFocusProxy(m_code->lineEdit());
    focusAfterFirstShow(*this, *m_code->lineEdit());
    // Gives the buttons their first enabled and busy states and the resend label for the idle
    // cooldown.
    refresh();
}

EmailVerificationForm::~EmailVerificationForm() = default;

void EmailVerificationForm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void EmailVerificationForm::setResending(bool resending)
{
    m_resending = resending;
    refresh();
}

void EmailVerificationForm::setResendAvailableAt(std::optional<qint64> availableAtMs)
{
    m_cooldown.setAvailableAt(availableAtMs);
    refresh();
}

void EmailVerificationForm::confirm()
{
    // Dropped while the host reports work in progress or a local confirm is still running, so
    // repeated presses or Enter keys start nothing.
    if (m_busy || m_resending || m_confirming.isRunning())
        return;
    // A validator result that tests true means the code is not well formed. The form then turns
    // errors on, shows the message and stops without calling the host.
    if (sync_account_validation::verificationCodeError(m_inputs.code.text())) {
        m_showValidationErrors = true;
        refreshErrors();
        return;
    }
    // The run goes through m_confirming, whose isRunning() the check above consults to drop repeat
    // presses.
    m_confirming.run(m_inputs.onConfirm, {});
}

void EmailVerificationForm::resend()
{
    // Also refused while the countdown runs. The button is already disabled then, but resend() is
    // public and can be called from code.
    if (m_busy || m_resending || m_confirming.isRunning() || m_resendingLocally.isRunning() ||
        m_cooldown.isRunning())
        return;
    m_resendingLocally.run(m_inputs.onResend, {});
}

void EmailVerificationForm::refresh()
{
    m_confirm->setBusy(m_busy);
    // The confirm button is disabled while a resend is under way, but it only shows busy for
    // m_busy.
    m_confirm->setEnabled(!m_busy && !m_resending);
    // With 42 s left the button reads "Resend in 0:42"; once the countdown ends it reads "Resend
    // code" again.
    m_footer.resend->setLabel(
        m_cooldown.label(QStringLiteral("Resend code"), QStringLiteral("Resend in ")));
    m_footer.resend->setBusy(m_resending);
    // Enabled only when nothing is running and the wait is over; this matches the early return in
    // resend().
    m_footer.resend->setEnabled(!m_busy && !m_resending && !m_cooldown.isRunning());
    m_footer.backToLogin->setEnabled(!m_busy && !m_resending);
}

void EmailVerificationForm::refreshErrors()
{
    if (m_showValidationErrors)
        m_code->setErrorText(sync_account_validation::verificationCodeError(m_inputs.code.text()));
}

} // namespace vellora

#include "moc_email_verification_form.cpp"
