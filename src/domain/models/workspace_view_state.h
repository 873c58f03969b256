#pragma once

#include "core/conversation_status_filter.h"
#include "core/dialog_status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>

namespace vellora {

// How the workspace was left, per project scope, kept as one JSON text in the preferences.
// Every record is a value: equal when all fields are equal. Each record's JSON object holds
// every field, in declaration order, nulls included. Reading is lenient and never fails: a
// missing member and a member of the wrong JSON type both give the field's default. Every field
// has an initializer, so a designated initializer may leave any of them out.

// The sidebar's full-text search.
struct WorkspaceSearchViewState
{
    QString query{};
    bool isRegexMode = false;
    bool isCaseSensitive = false;
    bool isWholeWord = false;

    nlohmann::ordered_json toJson() const;
    static WorkspaceSearchViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceSearchViewState& other) const = default;
};

// The find-in-view bar.
struct WorkspaceQuickSearchViewState
{
    bool isVisible = false;
    QString query{};
    bool isRegexMode = false;
    bool isCaseSensitive = false;
    bool isWholeWord = false;
    // Position of the active match in the ordered match list. Stored as a JSON integer: a
    // number with a fraction (2.0) or one beyond `int` reads as 0.
    int activeMatchListIndex = 0;

    nlohmann::ordered_json toJson() const;
    static WorkspaceQuickSearchViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceQuickSearchViewState& other) const = default;
};

// The quick-action settings of one sidebar mode (the task list, or search results).
struct WorkspaceSidebarQuickActionModeViewState
{
    // Status texts as saved; unknown ones stay here and are ignored by statusFilter().
    QStringList selectedStatuses = DialogStatus::all();
    bool isStatusGroupingEnabled = false;
    bool isPriorityGroupingEnabled = false;
    QStringList collapsedStatuses{};
    // Local calendar days ("2025-01-05") whose completion-day groups inside DONE are collapsed.
    QStringList collapsedDoneDayKeys{};

    // The task list's settings before any were saved: priority grouping on.
    static WorkspaceSidebarQuickActionModeViewState normalModeDefault();
    // The search results' settings before any were saved: both groupings off.
    static WorkspaceSidebarQuickActionModeViewState searchModeDefault();

    // The known statuses among selectedStatuses in canonical order; all five when there are
    // none (an empty list, or only unknown texts).
    ConversationStatusFilter statusFilter() const;

    nlohmann::ordered_json toJson() const;
    // A missing flag reads as false here, priority grouping included: only a missing mode
    // object takes the mode's default.
    static WorkspaceSidebarQuickActionModeViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceSidebarQuickActionModeViewState& other) const = default;
};

struct WorkspaceSidebarViewState
{
    // Scroll offset of the task list, in logical pixels.
    double conversationListOffset = 0;
    bool showConversationPriorityBadges = true;
    WorkspaceSidebarQuickActionModeViewState normalQuickActions =
        WorkspaceSidebarQuickActionModeViewState::normalModeDefault();
    WorkspaceSidebarQuickActionModeViewState searchQuickActions =
        WorkspaceSidebarQuickActionModeViewState::searchModeDefault();

    nlohmann::ordered_json toJson() const;
    static WorkspaceSidebarViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceSidebarViewState& other) const = default;
};

struct WorkspacePaneViewState
{
    std::optional<QString> selectedConversationId{};
    std::optional<QString> selectedDialogId{};
    bool isComposerExpanded = false;
    bool isInputMinimized = false;
    // The composer body's height from the user's resize, in logical pixels; none: automatic.
    std::optional<double> composerBodyHeightOverride{};
    // Scroll offset of the prompt timeline.
    double dialogListOffset = 0;
    // Prompts whose card shows the full text, and those whose attachments are expanded.
    QStringList expandedPromptDialogIds{};
    QStringList expandedAttachmentDialogIds{};

    nlohmann::ordered_json toJson() const;
    // An empty id reads as none.
    static WorkspacePaneViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspacePaneViewState& other) const = default;
};

struct WorkspaceProjectViewState
{
    // In the narrow single-column layout: whether the pane rather than the sidebar was shown,
    // and that value when the kanban board opened (put back when it closes).
    bool mobileShowsWorkspace = false;
    bool mobileShowsWorkspaceBeforeKanban = false;
    bool showKanbanBoard = false;
    WorkspaceSearchViewState search{};
    WorkspaceQuickSearchViewState quickSearch{};
    WorkspaceSidebarViewState sidebar{};
    WorkspacePaneViewState pane{};

    WorkspaceProjectViewState withPane(WorkspacePaneViewState newPane) const;

    nlohmann::ordered_json toJson() const;
    static WorkspaceProjectViewState fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceProjectViewState& other) const = default;
};

// The saved states by scope key, in the order the keys were first stored (the order they are
// written in). Equal when both hold the same keys with equal states, whatever the order.
class WorkspaceProjectStateMap
{
public:
    using Entry = std::pair<QString, WorkspaceProjectViewState>;

    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    std::optional<WorkspaceProjectViewState> value(const QString& scopeKey) const;

    // A copy with the state under `scopeKey` replaced where it stands, or added last.
    WorkspaceProjectStateMap with(const QString& scopeKey,
                                  const WorkspaceProjectViewState& state) const;

    bool operator==(const WorkspaceProjectStateMap& other) const;

private:
    QList<Entry> m_entries;
};

// What WorkspaceViewStateBundle::copyWith replaces; a field left unset keeps its value. An
// engaged outer optional replaces an id even with none: {.selectedProjectId = std::nullopt}
// keeps the id, {.selectedProjectId = std::optional<QString>()} clears it.
struct WorkspaceViewStateBundleChanges
{
    std::optional<std::optional<QString>> selectedProjectId = std::nullopt;
    std::optional<std::optional<QString>> previousSelectedProjectId = std::nullopt;
    std::optional<WorkspaceProjectStateMap> projectStatesByScopeKey = std::nullopt;
};

// The whole saved view state of the workspace.
struct WorkspaceViewStateBundle
{
    // The scope without a project filter.
    static inline const QString allProjectsScopeKey = QStringLiteral("__all__");

    // The project filter when the state was captured (none: all projects) and the one before
    // it, to which the previous-project shortcut returns.
    std::optional<QString> selectedProjectId{};
    std::optional<QString> previousSelectedProjectId{};
    WorkspaceProjectStateMap projectStatesByScopeKey{};

    // The project id, or allProjectsScopeKey for none or an empty id.
    static QString scopeKeyOf(const std::optional<QString>& projectId);

    WorkspaceViewStateBundle copyWith(const WorkspaceViewStateBundleChanges& changes) const;
    // A copy with `state` stored under the scope key of `projectId`; the ids are kept.
    WorkspaceViewStateBundle withProjectState(const std::optional<QString>& projectId,
                                              const WorkspaceProjectViewState& state) const;
    std::optional<WorkspaceProjectViewState>
    stateForProject(const std::optional<QString>& projectId) const;

    nlohmann::ordered_json toJson() const;
    // Empty ids read as none; members of projectStatesByScopeKey that are not objects are
    // skipped. Any other value than an object reads as the empty bundle.
    static WorkspaceViewStateBundle fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WorkspaceViewStateBundle& other) const = default;
};

size_t qHash(const WorkspaceSearchViewState& state, size_t seed = 0);
size_t qHash(const WorkspaceQuickSearchViewState& state, size_t seed = 0);
size_t qHash(const WorkspaceSidebarQuickActionModeViewState& state, size_t seed = 0);
size_t qHash(const WorkspaceSidebarViewState& state, size_t seed = 0);
size_t qHash(const WorkspacePaneViewState& state, size_t seed = 0);
size_t qHash(const WorkspaceProjectViewState& state, size_t seed = 0);
size_t qHash(const WorkspaceProjectStateMap& states, size_t seed = 0);
size_t qHash(const WorkspaceViewStateBundle& bundle, size_t seed = 0);

} // namespace vellora
