#pragma once

#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <memory>
#include <optional>

namespace vellora {

class AppLogger;
class IdGenerator;
class SearchRepository;
class SyncPullConflictKeeper;
struct SyncPullChange;

// The server's project or snippet wins over unsent local edits, but what the user typed here
// must not vanish with them. Called before the server's row (or its deletion) replaces the
// local one, in the caller's transaction:
// - a snippet whose title or content was edited here and differs from what replaces it is kept
//   as a new snippet beside it, titled as a conflict copy ("<title> (Conflict copy from
//   <device>)"), not included in new prompts, and sent to the server as a new snippet;
// - a project name edited here that the server's replaces is written to the log and, unless
//   the server deleted the project, kept as a sync alert (a staged conflict the user can
//   acknowledge) with the local row in it.
// Edits of other fields, or text equal to what the server holds, keep nothing.
class RemoteWinsLocalTextKeeper
{
public:
    static inline const QString conflictCopyLabel = QStringLiteral("Conflict copy");

    // `conflicts` builds the local side of an alert; it and the generator must outlive this.
    RemoteWinsLocalTextKeeper(StoreContext context, const IdGenerator& idGenerator,
                              AppLogger& logger, const SyncPullConflictKeeper& conflicts);
    ~RemoteWinsLocalTextKeeper();

    // `written` is the change as it will be applied; the alert of a project is staged under
    // `alertId`. `deviceName` is this device's, which the copy's title names.
    void keepLosingLocalTextInCurrentTransaction(const QString& accountId,
                                                 const SyncPullChange& written,
                                                 const QString& deviceId,
                                                 const std::optional<QString>& deviceName,
                                                 const QString& alertId) const;

    // "<title> (Conflict copy from <device>)"; without a device name "(Conflict copy)"; a blank
    // title gives the label alone.
    static QString conflictCopyTitle(const QString& title,
                                     const std::optional<QString>& deviceName);

private:
    bool textEditedHere(SyncEntityType type, const QString& entityId) const;
    void keepSnippetCopy(const QString& accountId, const SyncPullChange& written,
                         const QString& deviceId, const std::optional<QString>& deviceName) const;
    void keepProjectName(const QString& accountId, const SyncPullChange& written,
                         const QString& alertId) const;

    StoreContext m_context;
    const IdGenerator& m_ids;
    AppLogger& m_logger;
    const SyncPullConflictKeeper& m_conflicts;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_metadata;
    ConflictStagingRepository m_staging;
    LocalSyncMutationRecorder m_recorder;
    std::unique_ptr<SearchRepository> m_search;
};

} // namespace vellora
