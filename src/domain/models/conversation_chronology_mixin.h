#pragma once

#include <QtGlobal>

namespace vellora {

// The two derived times that both task records (ConversationSummary and
// ConversationListOrderRecord) share; each record forwards to these.
class ConversationChronologyMixin
{
public:
    ConversationChronologyMixin() = delete;

    // lastActivityAt when it was ever set (above 0), else updatedAt.
    template<typename Record>
    static qint64 effectiveLastActivityAt(const Record& record)
    {
        return record.lastActivityAt > 0 ? record.lastActivityAt : record.updatedAt;
    }

    // completedAt when present, else the effective last activity.
    template<typename Record>
    static qint64 effectiveCompletedAt(const Record& record)
    {
        return record.completedAt.value_or(effectiveLastActivityAt(record));
    }
};

} // namespace vellora
