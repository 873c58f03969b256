/*
 * Builds the first step of deleting a project: a radio list of the given projects with the first
 * one selected, then Cancel and Continue. Choosing a row only stores its id in
 * m_selectedProjectId. Nothing is looked up until the dialog finishes. Then an accepted dialog
 * finds that id in its own copy of the projects and emits answered with the match, and any other
 * result emits none.
 */
#include "presentation/screens/workspace_pane/project_deletion_selection_dialog.h"

#include "presentation/screens/workspace_pane/project_choice_list.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellora {

ProjectDeletionSelectionDialog::ProjectDeletionSelectionDialog(std::vector<Project> projects,
                                                               QWidget* parent)
    : QDialog(parent)
    , m_projects(std::move(projects))
{
    setObjectName(QStringLiteral("deleteProjectSelectionDialog"));
    setWindowTitle(QStringLiteral("Delete project"));
    // front() below needs at least one project. Q_ASSERT checks this only in debug builds.
    Q_ASSERT(!m_projects.empty());
    m_selectedProjectId = m_projects.front().id;

    m_choices = new ProjectChoiceList(m_projects, QStringLiteral("deleteProjectSelectionOption-"),
                                      listMaxHeight);
    m_choices->setFixedWidth(contentWidth);
    m_choices->setSelectedProjectId(m_selectedProjectId);
    connect(m_choices, &ProjectChoiceList::projectChosen, this,
            [this](const QString& projectId) { m_selectedProjectId = projectId; });

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_continue = dialogActionButton(QStringLiteral("Continue"), AppStyleClass::filledButton, this);
    m_continue->setObjectName(QStringLiteral("deleteProjectSelectionContinueButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    // answered is sent from finished, so Continue (accept), Cancel (reject) and every other way of
    // closing all end here, once per finish.
    connect(this, &QDialog::finished, this, [this](int result) {
        std::optional<Project> chosen;
        if (result == QDialog::Accepted) {
            // The id is matched against the dialog's own copy of the projects. An id that is not
            // among them leaves chosen empty, so even an accepted dialog then reports none.
            const auto found = std::ranges::find(m_projects, m_selectedProjectId, &Project::id);
            if (found != m_projects.end())
                chosen = *found;
        }
        emit answered(chosen);
    });

    QVBoxLayout* column = dialogColumn(*this, 0);
    column->addWidget(selectableDialogTexts(
        windowTitle(), QStringLiteral("Choose a project to delete. Its tasks will be deleted."),
        contentWidth, this));
    column->addSpacing(12);
    column->addWidget(m_choices);
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_continue}));
    // Focus starts on the selected row, which is the first project's. When optionOf gives no row,
    // nothing is focused here.
    if (QWidget* first = m_choices->optionOf(m_selectedProjectId))
        first->setFocus();
}

ProjectDeletionSelectionDialog::~ProjectDeletionSelectionDialog() = default;

} // namespace vellora

#include "moc_project_deletion_selection_dialog.cpp"
