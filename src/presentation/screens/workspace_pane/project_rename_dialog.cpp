/*
 * Builds the rename dialog. It copies the projects, selects the initial id when it is known and
 * the first project otherwise, and fills the name field with the selected project's name. A change
 * of selection refills the field. rename() normalizes the text, stores one request and accepts.
 * The finished handler then emits that request when the dialog was accepted and none otherwise.
 * m_request is set only on the path that accepts.
 */
#include "presentation/screens/workspace_pane/project_rename_dialog.h"

#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_pane/project_choice_list.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/required_text_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

ProjectRenameDialog::ProjectRenameDialog(std::vector<Project> projects,
                                         const std::optional<QString>& initialProjectId,
                                         QWidget* parent)
    : QDialog(parent)
    , m_projects(std::move(projects))
{
    setObjectName(QStringLiteral("renameProjectDialog"));
    setWindowTitle(QStringLiteral("Rename project"));
    Q_ASSERT(!m_projects.empty());
    // Example: with projects p1 and p2, an initial "p2" selects p2. "p9" or nullopt selects p1.
    m_selectedProjectId = initialProjectId && projectOf(*initialProjectId) ? *initialProjectId
                                                                           : m_projects.front().id;

    m_choices = new ProjectChoiceList(m_projects, QStringLiteral("renameProjectSelectionOption-"),
                                      listMaxHeight);
    m_choices->setSelectedProjectId(m_selectedProjectId);
    // select ignores unknown ids and the row already selected.
    connect(m_choices, &ProjectChoiceList::projectChosen, this, &ProjectRenameDialog::select);

    m_name = new RequiredTextField(QStringLiteral("Project name is required"),
                                   QStringLiteral("renameProjectNameField"),
                                   QStringLiteral("renameProjectNameError"));
    // Never null here: the id above was taken from m_projects.
    nameField()->setText(projectOf(m_selectedProjectId)->name);
    nameField()->setPlaceholderText(QStringLiteral("Project name"));
    nameField()->setAccessibleName(QStringLiteral("Project name"));
    // A submit request from the field takes the same path as the Rename button, including the
    // blank-name check.
    connect(m_name, &RequiredTextField::submitRequested, this, &ProjectRenameDialog::rename);

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_rename = dialogActionButton(QStringLiteral("Rename"), AppStyleClass::filledButton, this);
    m_rename->setObjectName(QStringLiteral("renameProjectConfirmButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rename, &QPushButton::clicked, this, &ProjectRenameDialog::rename);
    // Cancel, Escape or any other close rejects, so a stored m_request is only ever sent after
    // accept.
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
    column->addWidget(m_name);
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_rename}));
    m_choices->setFixedWidth(contentWidth);
    m_name->setFixedWidth(contentWidth);
    nameField()->setFocus();
}

ProjectRenameDialog::~ProjectRenameDialog() = default;

QLineEdit* ProjectRenameDialog::nameField() const
{
    return m_name->field();
}

QLabel* ProjectRenameDialog::errorText() const
{
    return m_name->errorText();
}

const Project* ProjectRenameDialog::projectOf(const QString& projectId) const
{
    // A linear search; with duplicate ids the first match wins.
    const auto found = std::ranges::find(m_projects, projectId, &Project::id);
    return found == m_projects.end() ? nullptr : &*found;
}

void ProjectRenameDialog::select(const QString& projectId)
{
    const Project* project = projectOf(projectId);
    // The list also reports a click on the row that is already selected. Returning here keeps that
    // click from overwriting text the user has already edited.
    if (!project || projectId == m_selectedProjectId)
        return;
    m_selectedProjectId = projectId;
    // An error shown for the previous text does not apply to the newly filled name.
    m_name->hideErrors();
    nameField()->setText(project->name);
    // Everything is selected so that typing replaces the old name.
    nameField()->selectAll();
    nameField()->setFocus(Qt::OtherFocusReason);
}

void ProjectRenameDialog::rename()
{
    // One answer: a key that arrives after the request was made does nothing.
    if (m_request)
        return;
    // Blank input, such as only spaces, normalizes to empty and shows the error. Example: "  New
    // name " becomes "New name".
    const QString newName = TextNormalizer::normalizeComparableText(nameField()->text());
    if (newName.isEmpty()) {
        m_name->showErrors();
        return;
    }
    // Never null: both the constructor and select store only ids found in m_projects. The request
    // holds a copy of the project.
    m_request = ProjectRenameRequest{*projectOf(m_selectedProjectId), newName};
    accept();
}

void ProjectRenameDialog::keyPressEvent(QKeyEvent* event)
{
    // Anywhere else in the dialog, Enter renames with Control or Meta held.
    if (isDialogCommandEnterKey(*event)) {
        // The event is accepted and handled here, so QDialog's own key handling does not also act
        // on this Enter.
        event->accept();
        rename();
        return;
    }
    // Every other key goes to QDialog, including Escape, which rejects and so answers none.
    QDialog::keyPressEvent(event);
}

} // namespace vellora

#include "moc_project_rename_dialog.cpp"
