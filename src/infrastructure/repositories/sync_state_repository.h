#pragma once

#include "domain/models/rows/sync_state.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>

namespace vellora {

// Per sync account: the pull cursor, the cloud library generation and the initial-sync state.
class SyncStateRepository
{
public:
    explicit SyncStateRepository(StoreContext context);

    std::optional<SyncState> getByAccountId(const QString& accountId) const;

    // Resets the account's row: cursor at 0, no watermark, success times or back-off, the given
    // state. The generation is written only when `syncGenerationId` is given (possibly as
    // none); created_at survives.
    void upsertSyncState(
        const QString& accountId, SyncBootstrapState bootstrapState,
        const std::optional<std::optional<QString>>& syncGenerationId = std::nullopt) const;

    void updateCursor(const QString& accountId, std::optional<qint64> watermarkCommitId,
                      std::optional<qint64> lastAppliedCommitId) const;
    // The end of a complete pull pass: no watermark, the last applied commit and the time.
    void updatePullSuccess(const QString& accountId, std::optional<qint64> lastAppliedCommitId,
                           qint64 succeededAt) const;
    // Marks the account's initial sync as done.
    void updateBootstrapState(const QString& accountId) const;

private:
    void ensureRow(const QString& accountId) const;
    void update(const QString& accountId, SyncStatesCompanion changes) const;

    StoreContext m_context;
};

} // namespace vellora
