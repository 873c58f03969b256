/*
 * Counts tasks per project id and in total, treating draft, open and executing as active, and
 * turns those counts into the project picker's options. `resolveSelectedProjectId` keeps a saved
 * project filter only while the project list still holds that project.
 */
#include "presentation/kanban/conversation_kanban_project_options.h"

#include "core/dialog_status.h"

#include <QHash>

#include <algorithm>

namespace vellora::conversation_kanban_projects {

bool isActiveStatus(const QString& status)
{
    return status == DialogStatus::draft || status == DialogStatus::open ||
           status == DialogStatus::executing;
}

std::vector<ConversationKanbanProjectOption>
buildOptions(const std::vector<Project>& projects, const std::vector<ConversationSummary>& tasks)
{
    struct Counts
    {
        int all = 0;
        int active = 0;
    };
    QHash<QString, Counts> byProject;
    Counts total;
    for (const ConversationSummary& task : tasks) {
        // `operator[]` inserts zero counts for a project id seen for the first time, including an
        // empty id.
        Counts& counts = byProject[task.projectId];
        const int active = isActiveStatus(task.status) ? 1 : 0;
        ++counts.all;
        counts.active += active;
        ++total.all;
        total.active += active;
    }
    std::vector<ConversationKanbanProjectOption> options{
        {std::nullopt, QStringLiteral("All projects"), total.all, total.active}};
    for (const Project& project : projects) {
        // A project with no tasks reads default `Counts`, so both of its numbers are 0.
        const Counts counts = byProject.value(project.id);
        options.push_back({project.id, project.name, counts.all, counts.active});
    }
    return options;
}

std::optional<QString> resolveSelectedProjectId(const std::vector<Project>& projects,
                                                const std::optional<QString>& projectFilter)
{
    if (!projectFilter)
        return std::nullopt;
    const bool listed = std::ranges::any_of(projects, [&projectFilter](const Project& project) {
        return project.id == *projectFilter;
    });
    // An id that is no longer listed falls back to all projects rather than showing an empty
    // board.
    return listed ? projectFilter : std::nullopt;
}

} // namespace vellora::conversation_kanban_projects
