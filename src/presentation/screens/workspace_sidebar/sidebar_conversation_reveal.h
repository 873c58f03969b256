#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace vellora {

class WorkspaceSidebarQuickActionController;

// A task's tile in the sidebar's list.
struct SidebarConversationTileRevealTarget
{
    QString conversationId;

    bool operator==(const SidebarConversationTileRevealTarget&) const = default;
};

// The DONE group: its status separator, or the first completion day when status separators
// are hidden. All such targets are equal.
struct SidebarConversationDoneGroupRevealTarget
{
    bool operator==(const SidebarConversationDoneGroupRevealTarget&) const = default;
};

using SidebarConversationRevealTarget =
    std::variant<SidebarConversationTileRevealTarget, SidebarConversationDoneGroupRevealTarget>;

size_t qHash(const SidebarConversationRevealTarget& target, size_t seed = 0);

// The listed task of an id; null when the list does not show it.
using SidebarListedRecordLookup =
    std::function<const ConversationListOrderRecord*(const QString& conversationId)>;

// The groups to expand in the active quick-action mode so that a hidden target is listed; empty
// when nothing would bring it back.
struct SidebarConversationRevealExpansionPlan
{
    std::optional<QString> status;
    std::optional<QString> doneDayKey;

    bool isEmpty() const { return !status && !doneDayKey; }
    // Expands the status group, then the day.
    void apply(WorkspaceSidebarQuickActionController& quickActions) const;

    bool operator==(const SidebarConversationRevealExpansionPlan&) const = default;
};

// Decides what to expand for a target that the list does not show. Implementations are shared
// constants, compared by identity.
class SidebarConversationRevealHiddenTargetResolver
{
public:
    virtual ~SidebarConversationRevealHiddenTargetResolver() = default;

    virtual SidebarConversationRevealExpansionPlan
    resolve(const SidebarListedRecordLookup& recordOf,
            const WorkspaceSidebarQuickActionController& quickActions,
            const SidebarConversationRevealTarget& target) const = 0;

    // Expands nothing.
    static const SidebarConversationRevealHiddenTargetResolver& noop();
    // Expands the collapsed status group and, in DONE grouped by day, the collapsed day that
    // hide a listed, unpinned task; nothing while status grouping is off.
    static const SidebarConversationRevealHiddenTargetResolver& expandCollapsedGroups();
};

// A request to bring a task (or the DONE group) into view at `alignment` of the viewport's free
// space (0: top edge, 1: bottom edge). Values: equal when target, duration, alignment, flag and
// resolver (by identity) are.
struct SidebarConversationRevealRequest
{
    SidebarConversationRevealTarget target;
    // Used only when the target cannot be measured and is scrolled into view by animation.
    std::chrono::milliseconds duration{220};
    double alignment = 0.12;
    // Dropped when the target is already fully in view.
    bool skipWhenVisible = false;
    const SidebarConversationRevealHiddenTargetResolver* hiddenTargetResolver =
        &SidebarConversationRevealHiddenTargetResolver::noop();

    // A task just made, or whose status the status tracker saw change.
    static SidebarConversationRevealRequest creation(const QString& conversationId);
    // Stepping to the next or previous task; leaving notepad mode.
    static SidebarConversationRevealRequest navigation(const QString& conversationId);
    // A task opened from the tag search or the kanban board: expands the groups hiding it.
    static SidebarConversationRevealRequest tagSearch(const QString& conversationId);
    // A find-in-view match in a tile not built yet.
    static SidebarConversationRevealRequest quickSearch(const QString& conversationId);
    // The selected task moved by an autosave; skipped while it is fully in view.
    static SidebarConversationRevealRequest activityBump(const QString& conversationId);
    // The DONE group after every completion day was collapsed.
    static const SidebarConversationRevealRequest& doneGroup();

    // Whether the entries list the target: a task entry of its id, or for the DONE group its
    // status separator or any completion-day separator.
    bool isPresentIn(const ConversationListEntries& entries) const;
    // The entry that stands for the target in the entries: the task, or the DONE status
    // separator, else the first completion-day separator; none when not listed.
    std::optional<int> entryIndexIn(const ConversationListEntries& entries) const;
    SidebarConversationRevealExpansionPlan
    hiddenTargetExpansionPlan(const SidebarListedRecordLookup& recordOf,
                              const WorkspaceSidebarQuickActionController& quickActions) const;

    bool operator==(const SidebarConversationRevealRequest&) const = default;
};

size_t qHash(const SidebarConversationRevealRequest& request, size_t seed = 0);

// The scroll offset that shows a child spanning [top, top + extent) at `alignment` of the
// viewport's free space, clamped to [0, maxScrollOffset].
qreal sidebarConversationRevealOffset(qreal top, qreal extent, qreal viewportExtent,
                                      double alignment, qreal maxScrollOffset);
// Whether the child is already in view: the offset lies between the offsets that show it at
// the top and at the bottom edge (each clamped), with half a pixel of slack.
bool isSidebarConversationRevealTargetVisible(qreal top, qreal extent, qreal viewportExtent,
                                              qreal scrollOffset, qreal maxScrollOffset);

} // namespace vellora
