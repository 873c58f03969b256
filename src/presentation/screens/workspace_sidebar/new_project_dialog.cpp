#include "presentation/screens/workspace_sidebar/new_project_dialog.h"

#include "core/logging/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/context_menu_without_select_all.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"
#include "presentation/widgets/required_trimmed_text_validator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

const RequiredTrimmedTextValidator
    newProjectNameRequired(QStringLiteral("Project name is required"));

bool isNewProjectEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

NewProjectDialog::NewProjectDialog(CreateProject onCreate, ErrorToast showErrorToast,
                                   QWidget* parent)
    : QDialog(parent)
    , m_onCreate(std::move(onCreate))
    , m_showErrorToast(std::move(showErrorToast))
{
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(QStringLiteral("New project"));

    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("newProjectNameField"));
    m_nameField->setPlaceholderText(QStringLiteral("Project name"));
    m_nameField->setAccessibleName(QStringLiteral("Project name"));
    m_nameField->setFixedWidth(contentWidth);
    installContextMenuWithoutSelectAll(*m_nameField);
    m_nameField->installEventFilter(this);
    // Once shown, the message follows the text at every change.
    connect(m_nameField, &QLineEdit::textChanged, this, &NewProjectDialog::showValidation);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("newProjectNameError"));
    m_error->setTextFormat(Qt::PlainText);
    setAppStyleClass(m_error, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(m_error, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
    m_error->hide();

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_create = dialogActionButton(QStringLiteral("Create"), AppStyleClass::filledButton, this);
    m_create->setObjectName(QStringLiteral("newProjectCreateButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewProjectDialog::createProject);

    QVBoxLayout* column = dialogColumn(*this, 0);
    column->addWidget(dialogHeading(windowTitle(), this));
    column->addSpacing(16);
    column->addWidget(m_nameField);
    column->addSpacing(4);
    column->addWidget(m_error);
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_create}));
    m_nameField->setFocus();
}

NewProjectDialog::~NewProjectDialog() = default;

void NewProjectDialog::createProject()
{
    if (m_creating)
        return;
    const QString name = TextNormalizer::trim(m_nameField->text());
    if (name.isEmpty()) {
        m_showValidationError = true;
        showValidation();
        m_nameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_creating = true;
    QFuture<void> done;
    try {
        done = m_onCreate(name);
    } catch (const std::exception& error) {
        m_creating = false;
        reportFailure(QString::fromUtf8(error.what()));
        return;
    }
    done.then(this, [this](QFuture<void> finished) { finishCreating(finished); });
}

void NewProjectDialog::finishCreating(QFuture<void> done)
{
    m_creating = false;
    try {
        done.waitForFinished();
    } catch (const std::exception& error) {
        reportFailure(QString::fromUtf8(error.what()));
        return;
    }
    if (done.isCanceled())
        return;
    accept();
}

void NewProjectDialog::reportFailure(const QString& message)
{
    // The dialog stays with the name as typed, so the user can try again.
    AppLogger::instance().warning(QStringLiteral("project creation failed"), LogCategory::app, {},
                                  message);
    if (m_showErrorToast)
        m_showErrorToast(message);
}

void NewProjectDialog::showValidation()
{
    const std::optional<QString> error =
        newProjectNameRequired.validate(m_nameField->text(), m_showValidationError);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

bool NewProjectDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name field creates, whatever the modifiers.
    if (watched == m_nameField && event->type() == QEvent::KeyPress &&
        isNewProjectEnterKey(*static_cast<QKeyEvent*>(event))) {
        createProject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void NewProjectDialog::keyPressEvent(QKeyEvent* event)
{
    // Anywhere else in the dialog, Enter creates with Control or Meta held.
    const bool withCommand = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (isNewProjectEnterKey(*event) && withCommand) {
        event->accept();
        createProject();
        return;
    }
    QDialog::keyPressEvent(event);
}

NewProjectDialog* showNewProjectDialog(QWidget& context, NewProjectDialog::CreateProject onCreate,
                                       NewProjectDialog::ErrorToast showErrorToast)
{
    auto* dialog = new NewProjectDialog(std::move(onCreate), std::move(showErrorToast));
    InWindowDialogLayer::present(context, dialog);
    return dialog;
}

} // namespace vellora

#include "moc_new_project_dialog.cpp"
