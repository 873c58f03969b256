/*
 * Builds one labelled account-form line edit and keeps its look in step with its error state. The
 * constructor stacks the label, the edit and a hidden error label, sets input hints and echo from
 * the field kind, and ties the edit to the text controller. setErrorText is the only way the error
 * label is shown or hidden, so errorText and applyLook both read the error state from its
 * visibility, and each change of that state restyles the edit.
 */
#include "presentation/screens/sync_account/sync_account_text_field.h"

#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/sync_account_validation.h"
#include "presentation/screens/workspace_search/line_edit_text_binding.h"
#include "presentation/theme/app_chrome_colors.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/app_icon.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vellora {

namespace {

Qt::InputMethodHints hintsOf(SyncAccountFieldKind kind)
{
    // A value outside the listed kinds falls through to the plain hints after the switch.
    switch (kind) {
    case SyncAccountFieldKind::plain:
        return Qt::ImhNone;
    case SyncAccountFieldKind::email:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case SyncAccountFieldKind::password:
        return Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
               Qt::ImhNoAutoUppercase;
    case SyncAccountFieldKind::code:
        return Qt::ImhDigitsOnly;
    }
    return Qt::ImhNone;
}

} // namespace

SyncAccountTextField::SyncAccountTextField(TextEditingController& controller,
                                           SyncAccountTextFieldOptions options,
                                           const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_theme(theme)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* label = new QLabel(m_options.label, this);
    label->setTextFormat(Qt::PlainText);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, "labelMedium");
    setAppStyleClass(label, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    column->addWidget(label);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(m_options.key);
    m_edit->setAccessibleName(m_options.label);
    m_edit->setPlaceholderText(m_options.label);
    m_edit->setInputMethodHints(hintsOf(m_options.kind));
    if (m_options.kind == SyncAccountFieldKind::password)
        m_edit->setEchoMode(QLineEdit::Password);
    m_edit->addAction(app_icon::icon(m_options.iconName,
                                     QColor::fromRgba(m_theme.colorScheme.onSurfaceVariant), 20),
                      QLineEdit::LeadingPosition);
    // The buddy lets the label's mnemonic, if any, move focus to the edit.
    label->setBuddy(m_edit);
    column->addWidget(m_edit);

    m_error = new QLabel(this);
    m_error->setObjectName(m_options.key + QStringLiteral("Error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setAppStyleClass(m_error, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(m_error, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
    // Hidden explicitly so that errorText answers none until setErrorText shows a message.
    m_error->hide();
    column->addWidget(m_error);

    // Before the binding, so that the controller only ever gets the kept digits.
    if (m_options.kind == SyncAccountFieldKind::code) {
        // setText emits textChanged but not textEdited, so the rewritten text does not re-enter
        // this handler; a typed "12a" is rewritten once to "12".
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
            const QString digits = sync_account_validation::codeDigits(typed);
            if (digits != typed)
                m_edit->setText(digits);
        });
    }
    new LineEditTextBinding(*m_edit, controller);
    // Connected after the code filter, so listeners of edited see the text already cut down to its
    // digits.
    connect(m_edit, &QLineEdit::textEdited, this, &SyncAccountTextField::edited);
    applyLook();
}

void SyncAccountTextField::setErrorText(const std::optional<QString>& error)
{
    // Repeating the same error, or none twice, skips the restyle; an empty string still counts as
    // an error and shows an empty, visible label.
    if (errorText() == error)
        return;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    // The accessible description carries the error text so that it is also announced, and is
    // cleared with the error.
    m_edit->setAccessibleDescription(error.value_or(QString()));
    applyLook();
}

std::optional<QString> SyncAccountTextField::errorText() const
{
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

void SyncAccountTextField::applyLook()
{
    const AppChromeColors chrome = AppChromeColors::fromTheme(m_theme);
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // Keyed on the label's own hidden flag rather than on the text, matching errorText.
    const bool failed = !m_error->isHidden();
    const quint32 border = failed ? scheme.error : scheme.outline;
    // While an error shows, focus keeps the error colour instead of switching to primary.
    const quint32 focused = failed ? scheme.error : scheme.primary;
    // The password character is the bullet on every platform style.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 18px; padding: 12px 14px; "
                       "lineedit-password-character: 8226; }"
                       "QLineEdit:focus { border: 2px solid %4; padding: 11px 13px; }")
            .arg(cssRgba(chrome.panel), cssRgba(scheme.onSurface), cssRgba(border),
                 cssRgba(focused)));
}

} // namespace vellora

#include "moc_sync_account_text_field.cpp"
