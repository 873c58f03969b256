#pragma once

#include <QtGlobal>

namespace vellora {

class StoreContext;

// Rows deleted from each sync bookkeeping table by a wipe of the account's sync data.
struct LocalSyncAccountDataWipeResult
{
    int pendingMutationsDeleted = 0;
    int syncStatesDeleted = 0;
    int entitySyncMetasDeleted = 0;
    int acknowledgedDeleteBarriersDeleted = 0;
    int librarySyncBindingsDeleted = 0;
    int attachmentLocalCachesDeleted = 0;
    int attachmentTransferJobsDeleted = 0;
    int conflictStagingEntriesDeleted = 0;
    int conflictForkJobsDeleted = 0;
    int syncLocalCountersDeleted = 0;

    bool operator==(const LocalSyncAccountDataWipeResult&) const = default;
};

// The statements of the library wipes, each inside the caller's transaction.
namespace library_wipe {

// Empties the ten sync bookkeeping tables (never the library lock nor the attachment clean-up
// jobs, which the file clean-up works from).
LocalSyncAccountDataWipeResult
deleteSyncBookkeepingInCurrentTransaction(const StoreContext& context);

// Empties the sync work of a library whose cloud copy is being replaced: the outbox, metadata,
// delete barriers, attachment caches and transfers, conflicts and counters. The sync state,
// binding, library lock and attachment clean-up jobs stay.
void deleteSyncWorkForRestoreInCurrentTransaction(const StoreContext& context);

// Empties the full-text tables, then prompts (their versions, tag links and attachments go by
// cascade), tasks, tags, snippets and projects: children before the parents that do not
// cascade.
void deleteContentInCurrentTransaction(const StoreContext& context);

// Writes the default project afresh, stamped now.
void seedDefaultProjectInCurrentTransaction(const StoreContext& context);

} // namespace library_wipe
} // namespace vellora
