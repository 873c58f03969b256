/*
 * Turns the project list, the selected menu value and the per-project counts into the picker's
 * label and into the meaning of a chosen menu item. pickerLabel builds on selectedProject and
 * countsFor. menuChoiceOf sorts out the reserved values before it reads anything else as a project
 * id.
 */
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_model.h"

#include <algorithm>

namespace vellora::project_picker {

QString projectItemKey(const QString& projectId)
{
    return QStringLiteral("workspaceProjectMenuItem-") + projectId;
}

ProjectConversationCounts countsFor(const QString& projectId,
                                    const ProjectConversationCountsById& counts)
{
    // QHash::value returns a default-constructed entry for a missing key, so a project the map
    // does not name reads (0, 0).
    return counts.value(projectId);
}

QString countSuffix(const ProjectConversationCounts& counts)
{
    return QStringLiteral(" (%1/%2)").arg(counts.total).arg(counts.active);
}

const Project* selectedProject(const std::vector<Project>& projects,
                               const QString& selectedMenuValue)
{
    const auto found = std::find_if(projects.begin(), projects.end(), [&](const Project& project) {
        return project.id == selectedMenuValue;
    });
    // The pointer refers into `projects`, so it stays usable only while that vector is left
    // unchanged.
    return found == projects.end() ? nullptr : &*found;
}

QString pickerLabel(const std::vector<Project>& projects, const QString& selectedMenuValue,
                    const ProjectConversationCountsById& counts)
{
    const Project* project = selectedProject(projects, selectedMenuValue);
    if (!project)
        return allProjectsLabel;
    return project->name + countSuffix(countsFor(project->id, counts));
}

MenuChoice menuChoiceOf(const QString& value)
{
    // The reserved values are tested first, and any other value, whatever it holds, is taken as a
    // project id.
    if (value == createProjectValue)
        return CreateProject{};
    if (value == allProjectsValue)
        return SelectProject{std::nullopt};
    return SelectProject{value};
}

} // namespace vellora::project_picker
