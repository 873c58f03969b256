#pragma once

#include <QString>

namespace vellora {

enum class ConversationRevealReason
{
    autosaveActivityBump,
};

// The editing service's request that a task whose activity it just bumped be scrolled into
// view. The sidebar handles each sequence once, when the task's list record shows a
// lastActivityAt of at least activityAt.
struct ConversationRevealSignal
{
    qint64 sequence = 0; // 1, 2, 3 ... per editing service
    QString conversationId;
    ConversationRevealReason reason = ConversationRevealReason::autosaveActivityBump;
    qint64 activityAt = 0; // epoch milliseconds written by the bump

    bool operator==(const ConversationRevealSignal& other) const = default;
};

} // namespace vellora
