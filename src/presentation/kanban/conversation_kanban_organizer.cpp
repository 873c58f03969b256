/*
 * Builds the kanban board's columns from a list of task pointers. `build` picks status or priority
 * columns, and each column filters the tasks and fills its sections, either by the other dimension
 * or as one list. In status columns ordered by recent activity, the done column is split into
 * completion-day groups instead. Every list goes through a `Sorter`, which asks the kept
 * `ConversationKanbanTaskOrder` for a ready order and otherwise stable-sorts by `comesBefore`.
 * That kept order holds two lazily sorted pointer lists into the followed vector, so `ordered`
 * only answers after `follow` has been given a list.
 */
#include "presentation/kanban/conversation_kanban_organizer.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

namespace vellora {

ConversationKanbanSectionData::ConversationKanbanSectionData(
    QString sectionKey, QString sectionLabel,
    std::vector<ConversationKanbanSectionEntryData> sectionEntries)
    : key(std::move(sectionKey))
    , label(std::move(sectionLabel))
    , entries(std::move(sectionEntries))
{
    // A date group counts as all of its conversations and any other entry as one task. For
    // example, the entries [task, group of 3, task] add 5 to `count`.
    for (const ConversationKanbanSectionEntryData& entry : this->entries) {
        if (const auto* group = std::get_if<ConversationKanbanDateGroupEntryData>(&entry))
            count += static_cast<int>(group->conversations.size());
        else
            ++count;
    }
}

namespace conversation_kanban_organizer {

namespace {

using Tasks = std::vector<const ConversationSummary*>;

// Process-wide tally of fresh sorts. Relaxed order is enough because only the total is ever read,
// never used to order other memory.
std::atomic<quint64> sorts{0};

const QString recentActivityKey = QStringLiteral("recent-activity");
const QString recentActivityLabel = QStringLiteral("Recent activity");

// For example, priority 3 gives the key "priority-3".
QString priorityKey(int priority)
{
    return QStringLiteral("priority-") + QString::number(priority);
}

// The title's lower-case form is costly; it is made only for ties that reach it.
int compareTitles(const ConversationSummary& a, const ConversationSummary& b)
{
    const QString left = TextNormalizer::toLowerFull(a.explicitTitleOrFallback());
    const QString right = TextNormalizer::toLowerFull(b.explicitTitleOrFallback());
    // Both sides are already lower-cased, so a case-sensitive comparison of the code units is
    // used, not a locale-aware one.
    return QStringView(left).compare(QStringView(right), Qt::CaseSensitive);
}

// Takes the list by value and returns it sorted. The counter grows once per call, even for an
// empty list. `stable_sort` keeps the input order of any pair that `comesBefore` cannot separate.
Tasks sortedAnew(Tasks tasks, SortKey key)
{
    sorts.fetch_add(1, std::memory_order_relaxed);
    std::stable_sort(tasks.begin(), tasks.end(),
                     [key](const ConversationSummary* a, const ConversationSummary* b) {
                         return comesBefore(*a, *b, key);
                     });
    return tasks;
}

// Puts tasks in order: from the kept order when there is one that holds them, else sorted.
class Sorter
{
public:
    // The kept order is not owned and may be null, in which case every call sorts afresh.
    explicit Sorter(const ConversationKanbanTaskOrder* kept)
        : m_kept(kept)
    {}

    Tasks operator()(Tasks tasks, SortKey key) const
    {
        if (m_kept) {
            // No kept order comes back when a task lies outside the followed list or is asked for
            // twice, so the fallback sort still yields a complete list.
            if (std::optional<Tasks> ordered = m_kept->ordered(tasks, key))
                return std::move(*ordered);
        }
        return sortedAnew(std::move(tasks), key);
    }

private:
    const ConversationKanbanTaskOrder* m_kept;
};

// Each pointer becomes one plain task entry of the entry variant.
std::vector<ConversationKanbanSectionEntryData> taskEntries(const Tasks& tasks)
{
    return {tasks.begin(), tasks.end()};
}

ConversationKanbanSectionData recentActivitySection(const Tasks& tasks, const Sorter& sorted)
{
    return {recentActivityKey, recentActivityLabel,
            taskEntries(sorted(tasks, SortKey::recentActivity))};
}

// Walks the done tasks in completion order and starts a new group whenever a task's day key
// differs from the open group's. Because pinned tasks sort first, a day can appear in more than
// one run; a pinned task done Monday followed by unpinned Tuesday and Monday tasks gives groups
// Monday, Tuesday and Monday again. Later runs of a day get a numbered `headerKey` ("day-2"),
// while `dayKey` stays the same.
ConversationKanbanSectionData doneDaySection(const Tasks& tasks, CompletionDayMemo& days,
                                             const Sorter& sorted)
{
    std::vector<ConversationKanbanSectionEntryData> groups;
    std::map<QString, int> groupsPerDay;
    // Points into `groups`. It is reassigned right after each `emplace_back`, so a reallocation
    // never leaves it pointing at a moved element.
    ConversationKanbanDateGroupEntryData* open = nullptr;
    for (const ConversationSummary* task : sorted(tasks, SortKey::completion)) {
        // `days` keeps what it found, so a caller-supplied memo lets later builds reuse the days.
        const CompletionDay& day = days.dayOf(task->effectiveCompletedAt());
        if (!open || open->dayKey != day.key) {
            const int occurrence = ++groupsPerDay[day.key];
            ConversationKanbanDateGroupEntryData group{
                .dayKey = day.key,
                .headerKey =
                    occurrence == 1 ? day.key : day.key + u'-' + QString::number(occurrence),
                .label = day.label,
                .conversations = {},
            };
            open = &std::get<ConversationKanbanDateGroupEntryData>(
                groups.emplace_back(std::move(group)));
        }
        open->conversations.push_back(task);
    }
    // The section keeps the recent-activity key and label even though its entries are day groups.
    return {recentActivityKey, recentActivityLabel, std::move(groups)};
}

// One section per priority from `maxValue` down to `minValue`, empty ones included. Tasks are
// matched on their normalized priority, so an out-of-range stored value still lands in one
// section.
std::vector<ConversationKanbanSectionData> prioritySections(const Tasks& tasks,
                                                            const Sorter& sorted)
{
    std::vector<ConversationKanbanSectionData> sections;
    for (int priority = ConversationPriority::maxValue; priority >= ConversationPriority::minValue;
         --priority) {
        Tasks ofPriority;
        std::ranges::copy_if(tasks, std::back_inserter(ofPriority),
                             [priority](const ConversationSummary* task) {
                                 return ConversationPriority::normalize(task->priority) == priority;
                             });
        sections.emplace_back(priorityKey(priority), prioritySeparatorLabel(priority),
                              taskEntries(sorted(std::move(ofPriority), SortKey::recentActivity)));
    }
    return sections;
}

// One section per status in the order of `DialogStatus::all()`, empty ones included. Statuses are
// matched by exact string, so a task whose status is not in that list lands in none.
std::vector<ConversationKanbanSectionData> statusSections(const Tasks& tasks, const Sorter& sorted)
{
    std::vector<ConversationKanbanSectionData> sections;
    for (const QString& status : DialogStatus::all()) {
        Tasks ofStatus;
        std::ranges::copy_if(
            tasks, std::back_inserter(ofStatus),
            [&status](const ConversationSummary* task) { return task->status == status; });
        sections.emplace_back(status, DialogStatus::displayLabel(status),
                              taskEntries(sorted(std::move(ofStatus), SortKey::recentActivity)));
    }
    return sections;
}

// `count` is the column's number of tasks, taken before sectioning. Secondary grouping splits the
// column by priority; otherwise only the done column is grouped by completion day, and every other
// column is one recent-activity list.
std::vector<ConversationKanbanColumnData> statusColumns(const Tasks& tasks,
                                                        ConversationKanbanOrderMode order,
                                                        CompletionDayMemo& days,
                                                        const Sorter& sorted)
{
    std::vector<ConversationKanbanColumnData> columns;
    for (const QString& status : DialogStatus::all()) {
        Tasks group;
        std::ranges::copy_if(
            tasks, std::back_inserter(group),
            [&status](const ConversationSummary* task) { return task->status == status; });
        ConversationKanbanColumnData column{.key = status,
                                            .label = DialogStatus::displayLabel(status),
                                            .count = static_cast<int>(group.size()),
                                            .sections = {}};
        if (order == ConversationKanbanOrderMode::secondaryGrouping)
            column.sections = prioritySections(group, sorted);
        else if (status == DialogStatus::done)
            column.sections.push_back(doneDaySection(group, days, sorted));
        else
            column.sections.push_back(recentActivitySection(group, sorted));
        columns.push_back(std::move(column));
    }
    return columns;
}

// Priority columns never split by completion day, so no day memo is needed here.
std::vector<ConversationKanbanColumnData>
priorityColumns(const Tasks& tasks, ConversationKanbanOrderMode order, const Sorter& sorted)
{
    std::vector<ConversationKanbanColumnData> columns;
    for (int priority = ConversationPriority::maxValue; priority >= ConversationPriority::minValue;
         --priority) {
        Tasks group;
        std::ranges::copy_if(tasks, std::back_inserter(group),
                             [priority](const ConversationSummary* task) {
                                 return ConversationPriority::normalize(task->priority) == priority;
                             });
        ConversationKanbanColumnData column{.key = priorityKey(priority),
                                            .label = prioritySeparatorLabel(priority),
                                            .count = static_cast<int>(group.size()),
                                            .sections = {}};
        if (order == ConversationKanbanOrderMode::secondaryGrouping)
            column.sections = statusSections(group, sorted);
        else
            column.sections.push_back(recentActivitySection(group, sorted));
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace

// Pinned tasks always come first. After that, each tie-break in the list below is tried in turn,
// the later or higher value winning, and the first one that differs decides. If both are unpinned
// with equal activity and priorities 2 and 1, the priority-2 task comes first. With
// `SortKey::recentActivity`, the first two tie-breaks compare the same value.
bool comesBefore(const ConversationSummary& a, const ConversationSummary& b, SortKey key)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    const auto keyOf = [key](const ConversationSummary& task) {
        return key == SortKey::completion ? task.effectiveCompletedAt()
                                          : task.effectiveLastActivityAt();
    };
    // Equal values give no answer, so the loop falls through to the next tie-break.
    const auto laterFirst = [](qint64 left, qint64 right) -> std::optional<bool> {
        if (left == right)
            return std::nullopt;
        return left > right;
    };
    // All five comparisons are cheap and evaluated up front. The costly title comparison is kept
    // out of the list so it runs only when all of them tie.
    for (const auto& decided :
         {laterFirst(keyOf(a), keyOf(b)),
          laterFirst(a.effectiveLastActivityAt(), b.effectiveLastActivityAt()),
          laterFirst(a.priority, b.priority), laterFirst(a.updatedAt, b.updatedAt),
          laterFirst(a.createdAt, b.createdAt)}) {
        if (decided)
            return *decided;
    }
    if (const int titles = compareTitles(a, b); titles != 0)
        return titles < 0;
    // The id is the last tie-break, so two distinct ids are never treated as equal.
    return a.id < b.id;
}

ConversationKanbanBoardData build(const std::vector<const ConversationSummary*>& tasks,
                                  ConversationKanbanGroupingMode grouping,
                                  ConversationKanbanOrderMode order, CompletionDayMemo* days,
                                  const ConversationKanbanTaskOrder* kept)
{
    // Used only when the caller passes no memo; the days it finds are dropped when `build`
    // returns.
    CompletionDayMemo ownDays;
    const Sorter sorted(kept);
    return ConversationKanbanBoardData{
        .usesSecondaryGrouping = order == ConversationKanbanOrderMode::secondaryGrouping,
        .columns = grouping == ConversationKanbanGroupingMode::status
                       ? statusColumns(tasks, order, days ? *days : ownDays, sorted)
                       : priorityColumns(tasks, order, sorted),
        .totalCount = static_cast<int>(tasks.size()),
    };
}

quint64 sortCount()
{
    return sorts.load(std::memory_order_relaxed);
}

} // namespace conversation_kanban_organizer

void ConversationKanbanTaskOrder::follow(
    std::shared_ptr<const std::vector<ConversationSummary>> tasks)
{
    // Compares pointer identity, not content: a different shared list with equal tasks still
    // clears both kept orders.
    if (tasks == m_tasks)
        return;
    m_tasks = std::move(tasks);
    m_byActivity.clear();
    m_byCompletion.clear();
}

const std::vector<const ConversationSummary*>&
ConversationKanbanTaskOrder::orderBy(conversation_kanban_organizer::SortKey key) const
{
    // Only the done column is ordered by completion.
    const bool byCompletion = key == conversation_kanban_organizer::SortKey::completion;
    auto& order = byCompletion ? m_byCompletion : m_byActivity;
    // Built on first request. With no done tasks, the completion order stays empty, so each
    // request rescans the list and runs an empty sort, adding to the sort count.
    if (order.empty() && m_tasks && !m_tasks->empty()) {
        for (const ConversationSummary& task : *m_tasks) {
            if (!byCompletion || task.status == DialogStatus::done)
                order.push_back(&task);
        }
        // Pointers into `*m_tasks` stay valid only as long as that vector is unchanged, which
        // `follow` ties to the shared pointer.
        order = conversation_kanban_organizer::sortedAnew(std::move(order), key);
    }
    return order;
}

std::optional<std::vector<const ConversationSummary*>>
ConversationKanbanTaskOrder::ordered(const std::vector<const ConversationSummary*>& tasks,
                                     conversation_kanban_organizer::SortKey key) const
{
    // Nothing is followed, so the caller has to sort.
    if (!m_tasks)
        return std::nullopt;
    // Which of the list's tasks are asked for, by their place in the list.
    const ConversationSummary* first = m_tasks->data();
    const ConversationSummary* end = first + m_tasks->size();
    // `std::less` gives a total order even for pointers into other arrays, where a raw `<`
    // comparison would be unspecified.
    const std::less<const ConversationSummary*> before;
    std::vector<bool> asked(m_tasks->size(), false);
    for (const ConversationSummary* task : tasks) {
        if (before(task, first) || !before(task, end))
            return std::nullopt;
        // Inside the range, the pointer difference is the task's index in the followed list.
        asked[size_t(task - first)] = true;
    }
    std::vector<const ConversationSummary*> result;
    result.reserve(tasks.size());
    // Walks the whole kept order and keeps the marked tasks, so the result follows the kept order.
    // The cost grows with the followed list, not with `tasks`.
    for (const ConversationSummary* task : orderBy(key)) {
        if (asked[size_t(task - first)])
            result.push_back(task);
    }
    // A task the order leaves out, or one asked for twice, is sorted with the rest.
    if (result.size() != tasks.size())
        return std::nullopt;
    return result;
}

QString conversationKanbanOrderModeLabel(ConversationKanbanOrderMode order,
                                         ConversationKanbanGroupingMode grouping)
{
    // In secondary grouping, the label names the section dimension: status columns hold priority
    // sections, and priority columns hold status sections.
    if (order == ConversationKanbanOrderMode::recentActivity)
        return QStringLiteral("Recent activity");
    return grouping == ConversationKanbanGroupingMode::status ? QStringLiteral("Priority")
                                                              : QStringLiteral("Status");
}

} // namespace vellora
