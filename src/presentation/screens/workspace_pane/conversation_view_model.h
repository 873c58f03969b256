#pragma once

#include <QString>

namespace vellora {

struct Conversation;
struct ConversationListOrderRecord;
struct ConversationSummary;

// The task as its context menu works on it, whichever list or row it came from.
struct ConversationViewModel
{
    QString id;
    QString projectId;
    QString status;
    QString title;     // never empty for a task without a title: "Untitled task"
    QString taskNotes; // empty when none
    qint64 lastActivityAt = 0;
    bool isPinned = false;
    int priority = 3;
    int dialogCount = 0;

    static ConversationViewModel fromSummary(const ConversationSummary& summary);
    static ConversationViewModel fromListOrderRecord(const ConversationListOrderRecord& record);
    static ConversationViewModel fromConversation(const Conversation& row);

    bool operator==(const ConversationViewModel&) const = default;
};

} // namespace vellora
