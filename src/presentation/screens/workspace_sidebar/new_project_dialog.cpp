/*
 * Builds the name field and two buttons and sends every create path (button, Enter in the field,
 * Control or Meta+Enter) into createProject, which trims and checks the name, calls onCreate and
 * waits on the future it returns before accepting. The m_creating flag turns away a second create
 * while one is in flight. A throw from onCreate or a failed future goes to reportFailure, which
 * logs and toasts but leaves the dialog open.
 */
#include "presentation/screens/workspace_sidebar/new_project_dialog.h"

#include "core/logging/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"
#include "presentation/widgets/required_text_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

NewProjectDialog::NewProjectDialog(CreateProject onCreate, ErrorToast showErrorToast,
                                   QWidget* parent)
    : QDialog(parent)
    , m_onCreate(std::move(onCreate))
    , m_showErrorToast(std::move(showErrorToast))
{
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(QStringLiteral("New project"));

    m_name = new RequiredTextField(QStringLiteral("Project name is required"),
                                   QStringLiteral("newProjectNameField"),
                                   QStringLiteral("newProjectNameError"), this);
    nameField()->setPlaceholderText(QStringLiteral("Project name"));
    nameField()->setAccessibleName(QStringLiteral("Project name"));
    m_name->setFixedWidth(contentWidth);
    // Enter in the field arrives here through submitRequested, the same path as the Create button.
    connect(m_name, &RequiredTextField::submitRequested, this, &NewProjectDialog::createProject);

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_create = dialogActionButton(QStringLiteral("Create"), AppStyleClass::filledButton, this);
    m_create->setObjectName(QStringLiteral("newProjectCreateButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewProjectDialog::createProject);

    QVBoxLayout* column = dialogColumn(*this, 0);
    column->addWidget(dialogHeading(windowTitle(), this));
    column->addSpacing(16);
    column->addWidget(m_name);
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_create}));
    nameField()->setFocus();
}

NewProjectDialog::~NewProjectDialog() = default;

QLineEdit* NewProjectDialog::nameField() const
{
    return m_name->field();
}

QLabel* NewProjectDialog::errorText() const
{
    return m_name->errorText();
}

void NewProjectDialog::createProject()
{
    if (m_creating)
        return;
    const QString name = TextNormalizer::trim(nameField()->text());
    // A name of only spaces trims to empty and is stopped here, so onCreate never sees a blank
    // name.
    if (name.isEmpty()) {
        m_name->showErrors();
        return;
    }
    // Set before onCreate runs, so a click or key during the call, or until the future settles,
    // returns early at the top.
    m_creating = true;
    QFuture<void> done;
    // onCreate may throw before it hands back a future; the flag is cleared there so the user can
    // try again at once.
    try {
        done = m_onCreate(name);
    } catch (const std::exception& error) {
        m_creating = false;
        reportFailure(QString::fromUtf8(error.what()));
        return;
    }
    // The continuation gets the settled future whether it succeeded, failed or was canceled, and
    // sorts out which below.
    done.then(this, [this](QFuture<void> finished) { finishCreating(finished); });
}

void NewProjectDialog::finishCreating(QFuture<void> done)
{
    // Cleared first, so every outcome, failure and cancel included, allows another attempt.
    m_creating = false;
    try {
        // The future has already settled, so this returns at once, rethrowing the exception it
        // carries if the create failed.
        done.waitForFinished();
    } catch (const std::exception& error) {
        reportFailure(QString::fromUtf8(error.what()));
        return;
    }
    // A canceled create neither reports anything nor closes the dialog.
    if (done.isCanceled())
        return;
    accept();
}

void NewProjectDialog::reportFailure(const QString& message)
{
    // The dialog stays with the name as typed, so the user can try again.
    AppLogger::instance().warning(QStringLiteral("project creation failed"), LogCategory::app, {},
                                  message);
    // The toast callback may be empty; the failure is logged either way.
    if (m_showErrorToast)
        m_showErrorToast(message);
}

void NewProjectDialog::keyPressEvent(QKeyEvent* event)
{
    // Anywhere else in the dialog, Enter creates with Control or Meta held.
    if (isDialogCommandEnterKey(*event)) {
        event->accept();
        createProject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog is made without a parent and handed to the in-window layer, which shows it in
// context's window; the pointer lets callers reach its fields.
NewProjectDialog* showNewProjectDialog(QWidget& context, NewProjectDialog::CreateProject onCreate,
                                       NewProjectDialog::ErrorToast showErrorToast)
{
    auto* dialog = new NewProjectDialog(std::move(onCreate), std::move(showErrorToast));
    InWindowDialogLayer::present(context, dialog);
    return dialog;
}

} // namespace vellora

#include "moc_new_project_dialog.cpp"
