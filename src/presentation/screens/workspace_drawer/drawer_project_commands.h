#pragma once

#include "application/services/conversation_editing/task_operations.h"
#include "domain/models/rows/project.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

class CommandToasts;
class ConversationEditorService;
class ProjectRepository;

// The library side of the drawer's project commands.
class DrawerProjectOperations
{
public:
    virtual ~DrawerProjectOperations() = default;

    // The active projects by name, the default project among them.
    virtual std::vector<Project> listProjects() const = 0;
    virtual Project defaultProject() const = 0;
    // The project the workspace shows; none: all projects.
    virtual std::optional<QString> projectFilter() const = 0;
    // None when nothing was renamed or deleted (gone, default, blank or unchanged name).
    virtual std::optional<ProjectRenameResult> renameProject(const QString& projectId,
                                                             const QString& name) = 0;
    virtual std::optional<ProjectDeletionResult> deleteProject(const QString& projectId) = 0;
};

// The operations over the library's projects and the editing service.
class EditorProjectOperations final : public DrawerProjectOperations
{
public:
    EditorProjectOperations(ProjectRepository& projects, ConversationEditorService& editor);

    std::vector<Project> listProjects() const override;
    Project defaultProject() const override;
    std::optional<QString> projectFilter() const override;
    std::optional<ProjectRenameResult> renameProject(const QString& projectId,
                                                     const QString& name) override;
    std::optional<ProjectDeletionResult> deleteProject(const QString& projectId) override;

private:
    ProjectRepository& m_projects;
    ConversationEditorService& m_editor;
};

// The project and the new name the rename dialog answered.
struct ProjectRenameChoice
{
    QString projectId;
    QString newName;
};

// The dialogs that ask which project to rename or delete.
class DrawerProjectFlows
{
public:
    virtual ~DrawerProjectFlows() = default;

    virtual QFuture<std::optional<ProjectRenameChoice>>
    askRename(const std::optional<QString>& initialProjectId,
              const std::vector<Project>& projects) = 0;
    virtual QFuture<std::optional<Project>> askDeletion(const std::vector<Project>& projects) = 0;
};

// What the screen does around a deletion.
struct DrawerProjectScreen
{
    std::function<bool()> isShown{};
    // The previous-project shortcut must not return to a deleted project.
    std::function<void(const QString& deletedProjectId)> forgetPreviousProject{};
    // The workspace moves to this project, its view states saved and restored around the move.
    std::function<void(const QString& projectId)> showProject{};
};

// "Rename a project" and "Delete a project" of the drawer: the dialogs over the user's own
// projects, then the change and one toast. A failing change is reported as an error toast and
// logged.
class DrawerProjectCommands final : public QObject
{
    Q_OBJECT

public:
    DrawerProjectCommands(DrawerProjectOperations& operations, DrawerProjectFlows& flows,
                          CommandToasts& toasts, DrawerProjectScreen screen,
                          QObject* parent = nullptr);

    void renameProject();
    void deleteProject();

private:
    std::vector<Project> customProjects() const;
    bool isShown() const;
    void applyRename(const ProjectRenameChoice& choice);
    void applyDeletion(const Project& project);
    void report(const QString& prefix, const QString& message, const char* logMessage);

    DrawerProjectOperations& m_operations;
    DrawerProjectFlows& m_flows;
    CommandToasts& m_toasts;
    DrawerProjectScreen m_screen;
};

} // namespace vellora
