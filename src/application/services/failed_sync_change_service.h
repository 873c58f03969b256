#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// A local change the server never took, with the item it belongs to as the user knows it.
struct FailedSyncChange
{
    FailedPendingMutation entry;
    // None for a type this build cannot read.
    std::optional<SyncEntityType> entityType{};
    // The item's name here: the project's name, the task's title, the title of the prompt's
    // task, the snippet's title; none when the item is gone or has no name of its own.
    std::optional<QString> itemName{};

    bool operator==(const FailedSyncChange&) const = default;
};

// The outbox entries that failed for good, for the sync alerts: which item each belongs to, and
// the two ways out of the outbox, sending it again or giving it up. Neither touches the item.
class FailedSyncChangeService
{
public:
    explicit FailedSyncChangeService(const StoreContext& context);

    // The latest failure first.
    std::vector<FailedSyncChange> listFailedChanges() const;
    bool hasFailedChanges() const;
    // False when the entry is no longer failed (a sync or a purge settled it meanwhile).
    bool retry(const FailedSyncChange& change) const;
    bool drop(const FailedSyncChange& change) const;

private:
    std::optional<QString> itemNameOf(SyncEntityType type, const QString& id) const;

    StoreContext m_context;
    PendingMutationRepository m_outbox;
};

} // namespace vellora
