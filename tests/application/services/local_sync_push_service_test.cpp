/*
 * Tests the local sync push: ready outbox entries are claimed, checked, sent as one push request
 * to a fake sync service, and each result is applied back to the outbox, the per-entity metadata,
 * conflict staging and delete acknowledgement. Each test fills the outbox with `store`, scripts
 * the service's answer, runs `push` or `startPush`, then reads entries through `entry` and
 * metadata through `metadataOf`. The fixture's clock, fake service and the cleanup, delete and
 * stale-push fakes are shared by every loop iteration. That is why table-driven tests clear the
 * outbox, and where needed the metadata, before each case.
 */
#include "sync_push_test_support.h"

#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/repositories/conflict_staging_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

// Taken from the service itself, so expectations follow its delay. A retry with no usable time of
// its own is due at the batch start plus this value.
constexpr qint64 retryDelay = LocalSyncPushService::retryDelayMs;
// The outcome table calls conversation entries tasks, matching the test names that speak of task
// payloads.
constexpr auto taskEntity = SyncEntityType::conversation;
constexpr auto snippetEntity = SyncEntityType::snippet;

// Renders an absent value as "-" and a present one verbatim, so an empty message stays
// distinguishable. For example, a result with no error message ends its description in "busy|",
// not "busy|-".
std::string text(const std::optional<QString>& value)
{
    return value ? value->toStdString() : std::string("-");
}

// What an entry holds after a batch: status, attempts, retry time, error code and message.
std::string describeEntry(const std::optional<PendingMutation>& entry)
{
    // An entry removed from the outbox, as after an accepted push, reads "gone". A retried one
    // reads like "retryScheduled|1|<start + delay>|busy|later".
    if (!entry)
        return "gone";
    return toStorageName(entry->status).toStdString() + "|" + std::to_string(entry->attemptCount) +
           "|" + (entry->retryAfterAt ? std::to_string(*entry->retryAfterAt) : std::string("-")) +
           "|" + text(entry->lastErrorCode) + "|" + text(entry->lastErrorMessage);
}

using LocalSyncPushServiceTest = SyncPushTest;

// Even with nothing to send, attachment cleanup runs exactly once and every count stays at its
// default.
TEST_F(LocalSyncPushServiceTest, AnEmptyOutboxCleansUpAttachmentsAndAsksNothing)
{
    EXPECT_EQ(push(), LocalSyncPushResult{});
    EXPECT_EQ(cleanup.calls, 1);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LocalSyncPushServiceTest, EntriesThatCanNeverBePushedFailWithoutARequest)
{
    // Four entries, each unpushable for its own reason: an upsert operation, an update with no
    // base row version, changed fields that are a JSON array, and truncated JSON.
    store({{.id = u"upsert"_s, .operation = PendingMutationOperation::upsert},
           {.id = u"no-base"_s, .operation = Update},
           {.id = u"list"_s, .operation = Create, .changedFieldsJson = u"[]"_s},
           {.id = u"garbled"_s, .operation = Create, .changedFieldsJson = u"{\"a\":"_s}});

    const LocalSyncPushResult counts = push();

    // All four are claimed and counted as ready, yet the failures split 3 unsupported to 1
    // permanent. Nothing goes to the service.
    EXPECT_EQ(counts, (LocalSyncPushResult{.readyCount = 4,
                                           .permanentFailureCount = 1,
                                           .unsupportedCount = 3,
                                           .claimedMutationIds = {u"upsert"_s, u"no-base"_s,
                                                                  u"list"_s, u"garbled"_s}}));
    EXPECT_TRUE(service.requests().empty());
    // A failure decided before sending leaves attempt count 1 and no retry time.
    EXPECT_EQ(describeEntry(entry(u"upsert"_s)),
              "failed|1|-|unsupported_operation|Operation upsert is not supported by the v1 push "
              "layer.");
    EXPECT_EQ(describeEntry(entry(u"no-base"_s)),
              "failed|1|-|missing_base_row_version|Mutation requires a known server row version "
              "before it can be pushed.");
    EXPECT_EQ(describeEntry(entry(u"list"_s)),
              "failed|1|-|invalid_payload|pending_mutations.changed_fields_json must decode to a "
              "JSON object.");
    // For the truncated JSON only the error code is pinned, not the message.
    EXPECT_EQ(entry(u"garbled"_s)->lastErrorCode, u"invalid_payload"_s);
    // Still outstanding: dirty, its own id as the last queued one.
    EXPECT_EQ(metadataOf(SyncEntityType::conversation, u"c1"_s), "acc|-|dirty|live|upsert|-");
}

// 1e999 cannot be held by a double, so decoding the changed fields fails before any request is
// built.
TEST_F(LocalSyncPushServiceTest, FieldsWithANumberBeyondADoubleFailTheirEntryAndStayAsStored)
{
    const QString overflowing = uR"({"title":"T","sortOrder":1e999})"_s;
    store({{.id = u"overflow"_s, .operation = Create, .changedFieldsJson = overflowing}});

    const LocalSyncPushResult counts = push();

    EXPECT_EQ(counts.claimedMutationIds, QStringList{u"overflow"_s});
    EXPECT_TRUE(service.requests().empty());
    const std::optional<PendingMutation> failed = entry(u"overflow"_s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->lastErrorCode, u"invalid_payload"_s);
    EXPECT_TRUE(failed->lastErrorMessage.value_or(QString()).startsWith(
        u"Invalid JSON for pending_mutations.changed_fields_json"_s));
    // The stored payload is left untouched rather than rewritten from a parsed form.
    EXPECT_EQ(failed->changedFieldsJson, overflowing);
}

// One payload with conflict marks is stored three ways: a conversation create, a conversation
// update, and a dialog create. This shows which marks survive for which entity type and operation.
TEST_F(LocalSyncPushServiceTest, TaskPayloadsCarryConflictMarksOnlyWithTheCreationOfACopy)
{
    // 2 spaces, 300 letters, 2 spaces. Trimming first gives 300 letters, and the cut then keeps
    // 255. Cutting first would leave only 253 letters after the trim, so the expectation also
    // fixes the order.
    const QString longName = u"  "_s + QString(300, u'n') + u"  "_s;
    const Json marks = {{"projectId", "project_no_project"},
                        {"title", "T"},
                        {"conflictGroupId", "g"},
                        {"conflictOriginConversationId", "c0"},
                        {"conflictSourceDeviceName", longName.toStdString()},
                        {"conflictReason", nullptr}};
    store({{.id = u"copy"_s,
            .operation = Create,
            .changedFieldsJson = QString::fromStdString(marks.dump()),
            .entityId = u"c2"_s},
           {.id = u"edit"_s,
            .operation = Update,
            .baseRowVersion = 4,
            .changedFieldsJson = QString::fromStdString(marks.dump())},
           {.id = u"prompt"_s,
            .operation = Create,
            .changedFieldsJson = uR"({"projectId":"project_no_project","conflictReason":"x"})"_s,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s}});

    push();

    const Json sent = sentMutations();
    ASSERT_EQ(sent.size(), 3u);
    // On the conversation create the "project_no_project" value is sent as null, all conflict
    // marks are kept, and the device name is trimmed and cut to 255.
    EXPECT_EQ(sent[0]["changedFields"], (Json{{"projectId", nullptr},
                                              {"title", "T"},
                                              {"conflictGroupId", "g"},
                                              {"conflictOriginConversationId", "c0"},
                                              {"conflictSourceDeviceName", std::string(255, 'n')},
                                              {"conflictReason", nullptr}}));
    // On an update the conflict marks are dropped entirely; only the project and title go out.
    EXPECT_EQ(sent[1]["changedFields"], (Json{{"projectId", nullptr}, {"title", "T"}}));
    // A dialog keeps the literal project value and its conflict reason, so the mapping above
    // applies to conversations only.
    EXPECT_EQ(sent[2]["changedFields"],
              (Json{{"projectId", "project_no_project"}, {"conflictReason", "x"}}));
    EXPECT_EQ(sent[0]["accountId"], "acc");
    EXPECT_EQ(sent[0]["deviceId"], "dev-1");
    // The sync generation travels once in the request body, not in each mutation.
    EXPECT_EQ(Json::parse(service.requestsTo("push")[0].body)["syncGenerationId"], "gen-1");
}

TEST_F(LocalSyncPushServiceTest, ADeviceNameIsNeverCutBetweenTheHalvesOfASurrogatePair)
{
    // 254 letters, then a character outside the basic plane across units 255 and 256.
    const QString name = QString(254, u'a') + QString::fromUcs4(U"\U0001F600");
    const Json fields = {{"conflictOriginConversationId", "c0"},
                         {"conflictSourceDeviceName", name.toStdString()}};
    store({{.id = u"copy"_s,
            .operation = Create,
            .changedFieldsJson = QString::fromStdString(fields.dump())}});
    push();
    // Keeping unit 255 alone would split the pair, so the whole character is dropped and the name
    // ends after the 254 letters.
    EXPECT_EQ(sentMutations()[0]["changedFields"]["conflictSourceDeviceName"],
              std::string(254, 'a'));
}

// The fake service holds c2 at row version 6, and both updates of c2 are based on 6. The first is
// accepted and moves the row to 7, so the second no longer matches.
TEST_F(LocalSyncPushServiceTest, AcceptedEntriesLeaveTheOutboxAndRecordTheServerRowVersion)
{
    service.putRow("conversation", "c2", 6, {{"title", "remote"}});
    putMetadata({.accountId = u"other-acc"_s,
                 .entityId = u"c2"_s,
                 .entityType = SyncEntityType::conversation,
                 .lastKnownServerRowVersion = 6,
                 .dirty = true,
                 .lastConflictCode = u"kept-code"_s,
                 .lastQueuedMutationId = u"u2"_s});
    store({{.id = u"create"_s, .operation = Create},
           {.id = u"u1"_s, .operation = Update, .baseRowVersion = 6, .entityId = u"c2"_s},
           {.id = u"u2"_s, .operation = Update, .baseRowVersion = 6, .entityId = u"c2"_s},
           {.id = u"later"_s, .operation = Delete, .status = Blocked, .dependency = u"create"_s}});

    const LocalSyncPushResult counts = push();

    EXPECT_EQ(counts.successCount, 2);
    EXPECT_EQ(counts.permanentFailureCount, 1); // u2 is stale once u1 moved the row on
    EXPECT_EQ(describeEntry(entry(u"create"_s)), "gone");
    EXPECT_EQ(describeEntry(entry(u"u1"_s)), "gone");
    // The create's dependant now waits for nothing and has the created row version as its base.
    EXPECT_EQ(describeEntry(entry(u"later"_s)), "queued|0|-|-|-");
    EXPECT_EQ(entry(u"later"_s)->baseRowVersion, 1);
    // One entry of c1 remains: dirty, and its delete makes it pending delete.
    EXPECT_EQ(metadataOf(SyncEntityType::conversation, u"c1"_s),
              "acc|1|dirty|pendingDelete|later|-");
    // One accepted update raises 6 to 7; the stale second update did not advance the row again.
    EXPECT_EQ(service.row("conversation", "c2")["rowVersion"], 7);
}

// Each case stores entry "e" for c1 with base version 3, optionally adds existing metadata and a
// blocked later entry, scripts a single result, then compares both. Metadata reads account|last
// known server row version|clean or dirty|live or pendingDelete|last queued id|last conflict code,
// with "-" for absent and "no metadata" when no row exists.
TEST_F(LocalSyncPushServiceTest, EveryOutcomeWritesTheSixMetadataValues)
{
    struct Case
    {
        const char* name;
        Json result; // without its id
        std::optional<EntitySyncMetaWrite> kept;
        SyncEntityType type;
        PendingMutationOperation operation;
        bool laterEntry; // another entry of the entity stays in the outbox
        std::string metadata;
        std::string entryAfter;
    };
    // Every expected retry time is built from this value, so the fixture clock must stay put while
    // a batch runs.
    const qint64 start = clock.nowMs();
    const EntitySyncMetaWrite kept{.accountId = u"kept-acc"_s,
                                   .entityId = u"c1"_s,
                                   .entityType = SyncEntityType::conversation,
                                   .lastKnownServerRowVersion = 3,
                                   .dirty = false,
                                   .lastConflictCode = u"old"_s,
                                   .lastQueuedMutationId = u"q0"_s,
                                   .pendingDelete = false};
    // Where metadata already exists, its account, queued id and conflict code survive every
    // outcome, and only a success's resolved version replaces the row version. Without it, a new
    // row takes account "acc" and the id of the entry still outstanding. A conversation delete
    // that succeeds leaves no metadata, while a snippet delete keeps its row, clean and pending
    // delete.
    const std::vector<Case> cases{
        {"success, nothing left",
         {{"status", "success"}, {"resolvedRowVersion", 9}},
         kept,
         taskEntity,
         Update,
         false,
         "kept-acc|9|clean|live|-|old",
         "gone"},
        {"success of a delete, nothing left",
         {{"status", "success"}, {"resolvedRowVersion", 9}},
         std::nullopt,
         taskEntity,
         Delete,
         false,
         "no metadata",
         "gone"},
        {"success, later entry",
         {{"status", "success"}},
         std::nullopt,
         taskEntity,
         Update,
         true,
         "acc|-|dirty|live|later|-",
         "gone"},
        {"success, later entry, kept row",
         {{"status", "success"}, {"resolvedRowVersion", 9}},
         kept,
         taskEntity,
         Update,
         true,
         "kept-acc|9|dirty|live|q0|old",
         "gone"},
        {"retry",
         {{"status", "retryableFailure"}, {"errorCode", "busy"}, {"errorMessage", "later"}},
         std::nullopt,
         taskEntity,
         Update,
         false,
         "acc|-|dirty|live|e|-",
         "retryScheduled|1|" + std::to_string(start + retryDelay) + "|busy|later"},
        {"retry, kept row",
         {{"status", "retryableFailure"}, {"errorCode", "busy"}},
         kept,
         taskEntity,
         Update,
         false,
         "kept-acc|3|dirty|live|q0|old",
         "retryScheduled|1|" + std::to_string(start + retryDelay) + "|busy|"},
        {"success of a snippet delete: no subtree to acknowledge",
         {{"status", "success"}, {"resolvedRowVersion", 4}},
         std::nullopt,
         snippetEntity,
         Delete,
         false,
         "acc|4|clean|pendingDelete|-|-",
         "gone"},
        {"permanent failure of a delete",
         {{"status", "permanentFailure"}, {"errorCode", "gone"}, {"errorMessage", "no row"}},
         std::nullopt,
         taskEntity,
         Delete,
         false,
         "acc|-|dirty|pendingDelete|e|-",
         "failed|1|-|gone|no row"},
    };
    // SCOPED_TRACE names the failing case in any assertion message.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Both tables are emptied because one case's entries or metadata would otherwise change
        // the next case's outcome.
        clearOutbox();
        clearMetadata();
        if (row.kept)
            putMetadata(*row.kept);
        store({{.id = u"e"_s,
                .operation = row.operation,
                .baseRowVersion = 3,
                .entityType = row.type,
                .entityId = u"c1"_s}});
        if (row.laterEntry)
            store({{.id = u"later"_s,
                    .operation = Update,
                    .status = Blocked,
                    .dependency = u"x"_s,
                    .baseRowVersion = 3,
                    .entityType = row.type,
                    .entityId = u"c1"_s}});
        Json result = row.result;
        // The id is attached here so the scripted result matches the stored entry one to one.
        result["clientMutationId"] = "e";
        scriptResults(Json::array({result}));
        push();
        EXPECT_EQ(metadataOf(row.type, u"c1"_s), row.metadata);
        EXPECT_EQ(describeEntry(entry(u"e"_s)), row.entryAfter);
    }
}

// A server retry time only counts when it lies after the batch start. At or before the start, the
// service's own delay is used instead, just as when the time is absent.
TEST_F(LocalSyncPushServiceTest, ARetryTimeAtOrBeforeTheBatchStartCountsAsAbsent)
{
    const qint64 start = clock.nowMs();
    const struct
    {
        const char* name;
        Json retryAfterAt;
        qint64 dueAt;
    } cases[] = {
        {"absent", nullptr, start + retryDelay},
        {"later", start + 5'000, start + 5'000},
        {"at the start", start, start + retryDelay},
        {"before the start", start - 60'000, start + retryDelay},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        clearOutbox();
        store({{.id = u"e"_s, .operation = Create}});
        scriptResults(Json::array({{{"status", "retryableFailure"},
                                    {"clientMutationId", "e"},
                                    {"errorCode", "busy"},
                                    {"retryAfterAt", row.retryAfterAt}}}));
        // `push` returns the batch counts; here the single entry is the only retryable failure.
        EXPECT_EQ(push().retryableFailureCount, 1);
        EXPECT_EQ(entry(u"e"_s)->retryAfterAt, row.dueAt);
        // Not due again within the same run.
        EXPECT_EQ(push().readyCount, 0);
    }
}

// The 500 reply with an HTML body fails the whole send. Both sent entries get the transport error
// and a retry at the batch start plus the delay. The addLink entry was already refused before
// sending, so it stays failed and is not requeued.
TEST_F(LocalSyncPushServiceTest, AFailedSendRetriesTheWholeBatchFromItsStart)
{
    const qint64 start = clock.nowMs();
    store({{.id = u"a"_s, .operation = Create},
           {.id = u"b"_s, .operation = Update, .baseRowVersion = 2},
           {.id = u"bad"_s, .operation = PendingMutationOperation::addLink}});
    service.script("push", {500, "<html>down</html>", "text/html"});

    const LocalSyncPushResult counts = push();

    EXPECT_EQ(counts, (LocalSyncPushResult{.readyCount = 3,
                                           .sentCount = 2,
                                           .retryableFailureCount = 2,
                                           .unsupportedCount = 1,
                                           .claimedMutationIds = {u"a"_s, u"b"_s, u"bad"_s}}));
    EXPECT_EQ(entry(u"a"_s)->lastErrorCode, u"transport_exception"_s);
    EXPECT_EQ(entry(u"a"_s)->retryAfterAt, start + retryDelay);
    EXPECT_EQ(entry(u"b"_s)->status, RetryScheduled);
    EXPECT_FALSE(entry(u"a"_s)->lastErrorMessage->isEmpty());
    EXPECT_EQ(entry(u"bad"_s)->status, Failed);
}

// Any mismatch between results and sent entries rejects the whole reply: a repeat, an unknown id,
// a missing result, or one too many. Results that do name a sent entry are not applied either.
TEST_F(LocalSyncPushServiceTest, ResultsThatDoNotMatchTheRequestsOneToOneRetryTheBatch)
{
    const Json a = {{"status", "success"}, {"clientMutationId", "a"}};
    const Json b = {{"status", "success"}, {"clientMutationId", "b"}};
    const Json stranger = {{"status", "success"}, {"clientMutationId", "z"}};
    const struct
    {
        const char* name;
        Json results;
    } cases[] = {
        {"duplicated", Json::array({a, a})},
        {"unknown", Json::array({a, stranger})},
        {"missing", Json::array({b})},
        {"one too many", Json::array({a, b, stranger})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        clearOutbox();
        store({{.id = u"a"_s, .operation = Create}, {.id = u"b"_s, .operation = Create}});
        scriptResults(row.results);
        const LocalSyncPushResult counts = push();
        EXPECT_EQ(counts.retryableFailureCount, 2);
        EXPECT_EQ(counts.successCount, 0);
        for (const QString& id : {u"a"_s, u"b"_s}) {
            EXPECT_EQ(describeEntry(entry(id)),
                      "retryScheduled|1|" + std::to_string(clock.nowMs() + retryDelay) +
                          "|invalid_transport_response|Transport response must contain exactly "
                          "one result for every pushed mutation.");
        }
    }
}

// A 428 or 409 refusal reaches the caller as a typed exception. The sent entry goes back to queued
// with no retry time and one more attempt, 2 becoming 3. Its error code is taken from the body as
// written, in either case, or a default when the body has none.
TEST_F(LocalSyncPushServiceTest, ABatchRefusedByTheServerGoesBackToTheQueueAndTheRefusalOn)
{
    const struct
    {
        const char* name;
        FakeSyncService::Reply reply;
        const std::type_info* failure;
        std::string code;
        std::string message;
    } cases[] = {
        {"legal acceptance, texts of its own",
         {428, R"({"errorCode":"legal_acceptance_required","message":"Accept the terms."})"},
         &typeid(SyncLegalAcceptanceRequiredException),
         "legal_acceptance_required",
         "Accept the terms."},
        {"legal acceptance, no message",
         {428, R"({"errorCode":"LEGAL_ACCEPTANCE_REQUIRED"})"},
         &typeid(SyncLegalAcceptanceRequiredException),
         "LEGAL_ACCEPTANCE_REQUIRED",
         "Legal acceptance is required before sync can continue."},
        {"restore in progress, no code",
         {409, R"({"requiredAction":"wait_or_reset"})"},
         &typeid(SyncRestoreInProgressException),
         "restore_in_progress",
         ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        clearOutbox();
        store({{.id = u"a"_s, .operation = Create, .attemptCount = 2},
               {.id = u"local"_s, .operation = Update}});
        service.script("push", row.reply);
        // The exception raised during the push is rethrown by `QFuture::result()`, which is how
        // the refusal is observed here.
        const QFuture<LocalSyncPushResult> pushed = startPush();
        waitForFinished(pushed);
        try {
            pushed.result();
            ADD_FAILURE() << "the refusal did not reach the caller";
        } catch (const std::exception& error) {
            // `typeid` on the caught reference compares dynamic types, so a base or sibling
            // exception type would not pass.
            EXPECT_EQ(typeid(error), *row.failure);
            const std::string expected =
                row.message.empty() ? std::string(error.what()) : row.message;
            EXPECT_EQ(describeEntry(entry(u"a"_s)), "queued|3|-|" + row.code + "|" + expected);
        }
        // The entry failed before the send stays failed.
        EXPECT_EQ(entry(u"local"_s)->status, Failed);
        EXPECT_EQ(metadataOf(SyncEntityType::conversation, u"c1"_s), "acc|-|dirty|live|local|-");
    }
}

// A missing generation and one made only of blanks are treated alike. The push stops before any
// request is made, and the claimed entry is requeued with the mismatch code.
TEST_F(LocalSyncPushServiceTest, WithoutASyncGenerationNothingIsSent)
{
    for (const std::optional<QString>& generation :
         {std::optional<QString>(), std::optional(u"  "_s)}) {
        SyncStateRepository(context()).upsertSyncState(account, SyncBootstrapState::ready,
                                                       generation);
        clearOutbox();
        store({{.id = u"a"_s, .operation = Create}});
        const QFuture<LocalSyncPushResult> pushed = startPush();
        waitForFinished(pushed);
        try {
            pushed.result();
            ADD_FAILURE() << "no generation went unnoticed";
        } catch (const SyncGenerationMismatchException& error) {
            EXPECT_EQ(error.requiredAction(), u"sync_generation_required"_s);
            EXPECT_TRUE(error.currentGenerationId().isEmpty());
            EXPECT_EQ(describeEntry(entry(u"a"_s)),
                      "queued|1|-|sync_generation_mismatch|" + std::string(error.what()));
        }
    }
    // Checked after both iterations, so neither case sent anything.
    EXPECT_TRUE(service.requests().empty());
}

// Entry "a" is claimed at the clock's start and "b" at `runStart`. Only a service told its run
// began at `runStart` may take back a claim made before that moment.
TEST_F(LocalSyncPushServiceTest, AClaimLeftByAnEarlierRunIsTakenBackWithoutWaitingOutItsLease)
{
    // A crash mid-push left "a" claimed; the program started again ten seconds later, holding
    // the library's claim lock, and has claimed "b" itself since.
    store({{.id = u"a"_s, .operation = Create, .status = Processing, .attemptCount = 1}});
    clock.advance(10'000);
    const qint64 runStart = clock.nowMs();
    store({{.id = u"b"_s,
            .operation = Create,
            .status = Processing,
            .attemptCount = 1,
            .entityId = u"c2"_s}});
    clock.advance(1'000);

    // Without knowing that no live process holds it, the claim waits for its lease.
    EXPECT_EQ(push().readyCount, 0);

    // Same collaborators as the fixture's service; the extra argument is the run start that
    // separates earlier claims from this run's own.
    LocalSyncPushService restarted{worker, transport, cleanup, deletes, stalePushes, runStart};
    scriptResults(Json::array(
        {{{"status", "success"}, {"clientMutationId", "a"}, {"resolvedRowVersion", 1}}}));
    const LocalSyncPushResult counts = awaitResult(restarted.pushReadyMutations(
        account, QStringLiteral("dev-1"), QStringLiteral("Desk"), false));
    EXPECT_EQ(counts.claimedMutationIds, QStringList{u"a"_s});
    EXPECT_EQ(counts.successCount, 1);
    EXPECT_FALSE(entry(u"a"_s));
    // This run's own claim keeps its lease.
    EXPECT_EQ(entry(u"b"_s)->status, Processing);
}

// The entry is due a minute later. `push(false)` leaves it alone, and `push(true)` sends it at
// once and it succeeds.
TEST_F(LocalSyncPushServiceTest, ARetryTimeIsHonouredUnlessTheRunIgnoresIt)
{
    store({{.id = u"a"_s,
            .operation = Create,
            .status = RetryScheduled,
            .retryAfterAt = clock.nowMs() + 60'000}});
    EXPECT_EQ(push(false).readyCount, 0);
    EXPECT_EQ(push(true).successCount, 1);
}

// The prompt's parent_deleted failure is counted as an auto-handled conflict rather than a
// permanent failure, so no entry is left failed. Only the project delete produces an
// acknowledgement record, carrying the project's resolved version 6 and the account. The task
// delete's success produces none.
TEST_F(LocalSyncPushServiceTest, AnAcknowledgedProjectDeleteSettlesItsTasksAndPromptsInTheBatch)
{
    insertPromptChain();
    store({{.id = u"del-task"_s, .operation = Delete, .baseRowVersion = 2},
           {.id = u"edit-prompt"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s},
           {.id = u"del-project"_s,
            .operation = Delete,
            .baseRowVersion = 5,
            .entityType = SyncEntityType::project,
            .entityId = u"p1"_s},
           {.id = u"other"_s, .operation = Create, .entityId = u"c9"_s}});
    scriptResults(Json::array(
        {{{"status", "success"}, {"clientMutationId", "del-task"}},
         {{"status", "permanentFailure"},
          {"clientMutationId", "edit-prompt"},
          {"errorCode", "parent_deleted"}},
         {{"status", "success"}, {"clientMutationId", "del-project"}, {"resolvedRowVersion", 6}},
         {{"status", "success"}, {"clientMutationId", "other"}}}));

    const LocalSyncPushResult counts = push();

    EXPECT_EQ(counts, (LocalSyncPushResult{.readyCount = 4,
                                           .sentCount = 4,
                                           .successCount = 3,
                                           .autoHandledConflictCount = 1,
                                           .claimedMutationIds = {u"del-task"_s, u"edit-prompt"_s,
                                                                  u"del-project"_s, u"other"_s}}));
    const auto acknowledged = deletes.recorded();
    ASSERT_EQ(acknowledged.size(), 1u);
    EXPECT_EQ(acknowledged[0].rootId, u"p1"_s);
    EXPECT_EQ(acknowledged[0].rootType, SyncEntityType::project);
    EXPECT_EQ(acknowledged[0].resolvedRowVersion, 6);
    EXPECT_EQ(acknowledged[0].accountId, u"acc"_s);
    // The outbox ends empty, the failed prompt update included.
    EXPECT_EQ(allEntries().size(), 0u);
    EXPECT_EQ(db().selectValue<qint64>(u"SELECT count(*) FROM pending_mutations WHERE status = "
                                       u"'failed'"_s),
              0);
}

// All three results are stale_row_version, and each is first offered to the stale-push hook. Only
// "settled" is handled there; the other two become permanent failures and are staged for the user
// under "stale-write:<type>:<id>".
TEST_F(LocalSyncPushServiceTest, StaleResultsGoToTheConflictHandlingAndElseToTheUser)
{
    insertPromptChain();
    store({{.id = u"settled"_s, .operation = Update, .baseRowVersion = 1},
           {.id = u"left"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .changedFieldsJson = uR"({"draftText":"mine"})"_s,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s},
           {.id = u"blind"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .entityType = SyncEntityType::snippet,
            .entityId = u"s1"_s}});
    const Json remote = {{"id", "c1"}, {"rowVersion", 4}, {"title", "theirs"}};
    scriptResults(Json::array({{{"status", "permanentFailure"},
                                {"clientMutationId", "settled"},
                                {"errorCode", "stale_row_version"},
                                {"errorMessage", "behind"},
                                {"resolvedRowVersion", 4},
                                {"remoteSnapshot", remote}},
                               {{"status", "permanentFailure"},
                                {"clientMutationId", "left"},
                                {"errorCode", "stale_row_version"},
                                {"errorMessage", "behind"},
                                {"resolvedRowVersion", 8},
                                {"remoteSnapshot", {{"id", "d1"}}}},
                               {{"status", "permanentFailure"},
                                {"clientMutationId", "blind"},
                                {"errorCode", "stale_row_version"},
                                {"errorMessage", "behind"}}}));
    // Returning false hands the conflict back to the service, which then stages it. Returning true
    // marks it handled and counts it as auto-handled.
    stalePushes.settle = [](const StoreContext& context, const StalePushConflict& conflict,
                            QSet<QString>& forked) {
        if (conflict.entry.clientMutationId != u"settled"_s)
            return false;
        forked.insert(u"c1"_s);
        // The repository call removes the entity's entries and is meant to run inside an open
        // transaction, hence the wrapper.
        context.connection().transaction([&] {
            PendingMutationRepository(context).deleteMutationsForEntityInCurrentTransaction(
                conflict.entry.entityType, conflict.entry.entityId);
        });
        return true;
    };

    const LocalSyncPushResult counts = push();

    EXPECT_EQ(counts.autoHandledConflictCount, 1);
    EXPECT_EQ(counts.permanentFailureCount, 2);
    // The hook is consulted for every stale result, in result order, including the two it
    // declines.
    ASSERT_EQ(stalePushes.seen.size(), 3u);
    const StalePushConflict& first = stalePushes.seen[0];
    EXPECT_EQ(first.remoteSnapshot, remote);
    EXPECT_EQ(first.resolvedRowVersion, 4);
    EXPECT_EQ(first.deviceName, u"Desk"_s);
    EXPECT_EQ(first.accountId, u"acc"_s);
    EXPECT_EQ(first.request.deviceId, u"dev-1"_s);
    // One set of forked tasks for the whole batch.
    EXPECT_EQ(stalePushes.forkedBefore[1], QSet<QString>{u"c1"_s});

    EXPECT_EQ(describeEntry(entry(u"left"_s)), "failed|1|-|stale_row_version|behind");
    const auto staged = ConflictStagingRepository(context()).getById(u"stale-write:dialog:d1"_s);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->conflictKind, ConflictKind::staleWrite);
    EXPECT_EQ(staged->remoteRowVersion, 8);
    EXPECT_EQ(staged->accountId, u"acc"_s);
    EXPECT_EQ(Json::parse(staged->remoteSnapshotJson.toStdString()), (Json{{"id", "d1"}}));
    // The local snapshot records the queued entry as sent. Its enqueue sequence 2 reflects being
    // the second entry stored, and the repair flag is set because the result carried a remote
    // snapshot.
    EXPECT_EQ(Json::parse(staged->localSnapshotJson->toStdString()),
              (Json{{"clientMutationId", "left"},
                    {"operation", "update"},
                    {"changedFields", {{"draftText", "mine"}}},
                    {"baseRowVersion", 1},
                    {"dependencyMutationId", nullptr},
                    {"localEnqueueSeq", 2},
                    {"autoForkFallbackRepair", true}}));
    // The entity stays dirty and keeps the stale code as its last conflict.
    EXPECT_EQ(metadataOf(SyncEntityType::dialog, u"d1"_s),
              "acc|-|dirty|live|left|stale_row_version");

    const auto blind = ConflictStagingRepository(context()).getById(u"stale-write:snippet:s1"_s);
    ASSERT_TRUE(blind);
    // With no remote snapshot in the result, a marker object is staged in its place, and the local
    // snapshot carries no repair flag.
    EXPECT_EQ(Json::parse(blind->remoteSnapshotJson.toStdString()),
              (Json{{"unavailable", true}, {"reason", "stale_row_version_from_push_result"}}));
    EXPECT_FALSE(
        Json::parse(blind->localSnapshotJson->toStdString()).contains("autoForkFallbackRepair"));
}

// The fake service compares the base version itself. The row is at 3 and the update is based on 2,
// so it is refused. The staged conflict takes version 3 and the title from the fake's row.
TEST_F(LocalSyncPushServiceTest, TheFakeServiceRefusesAPushBasedOnAnOlderRow)
{
    service.putRow("snippet", "s1", 3, {{"title", "theirs"}});
    store({{.id = u"a"_s,
            .operation = Update,
            .baseRowVersion = 2,
            .entityType = SyncEntityType::snippet,
            .entityId = u"s1"_s}});
    EXPECT_EQ(push().permanentFailureCount, 1);
    const auto staged = ConflictStagingRepository(context()).getById(u"stale-write:snippet:s1"_s);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->remoteRowVersion, 3);
    EXPECT_EQ(Json::parse(staged->remoteSnapshotJson.toStdString())["title"], "theirs");
}

} // namespace
} // namespace vellora::test
