#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/mutation_decision.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vellora {

class IdGenerator;

struct RecordedMutation
{
    // The outbox entry that now carries the change. For a dropped local create: the dropped
    // create's id, or, when none was pending, the id taken for this call (no entry has it).
    QString clientMutationId{};
    MutationRecordOutcome outcome = MutationRecordOutcome::enqueued;

    // A delete met an entity the server never saw: its outbox work is gone and nothing will
    // ever delete it remotely, so the caller removes it (with its subtree) for good, in the
    // same transaction.
    bool requiresHardDelete() const { return outcome == MutationRecordOutcome::droppedLocalCreate; }

    friend bool operator==(const RecordedMutation&, const RecordedMutation&) = default;
};

// The one path by which a local change of a synced entity (project, task, prompt, snippet)
// becomes outbox work. It merges the change into the entity's pending entries where the server
// has not seen them yet, and keeps the entity's sync metadata in step. Call it inside the
// transaction that wrote the content row, so both are kept or lost together.
class LocalSyncMutationRecorder
{
public:
    static inline const QString missingBaseRowVersionCode =
        QStringLiteral("missing_base_row_version");
    static inline const QString missingBaseRowVersionMessage =
        QStringLiteral("Mutation requires a known server row version before it can be pushed.");
    static inline const QString invalidChangedFieldsCode =
        QStringLiteral("invalid_changed_fields_json");

    LocalSyncMutationRecorder(StoreContext context, const IdGenerator& idGenerator);

    // Throws LocalLibraryWriteBlockedException while a restore-reset holds the library, the id
    // generator's error when it refuses ids, and the encoder's error for fields that cannot be
    // encoded; nothing is written then.
    RecordedMutation recordMutation(SyncEntityType entityType, const QString& entityId,
                                    PendingMutationOperation operation,
                                    const nlohmann::ordered_json& changedFields,
                                    const MutationRecordOptions& options = {}) const;

    // Throws LocalLibraryWriteBlockedException while a restore-reset holds the library. For a
    // write of a synced entity whose recording comes later (the composer's autosave, recorded at
    // its sync checkpoint): refused up front, the change is not made rather than made and never
    // sent.
    void assertLocalMutationsAllowedInCurrentTransaction() const;

private:
    StoreContext m_context;
    const IdGenerator& m_idGenerator;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_metadata;
    LocalLibraryOperationLockRepository m_lock;
};

} // namespace vellora
