#pragma once

#include "domain/models/rows/project.h"
#include "presentation/screens/workspace_pane/project_rename_dialog.h"

#include <QFuture>

#include <optional>
#include <vector>

class QWidget;

namespace vellora {

struct AppThemeData;

// The dialogs through which a project of the user's own is renamed or deleted. They change
// nothing themselves: the caller applies the answer. Each dialog stands inside `context`'s
// window; Escape or a press outside it closes it without an answer.

// "Rename project" over `projects` with `initialProjectId` selected (else the first). With no
// project it only says "No custom projects are available to rename." and completes with none.
QFuture<std::optional<ProjectRenameRequest>>
showProjectRenameFlow(QWidget& context, const std::optional<QString>& initialProjectId,
                      const std::vector<Project>& projects);

// "Delete project": the choice of a project, then "Delete <name>?"; completes with the project
// only when both were answered yes, and asks the second question only while `context` is still
// shown. With no project it only says "No custom projects are available to delete.".
QFuture<std::optional<Project>> showProjectDeletionFlow(QWidget& context,
                                                        const std::vector<Project>& projects,
                                                        const AppThemeData& theme);

} // namespace vellora
