/*
 * Builds the sign-in and registration form from text controllers and callbacks owned by the host,
 * and keeps its widgets in step with three pieces of state: the mode, the busy flag and an
 * optional submit label. The constructor lays out the column, then calls revealDisplayName(false)
 * and refreshSubmitButton() so the starting mode takes effect without a slide. setMode, setBusy
 * and setSubmitLabel all end in refreshSubmitButton. submit() checks the e-mail and password and
 * only then hands onSubmit to the guard. A failed check turns on error display, after which each
 * edit of those two fields reruns refreshErrors.
 */
#include "presentation/screens/sync_account/sync_account_auth_form.h"

#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/sync_account_text_field.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/segment_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

namespace validation = sync_account_validation;

// Height of the submit button while it shows its own label; refreshSubmitButton switches to
// customSubmitHeight when a custom label is set.
constexpr int submitHeight = 54;
// Room for a longer label of the host's.
constexpr int customSubmitHeight = 64;

// Also the caption of each mode-switch segment, so a segment and the submit button read the same
// for a mode.
QString defaultSubmitLabel(SyncAccountFormMode mode)
{
    return mode == SyncAccountFormMode::login ? QStringLiteral("Log in")
                                              : QStringLiteral("Register");
}

} // namespace

SyncAccountAuthForm::SyncAccountAuthForm(SyncAccountAuthFormInputs inputs, SyncAccountFormMode mode,
                                         Clock& clock, const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_mode(mode)
{
    setObjectName(QStringLiteral("syncAccountAuthForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Without the switch the mode still changes through setMode; only a small gap takes the
    // switch's place.
    if (m_inputs.showModeSwitch)
        column->addWidget(buildModeSwitch(theme));
    else
        column->addSpacing(4);

    m_email = new SyncAccountTextField(m_inputs.email,
                                       {.label = QStringLiteral("Email"),
                                        .iconName = QStringLiteral("alternate_email"),
                                        .key = QStringLiteral("syncAccountEmailField"),
                                        .kind = SyncAccountFieldKind::email},
                                       theme, this);
    column->addWidget(m_email);

    // The slot clips the field while it grows or shrinks.
    m_displayNameSlot = new QWidget(this);
    auto* slotLayout = new QVBoxLayout(m_displayNameSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_displayName = new SyncAccountTextField(m_inputs.displayName,
                                             {.label = QStringLiteral("Display name (optional)"),
                                              .iconName = QStringLiteral("badge"),
                                              .key = QStringLiteral("syncAccountDisplayNameField"),
                                              .kind = SyncAccountFieldKind::plain},
                                             theme, m_displayNameSlot);
    slotLayout->addWidget(m_displayName);
    column->addWidget(m_displayNameSlot);

    m_password = new SyncAccountTextField(m_inputs.password,
                                          {.label = QStringLiteral("Password"),
                                           .iconName = QStringLiteral("lock_outline"),
                                           .key = QStringLiteral("syncAccountPasswordField"),
                                           .kind = SyncAccountFieldKind::password},
                                          theme, this);
    column->addWidget(m_password);

    // The icon, name and label given here are provisional: refreshSubmitButton at the end of the
    // constructor sets them, and the height, for the real mode.
    m_submit = new AccountActionButton(QStringLiteral("login"), AccountActionButton::Look::filled,
                                       clock, theme, this);
    connect(m_submit, &QPushButton::clicked, this, &SyncAccountAuthForm::submit);
    column->addWidget(m_submit);

    // This button exists only when the host gave a callback; refreshSubmitButton then shows it
    // only in login mode and disables it while busy.
    if (m_inputs.onForgotPassword) {
        m_forgotPassword = new AccountActionButton(
            QStringLiteral("lock_reset"), AccountActionButton::Look::text, clock, theme, this);
        m_forgotPassword->setObjectName(QStringLiteral("syncAccountForgotPasswordButton"));
        m_forgotPassword->setLabel(QStringLiteral("Forgot password?"));
        connect(m_forgotPassword, &QPushButton::clicked, this,
                [this] { m_inputs.onForgotPassword(); });
        column->addWidget(m_forgotPassword, 0, Qt::AlignLeft);
    }

    // The display-name field is not watched because it is not validated here. These edits change
    // nothing on screen until a submit has failed, since refreshErrors returns early before that.
    for (SyncAccountTextField* field : {m_email, m_password})
        connect(field, &SyncAccountTextField::edited, this, &SyncAccountAuthForm::refreshErrors);

    m_displayNameAnimation = new ClockAnimation(clock, displayNameAnimationMs, this);
    // Each frame reads the mode again for the target, which is the field's size hint or 0. For
    // example, sliding from 0 to a hint of 56 gives a height of 28 at progress 0.5. At progress 1
    // the cap is lifted so the field can resize freely, and in login mode the slot is hidden so it
    // takes no spacing in the column.
    connect(m_displayNameAnimation, &ClockAnimation::frame, this, [this] {
        const bool shown = m_mode == SyncAccountFormMode::registration;
        const int target = shown ? m_displayName->sizeHint().height() : 0;
        const double progress = m_displayNameAnimation->progress();
        const int height = int(m_displayNameFrom + (target - m_displayNameFrom) * progress);
        m_displayNameSlot->setMaximumHeight(height);
        if (progress < 1.0)
            return;
        m_displayNameSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        m_displayNameSlot->setVisible(shown);
    });

    // Enter goes through submit(), so it meets the same busy and validation checks as the button.
    auto* enterKeys = new FormEnterKeyFilter([this] { submit(); }, this);
    enterKeys->installOn(*this);

    // The starting layout is not animated: the slot is shown or hidden outright for the initial
    // mode.
    revealDisplayName(false);
    refreshSubmitButton();
    setFocusProxy(m_email->lineEdit());
    focusAfterFirstShow(*this, *m_email->lineEdit());
}

SyncAccountAuthForm::~SyncAccountAuthForm() = default;

QWidget* SyncAccountAuthForm::buildModeSwitch(const AppThemeData& theme)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("syncAccountModeSwitch"));
    setAppStyleClass(panel, AppStyleClass::surfaceProperty, AppStyleClass::card);
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    const std::pair<SyncAccountFormMode, const char*> icons[] = {
        {SyncAccountFormMode::login, "login"}, {SyncAccountFormMode::registration, "person_add"}};
    for (const auto& [segmentMode, iconName] : icons) {
        auto* segment = new SegmentButton(defaultSubmitLabel(segmentMode), panel);
        segment->setObjectName(segmentMode == SyncAccountFormMode::login
                                   ? QStringLiteral("syncAccountModeLogin")
                                   : QStringLiteral("syncAccountModeRegister"));
        segment->setAccessibleName(segment->text());
        segment->setIcon(app_icon::icon(QString::fromLatin1(iconName),
                                        QColor::fromRgba(theme.colorScheme.onSurface), 18));
        setAppStyleClass(segment, AppStyleClass::buttonProperty, AppStyleClass::segment);
        // Also while the host is busy: the mode is the form's, not the action's.
        connect(segment, &QPushButton::clicked, this, [this, segment, chosen = segmentMode] {
            // Puts the segment's check state back to match m_mode, so a click never leaves the
            // wrong segment checked. The form's mode changes only when the host answers
            // onModeChanged with setMode. Clicking the current mode does nothing else.
            segment->setChecked(chosen == m_mode);
            if (chosen != m_mode && m_inputs.onModeChanged)
                m_inputs.onModeChanged(chosen);
        });
        m_segments.append(segment);
        row->addWidget(segment, 1);
    }
    return panel;
}

// The slide runs only while the form is visible; a hidden form jumps to the new layout. Errors are
// refreshed because passwordError depends on the mode.
void SyncAccountAuthForm::setMode(SyncAccountFormMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    revealDisplayName(isVisible());
    refreshSubmitButton();
    refreshErrors();
}

void SyncAccountAuthForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    refreshSubmitButton();
}

void SyncAccountAuthForm::setSubmitLabel(const std::optional<QString>& label)
{
    m_submitLabel = label;
    refreshSubmitButton();
}

QPushButton* SyncAccountAuthForm::submitButton() const
{
    return m_submit;
}

void SyncAccountAuthForm::submit()
{
    // A click or Enter is dropped while the host is busy or while the guard still runs an earlier
    // onSubmit, so repeated presses send one request.
    if (m_busy || m_submitting.isRunning())
        return;
    const bool invalid = validation::emailError(m_inputs.email.text()) ||
                         validation::passwordError(m_mode, m_inputs.password.text());
    if (invalid) {
        // Nothing runs, so nothing stays marked running: the next submit is checked again.
        m_showValidationErrors = true;
        refreshErrors();
        return;
    }
    // Only input that passed both checks reaches the host's onSubmit, which runs through the
    // guard.
    m_submitting.run(m_inputs.onSubmit, {});
}

void SyncAccountAuthForm::refreshErrors()
{
    // Until a submit has failed, edits show no errors. After that the flag stays on, so the errors
    // follow each keystroke in the e-mail and password fields.
    if (!m_showValidationErrors)
        return;
    m_email->setErrorText(validation::emailError(m_inputs.email.text()));
    m_password->setErrorText(validation::passwordError(m_mode, m_inputs.password.text()));
}

void SyncAccountAuthForm::refreshSubmitButton()
{
    const bool login = m_mode == SyncAccountFormMode::login;
    // A label of only whitespace counts as none: trimmed, it is empty, so the default label and
    // the 54 px height come back.
    const QString custom = m_submitLabel.value_or(QString()).trimmed();
    m_submit->setObjectName(login ? QStringLiteral("syncAccountLoginButton")
                                  : QStringLiteral("syncAccountRegisterButton"));
    m_submit->setLabel(custom.isEmpty() ? defaultSubmitLabel(m_mode) : custom);
    m_submit->setFixedHeight(custom.isEmpty() ? submitHeight : customSubmitHeight);
    m_submit->setIconName(login ? QStringLiteral("login") : QStringLiteral("person_add"));
    m_submit->setBusy(m_busy);
    m_submit->setEnabled(!m_busy);
    if (m_forgotPassword) {
        m_forgotPassword->setVisible(login);
        m_forgotPassword->setEnabled(!m_busy);
    }
    // Segments were appended login first, so index 0 is checked in login mode and index 1 in
    // registration. Without the switch the list is empty.
    for (int index = 0; index < m_segments.size(); ++index)
        m_segments[index]->setChecked((index == 0) == login);
}

// Without a slide, any running animation is finished first and the end state is then set outright.
void SyncAccountAuthForm::revealDisplayName(bool animate)
{
    const bool shown = m_mode == SyncAccountFormMode::registration;
    if (!animate) {
        m_displayNameAnimation->finish();
        m_displayNameSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        m_displayNameSlot->setVisible(shown);
        return;
    }
    // The slide starts from the slot's current height, so reversing mid-slide carries on from
    // there; a hidden slot starts at 0. The slot is shown with its height capped at that start so
    // it does not flash open before the first frame.
    m_displayNameFrom = m_displayNameSlot->isVisible() ? m_displayNameSlot->height() : 0;
    m_displayNameSlot->setMaximumHeight(m_displayNameFrom);
    m_displayNameSlot->show();
    m_displayNameAnimation->start();
}

} // namespace vellora

#include "moc_sync_account_auth_form.cpp"
