#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace vellora {

// One task of the sidebar's task list.
struct ConversationIdListEntry
{
    QString conversationId;
    // The status group the task is listed under; none outside status groups and for pinned
    // tasks.
    std::optional<QString> statusScope;

    bool operator==(const ConversationIdListEntry&) const = default;
};

// The head of a status group. `count` counts the group's tasks, shown or collapsed.
struct ConversationStatusSeparatorEntry
{
    QString status;
    int count = 0;
    bool isCollapsed = false;

    bool operator==(const ConversationStatusSeparatorEntry&) const = default;
};

// Where the priority changes in a list ordered by priority.
struct ConversationPrioritySeparatorEntry
{
    int priority = 0;

    bool operator==(const ConversationPrioritySeparatorEntry&) const = default;
};

// The head of the tasks done on one local calendar day.
struct ConversationDoneDaySeparatorEntry
{
    QString dayKey; // "2025-03-07"
    QString label;  // "Mar 7, 2025"
    int count = 0;
    bool isCollapsed = false;

    bool operator==(const ConversationDoneDaySeparatorEntry&) const = default;
};

// One row of the task list: a task or a separator.
using ConversationListEntry =
    std::variant<ConversationIdListEntry, ConversationStatusSeparatorEntry,
                 ConversationPrioritySeparatorEntry, ConversationDoneDaySeparatorEntry>;

using ConversationListEntries = QList<ConversationListEntry>;

inline bool isConversationListSeparator(const ConversationListEntry& entry)
{
    return !std::holds_alternative<ConversationIdListEntry>(entry);
}

} // namespace vellora
