#include "presentation/screens/workspace_pane/project_rename_dialog.h"

#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_pane/project_choice_list.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/context_menu_without_select_all.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/required_trimmed_text_validator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

const RequiredTrimmedTextValidator projectNameRequired(QStringLiteral("Project name is required"));

bool isEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

ProjectRenameDialog::ProjectRenameDialog(std::vector<Project> projects,
                                         const std::optional<QString>& initialProjectId,
                                         QWidget* parent)
    : QDialog(parent)
    , m_projects(std::move(projects))
{
    setObjectName(QStringLiteral("renameProjectDialog"));
    setWindowTitle(QStringLiteral("Rename project"));
    Q_ASSERT(!m_projects.empty());
    m_selectedProjectId = initialProjectId && projectOf(*initialProjectId) ? *initialProjectId
                                                                           : m_projects.front().id;

    m_choices = new ProjectChoiceList(m_projects, QStringLiteral("renameProjectSelectionOption-"),
                                      listMaxHeight);
    m_choices->setSelectedProjectId(m_selectedProjectId);
    connect(m_choices, &ProjectChoiceList::projectChosen, this, &ProjectRenameDialog::select);

    m_nameField = new QLineEdit(projectOf(m_selectedProjectId)->name);
    m_nameField->setObjectName(QStringLiteral("renameProjectNameField"));
    m_nameField->setPlaceholderText(QStringLiteral("Project name"));
    m_nameField->setAccessibleName(QStringLiteral("Project name"));
    installContextMenuWithoutSelectAll(*m_nameField);
    m_nameField->installEventFilter(this);
    // The error follows the text once it is shown.
    connect(m_nameField, &QLineEdit::textChanged, this, &ProjectRenameDialog::showValidation);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("renameProjectNameError"));
    m_error->setTextFormat(Qt::PlainText);
    setAppStyleClass(m_error, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(m_error, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
    m_error->hide();

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_rename = dialogActionButton(QStringLiteral("Rename"), AppStyleClass::filledButton, this);
    m_rename->setObjectName(QStringLiteral("renameProjectConfirmButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rename, &QPushButton::clicked, this, &ProjectRenameDialog::rename);
    connect(this, &QDialog::finished, this, [this](int result) {
        emit answered(result == QDialog::Accepted ? m_request : std::nullopt);
    });

    QVBoxLayout* column = dialogColumn(*this, 0);
    column->addWidget(selectableDialogTexts(
        windowTitle(), QStringLiteral("Choose a project and enter its new name."), contentWidth,
        this));
    column->addSpacing(12);
    column->addWidget(m_choices);
    column->addSpacing(14);
    column->addWidget(m_nameField);
    column->addSpacing(4);
    column->addWidget(m_error);
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_rename}));
    m_choices->setFixedWidth(contentWidth);
    m_nameField->setFixedWidth(contentWidth);
    m_nameField->setFocus();
}

ProjectRenameDialog::~ProjectRenameDialog() = default;

const Project* ProjectRenameDialog::projectOf(const QString& projectId) const
{
    const auto found = std::ranges::find(m_projects, projectId, &Project::id);
    return found == m_projects.end() ? nullptr : &*found;
}

void ProjectRenameDialog::select(const QString& projectId)
{
    const Project* project = projectOf(projectId);
    if (!project || projectId == m_selectedProjectId)
        return;
    m_selectedProjectId = projectId;
    m_showValidationError = false;
    m_nameField->setText(project->name);
    m_nameField->selectAll();
    m_nameField->setFocus(Qt::OtherFocusReason);
    showValidation();
}

void ProjectRenameDialog::rename()
{
    // One answer: a key that arrives after the request was made does nothing.
    if (m_request)
        return;
    const QString newName = TextNormalizer::normalizeComparableText(m_nameField->text());
    if (newName.isEmpty()) {
        m_showValidationError = true;
        showValidation();
        m_nameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_request = ProjectRenameRequest{*projectOf(m_selectedProjectId), newName};
    accept();
}

void ProjectRenameDialog::showValidation()
{
    const std::optional<QString> error =
        projectNameRequired.validate(m_nameField->text(), m_showValidationError);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

bool ProjectRenameDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name field renames, whatever the modifiers.
    if (watched == m_nameField && event->type() == QEvent::KeyPress &&
        isEnterKey(*static_cast<QKeyEvent*>(event))) {
        rename();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProjectRenameDialog::keyPressEvent(QKeyEvent* event)
{
    // Anywhere else in the dialog, Enter renames with Control or Meta held.
    const bool withCommand = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (isEnterKey(*event) && withCommand) {
        event->accept();
        rename();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellora

#include "moc_project_rename_dialog.cpp"
