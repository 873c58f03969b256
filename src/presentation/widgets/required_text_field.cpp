/*
 * Stacks a line edit over a hidden error label, and on each text change asks the validator for a
 * message under the current m_showErrors flag, showing the label only when one comes back. An
 * event filter on the line edit turns Enter into submitRequested, and the free functions classify
 * dialog Enter keys.
 */
#include "presentation/widgets/required_text_field.h"

#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/context_menu_without_select_all.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vellora {

RequiredTextField::RequiredTextField(const QString& requiredMessage, const QString& fieldKey,
                                     const QString& errorKey, QWidget* parent)
    : QWidget(parent)
    , m_validator(requiredMessage)
{
    m_field = new QLineEdit(this);
    m_field->setObjectName(fieldKey);
    installContextMenuWithoutSelectAll(*m_field);
    // The filter sees keys before the line edit itself does.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &RequiredTextField::refresh);

    m_error = new QLabel(this);
    m_error->setObjectName(errorKey);
    m_error->setTextFormat(Qt::PlainText);
    setAppStyleClass(m_error, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(m_error, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
    m_error->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_field);
    column->addWidget(m_error);
    // Focusing this widget focuses the line edit.
    setFocusProxy(m_field);
}

RequiredTextField::~RequiredTextField() = default;

void RequiredTextField::showErrors()
{
    m_showErrors = true;
    refresh();
    m_field->setFocus(Qt::OtherFocusReason);
}

void RequiredTextField::hideErrors()
{
    m_showErrors = false;
    refresh();
}

void RequiredTextField::refresh()
{
    const std::optional<QString> error = m_validator.validate(m_field->text(), m_showErrors);
    // When there is no message, the text is cleared as well as the label hidden.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

bool RequiredTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        isDialogEnterKey(*static_cast<QKeyEvent*>(event))) {
        emit submitRequested();
        // Consumed, so neither the line edit nor a parent dialog acts on the same Enter.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool isDialogEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isDialogCommandEnterKey(const QKeyEvent& event)
{
    // Either Control or Meta counts; other modifiers held with them do not matter.
    return isDialogEnterKey(event) &&
           (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

} // namespace vellora

#include "moc_required_text_field.cpp"
