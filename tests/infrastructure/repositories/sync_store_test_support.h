/*
 * Gives the sync store tests a fixture with a fresh library file in a temporary directory, opened
 * through AppDatabase with a manual clock, plus a generator that hands out predictable ids.
 * store() writes outbox rows straight into pending_mutations, one after another, and then sets the
 * local enqueue counter to the highest sequence stored. entry() and allEntries() read rows back
 * for comparison. reopenDatabase() closes and reopens the same file, so a test can check what
 * survives a restart. The short aliases at the top let expected rows name operations and statuses
 * briefly.
 */
#pragma once

#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/library_sync_bindings_table.h"
#include "infrastructure/database/tables/local_library_operation_locks_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"
#include "infrastructure/database/tables/sync_states_table.h"
#include "infrastructure/repositories/store_context.h"

#include "support/manual_clock.h"
#include "support/new_library_file.h"
#include "support/temp_dir.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vellora::test {

// Short names so that case tables read as Create or Queued instead of full enum paths.
inline constexpr auto Create = PendingMutationOperation::create;
inline constexpr auto Update = PendingMutationOperation::update;
inline constexpr auto Delete = PendingMutationOperation::deleteEntity;
inline constexpr auto SetStatus = PendingMutationOperation::setDirectConversationStatus;
inline constexpr auto Queued = PendingMutationStatus::queued;
inline constexpr auto Blocked = PendingMutationStatus::blocked;
inline constexpr auto Processing = PendingMutationStatus::processing;
inline constexpr auto RetryScheduled = PendingMutationStatus::retryScheduled;
inline constexpr auto Failed = PendingMutationStatus::failed;

// Ids "m1", "m2", ... in the order they are asked for, so expected rows can name them.
class SequentialIdGenerator final : public IdGenerator
{
public:
    // Pre-increment, so the first call returns "m1" and the second "m2"; the counter is mutable
    // because newId is const.
    QString newId() const override { return QStringLiteral("m%1").arg(++m_issued); }

private:
    // One counter per fixture instance, so numbering starts again at "m1" in every test.
    mutable int m_issued = 0;
};

// An outbox row written straight into the table, as earlier recordings or pushes left it.
struct StoredEntry
{
    QString id{};
    PendingMutationOperation operation = PendingMutationOperation::update;
    PendingMutationStatus status = PendingMutationStatus::queued;
    qint64 attemptCount = 0;
    // Copied into the companion's dependencyMutationId; nullopt passes no dependency.
    std::optional<QString> dependency{};
    std::optional<qint64> baseRowVersion{};
    // An empty JSON object unless a test names changed fields.
    QString changedFieldsJson = QStringLiteral("{}");
    SyncEntityType entityType = SyncEntityType::conversation;
    // With these defaults, entries that give no entity all concern conversation c1.
    QString entityId = QStringLiteral("c1");
    std::optional<qint64> retryAfterAt{};
};

// A library database file in a temporary directory, a manual clock and sequential ids.
class SyncStoreTest : public ::testing::Test
{
protected:
    // The file is placed at the path before openDatabase, which opens that same path.
    SyncStoreTest()
    {
        putNewLibraryFile(dir.filePath(QStringLiteral("data.sqlite")));
        openDatabase();
    }

    void openDatabase()
    {
        database =
            std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("data.sqlite")), clock);
        // Blocks until the open completes, so the fixture's first statement finds a ready
        // database.
        database->waitForOpen();
    }
    void reopenDatabase()
    {
        // The old AppDatabase is destroyed before a new one opens the same file, so two never hold
        // it at once.
        database.reset();
        openDatabase();
    }

    // Built from whichever database is open at the call.
    StoreContext context() { return StoreContext(*database, clock); }
    sql::Connection& db() { return database->connection(); }

    // Inserts the entries in order, with sequence numbers after the ones already stored.
    void store(const std::vector<StoredEntry>& entries)
    {
        for (const StoredEntry& entry : entries) {
            // Recomputed for each entry, so the batch continues the stored numbering: with rows at
            // 1..3, the first entry gets 4 and the next 5; an empty table gives 1.
            const qint64 sequence =
                db().selectValue<qint64>(
                        QStringLiteral("SELECT COALESCE(MAX(local_enqueue_seq), 0) + 1 FROM "
                                       "pending_mutations"))
                    .value_or(1);
            // Carries the optional columns to insert().
            PendingMutationsCompanion optional;
            optional.status = entry.status;
            optional.attemptCount = entry.attemptCount;
            optional.dependencyMutationId = entry.dependency;
            optional.baseRowVersion = entry.baseRowVersion;
            optional.retryAfterAt = entry.retryAfterAt;
            // Created and updated times both take the manual clock's current value.
            PendingMutationsTable::insert(
                db(), PendingMutationsCompanion::insert(entry.id, entry.entityType, entry.entityId,
                                                        entry.operation, entry.changedFieldsJson,
                                                        sequence, clock.nowMs(), clock.nowMs(),
                                                        std::move(optional)));
        }
        // As an upgrade leaves it: the counter at the highest number stored.
        db().execute(QStringLiteral("INSERT INTO sync_local_counters VALUES "
                                    "('pending_mutations_local_enqueue_seq', "
                                    "(SELECT COALESCE(MAX(local_enqueue_seq), 0) FROM "
                                    "pending_mutations), 0) ON CONFLICT DO UPDATE SET "
                                    "last_issued_value = excluded.last_issued_value"),
                     {sql::wroteTo(SyncLocalCountersTable::tableId)});
    }

    // Returns nullopt when no row has that client_mutation_id.
    std::optional<PendingMutation> entry(const QString& id)
    {
        return PendingMutationsTable::selectFirst(db(), QStringLiteral("client_mutation_id = ?"),
                                                  id);
    }

    std::vector<PendingMutation> allEntries()
    {
        // The condition "1" matches every row; rows come back in enqueue order.
        return PendingMutationsTable::select(db(), QStringLiteral("1 ORDER BY local_enqueue_seq"));
    }

    // Members are destroyed in reverse order, so database goes first, before the clock and the
    // directory holding its file.
    TempDir dir;
    ManualClock clock;
    // For stores under test, so the ids they issue can be written into expected rows.
    SequentialIdGenerator ids;
    std::unique_ptr<AppDatabase> database;
};

} // namespace vellora::test
