/*
 * Extends the sync engine fixture with a storage layout rooted at the test directory, attachment
 * storage, a conversation summary service, and a purge service whose callback refreshes one
 * conversation's summary. Helpers write sync bookkeeping rows directly: entity metadata, outbox
 * entries with a matching enqueue counter, delete barriers, conflict staging rows, attachments
 * backed by real one-byte files, and snippets. Static builders make pulled upserts and tombstones
 * with fixed commit and time values. Readers return barriers, one entity's metadata, or a column
 * of text for tests to compare.
 */
#pragma once

#include "application/services/conversation_summary_sync_service.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/sync_engine_test_support.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vellora::test {

// Test-facing aliases for the entity types. TaskType is the conversation type, PromptType the
// dialog type and VersionType the dialog version type.
inline constexpr auto ProjectType = SyncEntityType::project;
inline constexpr auto TaskType = SyncEntityType::conversation;
inline constexpr auto PromptType = SyncEntityType::dialog;
inline constexpr auto VersionType = SyncEntityType::dialogVersion;
inline constexpr auto SnippetType = SyncEntityType::snippet;

// A library with the purge service and the summary refresh a sync run uses, and helpers that
// write sync bookkeeping rows directly, as earlier edits, pushes and pulls left them.
class SyncEngineFixture : public SyncEngineTest
{
protected:
    // Members are built in declaration order (layout, storage, summary, purge), so storage and
    // summary already exist when purge takes them.
    SyncEngineFixture()
        : layout(dir.path())
        , storage(idGenerator, layout)
        , summary(*database)
        , purge(StoreContext(*database, clock), storage, [this](const QString& conversationId) {
            // The callback captures this, so the purge refreshes the summary of the conversation
            // it names through this fixture's summary service.
            summary.syncForConversation(conversationId);
        })
    {}

    // The defaults describe a clean row owned by account "acc" with no known server row version,
    // no queued mutation and no conflict. Set accountId to nullopt for a row without an account.
    struct Meta
    {
        std::optional<QString> accountId = QStringLiteral("acc");
        std::optional<qint64> lastKnown{};
        bool dirty = false;
        bool pendingDelete = false;
        std::optional<QString> lastQueued{};
        std::optional<QString> conflictCode{};
    };

    // The row is written with InsertOrReplace, so a row that clashes with an earlier one replaces
    // it instead of failing.
    void addMeta(SyncEntityType type, const QString& id, const Meta& meta)
    {
        EntitySyncMetasCompanion row = EntitySyncMetasCompanion::insert(type, id, 1);
        row.accountId = meta.accountId;
        row.lastKnownServerRowVersion = meta.lastKnown;
        row.dirty = meta.dirty;
        row.pendingDelete = meta.pendingDelete;
        row.lastQueuedMutationId = meta.lastQueued;
        row.lastConflictCode = meta.conflictCode;
        EntitySyncMetasTable::insert(db(), row, table::InsertMode::InsertOrReplace);
    }

    // The defaults make a queued update of a conversation with empty changed fields, no base row
    // version, no attempts and no dependency.
    struct Entry
    {
        QString id;
        SyncEntityType type = SyncEntityType::conversation;
        QString entityId;
        PendingMutationOperation operation = PendingMutationOperation::update;
        PendingMutationStatus status = PendingMutationStatus::queued;
        QString changedFieldsJson = QStringLiteral("{}");
        std::optional<qint64> baseRowVersion{};
        qint64 attemptCount = 0;
        std::optional<QString> dependency{};
    };

    void addEntry(const Entry& entry)
    {
        // The enqueue sequence is one past the highest already stored. An empty table gives 1, and
        // entries 1 and 2 give 3.
        const qint64 sequence = *db().selectValue<qint64>(
            QStringLiteral("SELECT COALESCE(MAX(local_enqueue_seq), 0) + 1 FROM "
                           "pending_mutations"));
        PendingMutationsCompanion optional;
        optional.status = entry.status;
        optional.baseRowVersion = entry.baseRowVersion;
        optional.attemptCount = entry.attemptCount;
        optional.dependencyMutationId = entry.dependency;
        PendingMutationsTable::insert(
            db(), PendingMutationsCompanion::insert(entry.id, entry.type, entry.entityId,
                                                    entry.operation, entry.changedFieldsJson,
                                                    sequence, 1, 1, std::move(optional)));
        // As earlier recordings leave it: the counter at the highest number stored.
        db().execute(
            QStringLiteral("INSERT INTO sync_local_counters VALUES "
                           "('pending_mutations_local_enqueue_seq', ?, 0) ON CONFLICT"
                           " DO UPDATE SET last_issued_value = excluded.last_issued_value"),
            {sql::wroteTo(SyncLocalCountersTable::tableId)}, sequence);
    }

    // The defaults make a barrier for account "acc", acknowledged at 50, with a resolved root row
    // version of 9. Pass nullopt as resolved for a barrier whose root is unresolved.
    void addBarrier(SyncEntityType type, const QString& id, SyncEntityType rootType,
                    const QString& rootId, std::optional<qint64> resolved = 9,
                    qint64 acknowledgedAt = 50, const QString& accountId = QStringLiteral("acc"))
    {
        AcknowledgedDeleteBarriersCompanion row = AcknowledgedDeleteBarriersCompanion::insert(
            accountId, type, id, rootType, rootId, acknowledgedAt);
        row.resolvedRootRowVersion = resolved;
        AcknowledgedDeleteBarriersTable::insert(db(), row);
    }

    // Stages a stale-write conflict with id "staged-" plus the entity id and an empty snapshot.
    void addStaged(SyncEntityType type, const QString& id)
    {
        ConflictStagingEntriesTable::insert(
            db(), ConflictStagingEntriesCompanion::insert(QStringLiteral("staged-") + id, type, id,
                                                          ConflictKind::staleWrite,
                                                          QStringLiteral("{}"), 1));
    }

    // Inserts the attachment row, then creates the file at the path the layout resolves from
    // storedPath, making parent directories first, and writes one byte so that fileExists reports
    // it.
    void addAttachmentFile(const QString& id, const QString& dialogId, const QString& storedPath)
    {
        db().executeScript(
            QStringLiteral("INSERT INTO attachments (id, dialog_id, original_filename,"
                           " file_size_bytes, storage_path, created_at, updated_at)"
                           " VALUES ('%1', '%2', 'f', 1, '%3', 1, 1)")
                .arg(id, dialogId, storedPath));
        const QString path = layout.resolveStoragePath(storedPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE in a void helper returns early on failure, so no write is tried on an
        // unopened file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    bool fileExists(const QString& storedPath) const
    {
        // Resolves the stored path through the same layout that addAttachmentFile used.
        return QFileInfo::exists(layout.resolveStoragePath(storedPath));
    }

    void addSnippet(const QString& id = QStringLiteral("s1"))
    {
        SnippetsTable::insert(db(), SnippetsCompanion::insert(id, QStringLiteral("Title"),
                                                              QStringLiteral("Content"), 1, 1));
    }

    // Builds a pulled upsert at commit 100, committed at 777, with row version 10 unless one is
    // given. The entity type's text is its storage name.
    static SyncPullChange snapshotChange(SyncEntityType type, const QString& id,
                                         const nlohmann::ordered_json& snapshot,
                                         qint64 rowVersion = 10,
                                         std::optional<QString> origin = std::nullopt)
    {
        SyncPullChange change;
        change.commitId = 100;
        change.entityType = type;
        change.entityTypeText = toStorageName(type);
        change.entityId = id;
        change.operation = QStringLiteral("upsert");
        change.rowVersion = rowVersion;
        change.snapshot = snapshot;
        change.originClientDeviceId = std::move(origin);
        change.committedAt = 777;
        return change;
    }

    // A delete built from an empty upsert: it keeps commit 100 and the given row version, and sets
    // deletedAt to 700.
    static SyncPullChange tombstone(SyncEntityType type, const QString& id, qint64 rowVersion = 10)
    {
        SyncPullChange change =
            snapshotChange(type, id, nlohmann::ordered_json::object(), rowVersion);
        change.operation = QStringLiteral("delete");
        change.deletedAt = 700;
        return change;
    }

    Json barriers()
    {
        // Rows are sorted by entity type and id, so comparisons do not depend on insertion order.
        return rowsJson(QStringLiteral(
            "SELECT entity_type, entity_id, deletion_root_entity_type, deletion_root_entity_id,"
            " resolved_root_row_version, acknowledged_at FROM acknowledged_delete_barriers"
            " ORDER BY entity_type, entity_id"));
    }

    Json metaOf(SyncEntityType type, const QString& id)
    {
        // The type is pasted in as its storage name and the id is bound. With no matching row, a
        // JSON null is returned instead of an empty array.
        const Json rows = rowsJson(
            QStringLiteral("SELECT account_id, last_known_server_row_version, dirty,"
                           " pending_delete, last_queued_mutation_id, last_conflict_code"
                           " FROM entity_sync_meta WHERE entity_type = '%1' AND entity_id = ?")
                .arg(toStorageName(type)),
            id);
        return rows.empty() ? Json(nullptr) : rows.front();
    }

    // Runs the query and returns the first column of each row as text, in the order of the result.
    QStringList texts(const QString& query)
    {
        const auto values =
            db().select(query, [](const sql::Statement& row) { return row.text(0); });
        return QStringList(values.begin(), values.end());
    }

    AppStorageLayout layout;
    AttachmentStorageService storage;
    ConversationSummarySyncService summary;
    LocalDeletePurgeService purge;
};

} // namespace vellora::test
