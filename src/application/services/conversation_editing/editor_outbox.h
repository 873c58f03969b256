#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vellora {

class Clock;
class DialogRepository;
class DialogVersionRepository;
class EntitySyncMetaRepository;
class LocalDeletePurgeService;
class PendingMutationRepository;
struct Dialog;

// Which fields of a prompt a sync entry carries.
struct DialogSyncMutationOptions
{
    bool includeDraftText = false;
    bool includeStatus = false;
    // Whether the server or the outbox knows the prompt, when the caller asked before its own
    // write changed the answer; none: asked now.
    std::optional<bool> knownForSync = std::nullopt;
    // The server row version the edit was typed on, when a pull moved the row since; none: the
    // last known one.
    std::optional<qint64> baseRowVersion = std::nullopt;
};

// What the editor hands to the outbox, and the rule of what may leave the library without the
// server: the prompt entries of the sync checkpoint and status changes, the dependencies on a
// parent's pending create, and the deletes with their purge of what the server never saw.
class EditorOutbox
{
public:
    EditorOutbox(PendingMutationRepository& outbox, EntitySyncMetaRepository& syncMeta,
                 LocalSyncMutationRecorder& recorder, DialogRepository& dialogs,
                 DialogVersionRepository& dialogVersions, LocalDeletePurgeService& deletePurge,
                 Clock& clock);

    // A create of the prompt, or an update of the asked fields the outbox does not hold yet;
    // nothing behind a pending delete.
    void recordDialogMutation(const Dialog& dialog, const DialogSyncMutationOptions& options);
    bool isDialogKnownForSync(const Dialog& dialog) const;
    // An update of the prompt with exactly these fields.
    void recordDialogUpdate(const QString& dialogId, const nlohmann::ordered_json& fields,
                            std::optional<qint64> baseRowVersion = std::nullopt);

    // The dependency of a task created in or moved to the project: its pending create, or a
    // given none.
    DependencySetting projectCreateDependency(const QString& projectId) const;

    // Whether the entity may be removed at once without telling the server.
    bool canHardDelete(SyncEntityType type, const QString& id) const;
    // The same for a task with all its prompts.
    bool canHardDeleteConversation(const QString& conversationId) const;

    // Whether the entity's metadata says a delete of it waits for the server.
    bool isMarkedPendingDelete(SyncEntityType type, const QString& id) const;
    RecordedMutation recordDelete(SyncEntityType type, const QString& id, qint64 deletedAt);
    // Records the delete; when the recorder met an entity the server never saw, purges it with
    // its subtree instead, after recording the deletes of the prompts below it the server knows.
    // True when purged.
    bool recordDeleteOrPurgeInCurrentTransaction(SyncEntityType type, const QString& id);
    // Records the deletes the server needs for the tasks among `conversationIds` it knows and,
    // below tasks it does not know, for the prompts it knows; returns what it recorded.
    QSet<SyncEntityReference> recordDeletesOfServerKnownTasks(const QStringList& conversationIds,
                                                              qint64 deletedAt);

private:
    struct PendingDialogMutationState;

    PendingDialogMutationState pendingDialogMutationState(const QString& dialogId) const;
    bool isDialogKnownForSync(const Dialog& dialog,
                              const PendingDialogMutationState& pending) const;
    std::optional<QString> pendingCreateOf(SyncEntityType type, const QString& id) const;
    bool serverKnows(SyncEntityType type, const QString& id) const;
    // Known to the server, or sent to it without an answer yet.
    bool serverMayHave(SyncEntityType type, const QString& id) const;
    void recordServerDelete(SyncEntityType type, const QString& id, qint64 deletedAt,
                            QSet<SyncEntityReference>& recorded);
    // Records the deletes of the task's prompts the server knows, adding them to `recorded`.
    void recordDeletesOfServerKnownDialogs(const QString& conversationId, qint64 deletedAt,
                                           QSet<SyncEntityReference>& recorded);

    PendingMutationRepository& m_outbox;
    EntitySyncMetaRepository& m_syncMeta;
    LocalSyncMutationRecorder& m_recorder;
    DialogRepository& m_dialogs;
    DialogVersionRepository& m_dialogVersions;
    LocalDeletePurgeService& m_deletePurge;
    Clock& m_clock;
};

} // namespace vellora
