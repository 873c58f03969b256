#include "presentation/kanban/conversation_kanban_organizer.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/utils/text_normalizer.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include <algorithm>
#include <map>

namespace vellora {

ConversationKanbanSectionData::ConversationKanbanSectionData(
    QString sectionKey, QString sectionLabel,
    std::vector<ConversationKanbanSectionEntryData> sectionEntries)
    : key(std::move(sectionKey))
    , label(std::move(sectionLabel))
    , entries(std::move(sectionEntries))
{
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

const QString recentActivityKey = QStringLiteral("recent-activity");
const QString recentActivityLabel = QStringLiteral("Recent activity");

QString priorityKey(int priority)
{
    return QStringLiteral("priority-") + QString::number(priority);
}

// The title's lower-case form is costly; it is made only for ties that reach it.
int compareTitles(const ConversationSummary& a, const ConversationSummary& b)
{
    const QString left = TextNormalizer::toLowerFull(a.explicitTitleOrFallback());
    const QString right = TextNormalizer::toLowerFull(b.explicitTitleOrFallback());
    return QStringView(left).compare(QStringView(right), Qt::CaseSensitive);
}

Tasks sorted(Tasks tasks, SortKey key)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [key](const ConversationSummary* a, const ConversationSummary* b) {
                         return comesBefore(*a, *b, key);
                     });
    return tasks;
}

std::vector<ConversationKanbanSectionEntryData> taskEntries(const Tasks& tasks)
{
    return {tasks.begin(), tasks.end()};
}

ConversationKanbanSectionData recentActivitySection(const Tasks& tasks)
{
    return {recentActivityKey, recentActivityLabel,
            taskEntries(sorted(tasks, SortKey::recentActivity))};
}

ConversationKanbanSectionData doneDaySection(const Tasks& tasks, CompletionDayMemo& days)
{
    std::vector<ConversationKanbanSectionEntryData> groups;
    std::map<QString, int> groupsPerDay;
    ConversationKanbanDateGroupEntryData* open = nullptr;
    for (const ConversationSummary* task : sorted(tasks, SortKey::completion)) {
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
    return {recentActivityKey, recentActivityLabel, std::move(groups)};
}

std::vector<ConversationKanbanSectionData> prioritySections(const Tasks& tasks)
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

std::vector<ConversationKanbanSectionData> statusSections(const Tasks& tasks)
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

std::vector<ConversationKanbanColumnData>
statusColumns(const Tasks& tasks, ConversationKanbanOrderMode order, CompletionDayMemo& days)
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
            column.sections = prioritySections(group);
        else if (status == DialogStatus::done)
            column.sections.push_back(doneDaySection(group, days));
        else
            column.sections.push_back(recentActivitySection(group));
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<ConversationKanbanColumnData> priorityColumns(const Tasks& tasks,
                                                          ConversationKanbanOrderMode order)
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
            column.sections = statusSections(group);
        else
            column.sections.push_back(recentActivitySection(group));
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace

bool comesBefore(const ConversationSummary& a, const ConversationSummary& b, SortKey key)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    const auto keyOf = [key](const ConversationSummary& task) {
        return key == SortKey::completion ? task.effectiveCompletedAt()
                                          : task.effectiveLastActivityAt();
    };
    const auto laterFirst = [](qint64 left, qint64 right) -> std::optional<bool> {
        if (left == right)
            return std::nullopt;
        return left > right;
    };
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
    return a.id < b.id;
}

ConversationKanbanBoardData build(const std::vector<const ConversationSummary*>& tasks,
                                  ConversationKanbanGroupingMode grouping,
                                  ConversationKanbanOrderMode order, CompletionDayMemo* days)
{
    CompletionDayMemo ownDays;
    return ConversationKanbanBoardData{
        .usesSecondaryGrouping = order == ConversationKanbanOrderMode::secondaryGrouping,
        .columns = grouping == ConversationKanbanGroupingMode::status
                       ? statusColumns(tasks, order, days ? *days : ownDays)
                       : priorityColumns(tasks, order),
        .totalCount = static_cast<int>(tasks.size()),
    };
}

} // namespace conversation_kanban_organizer

QString conversationKanbanOrderModeLabel(ConversationKanbanOrderMode order,
                                         ConversationKanbanGroupingMode grouping)
{
    if (order == ConversationKanbanOrderMode::recentActivity)
        return QStringLiteral("Recent activity");
    return grouping == ConversationKanbanGroupingMode::status ? QStringLiteral("Priority")
                                                              : QStringLiteral("Status");
}

} // namespace vellora
