/*
 * Builds the hover bubble text of a task card, one fact per line and always in the same order.
 */
#include "presentation/kanban/conversation_kanban_card_text.h"

#include "core/conversation_priority.h"
#include "core/utils/time_utils.h"

#include <QDateTime>
#include <QStringList>

namespace vellora {

QString conversationKanbanCardHintText(const ConversationSummary& task, qint64 nowMs)
{
    // A lastActivityAt below 1 counts as unset, and the saved time stands in.
    const qint64 lastActive = task.lastActivityAt >= 1 ? task.lastActivityAt : task.updatedAt;
    QStringList lines{
        task.explicitTitleOrFallback(),
        QStringLiteral("Saved ") +
            formatCompactTimestamp(task.updatedAt, QDateTime::fromMSecsSinceEpoch(nowMs)),
        QStringLiteral("Last active ") + formatRelativeTime(lastActive, nowMs),
        QStringLiteral("Priority ") +
            QString::number(ConversationPriority::normalize(task.priority)),
    };
    if (task.pinned)
        lines.append(QStringLiteral("Pinned"));
    // A name that is blank after trimming is left out; any other is shown as stored, untrimmed.
    if (!task.projectName.trimmed().isEmpty())
        lines.append(QStringLiteral("Project ") + task.projectName);
    return lines.join(u'\n');
}

} // namespace vellora
