#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/conversation_list_order_record.h"
#include "domain/models/rows/project.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/conversations/conversation_list_ordering.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

// The tasks of one project as a task bar shows them: pinned ones first, then the others.
struct NotepadProjectTabGroup
{
    using Records = std::vector<ConversationListOrderRecord>;

    QString projectId;
    QString projectName;
    // Pointers into the records `source` keeps: a change of the bars groups every listed task
    // of a large list without copying it.
    std::vector<const ConversationListOrderRecord*> conversations;
    std::shared_ptr<const Records> source;

    // A group of copies of `records`, which it keeps.
    static NotepadProjectTabGroup of(QString projectId, QString projectName, Records records);
    // Groups are equal when they list equal tasks, wherever they keep them.
    bool operator==(const NotepadProjectTabGroup& other) const;
};

// Which tasks the notepad task bars show, in display order.
struct NotepadConversationProjectionInput
{
    WorkspaceSidebarQuickActionModeViewState settings{};
    // The ids of the full-text search hits in their order; none while no search runs.
    std::optional<QStringList> searchOrder{};
    // None: every project.
    std::optional<QString> projectId{};
    // Collapsed status groups hide their tasks (the workspace shows its status separators).
    bool hideCollapsedGroups = false;
    ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
};

// Filters and orders the task list the way the sidebar does for its current mode: project and
// status filters, the search's order, then status groups (pinned tasks above them) with the
// collapsed statuses and completion days left out.
class NotepadConversationProjection
{
public:
    NotepadConversationProjection() = delete;

    using RecordRefs = std::vector<const ConversationListOrderRecord*>;

    // From a kept list, a filter change takes its order from the list's kept order.
    static std::vector<ConversationListOrderRecord>
    resolve(const KeptConversationListOrder& records,
            const NotepadConversationProjectionInput& input);
    // The same as pointers into the kept list's records, none of them copied.
    static RecordRefs resolveRefs(const KeptConversationListOrder& records,
                                  const NotepadConversationProjectionInput& input);
    static std::vector<ConversationListOrderRecord>
    resolve(const std::vector<ConversationListOrderRecord>& records,
            const NotepadConversationProjectionInput& input);
};

// Splits ordered tasks into one group per project, in the order projects first occur.
class NotepadProjectTabGroupOrganizer
{
public:
    static inline const QString defaultProjectId = QStringLiteral("project_no_project");

    NotepadProjectTabGroupOrganizer() = delete;

    // With `includeEmptyProjects`, every project of `projects` without a task gets an empty
    // group after the others, in the order of `projects`. The groups keep `records`.
    static std::vector<NotepadProjectTabGroup>
    group(std::vector<ConversationListOrderRecord> records, bool includeEmptyProjects,
          const std::vector<Project>& projects);
    // The same from pointers into `source`, which the groups keep; no task is copied.
    static std::vector<NotepadProjectTabGroup>
    groupRefs(const NotepadConversationProjection::RecordRefs& records, bool includeEmptyProjects,
              const std::vector<Project>& projects,
              std::shared_ptr<const NotepadProjectTabGroup::Records> source);
    // Records copied by the bars' projection and grouping in this process, for tests that
    // count a change's work.
    static quint64 recordCopyCount();

    // The project's name; "[No project]" or "Unknown project" when it is not in the list.
    static QString labelFor(const QString& projectId, const QString* knownName);
};

} // namespace vellora
