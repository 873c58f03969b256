/*
 * Builds the sidebar's reveal requests and decides where, and whether, the list scrolls to show
 * their target. Each named request fixes a duration, an alignment, a skip flag and one of two
 * shared resolver constants, and requests hash and compare by those values, the resolver by its
 * address. A request finds the entry that stands for its target in the built entries. When the
 * target is not listed, its resolver plans which collapsed status group or completion day to
 * expand, and `apply` hands that plan to the quick-action controller. The offset helpers turn an
 * entry's top and extent into a clamped scroll offset and test whether the current offset already
 * shows it.
 */
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"

#include "core/dialog_status.h"
#include "core/utils/time_utils.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vellora {

namespace {

// Half a pixel on each side, so fractional offsets still count as showing the target.
constexpr double visibleSlack = 0.5;

// Leaves grouping untouched: a hidden target stays hidden and the plan is empty.
class NoopHiddenTargetResolver final : public SidebarConversationRevealHiddenTargetResolver
{
public:
    SidebarConversationRevealExpansionPlan
    resolve(const SidebarListedRecordLookup&, const WorkspaceSidebarQuickActionController&,
            const SidebarConversationRevealTarget&) const override
    {
        return {};
    }
};

class ExpandCollapsedGroupsHiddenTargetResolver final
    : public SidebarConversationRevealHiddenTargetResolver
{
public:
    SidebarConversationRevealExpansionPlan
    resolve(const SidebarListedRecordLookup& recordOf,
            const WorkspaceSidebarQuickActionController& quickActions,
            const SidebarConversationRevealTarget& target) const override
    {
        // A DONE group target names no task, so it gets an empty plan.
        const auto* tile = std::get_if<SidebarConversationTileRevealTarget>(&target);
        if (!tile)
            return {};
        const ConversationListOrderRecord* found = recordOf(tile->conversationId);
        // Pinned tasks are listed outside the groups, so no group hides them.
        if (!found || found->pinned || !quickActions.isStatusGroupingEnabled())
            return {};
        const ConversationListOrderRecord& record = *found;
        SidebarConversationRevealExpansionPlan plan;
        // The status group and the day are checked independently, so a plan can name both; `apply`
        // then expands the status first.
        if (quickActions.collapsedStatuses().contains(record.status))
            plan.status = record.status;
        // Completed tasks are split into days only when priority grouping is off; the key comes
        // from the effective completion time, the same time the day separators are built from.
        if (!quickActions.isPriorityGroupingEnabled() && record.status == DialogStatus::done) {
            QString dayKey = calendarDayKey(record.effectiveCompletedAt());
            if (quickActions.collapsedDoneDayKeys().contains(dayKey))
                plan.doneDayKey = std::move(dayKey);
        }
        return plan;
    }
};

SidebarConversationRevealRequest
tileRequest(const QString& conversationId, std::chrono::milliseconds duration, double alignment,
            bool skipWhenVisible, const SidebarConversationRevealHiddenTargetResolver& resolver)
{
    return {.target = SidebarConversationTileRevealTarget{conversationId},
            .duration = duration,
            .alignment = alignment,
            .skipWhenVisible = skipWhenVisible,
            .hiddenTargetResolver = &resolver};
}

bool isDoneStatusSeparator(const ConversationListEntry& entry)
{
    const auto* separator = std::get_if<ConversationStatusSeparatorEntry>(&entry);
    return separator && separator->status == DialogStatus::done;
}

} // namespace

// DONE group targets carry no fields and are all equal, so they all hash alike.
size_t qHash(const SidebarConversationRevealTarget& target, size_t seed)
{
    if (const auto* tile = std::get_if<SidebarConversationTileRevealTarget>(&target))
        return qHash(tile->conversationId, seed);
    return qHash(DialogStatus::done, seed);
}

void SidebarConversationRevealExpansionPlan::apply(
    WorkspaceSidebarQuickActionController& quickActions) const
{
    if (status)
        quickActions.expandCurrentCollapsedStatus(*status);
    if (doneDayKey)
        quickActions.expandCurrentCollapsedDoneDay(*doneDayKey);
}

const SidebarConversationRevealHiddenTargetResolver&
SidebarConversationRevealHiddenTargetResolver::noop()
{
    // A function-local static gives one instance per process, so requests holding its address
    // compare and hash equal.
    static const NoopHiddenTargetResolver resolver;
    return resolver;
}

const SidebarConversationRevealHiddenTargetResolver&
SidebarConversationRevealHiddenTargetResolver::expandCollapsedGroups()
{
    static const ExpandCollapsedGroupsHiddenTargetResolver resolver;
    return resolver;
}

SidebarConversationRevealRequest
SidebarConversationRevealRequest::creation(const QString& conversationId)
{
    return tileRequest(conversationId, 220ms, 0.12, false,
                       SidebarConversationRevealHiddenTargetResolver::noop());
}

SidebarConversationRevealRequest
SidebarConversationRevealRequest::navigation(const QString& conversationId)
{
    // Navigation reveals exactly as creation does: same duration, alignment, no skip and no
    // expansion.
    return creation(conversationId);
}

SidebarConversationRevealRequest
SidebarConversationRevealRequest::tagSearch(const QString& conversationId)
{
    return tileRequest(conversationId, 220ms, 0.12, false,
                       SidebarConversationRevealHiddenTargetResolver::expandCollapsedGroups());
}

SidebarConversationRevealRequest
SidebarConversationRevealRequest::quickSearch(const QString& conversationId)
{
    // Shorter and placed nearer the top edge than the other tile requests.
    return tileRequest(conversationId, 180ms, 0.08, false,
                       SidebarConversationRevealHiddenTargetResolver::noop());
}

SidebarConversationRevealRequest
SidebarConversationRevealRequest::activityBump(const QString& conversationId)
{
    // The only tile request that is dropped when the tile is already in view.
    return tileRequest(conversationId, 220ms, 0.12, true,
                       SidebarConversationRevealHiddenTargetResolver::noop());
}

const SidebarConversationRevealRequest& SidebarConversationRevealRequest::doneGroup()
{
    static const SidebarConversationRevealRequest request{
        .target = SidebarConversationDoneGroupRevealTarget{},
        .duration = 220ms,
        .alignment = 0.12,
        .skipWhenVisible = true,
        .hiddenTargetResolver = &SidebarConversationRevealHiddenTargetResolver::noop()};
    return request;
}

std::optional<int>
SidebarConversationRevealRequest::entryIndexIn(const ConversationListEntries& entries) const
{
    // Linear scan; the first task entry with the id wins.
    if (const auto* tile = std::get_if<SidebarConversationTileRevealTarget>(&target)) {
        for (int index = 0; index < entries.size(); ++index) {
            const auto* task = std::get_if<ConversationIdListEntry>(&entries[index]);
            if (task && task->conversationId == tile->conversationId)
                return index;
        }
        return std::nullopt;
    }
    // The DONE status separator wins wherever it lies; the first day separator seen is kept only
    // as the fallback for lists without status separators.
    std::optional<int> firstDay;
    for (int index = 0; index < entries.size(); ++index) {
        if (isDoneStatusSeparator(entries[index]))
            return index;
        if (!firstDay && std::holds_alternative<ConversationDoneDaySeparatorEntry>(entries[index]))
            firstDay = index;
    }
    return firstDay;
}

bool SidebarConversationRevealRequest::isPresentIn(const ConversationListEntries& entries) const
{
    return entryIndexIn(entries).has_value();
}

SidebarConversationRevealExpansionPlan SidebarConversationRevealRequest::hiddenTargetExpansionPlan(
    const SidebarListedRecordLookup& recordOf,
    const WorkspaceSidebarQuickActionController& quickActions) const
{
    // A null resolver plans nothing rather than failing.
    if (!hiddenTargetResolver)
        return {};
    return hiddenTargetResolver->resolve(recordOf, quickActions, target);
}

size_t qHash(const SidebarConversationRevealRequest& request, size_t seed)
{
    // The resolver's address is hashed, matching the identity comparison in `operator==`.
    return qHashMulti(seed, qHash(request.target), qint64(request.duration.count()),
                      request.alignment, request.skipWhenVisible,
                      quintptr(request.hiddenTargetResolver));
}

qreal sidebarConversationRevealOffset(qreal top, qreal extent, qreal viewportExtent,
                                      double alignment, qreal maxScrollOffset)
{
    // Example: top 400, extent 60, viewport 300, alignment 0.12 gives 400 - 0.12 × 240 = 371.2. A
    // negative `maxScrollOffset` (content shorter than the viewport) is raised to 0, so the offset
    // is pinned at 0.
    const qreal offset = top - alignment * (viewportExtent - extent);
    return std::clamp(offset, qreal(0), std::max(qreal(0), maxScrollOffset));
}

bool isSidebarConversationRevealTargetVisible(qreal top, qreal extent, qreal viewportExtent,
                                              qreal scrollOffset, qreal maxScrollOffset)
{
    // Alignment 0 puts the child's top at the viewport's top, and 1 puts its bottom at the
    // viewport's bottom. For a child taller than the viewport the two swap order, so min and max
    // are taken. Example: top 400, extent 60, viewport 300 gives 400 and 160, so offsets 159.5 to
    // 400.5 count as visible.
    const qreal atTop =
        sidebarConversationRevealOffset(top, extent, viewportExtent, 0, maxScrollOffset);
    const qreal atBottom =
        sidebarConversationRevealOffset(top, extent, viewportExtent, 1, maxScrollOffset);
    return scrollOffset >= std::min(atTop, atBottom) - visibleSlack &&
           scrollOffset <= std::max(atTop, atBottom) + visibleSlack;
}

} // namespace vellora
