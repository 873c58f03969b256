/*
 * Exercises PendingMutationRepository, the store of outbox entries, over a real database and test
 * clock supplied by the SyncStoreTest fixture. Tests cover sequence numbering, JSON checks on
 * enqueue, claiming in batches under a lease, retries and manual sync, release and completion of
 * claims with the dependents they free, payload rewrites, rebasing, rows holding names this build
 * cannot read, the watched activity and count queries, and a store over a worker connection.
 * Writes named ...InCurrentTransaction run inside db().transaction. The fixture's store and entry
 * helpers seed and read rows directly, and clock.advance moves time for leases and retries.
 */
#include "infrastructure/repositories/pending_mutation_repository.h"

#include "sync_store_test_support.h"

#include "core/utils/json_payload.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

class OutboxStoreTest : public test::SyncStoreTest
{
protected:
    // Builds a new repository over the fixture's current context on every call, so no test holds
    // one across calls.
    PendingMutationRepository outbox() { return PendingMutationRepository(context()); }

    // Enqueues one update in its own transaction, on its own entity (d- plus the id), with base
    // row version 1, and returns the stored row.
    PendingMutation enqueue(const QString& id, const QString& json = u"{}"_s,
                            std::optional<QString> dependency = std::nullopt)
    {
        return db().transaction([&] {
            return outbox().enqueueMutationInCurrentTransaction({
                .clientMutationId = id,
                .entityType = SyncEntityType::dialog,
                .entityId = u"d-"_s + id,
                .operation = PendingMutationOperation::update,
                .changedFieldsJson = json,
                .baseRowVersion = 1,
                .dependencyMutationId = std::move(dependency),
            });
        });
    }

    // The lease cutoff is one lease before now. A Processing entry last updated at or before the
    // cutoff counts as abandoned and may be claimed again. manual requests a manual sync, which
    // also takes retries whose time has not yet come.
    std::vector<PendingMutation> claim(bool manual = false)
    {
        const qint64 now = clock.nowMs();
        return outbox().claimReadyForProcessing(now, manual, now - outboxClaimLeaseMs);
    }

    // Delivers the commit notices and the watched queries' re-runs they queue.
    static void settle()
    {
        // The tests count emissions only after settling, so every notice and re-run must be
        // delivered within these three passes.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }

    // Keeps the rows' order, so comparing the lists also checks claim order.
    static QStringList idsOf(const std::vector<PendingMutation>& rows)
    {
        QStringList ids;
        for (const PendingMutation& row : rows)
            ids.append(row.clientMutationId);
        return ids;
    }
};

// Completing b deletes its row, yet c still gets 3. After reopening the database, d gets 4, and
// the counter row holds 4 too.
TEST_F(OutboxStoreTest, SequenceNumbersStartAtOneAndAreNeverReused)
{
    EXPECT_EQ(enqueue(u"a"_s).localEnqueueSeq, 1);
    const PendingMutation second = enqueue(u"b"_s);
    EXPECT_EQ(second.localEnqueueSeq, 2);
    EXPECT_EQ(second.status, Queued);
    EXPECT_EQ(second.attemptCount, 0);
    EXPECT_EQ(second.createdAt, clock.nowMs());

    db().transaction([&] { outbox().completeMutationInCurrentTransaction(u"b"_s, 4); });
    EXPECT_EQ(enqueue(u"c"_s).localEnqueueSeq, 3);

    // Reopening discards in-memory state, so the next number must come from the counter table.
    reopenDatabase();
    EXPECT_EQ(enqueue(u"d"_s).localEnqueueSeq, 4);
    const auto counter = SyncLocalCountersTable::selectFirst(
        db(), u"counter_name = 'pending_mutations_local_enqueue_seq'"_s);
    EXPECT_EQ(counter->lastIssuedValue, 4);
}

// A refused enqueue writes neither the entry nor a counter row, so it uses up no sequence number.
TEST_F(OutboxStoreTest, EnqueueRefusesTextThatIsNotJsonAndWritesNothing)
{
    try {
        enqueue(u"a"_s, u"{\"title\": }"_s);
        FAIL() << "invalid JSON was stored";
    } catch (const JsonFormatException& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(u"Invalid JSON for pending_mutations.changed_fields_json: "_s))
            << error.what();
        EXPECT_EQ(error.source(), u"{\"title\": }"_s);
        EXPECT_EQ(error.offset(), 11);
    }
    EXPECT_TRUE(allEntries().empty());
    EXPECT_TRUE(SyncLocalCountersTable::select(db()).empty());

    // An entry with a dependency waits for it.
    EXPECT_EQ(enqueue(u"b"_s, u"{}"_s, u"a"_s).status, Blocked);
    // Called outside any transaction, the ...InCurrentTransaction enqueue is expected to throw.
    EXPECT_THROW(outbox().enqueueMutationInCurrentTransaction(
                     {.clientMutationId = u"c"_s, .changedFieldsJson = u"{}"_s}),
                 std::exception);
}

// 101 queued entries with zero-padded ids, so text order matches number order; the blocked and
// failed rows must never be claimed. The first claim takes e000 to e099. The second takes only
// e100, because the clock has not moved and the first hundred are still under lease. The third
// finds nothing.
TEST_F(OutboxStoreTest, AClaimTakesAtMostAHundredEntriesLowestSequenceFirst)
{
    for (int i = 0; i < 101; ++i)
        enqueue(u"e%1"_s.arg(i, 3, 10, QChar(u'0')));
    store({{.id = u"waiting"_s, .status = Blocked, .dependency = u"e000"_s},
           {.id = u"given-up"_s, .status = Failed}});

    const auto first = claim();
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first.front().clientMutationId, u"e000"_s);
    EXPECT_EQ(first.back().clientMutationId, u"e099"_s);
    for (const PendingMutation& row : first) {
        EXPECT_EQ(row.status, Processing);
        EXPECT_EQ(row.attemptCount, 1);
    }
    EXPECT_EQ(idsOf(claim()), QStringList{u"e100"_s});
    EXPECT_TRUE(claim().empty());
}

// Another version's writer or damage on disk can leave a name this build does not know in an
// enumeration column of one row; that row alone must stop, not the whole outbox.
class UnreadableOutboxRowTest : public OutboxStoreTest
{
protected:
    // Writes a raw value into one column of one row, bypassing the row mapping. The write is
    // reported as an update of pending_mutations, as the repository's own writes are.
    void damage(const QString& id, const QString& column, const QString& storedName)
    {
        db().execute(u"UPDATE pending_mutations SET "_s + column +
                         u" = ? WHERE client_mutation_id = ?"_s,
                     {sql::updatedIn(PendingMutationsTable::tableId)}, storedName, id);
    }

    // The stored status and error columns, read without the row's mapping.
    QStringList rawState(const QString& id)
    {
        // Reads the status and error columns as plain text so unmapped values can be checked; null
        // error columns read as -.
        return *db().selectFirst(
            u"SELECT status, last_error_code, last_error_message FROM pending_mutations"
            u" WHERE client_mutation_id = ?"_s,
            [](const sql::Statement& row) {
                return QStringList{row.get<QString>(0),
                                   row.get<std::optional<QString>>(1).value_or(u"-"_s),
                                   row.get<std::optional<QString>>(2).value_or(u"-"_s)};
            },
            id);
    }
};

// For each damaged column, the claim returns a and c around the damaged row. The damaged row is
// stored as failed, with the unreadable_outbox_entry code and a message naming the bad value. It
// is then counted as failed and no later claim takes it.
TEST_F(UnreadableOutboxRowTest, TheRowFailsWithItsReasonAndTheOthersAreClaimed)
{
    struct Case
    {
        const char* column;
        const char* storedName;
        const char* reason;
    };
    const Case cases[] = {
        {"operation", "mergeFields", "\"mergeFields\" is no value of PendingMutationOperation"},
        {"entity_type", "workspace", "\"workspace\" is no value of SyncEntityType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Clears the table so each case starts from the same three rows and a failed count of 0.
        PendingMutationsTable::deleteAll(db());
        store({{.id = u"a"_s}, {.id = u"damaged"_s}, {.id = u"c"_s}});
        damage(u"damaged"_s, QString::fromUtf8(c.column), QString::fromUtf8(c.storedName));
        const qint64 now = clock.nowMs();
        EXPECT_TRUE(outbox().hasReadyForProcessing(now, now - outboxClaimLeaseMs));

        EXPECT_EQ(idsOf(claim()), (QStringList{u"a"_s, u"c"_s}));

        EXPECT_EQ(rawState(u"damaged"_s), (QStringList{u"failed"_s, u"unreadable_outbox_entry"_s,
                                                       u"The outbox entry cannot be read: "_s +
                                                           QString::fromUtf8(c.reason)}));
        EXPECT_EQ(outbox().countFailedMutations(), 1);
        EXPECT_TRUE(claim().empty());
    }
}

// A status that differs in letter case from stored names such as failed is not rewritten. The row
// keeps its raw state with no error and is neither claimed nor listed for its entity, while b
// still goes through.
TEST_F(UnreadableOutboxRowTest, ARowWithAnUnknownStatusIsLeftAloneAndHidesNothing)
{
    store({{.id = u"damaged"_s}, {.id = u"b"_s}});
    damage(u"damaged"_s, u"status"_s, u"Queued"_s);

    EXPECT_EQ(idsOf(claim()), QStringList{u"b"_s});
    EXPECT_EQ(rawState(u"damaged"_s), (QStringList{u"Queued"_s, u"-"_s, u"-"_s}));
    EXPECT_EQ(idsOf(outbox().listForEntity(SyncEntityType::conversation, u"c1"_s)),
              QStringList{u"b"_s});
}

// Completing create with version 4 frees update as Queued on base 4. The dependent whose operation
// cannot be read is marked failed instead of stopping the completion.
TEST_F(UnreadableOutboxRowTest, CompletionGivesUpAnUnreadableDependentAndReleasesTheOthers)
{
    store({{.id = u"create"_s, .operation = Create, .status = Processing, .attemptCount = 1},
           {.id = u"damaged"_s, .status = Blocked, .dependency = u"create"_s},
           {.id = u"update"_s, .status = Blocked, .dependency = u"create"_s}});
    damage(u"damaged"_s, u"operation"_s, u"rename"_s);

    db().transaction([&] { outbox().completeMutationInCurrentTransaction(u"create"_s, 4); });

    EXPECT_FALSE(entry(u"create"_s));
    EXPECT_EQ(entry(u"update"_s)->status, Queued);
    EXPECT_EQ(entry(u"update"_s)->baseRowVersion, 4);
    // Only status and code are compared; the message carries the reason text.
    EXPECT_EQ(rawState(u"damaged"_s).mid(0, 2),
              (QStringList{u"failed"_s, u"unreadable_outbox_entry"_s}));
}

// A parent's create dropped outside a completion (its work settled another way) must not leave
// the work made under it blocked for good.
TEST_F(OutboxStoreTest, DroppingAnEntitysEntriesReleasesWhatOtherEntitiesHeldBehindThem)
{
    // Dropping the task's entries resolves no row version. The prompts held behind task-create are
    // still freed: they lose the dependency and become Queued. prompt-create, a create, needs no
    // base, and prompt-move keeps its own base of 3.
    store({{.id = u"task-create"_s, .operation = Create, .status = RetryScheduled},
           {.id = u"task-update"_s, .status = Blocked, .dependency = u"task-create"_s},
           {.id = u"prompt-create"_s,
            .operation = Create,
            .status = Blocked,
            .dependency = u"task-create"_s,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s},
           // A prompt the server knows, moved into the unsent task: it has its own base.
           {.id = u"prompt-move"_s,
            .status = Blocked,
            .dependency = u"task-create"_s,
            .baseRowVersion = 3,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d2"_s}});

    db().transaction([&] {
        outbox().deleteMutationsForEntityInCurrentTransaction(SyncEntityType::conversation,
                                                              u"c1"_s);
    });

    EXPECT_FALSE(entry(u"task-create"_s));
    EXPECT_FALSE(entry(u"task-update"_s));
    for (const QString& id : {u"prompt-create"_s, u"prompt-move"_s}) {
        EXPECT_EQ(entry(id)->status, Queued) << id.toStdString();
        EXPECT_EQ(entry(id)->dependencyMutationId, std::nullopt) << id.toStdString();
    }
    EXPECT_EQ(entry(u"prompt-move"_s)->baseRowVersion, 3);
}

TEST_F(OutboxStoreTest, AnAbandonedClaimIsClaimableAgainWhenItsLeaseRunsOut)
{
    enqueue(u"a"_s);
    const qint64 claimedAt = clock.nowMs();
    ASSERT_EQ(claim().size(), 1u);

    // One millisecond before the lease ends, the cutoff is claimedAt - 1, which is earlier than
    // the claim's update time. So the entry is not ready and a claim takes nothing.
    clock.advance(outboxClaimLeaseMs - 1);
    const qint64 now = clock.nowMs();
    EXPECT_FALSE(outbox().hasReadyForProcessing(now, now - outboxClaimLeaseMs));
    EXPECT_EQ(outbox().earliestAutoSyncWakeUpAt(now), claimedAt + 120'000);
    EXPECT_TRUE(claim().empty());

    // Once the full lease has passed, the cutoff equals claimedAt and the entry can be claimed
    // again.
    clock.advance(1);
    EXPECT_TRUE(outbox().hasReadyForProcessing(clock.nowMs(), clock.nowMs() - outboxClaimLeaseMs));
    const auto again = claim();
    ASSERT_EQ(again.size(), 1u);
    // A reclaim counts as another attempt and stamps updatedAt with now, which starts a new lease.
    EXPECT_EQ(again[0].attemptCount, 2);
    EXPECT_EQ(again[0].updatedAt, clock.nowMs());
}

TEST_F(OutboxStoreTest, ARetryWithoutATimeIsDueAfterTheDefaultDelay)
{
    enqueue(u"a"_s);
    claim();
    const qint64 failedAt = clock.nowMs();
    // With no time given, retryAfterAt is set 30'000 ms after the failure. The entry is due at
    // exactly that moment, not at 29'999, and the claim clears retryAfterAt.
    outbox().scheduleRetry(u"a"_s, u"http_503"_s, u"Service unavailable"_s);
    EXPECT_EQ(entry(u"a"_s)->retryAfterAt, failedAt + 30'000);
    EXPECT_EQ(entry(u"a"_s)->lastErrorCode, u"http_503"_s);
    EXPECT_EQ(outbox().earliestAutoSyncWakeUpAt(failedAt), failedAt + 30'000);

    clock.advance(29'999);
    EXPECT_TRUE(claim().empty());
    clock.advance(1);
    const auto due = claim();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].attemptCount, 2);
    EXPECT_EQ(due[0].retryAfterAt, std::nullopt);
    // A claim leaves the last error for inspection.
    EXPECT_EQ(due[0].lastErrorCode, u"http_503"_s);
}

TEST_F(OutboxStoreTest, ManualSyncClaimsRetriesBeforeTheirTimeAndRetriesWithoutTimeAreDueNow)
{
    store({{.id = u"later"_s,
            .status = RetryScheduled,
            .attemptCount = 1,
            .retryAfterAt = clock.nowMs() + 60'000},
           {.id = u"untimed"_s, .status = RetryScheduled, .attemptCount = 1}});
    // An untimed retry counts as due at once, so the wake-up is now. An automatic listing returns
    // untimed but not later, whose time is a minute off.
    EXPECT_EQ(outbox().earliestAutoSyncWakeUpAt(clock.nowMs()), clock.nowMs());
    EXPECT_EQ(idsOf(outbox().listReadyForProcessing(clock.nowMs(), false, 10, 0)),
              QStringList{u"untimed"_s});

    // A manual claim takes both entries in sequence order and clears later's retry time.
    const auto manual = claim(true);
    EXPECT_EQ(idsOf(manual), (QStringList{u"later"_s, u"untimed"_s}));
    EXPECT_EQ(manual[0].retryAfterAt, std::nullopt);
}

TEST_F(OutboxStoreTest, ReleasingAClaimQueuesItOnlyWhileTheSameClaimHoldsIt)
{
    enqueue(u"a"_s);
    const PendingMutation claimed = claim().at(0);
    // Advancing a whole lease lets the second claim take the same row, which leaves claimed as a
    // stale copy.
    clock.advance(outboxClaimLeaseMs);
    const PendingMutation reclaimed = claim().at(0);

    // Releasing with the stale copy changes nothing; the row stays Processing under the newer
    // claim.
    db().transaction([&] {
        outbox().releaseProcessingClaimInCurrentTransaction(claimed, u"old"_s, u"stale"_s, 5);
    });
    EXPECT_EQ(entry(u"a"_s)->status, Processing);

    db().transaction([&] {
        // Releasing with the current copy returns the row to Queued, keeps attemptCount 2, and
        // writes the given time 77 as updatedAt along with the error code.
        outbox().releaseProcessingClaimInCurrentTransaction(
            reclaimed, u"sync_generation_mismatch"_s, u"Generation changed"_s, 77);
    });
    const auto released = entry(u"a"_s);
    EXPECT_EQ(released->status, Queued);
    EXPECT_EQ(released->attemptCount, 2);
    EXPECT_EQ(released->updatedAt, 77);
    EXPECT_EQ(released->lastErrorCode, u"sync_generation_mismatch"_s);

    // A failed row is counted as failed and is taken by no claim, manual or not.
    outbox().markFailed(u"a"_s, u"rejected"_s, u"No"_s);
    EXPECT_EQ(entry(u"a"_s)->status, Failed);
    EXPECT_EQ(outbox().countFailedMutations(), 1);
    EXPECT_TRUE(claim(true).empty());
}

// resolvedRowVersion is what completion reports for create. guardedWithoutBase and
// guardedBaseAfter are the status and base expected for update, a dependent with no base of its
// own.
struct CompletionCase
{
    const char* name;
    std::optional<qint64> resolvedRowVersion;
    PendingMutationStatus guardedWithoutBase;
    std::optional<qint64> guardedBaseAfter;
};

class OutboxCompletionTest : public OutboxStoreTest,
                             public ::testing::WithParamInterface<CompletionCase>
{};

// Completion deletes create and frees only its direct dependents. update takes the resolved
// version; with none given, it fails with missing_dependency_base_row_version and keeps its
// dependency. prompt-create is Queued with no base. based keeps base 3. second-level stays Blocked
// behind update, which has not completed.
TEST_P(OutboxCompletionTest, ReleasesTheDirectDependentsAndDeletesTheEntry)
{
    const CompletionCase& c = GetParam();
    store({{.id = u"create"_s,
            .operation = PendingMutationOperation::create,
            .status = Processing,
            .attemptCount = 1},
           {.id = u"update"_s, .status = Blocked, .dependency = u"create"_s},
           {.id = u"prompt-create"_s,
            .operation = PendingMutationOperation::create,
            .status = Blocked,
            .dependency = u"create"_s,
            .entityType = SyncEntityType::dialog},
           {.id = u"based"_s, .status = Blocked, .dependency = u"create"_s, .baseRowVersion = 3},
           {.id = u"second-level"_s, .status = Blocked, .dependency = u"update"_s}});
    // Moves time so the updatedAt check shows which rows the completion touched.
    clock.advance(10);

    db().transaction(
        [&] { outbox().completeMutationInCurrentTransaction(u"create"_s, c.resolvedRowVersion); });

    EXPECT_FALSE(entry(u"create"_s));
    const auto update = entry(u"update"_s);
    EXPECT_EQ(update->status, c.guardedWithoutBase);
    EXPECT_EQ(update->baseRowVersion, c.guardedBaseAfter);
    EXPECT_EQ(update->updatedAt, clock.nowMs());
    if (c.guardedWithoutBase == Failed) {
        EXPECT_EQ(update->lastErrorCode, u"missing_dependency_base_row_version"_s);
        EXPECT_EQ(update->lastErrorMessage,
                  u"Dependent mutation cannot be pushed without the row version resolved by its "
                  u"dependency."_s);
        EXPECT_EQ(update->dependencyMutationId, u"create"_s);
    } else {
        EXPECT_EQ(update->lastErrorCode, std::nullopt);
        EXPECT_EQ(update->dependencyMutationId, std::nullopt);
    }
    const auto promptCreate = entry(u"prompt-create"_s);
    EXPECT_EQ(promptCreate->status, Queued);
    EXPECT_EQ(promptCreate->baseRowVersion, std::nullopt);
    EXPECT_EQ(promptCreate->dependencyMutationId, std::nullopt);
    EXPECT_EQ(entry(u"based"_s)->status, Queued);
    EXPECT_EQ(entry(u"based"_s)->baseRowVersion, 3);
    EXPECT_EQ(entry(u"second-level"_s)->status, Blocked);
}

INSTANTIATE_TEST_SUITE_P(ResolvedVersion, OutboxCompletionTest,
                         ::testing::Values(CompletionCase{"Given", 7, Queued, 7},
                                           CompletionCase{"Missing", std::nullopt, Failed,
                                                          std::nullopt}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// before is the stored row; operation and dependency are the rewrite's arguments; the remaining
// fields are the state expected afterwards.
struct PayloadCase
{
    const char* name;
    StoredEntry before;
    PendingMutationOperation operation;
    DependencySetting dependency;
    PendingMutationStatus status;
    std::optional<QString> dependencyAfter;
    std::optional<qint64> retryAfterAfter;
    std::optional<QString> errorAfter;
};

class OutboxPayloadTest : public OutboxStoreTest, public ::testing::WithParamInterface<PayloadCase>
{};

TEST_P(OutboxPayloadTest, TheDependencySettingDecidesStatusRetryAndErrors)
{
    const PayloadCase& c = GetParam();
    store({c.before});
    // Gives every row an old error code so each case shows whether the rewrite clears or replaces
    // it.
    db().execute(u"UPDATE pending_mutations SET last_error_code = 'old'"_s,
                 {sql::updatedIn(PendingMutationsTable::tableId)});
    clock.advance(5);

    db().transaction([&] {
        outbox().updateMutationPayloadInCurrentTransaction(c.before.id, c.operation,
                                                           uR"({"x":1})"_s, c.dependency);
    });

    const auto row = entry(c.before.id);
    EXPECT_EQ(row->operation, c.operation);
    EXPECT_EQ(row->changedFieldsJson, uR"({"x":1})"_s);
    EXPECT_EQ(row->status, c.status);
    EXPECT_EQ(row->dependencyMutationId, c.dependencyAfter);
    EXPECT_EQ(row->retryAfterAt, c.retryAfterAfter);
    EXPECT_EQ(row->lastErrorCode, c.errorAfter);
    EXPECT_EQ(row->updatedAt, clock.nowMs());
    // A rewrite keeps the entry's place in the sequence.
    EXPECT_EQ(row->localEnqueueSeq, 1);
}

// A retrying update with dependency x, retry time 99 and no base row version.
const StoredEntry retryingUpdate{
    .id = u"u"_s, .status = RetryScheduled, .dependency = u"x"_s, .retryAfterAt = 99};

// Absent keeps status, dependency and retry time. An id blocks the entry behind that id and keeps
// the retry time. Present without an id clears dependency and retry time. The entry is then queued
// if it has a base or is a create, and fails with missing_dependency_base_row_version otherwise.
INSTANTIATE_TEST_SUITE_P(
    Settings, OutboxPayloadTest,
    ::testing::Values(
        PayloadCase{"Absent", retryingUpdate, PendingMutationOperation::update, std::nullopt,
                    RetryScheduled, u"x"_s, 99, std::nullopt},
        PayloadCase{"PresentWithAnId", retryingUpdate, PendingMutationOperation::update,
                    std::optional<QString>(u"y"_s), Blocked, u"y"_s, 99, std::nullopt},
        PayloadCase{"PresentWithoutAnIdGuardedWithoutBase", retryingUpdate,
                    PendingMutationOperation::deleteEntity, std::optional<QString>(), Failed,
                    std::nullopt, std::nullopt, u"missing_dependency_base_row_version"_s},
        PayloadCase{"PresentWithoutAnIdWithBase",
                    {.id = u"u"_s, .status = Blocked, .dependency = u"x"_s, .baseRowVersion = 2},
                    PendingMutationOperation::deleteEntity,
                    std::optional<QString>(),
                    Queued,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt},
        PayloadCase{"PresentWithoutAnIdForACreate",
                    {.id = u"u"_s,
                     .operation = PendingMutationOperation::create,
                     .status = Blocked,
                     .dependency = u"x"_s},
                    PendingMutationOperation::create,
                    std::optional<QString>(),
                    Queued,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Rebasing conversation c1 to 5 raises the base only for entries that are Queued, unattempted,
// free of dependencies and not creates, and whose base is lower or absent. So below and none
// become 5. above keeps 6, attempted keeps 3, blocked and create stay without a base, and other,
// on c2, keeps 1.
TEST_F(OutboxStoreTest, RebaseRaisesOnlyQueuedUnattemptedIndependentGuardedEntries)
{
    store({{.id = u"above"_s, .baseRowVersion = 6},
           {.id = u"below"_s, .baseRowVersion = 3},
           {.id = u"none"_s, .operation = PendingMutationOperation::setDirectConversationStatus},
           {.id = u"attempted"_s, .attemptCount = 1, .baseRowVersion = 3},
           {.id = u"blocked"_s, .status = Blocked, .dependency = u"above"_s},
           {.id = u"create"_s, .operation = PendingMutationOperation::create},
           {.id = u"other"_s, .baseRowVersion = 1, .entityId = u"c2"_s}});

    db().transaction([&] {
        outbox().rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction(
            5, u"c1"_s, SyncEntityType::conversation);
    });

    const std::pair<QString, std::optional<qint64>> expected[] = {{u"above"_s, 6},
                                                                  {u"below"_s, 5},
                                                                  {u"none"_s, 5},
                                                                  {u"attempted"_s, 3},
                                                                  {u"blocked"_s, std::nullopt},
                                                                  {u"create"_s, std::nullopt},
                                                                  {u"other"_s, 1}};
    for (const auto& [id, base] : expected)
        EXPECT_EQ(entry(id)->baseRowVersion, base) << id.toStdString();
}

TEST_F(OutboxStoreTest, ActivityAndCountStreamsEmitOnlyWhenTheyChange)
{
    const auto activity = outbox().watchPendingOutboxActivity();
    const auto count = outbox().watchPendingOutboxMutationCount();
    QSignalSpy activityChanges(activity.get(), &sql::WatchedQueryBase::resultChanged);
    QSignalSpy countChanges(count.get(), &sql::WatchedQueryBase::resultChanged);
    EXPECT_EQ(activity->value(), PendingOutboxActivitySignal{});
    EXPECT_EQ(count->value(), 0);

    // Both enqueues commit before a single settle, and each stream emits once for them. b waits
    // behind a, so only one entry counts as unblocked and queued.
    enqueue(u"a"_s);
    enqueue(u"b"_s, u"{}"_s, u"a"_s);
    settle();
    EXPECT_EQ(activityChanges.size(), 1);
    EXPECT_EQ(countChanges.size(), 1);
    EXPECT_EQ(count->value(), 2);
    EXPECT_EQ(activity->value(),
              (PendingOutboxActivitySignal{
                  .pendingCount = 2, .highestLocalEnqueueSeq = 2, .unblockedQueuedCount = 1}));

    // New fields for a queued entry, twice: the summary stays as it was.
    for (const QString& json : {uR"({"x":1})"_s, uR"({"x":2})"_s}) {
        db().transaction([&] {
            outbox().updateMutationPayloadInCurrentTransaction(
                u"a"_s, PendingMutationOperation::update, json, std::nullopt);
        });
        settle();
    }
    EXPECT_EQ(activityChanges.size(), 1);
    EXPECT_EQ(countChanges.size(), 1);

    // A claim changes the activity but not the count.
    const qint64 claimedAt = clock.nowMs();
    claim();
    settle();
    EXPECT_EQ(activityChanges.size(), 2);
    EXPECT_EQ(countChanges.size(), 1);
    // The claim's time is reported as the earliest update time among Processing entries.
    EXPECT_EQ(activity->value()->unblockedProcessingCount, 1);
    EXPECT_EQ(activity->value()->earliestProcessingUpdatedAt, claimedAt);

    clock.advance(1000);
    // a leaves the processing figures and is counted as retry scheduled, due 30'000 ms after the
    // failure. The blocked b adds only to the pending count.
    outbox().scheduleRetry(u"a"_s, u"e"_s, u"m"_s);
    settle();
    EXPECT_EQ(activity->value(),
              (PendingOutboxActivitySignal{.pendingCount = 2,
                                           .highestLocalEnqueueSeq = 2,
                                           .unblockedRetryScheduledCount = 1,
                                           .earliestRetryAfterAt = clock.nowMs() + 30'000}));

    // Completing a deletes it and frees b, so the count drops to 1 and b becomes the unblocked
    // queued entry.
    db().transaction([&] { outbox().completeMutationInCurrentTransaction(u"a"_s, 3); });
    settle();
    EXPECT_EQ(countChanges.size(), 2);
    EXPECT_EQ(count->value(), 1);
    EXPECT_EQ(activity->value()->unblockedQueuedCount, 1);
}

TEST_F(OutboxStoreTest, AStoreOverAWorkerConnectionWritesThroughItAndWakesTheWatchers)
{
    const auto count = outbox().watchPendingOutboxMutationCount();
    // A second connection to the same database; the repository built over it writes through it,
    // while the watcher belongs to the main connection.
    const std::unique_ptr<sql::Connection> worker = database->openWorkerConnection();
    const PendingMutationRepository workerOutbox(StoreContext(*database, *worker, clock));

    worker->transaction([&] {
        workerOutbox.enqueueMutationInCurrentTransaction(
            {.clientMutationId = u"w"_s, .entityId = u"p1"_s, .changedFieldsJson = u"{}"_s});
        // Uncommitted: visible on the worker's connection only.
        EXPECT_TRUE(workerOutbox.getById(u"w"_s));
        EXPECT_FALSE(entry(u"w"_s));
    });
    settle();

    // After the commit and settle, the main connection's watcher counts the row, which the shared
    // counter numbered 1.
    EXPECT_EQ(count->value(), 1);
    EXPECT_EQ(entry(u"w"_s)->localEnqueueSeq, 1);
}

} // namespace
} // namespace vellora
