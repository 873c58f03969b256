/*
 * Supplies the fixture and recording doubles for tests of the local sync push. A FakeSyncService
 * answers behind the real HTTP push transport. LocalSyncPushService runs over a
 * SyncDatabaseWorker, with a counting attachment cleanup, a delete recorder and a scripted
 * stale-push handler. The fixture's constructor marks account "acc" ready on generation "gen-1",
 * so a push can start at once. A test seeds rows and metadata, scripts the service's push reply
 * with scriptResults, and runs push or startPush. It then reads the request body through
 * sentMutations and the entity state through metadataOf and the doubles' records.
 */
#pragma once

#include "application/services/local_sync_push_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_collaborators.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/repositories/sync_store_test_support.h"

#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vellora::test {

using Json = nlohmann::ordered_json;

// Counts the clean-ups the push asks for.
class CountingAttachmentCleanup final : public PendingAttachmentCleanup
{
public:
    // Only counts; the context is ignored. The counter is atomic, so a test can read it without a
    // lock.
    void cleanupPendingAttachmentFiles(const StoreContext&) override { ++calls; }
    std::atomic<int> calls = 0;
};

// The local half of an acknowledged delete as far as the push sees it: the lineage is read from
// the content tables, and an acknowledgement drops the outbox work of the whole lineage.
class RecordingDeleteRecorder final : public AcknowledgedDeleteRecorder
{
public:
    // One call to acknowledgeRootInCurrentTransaction, kept with the arguments it was given.
    struct Acknowledgement
    {
        QString accountId;
        qint64 acknowledgedAt = 0;
        QString rootId;
        SyncEntityType rootType = SyncEntityType::project;
        std::optional<qint64> resolvedRowVersion;
    };

    // Builds the lineage from the content tables, with the root always first. A project root adds
    // each of its conversations and then each dialog of those, a conversation root adds its own
    // dialogs, and any other root type stays alone. Example: p1 holding c1 holding d1 gives
    // [project p1, conversation c1, dialog d1]; rooted at c1 it gives [conversation c1, dialog
    // d1].
    std::vector<SyncEntityReference>
    currentLineageInCurrentTransaction(const StoreContext& context, const QString& rootId,
                                       SyncEntityType rootType) override
    {
        std::vector<SyncEntityReference> lineage{{rootType, rootId}};
        QStringList conversations;
        if (rootType == SyncEntityType::project) {
            for (const Conversation& task : ConversationsTable::select(
                     context.connection(), QStringLiteral("project_id = ?"), rootId))
                conversations.append(task.id);
        } else if (rootType == SyncEntityType::conversation) {
            conversations.append(rootId);
        }
        for (const QString& task : conversations) {
            // Skips the conversation that is the root itself, which already heads the list, so a
            // conversation root is not listed twice.
            if (task != rootId)
                lineage.push_back({SyncEntityType::conversation, task});
            for (const Dialog& prompt : DialogsTable::select(
                     context.connection(), QStringLiteral("conversation_id = ?"), task))
                lineage.push_back({SyncEntityType::dialog, prompt.id});
        }
        return lineage;
    }

    // Drops the outbox entries of every entity in the lineage before recording. The lineage is
    // read inside the transaction the caller holds, so the rows it walks are the ones being
    // acknowledged. If a deletion throws, the exception leaves before the acknowledgement is
    // recorded.
    void acknowledgeRootInCurrentTransaction(const StoreContext& context, const QString& accountId,
                                             qint64 acknowledgedAt, const QString& rootId,
                                             SyncEntityType rootType,
                                             std::optional<qint64> resolvedRowVersion) override
    {
        const PendingMutationRepository outbox(context);
        for (const SyncEntityReference& reference :
             currentLineageInCurrentTransaction(context, rootId, rootType)) {
            outbox.deleteMutationsForEntityInCurrentTransaction(reference.entityType,
                                                                reference.entityId);
        }
        // The lock only covers the list; the outbox work above runs without it.
        const std::lock_guard lock(mutex);
        acknowledgements.push_back(
            {accountId, acknowledgedAt, rootId, rootType, resolvedRowVersion});
    }

    // Returns a copy taken under the lock, so the caller can inspect it while further
    // acknowledgements arrive.
    std::vector<Acknowledgement> recorded()
    {
        const std::lock_guard lock(mutex);
        return acknowledgements;
    }

private:
    std::mutex mutex;
    std::vector<Acknowledgement> acknowledgements;
};

// Answers every stale push with `settle`, after keeping what it was given.
class ScriptedStalePushHandler final : public StalePushConflictHandler
{
public:
    // Keeps the conflict and a copy of the forked set as it stood before settle, which gets the
    // set by reference and may change it. The mutex stays held through settle, so conflicts are
    // handled one at a time.
    bool handleStaleRowVersionConflict(const StoreContext& context,
                                       const StalePushConflict& conflict,
                                       QSet<QString>& forkedOriginals) override
    {
        const std::lock_guard lock(mutex);
        seen.push_back(conflict);
        forkedBefore.push_back(forkedOriginals);
        return settle(context, conflict, forkedOriginals);
    }

    // By default reports the conflict as not handled and leaves the forked set alone.
    std::function<bool(const StoreContext&, const StalePushConflict&, QSet<QString>&)> settle =
        [](const StoreContext&, const StalePushConflict&, QSet<QString>&) {
            return false;
        };
    std::mutex mutex;
    std::vector<StalePushConflict> seen;
    std::vector<QSet<QString>> forkedBefore;
};

// The six values of an entity's sync metadata, in one line: account, row version, dirty or
// clean, pending delete or live, last queued mutation, conflict code; "-" for none.
inline std::string describeMetadata(const std::optional<EntitySyncMeta>& meta)
{
    // Example: account "acc", row version 3, dirty, not pending delete, no queued mutation and no
    // conflict code give "acc|3|dirty|live|-|-".
    if (!meta)
        return "no metadata";
    const auto text = [](const std::optional<QString>& value) {
        return value ? value->toStdString() : std::string("-");
    };
    return text(meta->accountId) + "|" +
           (meta->lastKnownServerRowVersion ? std::to_string(*meta->lastKnownServerRowVersion)
                                            : std::string("-")) +
           "|" + (meta->dirty ? "dirty" : "clean") + "|" +
           (meta->pendingDelete ? "pendingDelete" : "live") + "|" +
           text(meta->lastQueuedMutationId) + "|" + text(meta->lastConflictCode);
}

// A library with a sync generation for account "acc", the fake sync service behind the real
// push transport, and the push over the sync database worker, on the manual clock.
class SyncPushTest : public SyncStoreTest
{
protected:
    static inline const QString account = QStringLiteral("acc");

    // Runs after SyncStoreTest's constructor, so the store context is already usable here.
    SyncPushTest()
    {
        SyncStateRepository(context()).upsertSyncState(
            account, SyncBootstrapState::ready, std::optional<QString>(QStringLiteral("gen-1")));
    }

    // Returns the future without waiting, for tests that act while the push is in flight. The
    // device id and name are the same for every push of the fixture.
    QFuture<LocalSyncPushResult> startPush(bool ignoreRetryAfter = false)
    {
        return pusher.pushReadyMutations(account, QStringLiteral("dev-1"), QStringLiteral("Desk"),
                                         ignoreRetryAfter);
    }
    // Blocks until the push future ends and returns its result.
    LocalSyncPushResult push(bool ignoreRetryAfter = false)
    {
        return awaitResult(startPush(ignoreRetryAfter));
    }

    // Queues one reply for the "push" route: status 200 with the given array under "results".
    void scriptResults(const Json& results)
    {
        service.script("push", {200, Json{{"results", results}}.dump()});
    }

    // The mutations of the push request `index`.
    Json sentMutations(std::size_t index = 0)
    {
        const auto requests = service.requestsTo("push");
        // An index past the recorded push requests yields a null Json rather than throwing, so the
        // test's comparison fails instead.
        if (index >= requests.size())
            return Json();
        return Json::parse(requests[index].body)["mutations"];
    }

    std::string metadataOf(SyncEntityType type, const QString& id)
    {
        return describeMetadata(EntitySyncMetaRepository(context()).getByEntity(type, id));
    }

    // A project, a task in it and a prompt in that, ids p1, c1, d1.
    void insertPromptChain()
    {
        // Ids p1, c1 and d1 with every timestamp 1. The conversation points at p1 and the dialog
        // at c1, which is what RecordingDeleteRecorder's lineage lookups follow.
        ProjectsTable::insert(db(), ProjectsCompanion::insert(QStringLiteral("p1"),
                                                              QStringLiteral("Work"),
                                                              QStringLiteral("work"), 1, 1));
        ConversationsTable::insert(db(), ConversationsCompanion::insert(
                                             QStringLiteral("c1"), QStringLiteral("p1"), 1, 1, 1));
        DialogsTable::insert(
            db(), DialogsCompanion::insert(QStringLiteral("d1"), QStringLiteral("c1"), 1, 1));
    }

    // These raw deletes bypass the repositories, so each statement is tagged as a write to its
    // table.
    void clearOutbox()
    {
        db().execute(QStringLiteral("DELETE FROM pending_mutations"),
                     {sql::wroteTo(PendingMutationsTable::tableId)});
    }
    void clearMetadata()
    {
        db().execute(QStringLiteral("DELETE FROM entity_sync_meta"),
                     {sql::wroteTo(EntitySyncMetasTable::tableId)});
    }

    void putMetadata(const EntitySyncMetaWrite& values)
    {
        EntitySyncMetaRepository(context()).upsertMetadata(values);
    }

    // Members are built in declaration order. The transport needs http and tokens, and the worker
    // needs the base fixture's database and clock. pusher, declared last, takes references to all
    // of its collaborators, so moving it up would hand it unbuilt objects.
    FakeSyncService service;
    QtHttpClient http{clock};
    FakeSyncTokenProvider tokens;
    HttpSyncPushTransport transport{http, service.pushUri(), tokens};
    SyncDatabaseWorker worker{*database, clock};
    CountingAttachmentCleanup cleanup;
    RecordingDeleteRecorder deletes;
    ScriptedStalePushHandler stalePushes;
    LocalSyncPushService pusher{worker, transport, cleanup, deletes, stalePushes};
};

} // namespace vellora::test
