#pragma once

#include "domain/models/rows/conflict_staging_entry.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// One conflict to stage; `id` is chosen by the caller so that one conflict keeps one row.
struct StagedConflict
{
    QString id{};
    std::optional<QString> accountId{};
    ConflictKind conflictKind = ConflictKind::unknown;
    SyncEntityType entityType = SyncEntityType::conversation;
    QString entityId{};
    std::optional<qint64> remoteRowVersion{};
    QString remoteSnapshotJson{};
    std::optional<QString> localSnapshotJson{};
};

// Conflicts kept for the user to review, with the remote and (when there is one) the local
// snapshot.
class ConflictStagingRepository
{
public:
    static inline const QString remoteSnapshotLabel =
        QStringLiteral("conflict_staging.remote_snapshot_json");
    static inline const QString localSnapshotLabel =
        QStringLiteral("conflict_staging.local_snapshot_json");

    explicit ConflictStagingRepository(StoreContext context);

    // Stages the conflict, or stages it again: new snapshots, open again, first detection time
    // kept. Snapshots that are not JSON fail the call before anything is written.
    void stageConflict(const StagedConflict& conflict) const;

    // Open conflicts, most recently detected first.
    std::vector<ConflictStagingEntry> listUnresolvedConflicts() const;
    std::optional<ConflictStagingEntry> getById(const QString& id) const;
    void markResolved(const QString& id, qint64 resolvedAt) const;

private:
    StoreContext m_context;
};

} // namespace vellora
