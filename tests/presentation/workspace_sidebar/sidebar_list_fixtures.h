/*
 * Test helpers that build ConversationListOrderRecord values from short task descriptions and turn
 * list entries into readable lines for comparison. ListTask holds only the fields list tests vary,
 * listRecord copies them into a record, and utcMs gives epoch milliseconds for a UTC time so
 * completion times do not depend on the local zone.
 */
#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace vellora::test {

// A task as the list tests need it; the rest of the record keeps its defaults.
struct ListTask
{
    const char* id;
    const char* status = "OPEN";
    bool pinned = false;
    int priority = 3;
    std::optional<qint64> completedAt = std::nullopt;
    // Activity and update times default to 100, so tests that care about recency set them
    // explicitly.
    qint64 lastActivityAt = 100;
    qint64 updatedAt = 100;
    const char* title = "Task";
};

inline ConversationListOrderRecord listRecord(const ListTask& task)
{
    ConversationListOrderRecord record;
    record.id = QString::fromUtf8(task.id);
    record.status = QString::fromUtf8(task.status);
    record.pinned = task.pinned;
    record.priority = task.priority;
    record.completedAt = task.completedAt;
    record.lastActivityAt = task.lastActivityAt;
    record.updatedAt = task.updatedAt;
    // The title goes into derivedTitle; every other record field keeps its default.
    record.derivedTitle = QString::fromUtf8(task.title);
    return record;
}

inline std::vector<ConversationListOrderRecord> listRecords(const std::vector<ListTask>& tasks)
{
    std::vector<ConversationListOrderRecord> records;
    for (const ListTask& task : tasks)
        records.push_back(listRecord(task));
    return records;
}

inline qint64 utcMs(int year, int month, int day, int hour, int minute)
{
    // Built in UTC, so the result is the same whatever the machine's local zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc())
        .toMSecsSinceEpoch();
}

// One line per entry: "task:a@DONE" (scope after @), "status:DONE (2)", "priority:3",
// "day:2025-01-05 Jan 5, 2025 (1)"; collapsed separators end in " collapsed".
inline QString describeEntry(const ConversationListEntry& entry)
{
    using namespace Qt::StringLiterals;
    const auto collapsed = [](bool isCollapsed) {
        return isCollapsed ? QStringLiteral(" collapsed") : QString();
    };
    // The status scope is appended after "@" only when set.
    if (const auto* task = std::get_if<ConversationIdListEntry>(&entry))
        return u"task:"_s + task->conversationId +
               (task->statusScope ? u'@' + *task->statusScope : QString());
    if (const auto* status = std::get_if<ConversationStatusSeparatorEntry>(&entry))
        return u"status:"_s + status->status + u" ("_s + QString::number(status->count) + u')' +
               collapsed(status->isCollapsed);
    if (const auto* priority = std::get_if<ConversationPrioritySeparatorEntry>(&entry))
        return u"priority:"_s + QString::number(priority->priority);
    // Any entry that is not a task, status or priority separator is read as a day separator.
    const auto& day = std::get<ConversationDoneDaySeparatorEntry>(entry);
    return u"day:"_s + day.dayKey + u' ' + day.label + u" ("_s + QString::number(day.count) + u')' +
           collapsed(day.isCollapsed);
}

inline QStringList describeEntries(const ConversationListEntries& entries)
{
    QStringList lines;
    for (const ConversationListEntry& entry : entries)
        lines.append(describeEntry(entry));
    return lines;
}

} // namespace vellora::test
