/*
 * Checks decideMutation against a table of cases, each run as its own parameterized test. A
 * DecisionCase gives the server's row version for one entity, the outbox entries already stored
 * for it, the new operation with its changed fields and options, and the whole MutationDecision
 * expected back. The test turns the stored entries into PendingMutation rows numbered in table
 * order and calls decideMutation with m1 as the new mutation's id. It then compares the outcome,
 * the id, the outbox write, the metadata marks and the given-up entries. describe renders outbox
 * writes so a mismatch prints both sides as text.
 */
#include "infrastructure/repositories/mutation_decision.h"

#include "sync_store_test_support.h"

#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

// Prints an empty optional as none, so an absent id reads differently from a present one in
// describe's output.
std::string optionalText(const std::optional<QString>& value)
{
    return value ? value->toStdString() : "none";
}

// Renders an OutboxWrite in words for the failure message of the outbox write comparison. Enqueues
// show fields, base, dependency and failure code. Rewrites show target, operation, fields and
// dependency. Any alternative that is not an enqueue, a rewrite or a drop falls to the last
// branch.
std::string describe(const OutboxWrite& write)
{
    std::ostringstream out;
    if (const auto* entry = std::get_if<EnqueueEntry>(&write)) {
        // Base and failure print none when absent, so a missing base is not mistaken for a zero
        // one.
        out << "enqueue " << entry->changedFieldsJson.toStdString() << " base "
            << (entry->baseRowVersion ? std::to_string(*entry->baseRowVersion) : "none")
            << " dependency " << optionalText(entry->dependencyMutationId) << " failure "
            << (entry->failure ? entry->failure->code.toStdString() : "none");
    } else if (const auto* rewrite = std::get_if<RewriteEntry>(&write)) {
        // A rewrite's dependency is an optional of an optional. A missing setting prints absent,
        // and one present with no id prints none, so the two read differently.
        out << "rewrite " << rewrite->clientMutationId.toStdString() << " as "
            << toStorageName(rewrite->operation).toStdString() << " "
            << rewrite->changedFieldsJson.toStdString() << " dependency "
            << (rewrite->dependency ? optionalText(*rewrite->dependency) : "absent");
    } else if (std::holds_alternative<DropEntityOutbox>(write)) {
        out << "drop the entity's outbox";
    } else {
        out << "keep the outbox";
    }
    return out.str();
}

// Expected marks for an entity with queued work: always dirty, pendingDelete as given, and
// lastQueued as the last queued mutation id; every other mark keeps its default. Cases pass m1
// when a new entry is expected, and the surviving entry's id when the change is folded, coalesced
// or replaced.
SyncMetadataMarks queuedAs(const QString& lastQueued, bool pendingDelete = false)
{
    return {.dirty = true, .pendingDelete = pendingDelete, .lastQueuedMutationId = lastQueued};
}

// The failure an immediately failed enqueue is expected to carry, built from the recorder's own
// constants so the cases follow them.
const OutboxEntryFailure missingBase{LocalSyncMutationRecorder::missingBaseRowVersionCode,
                                     LocalSyncMutationRecorder::missingBaseRowVersionMessage};

// Marks for a change recorded as failed at once: the queued marks plus the missing-base code as
// the last conflict code.
SyncMetadataMarks failedAs(const QString& lastQueued)
{
    SyncMetadataMarks marks = queuedAs(lastQueued);
    marks.lastConflictCode = missingBase.code;
    return marks;
}

// The server row versions the cases use. No version means the server has never confirmed the
// entity; 5 is the version an update is expected to take as its base.
const std::optional<qint64> neverSeenByServer = std::nullopt;
const std::optional<qint64> serverAtVersion5 = 5;

// One row of the table. serverRowVersion and entries are the entity's state before the call.
// operation, changedFields (JSON text the test parses) and options are the call itself. expected
// is compared with the decision field by field.
struct DecisionCase
{
    const char* name;
    std::optional<qint64> serverRowVersion;
    std::vector<StoredEntry> entries;
    PendingMutationOperation operation;
    QString changedFields;
    MutationRecordOptions options;
    MutationDecision expected;
};

// gtest prints a parameter through this overload, so a failing case is reported by its name
// instead of the struct's raw bytes.
void PrintTo(const DecisionCase& decisionCase, std::ostream* out)
{
    *out << decisionCase.name;
}

// Every decision on one entity; the call's own id is m1.
const DecisionCase decisionCases[] = {
    {"CreateOfANewEntityIsQueued",
     neverSeenByServer,
     {},
     Create,
     uR"({"title":"A"})"_s,
     {},
     {MutationRecordOutcome::enqueued, u"m1"_s, EnqueueEntry{uR"({"title":"A"})"_s},
      queuedAs(u"m1"_s)}},
    {"CreateWaitsForTheCallersDependency",
     neverSeenByServer,
     {},
     Create,
     u"{}"_s,
     {.dependencyMutationId = std::optional<QString>(u"project-create"_s), .pendingDelete = true},
     {MutationRecordOutcome::enqueued, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = u"{}"_s, .dependencyMutationId = u"project-create"_s},
      queuedAs(u"m1"_s, true)}},
    {"CreateBesidePendingEntriesIsIndependent",
     serverAtVersion5,
     {{.id = u"d"_s, .operation = Delete, .attemptCount = 1, .baseRowVersion = 5}},
     Create,
     u"{}"_s,
     {},
     {MutationRecordOutcome::enqueued, u"m1"_s, EnqueueEntry{u"{}"_s}, queuedAs(u"m1"_s)}},
    {"UpdateWithoutServerVersionFailsAtOnce",
     neverSeenByServer,
     {},
     Update,
     uR"({"title":"B"})"_s,
     {},
     {MutationRecordOutcome::failedMissingBaseRowVersion, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"title":"B"})"_s, .failure = missingBase},
      failedAs(u"m1"_s)}},
    {"StatusChangeWithoutServerVersionFailsAtOnceAndKeepsTheCallersDependency",
     neverSeenByServer,
     {},
     SetStatus,
     u"{}"_s,
     {.dependencyMutationId = std::optional<QString>(u"p"_s)},
     {MutationRecordOutcome::failedMissingBaseRowVersion, u"m1"_s,
      EnqueueEntry{
          .changedFieldsJson = u"{}"_s, .dependencyMutationId = u"p"_s, .failure = missingBase},
      failedAs(u"m1"_s)}},
    {"FailedEntriesAreInvisibleToTheDecision",
     serverAtVersion5,
     {{.id = u"old"_s, .status = Failed, .attemptCount = 2, .baseRowVersion = 4}},
     Update,
     u"{}"_s,
     {},
     {MutationRecordOutcome::enqueued, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = u"{}"_s, .baseRowVersion = 5}, queuedAs(u"m1"_s)}},
    {"UpdateWithNothingPendingIsBasedOnTheServerVersion",
     serverAtVersion5,
     {},
     Update,
     uR"({"priority":2})"_s,
     {},
     {MutationRecordOutcome::enqueued, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"priority":2})"_s, .baseRowVersion = 5},
      queuedAs(u"m1"_s)}},
    {"UpdateFoldsIntoAnUnsentCreate",
     neverSeenByServer,
     {{.id = u"c"_s, .operation = Create, .changedFieldsJson = uR"({"title":"A","priority":3})"_s}},
     Update,
     uR"({"priority":1,"updatedAt":9})"_s,
     {},
     {MutationRecordOutcome::foldedIntoCreate, u"c"_s,
      RewriteEntry{u"c"_s, Create, uR"({"title":"A","priority":1,"updatedAt":9})"_s, {}},
      queuedAs(u"c"_s)}},
    {"StatusChangeFoldsIntoAnUnsentCreateAndTakesTheCallersDependency",
     neverSeenByServer,
     {{.id = u"c"_s, .operation = Create}},
     SetStatus,
     uR"({"status":"DONE"})"_s,
     {.dependencyMutationId = std::optional<QString>(u"p"_s)},
     {MutationRecordOutcome::foldedIntoCreate, u"c"_s,
      RewriteEntry{u"c"_s, Create, uR"({"status":"DONE"})"_s, std::optional<QString>(u"p"_s)},
      queuedAs(u"c"_s)}},
    {"FoldIntoCreateKeepsTheEntityHiddenWhileADeleteWaitsBehindIt",
     serverAtVersion5,
     {{.id = u"c"_s, .operation = Create},
      {.id = u"d"_s, .operation = Delete, .status = Blocked, .dependency = u"c"_s}},
     Update,
     uR"({"title":"late"})"_s,
     {},
     {MutationRecordOutcome::foldedIntoCreate, u"c"_s,
      RewriteEntry{u"c"_s, Create, uR"({"title":"late"})"_s, {}}, queuedAs(u"c"_s, true)}},
    {"DeleteOfAnUnsentCreateDropsEverything",
     neverSeenByServer,
     {{.id = u"c"_s, .operation = Create}, {.id = u"u"_s, .status = Failed, .attemptCount = 1}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::droppedLocalCreate, u"c"_s, DropEntityOutbox{}, SyncMetadataMarks{}}},
    {"DeleteOfAnEntityTheServerNeverConfirmedIsDropped",
     neverSeenByServer,
     {{.id = u"c"_s, .operation = Create, .status = Failed, .attemptCount = 3}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::droppedLocalCreate, u"m1"_s, DropEntityOutbox{}, SyncMetadataMarks{}}},
    {"DeleteWithNothingPendingAndNoServerVersionIsDropped",
     neverSeenByServer,
     {},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::droppedLocalCreate, u"m1"_s, DropEntityOutbox{}, SyncMetadataMarks{}}},
    {"DeleteBehindAnUnsentCreateTheServerKnowsWaits",
     serverAtVersion5,
     {{.id = u"c"_s, .operation = Create}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::blockedBehindPendingMutation, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"deletedAt":7})"_s, .dependencyMutationId = u"c"_s},
      queuedAs(u"m1"_s, true)}},
    {"UpdateBehindAPendingDeleteIsIgnored",
     serverAtVersion5,
     {{.id = u"d"_s, .operation = Delete, .status = Processing, .attemptCount = 1}},
     Update,
     uR"({"title":"x"})"_s,
     {},
     {MutationRecordOutcome::ignoredBehindDelete, u"d"_s, KeepOutbox{}, std::nullopt}},
    {"UpdateCoalescesWithAnUnsentUpdate",
     serverAtVersion5,
     {{.id = u"u"_s, .baseRowVersion = 5, .changedFieldsJson = uR"({"b":1,"a":2})"_s}},
     Update,
     uR"({"c":3,"a":4})"_s,
     {.dependencyMutationId = std::optional<QString>()},
     {MutationRecordOutcome::coalesced, u"u"_s,
      RewriteEntry{u"u"_s, Update, uR"({"b":1,"a":4,"c":3})"_s, std::optional<QString>()},
      queuedAs(u"u"_s)}},
    // A move to the default project clears the caller's dependency; one to an unsent project
    // names that project's create. Neither may take an entry waiting behind its own entity's
    // claimed entry off that wait: it has no base row version until that entry completes.
    {"UpdateCoalescedWithAnUpdateWaitingForItsEntityKeepsTheWaitOverAClearedDependency",
     serverAtVersion5,
     {{.id = u"a"_s, .status = Processing, .attemptCount = 1, .baseRowVersion = 5},
      {.id = u"u"_s,
       .status = Blocked,
       .dependency = u"a"_s,
       .changedFieldsJson = uR"({"title":"x"})"_s}},
     Update,
     uR"({"projectId":null})"_s,
     {.dependencyMutationId = std::optional<QString>()},
     {MutationRecordOutcome::coalesced, u"u"_s,
      RewriteEntry{u"u"_s, Update, uR"({"title":"x","projectId":null})"_s, {}}, queuedAs(u"u"_s)}},
    {"UpdateCoalescedWithAnUpdateWaitingForItsEntityKeepsTheWaitOverAnotherEntitysCreate",
     serverAtVersion5,
     {{.id = u"a"_s, .status = Processing, .attemptCount = 1, .baseRowVersion = 5},
      {.id = u"u"_s,
       .status = Blocked,
       .dependency = u"a"_s,
       .changedFieldsJson = uR"({"title":"x"})"_s}},
     Update,
     uR"({"projectId":"p"})"_s,
     {.dependencyMutationId = std::optional<QString>(u"project-create"_s)},
     {MutationRecordOutcome::coalesced, u"u"_s,
      RewriteEntry{u"u"_s, Update, uR"({"title":"x","projectId":"p"})"_s, {}}, queuedAs(u"u"_s)}},
    {"SecondDeleteKeepsTheFirstDeletionTime",
     serverAtVersion5,
     {{.id = u"d"_s,
       .operation = Delete,
       .baseRowVersion = 5,
       .changedFieldsJson = uR"({"deletedAt":100})"_s}},
     Delete,
     uR"({"deletedAt":200,"reason":"again"})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::coalesced, u"d"_s,
      RewriteEntry{u"d"_s, Delete, uR"({"deletedAt":100,"reason":"again"})"_s, {}},
      queuedAs(u"d"_s, true)}},
    {"DeleteBehindAnAttemptedDeleteWaits",
     serverAtVersion5,
     {{.id = u"d"_s, .operation = Delete, .status = Processing, .attemptCount = 1}},
     Delete,
     u"{}"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::blockedBehindPendingMutation, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = u"{}"_s, .dependencyMutationId = u"d"_s},
      queuedAs(u"m1"_s, true)}},
    {"DeleteReplacesAnUnsentUpdate",
     serverAtVersion5,
     {{.id = u"u"_s, .baseRowVersion = 5, .changedFieldsJson = uR"({"title":"x"})"_s}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::replacedWithDelete, u"u"_s,
      RewriteEntry{u"u"_s, Delete, uR"({"deletedAt":7})"_s, std::optional<QString>()},
      queuedAs(u"u"_s, true)}},
    {"ReplacingDeleteKeepsTheWaitForAnOlderPendingEntry",
     serverAtVersion5,
     {{.id = u"a"_s, .status = Processing, .attemptCount = 1},
      {.id = u"u"_s, .status = Blocked, .dependency = u"a"_s}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::replacedWithDelete, u"u"_s,
      RewriteEntry{u"u"_s, Delete, uR"({"deletedAt":7})"_s, std::optional<QString>(u"a"_s)},
      queuedAs(u"u"_s, true)}},
    {"ReplacingDeleteDropsAWaitForAnEntryNoLongerPending",
     serverAtVersion5,
     {{.id = u"u"_s, .status = Blocked, .dependency = u"gone"_s}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     {MutationRecordOutcome::replacedWithDelete, u"u"_s,
      RewriteEntry{u"u"_s, Delete, uR"({"deletedAt":7})"_s, std::optional<QString>()},
      queuedAs(u"u"_s, true)}},
    {"UpdateBehindAnAttemptedUpdateWaits",
     serverAtVersion5,
     {{.id = u"u"_s, .status = Processing, .attemptCount = 1, .baseRowVersion = 5}},
     Update,
     uR"({"title":"y"})"_s,
     {},
     {MutationRecordOutcome::blockedBehindPendingMutation, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"title":"y"})"_s, .dependencyMutationId = u"u"_s},
      queuedAs(u"m1"_s)}},
    {"UpdateAfterAClaimedCreateWaitsForItNotForTheCallersDependency",
     neverSeenByServer,
     {{.id = u"c"_s, .operation = Create, .status = Processing, .attemptCount = 1}},
     Update,
     uR"({"title":"y"})"_s,
     {.dependencyMutationId = std::optional<QString>(u"ignored"_s)},
     {MutationRecordOutcome::blockedBehindPendingMutation, u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"title":"y"})"_s, .dependencyMutationId = u"c"_s},
      queuedAs(u"m1"_s)}},
    {"UnmergeableUpdateIsGivenUpAndTheChangeDecidedWithoutIt",
     serverAtVersion5,
     {{.id = u"u"_s, .baseRowVersion = 5, .changedFieldsJson = u"[1]"_s}},
     Update,
     uR"({"title":"kept"})"_s,
     {},
     {MutationRecordOutcome::enqueued,
      u"m1"_s,
      EnqueueEntry{.changedFieldsJson = uR"({"title":"kept"})"_s, .baseRowVersion = 5},
      queuedAs(u"m1"_s),
      {{u"u"_s,
        {LocalSyncMutationRecorder::invalidChangedFieldsCode,
         u"pending_mutations.changed_fields_json must decode to a JSON object."_s}}}}},
    {"UnmergeableCreateIsGivenUpAndTheNextCandidateTakesTheChange",
     serverAtVersion5,
     {{.id = u"c"_s, .operation = Create, .changedFieldsJson = u"7"_s},
      {.id = u"u"_s, .status = Blocked, .dependency = u"c"_s}},
     Update,
     uR"({"title":"kept"})"_s,
     {},
     {MutationRecordOutcome::coalesced,
      u"u"_s,
      RewriteEntry{u"u"_s, Update, uR"({"title":"kept"})"_s, {}},
      queuedAs(u"u"_s),
      {{u"c"_s,
        {LocalSyncMutationRecorder::invalidChangedFieldsCode,
         u"pending_mutations.changed_fields_json must decode to a JSON object."_s}}}}},
};

// A fixture with no state of its own; every input comes from the DecisionCase parameter.
class MutationDecisionTest : public ::testing::TestWithParam<DecisionCase>
{};

TEST_P(MutationDecisionTest, DecidesByTheFirstRuleThatApplies)
{
    const DecisionCase& c = GetParam();
    std::vector<PendingMutation> entries;
    // Each StoredEntry becomes a full PendingMutation. Cases never set entityType or entityId, so
    // all of a case's entries land on the same entity.
    for (const StoredEntry& stored : c.entries) {
        PendingMutation entry;
        entry.clientMutationId = stored.id;
        entry.entityType = stored.entityType;
        entry.entityId = stored.entityId;
        entry.operation = stored.operation;
        entry.status = stored.status;
        entry.attemptCount = stored.attemptCount;
        entry.dependencyMutationId = stored.dependency;
        entry.baseRowVersion = stored.baseRowVersion;
        entry.changedFieldsJson = stored.changedFieldsJson;
        // Sequence numbers follow table order from 1, so a case lists its entries oldest first.
        // Where a is Processing and u is Blocked behind it, a gets 1 and u gets 2.
        entry.localEnqueueSeq = qint64(entries.size()) + 1;
        entries.push_back(std::move(entry));
    }

    // newMutationId is m1 in every case, so an expected id of m1 means a fresh entry and any other
    // id names an existing one. The fields are parsed as ordered_json so key order survives a
    // merge. For example, pending {"b":1,"a":2} with new {"c":3,"a":4} is expected as
    // {"b":1,"a":4,"c":3}: old keys stay in place with new values, and new keys are appended.
    const MutationDecision decision =
        decideMutation({.operation = c.operation,
                        .entries = entries,
                        .serverRowVersion = c.serverRowVersion,
                        .dependency = c.options.dependencyMutationId,
                        .pendingDelete = c.options.pendingDelete,
                        .newMutationId = u"m1"_s},
                       nlohmann::ordered_json::parse(c.changedFields.toStdString()));

    // Outcomes are compared by diagnostic name so a mismatch prints readable names rather than
    // enum values.
    EXPECT_EQ(toDiagnosticName(decision.outcome), toDiagnosticName(c.expected.outcome));
    EXPECT_EQ(decision.clientMutationId, c.expected.clientMutationId);
    // On a mismatch, both writes are printed through describe.
    EXPECT_EQ(decision.outboxWrite, c.expected.outboxWrite)
        << "decided: " << describe(decision.outboxWrite)
        << "\nexpected: " << describe(c.expected.outboxWrite);
    // The expected metadata is std::nullopt when the change is ignored behind a delete, and
    // default marks when the entity's outbox is dropped.
    EXPECT_EQ(decision.metadata, c.expected.metadata);
    // Lists entries given up along the way, each with a code and message, such as a pending entry
    // whose fields decode to an array or a number. The change is then decided without that entry,
    // and the next candidate may take it.
    EXPECT_EQ(decision.failedEntries, c.expected.failedEntries);
}

// Each case becomes one test named by its name field. These names must stay unique and use only
// characters gtest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Rules, MutationDecisionTest, ::testing::ValuesIn(decisionCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace vellora
