#pragma once

#include "domain/models/rows/conflict_fork_job.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>

namespace vellora {

// The values of a new fork job.
struct ConflictForkJobRequest
{
    QString dedupeKey{};
    QString accountId{};
    QString conflictKind{};
    QString originalConversationId{};
    std::optional<qint64> remoteCommitId{};
    std::optional<qint64> remoteRowVersion{};
    QString sourceDeviceId{};
    std::optional<QString> sourceDeviceName{};
};

// One job per conflict resolved by forking a task into a copy, so that meeting the same
// conflict again reuses the copy made the first time.
class ConflictForkJobRepository
{
public:
    explicit ConflictForkJobRepository(StoreContext context);

    std::optional<ConflictForkJob> getByDedupeKey(const QString& dedupeKey) const;
    // The job of the key as it stands, or a new pending one.
    ConflictForkJob ensurePendingJob(const ConflictForkJobRequest& request) const;
    void markCompleted(const QString& dedupeKey, const QString& forkedConversationId) const;

private:
    StoreContext m_context;
};

} // namespace vellora
