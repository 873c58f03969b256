#pragma once

#include "domain/models/conversation_summary.h"
#include "domain/models/rows/project.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// One choice of the board's project picker: a project, or all projects (no id), with its
// number of tasks and of active ones (draft, open or executing).
struct ConversationKanbanProjectOption
{
    std::optional<QString> projectId;
    QString label;
    int conversationCount = 0;
    int activeConversationCount = 0;
    bool operator==(const ConversationKanbanProjectOption&) const = default;
};

namespace conversation_kanban_projects {

bool isActiveStatus(const QString& status);
// "All projects" with every listed task first, then one per project in the list's order. Tasks
// of a project the list does not hold count only in the first.
std::vector<ConversationKanbanProjectOption>
buildOptions(const std::vector<Project>& projects, const std::vector<ConversationSummary>& tasks);
// The filter when the list holds that project; none otherwise (all projects).
std::optional<QString> resolveSelectedProjectId(const std::vector<Project>& projects,
                                                const std::optional<QString>& projectFilter);

} // namespace conversation_kanban_projects

} // namespace vellora
