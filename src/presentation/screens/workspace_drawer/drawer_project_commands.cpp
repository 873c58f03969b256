/*
 * Runs the drawer's rename and delete commands. Each lists the user's own projects, asks a dialog
 * through a future, then applies the change and shows one success toast. EditorProjectOperations
 * passes listing and the default project to the repository, and the filter, rename and deletion to
 * the editing service. Because the dialog answers later, every step checks again that the screen
 * is still shown. An exception from listing or applying becomes a logged storage error plus an
 * error toast with a fixed prefix.
 */
#include "presentation/screens/workspace_drawer/drawer_project_commands.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <exception>

namespace vellora {

namespace {

// Turns the exception in flight into toast text: the what() of a std::exception, or a fixed
// fallback for any other thrown type.
QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

const QString renameFailurePrefix = QStringLiteral("Could not rename the project: ");
const QString deleteFailurePrefix = QStringLiteral("Could not delete the project: ");

} // namespace

EditorProjectOperations::EditorProjectOperations(ProjectRepository& projects,
                                                 ConversationEditorService& editor)
    : m_projects(projects)
    , m_editor(editor)
{}

std::vector<Project> EditorProjectOperations::listProjects() const
{
    return m_projects.listProjects();
}

Project EditorProjectOperations::defaultProject() const
{
    return m_projects.getDefaultProject();
}

std::optional<QString> EditorProjectOperations::projectFilter() const
{
    return m_editor.projectFilterId();
}

std::optional<ProjectRenameResult> EditorProjectOperations::renameProject(const QString& projectId,
                                                                          const QString& name)
{
    return m_editor.renameProject(projectId, name);
}

std::optional<ProjectDeletionResult>
EditorProjectOperations::deleteProject(const QString& projectId)
{
    return m_editor.deleteProject(projectId);
}

DrawerProjectCommands::DrawerProjectCommands(DrawerProjectOperations& operations,
                                             DrawerProjectFlows& flows, CommandToasts& toasts,
                                             DrawerProjectScreen screen, QObject* parent)
    : QObject(parent)
    , m_operations(operations)
    , m_flows(flows)
    , m_toasts(toasts)
    , m_screen(std::move(screen))
{}

bool DrawerProjectCommands::isShown() const
{
    // With no isShown callback set, the screen counts as shown and the commands proceed.
    return !m_screen.isShown || m_screen.isShown();
}

std::vector<Project> DrawerProjectCommands::customProjects() const
{
    std::vector<Project> projects = m_operations.listProjects();
    const QString defaultId = m_operations.defaultProject().id;
    // Drops the placeholder no-project row and the default project, leaving only projects the user
    // may rename or delete. For example, a list of the default plus two others yields the two.
    std::erase_if(projects, [&defaultId](const Project& project) {
        return project.isDefaultNoProject || project.id == defaultId;
    });
    return projects;
}

void DrawerProjectCommands::renameProject()
{
    std::vector<Project> projects;
    // A failure while listing is reported before any dialog opens.
    try {
        projects = customProjects();
    } catch (...) {
        return report(renameFailurePrefix, messageOf(std::current_exception()),
                      "project rename failed");
    }
    if (!isShown())
        return;
    // The dialog opens on the workspace's current project filter, if any; the answer is handled
    // only once its future finishes.
    whenFinished(this, m_flows.askRename(m_operations.projectFilter(), projects),
                 [this](QFuture<std::optional<ProjectRenameChoice>> answered) {
                     // A future without a result and a dismissed dialog both leave choice empty,
                     // so nothing is renamed.
                     const auto choice = resultOf(std::move(answered)).value_or(std::nullopt);
                     if (choice && isShown())
                         applyRename(*choice);
                 });
}

void DrawerProjectCommands::applyRename(const ProjectRenameChoice& choice)
{
    std::optional<ProjectRenameResult> renamed;
    try {
        renamed = m_operations.renameProject(choice.projectId, choice.newName);
    } catch (...) {
        return report(renameFailurePrefix, messageOf(std::current_exception()),
                      "project rename failed");
    }
    // No toast when the service renamed nothing (gone, default, blank or unchanged name) or the
    // screen has gone.
    if (renamed && isShown()) {
        m_toasts.show(QStringLiteral("Renamed %1 to %2.").arg(renamed->previousName, renamed->name),
                      PromptCopyToastTone::success);
    }
}

void DrawerProjectCommands::deleteProject()
{
    std::vector<Project> projects;
    try {
        projects = customProjects();
    } catch (...) {
        return report(deleteFailurePrefix, messageOf(std::current_exception()),
                      "project deletion failed");
    }
    if (!isShown())
        return;
    whenFinished(this, m_flows.askDeletion(projects),
                 [this](QFuture<std::optional<Project>> answered) {
                     const auto project = resultOf(std::move(answered)).value_or(std::nullopt);
                     if (project && isShown())
                         applyDeletion(*project);
                 });
}

void DrawerProjectCommands::applyDeletion(const Project& project)
{
    try {
        // Taken before the deletion so it reflects what the workspace showed; only then does the
        // workspace move to the default project below.
        const bool wasShown = m_operations.projectFilter() == project.id;
        const std::optional<ProjectDeletionResult> deleted = m_operations.deleteProject(project.id);
        if (!deleted || !isShown())
            return;
        // Uses the id the deletion result reports, so the previous-project shortcut cannot come
        // back to it.
        if (m_screen.forgetPreviousProject)
            m_screen.forgetPreviousProject(deleted->project.id);
        if (wasShown && m_screen.showProject)
            m_screen.showProject(m_operations.defaultProject().id);
        // Asked again because the screen callbacks above have run in between.
        if (isShown()) {
            m_toasts.show(QStringLiteral("Deleted %1.").arg(deleted->project.name),
                          PromptCopyToastTone::success);
        }
    } catch (...) {
        // One handler covers the filter read, the deletion, both callbacks and the default-project
        // lookup, so a failure after the deletion is still reported as a deletion failure.
        report(deleteFailurePrefix, messageOf(std::current_exception()), "project deletion failed");
    }
}

void DrawerProjectCommands::report(const QString& prefix, const QString& message,
                                   const char* logMessage)
{
    // Logs under the storage category with the message as its error field, then shows prefix plus
    // message, for example "Could not delete the project: " followed by the exception text.
    AppLogger::instance().error(QString::fromLatin1(logMessage), LogCategory::storage,
                                {{QStringLiteral("error"), message}});
    m_toasts.show(prefix + message, PromptCopyToastTone::error);
}

} // namespace vellora
