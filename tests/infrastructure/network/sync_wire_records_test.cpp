/*
 * Checks the strict JSON readers and writers for sync wire records: push results and replies, pull
 * changes and pages, request encoding, the state bootstrap reply, restore state and the restore
 * reset replies. Most reader tests start from a valid base payload, patch or drop top-level keys
 * with changed, and pass each row to runReaderCases. That helper either checks the record read or
 * compares the exact exception text. The rows pin which JSON types each field accepts, that
 * integral floats count as integers, that texts are held as received, and that the first failing
 * key in reading order decides the message.
 */
#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_state_records.h"
#include "infrastructure/network/sync_wire_records.h"

#include "core/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace vellora {
namespace {

// Returns the what() text of any std::exception the call throws, or "no failure", so an exact text
// comparison also fails when a read unexpectedly succeeds.
std::string wireFailureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// `base` with the keys of `change` replaced or added, and the keys listed in `drop` removed.
Json changed(const char* base, const char* change, const std::vector<const char*>& drop)
{
    // update replaces whole top-level values rather than merging nested objects, so a change of
    // {"restore":{"status":"running"}} drops the base's restoreId and initiatingDeviceId. Keys in
    // drop are erased after the update, so a row can remove a base key without naming it in
    // change.
    Json object = Json::parse(base);
    object.update(Json::parse(change));
    for (const char* key : drop)
        object.erase(key);
    return object;
}

// One reader case: the payload reads into a record that passes `check`, or fails with exactly
// `failure`.
template<typename Record>
struct ReaderCase
{
    // The defaults let rows be written as {change}, {change, failure}, {change, nullptr, check} or
    // {change, failure, {}, drop}.
    ReaderCase(const char* change_, const char* failure_ = nullptr,
               std::function<void(const Record&)> check_ = {}, std::vector<const char*> drop_ = {})
        : change(change_)
        , failure(failure_)
        , check(std::move(check_))
        , drop(std::move(drop_))
    {}

    const char* change;
    // Null means the payload must read without throwing.
    const char* failure;
    // When empty, a successful read is all that is checked.
    std::function<void(const Record&)> check;
    std::vector<const char*> drop;
};

// ASSERT_NO_THROW returns from this helper, so one payload that throws unexpectedly ends the rest
// of that table. SCOPED_TRACE prints the patched payload with each failure.
template<typename Record>
void runReaderCases(const char* base, const std::vector<ReaderCase<Record>>& cases)
{
    for (const ReaderCase<Record>& row : cases) {
        const Json payload = changed(base, row.change, row.drop);
        SCOPED_TRACE(payload.dump());
        if (row.failure) {
            EXPECT_EQ(wireFailureOf([&] { Record::fromJson(payload); }), row.failure);
            continue;
        }
        // Held in an optional so the assignment can sit inside ASSERT_NO_THROW and the record can
        // still be used after it.
        std::optional<Record> record;
        ASSERT_NO_THROW(record = Record::fromJson(payload));
        if (row.check)
            row.check(*record);
    }
}

// Holds only status and clientMutationId, so every other field starts absent.
constexpr const char* pushResult = R"({"status":"success","clientMutationId":"m1"})";

// Status is matched case-sensitively, and an unknown status is echoed in the failure.
// clientMutationId must be a string but may be empty. resolvedRowVersion and retryAfterAt take
// integers or integral floats within qint64 (7.0 reads as 7; 18446744073709551615 and 1e19 fail),
// never fractions, booleans or strings. errorCode and errorMessage are strings or null. When
// status and clientMutationId are both wrong, the status failure is reported.
TEST(SyncWireRecordsTest, PushResultsReadByTheStrictRules)
{
    using R = SyncPushMutationResult;
    const char* notInteger = "sync push field \"resolvedRowVersion\" must be an integer or null.";
    runReaderCases<R>(
        pushResult,
        {
            {"{}", nullptr,
             [](const R& r) {
                 EXPECT_EQ(r.status, SyncPushMutationResultStatus::success);
                 EXPECT_EQ(r.clientMutationId, u"m1"_s);
                 EXPECT_FALSE(r.resolvedRowVersion);
                 EXPECT_FALSE(r.errorCode);
                 EXPECT_FALSE(r.remoteSnapshot);
             }},
            {R"({"status":"retryableFailure","retryAfterAt":1700000000000.0,
                 "errorCode":" busy ","errorMessage":""})",
             nullptr,
             [](const R& r) {
                 EXPECT_EQ(r.status, SyncPushMutationResultStatus::retryableFailure);
                 // 1700000000000.0 has no fraction, so it reads as the integer 1,700,000,000,000.
                 EXPECT_EQ(r.retryAfterAt, 1'700'000'000'000);
                 EXPECT_EQ(r.errorCode, u" busy "_s) << "kept unchanged";
                 // QString equality treats empty and null alike, so this accepts the empty text
                 // received.
                 EXPECT_EQ(r.errorMessage, QString());
             }},
            {R"({"status":"permanentFailure","clientMutationId":""})", nullptr,
             [](const R& r) {
                 EXPECT_EQ(r.clientMutationId, QString());
             }},
            {R"({"resolvedRowVersion":7.0})", nullptr,
             [](const R& r) {
                 EXPECT_EQ(r.resolvedRowVersion, 7);
             }},
            {R"({"resolvedRowVersion":-9223372036854775808})", nullptr,
             [](const R& r) {
                 // The lowest qint64 reads exactly; the failure rows below refuse values above the
                 // qint64 maximum.
                 EXPECT_EQ(r.resolvedRowVersion, std::numeric_limits<qint64>::min());
             }},
            {R"({"remoteSnapshot":[{"title":"x"}]})", nullptr,
             [](const R& r) {
                 // An array, or a JSON string that merely holds object text, is not a snapshot; it
                 // reads as absent rather than failing the result.
                 EXPECT_FALSE(r.remoteSnapshot);
             }},
            {R"({"remoteSnapshot":"{}"})", nullptr,
             [](const R& r) {
                 EXPECT_FALSE(r.remoteSnapshot);
             }},
            {R"({"remoteSnapshot":{"title":"x","rowVersion":3}})", nullptr,
             [](const R& r) {
                 EXPECT_EQ(r.remoteSnapshot, Json::parse(R"({"title":"x","rowVersion":3})"));
             }},
            {R"({"status":"Success"})", "Unsupported sync push result status: Success"},
            {R"({"status":""})", "Unsupported sync push result status: "},
            {R"({"status":1})", "sync push field \"status\" must be a string."},
            {"{}", "sync push field \"status\" must be a string.", {}, {"status"}},
            {R"({"status":"Success","clientMutationId":5})",
             "Unsupported sync push result status: Success"},
            {R"({"clientMutationId":null})",
             "sync push field \"clientMutationId\" must be a string."},
            {R"({"resolvedRowVersion":7.5})", notInteger},
            {R"({"resolvedRowVersion":true})", notInteger},
            {R"({"resolvedRowVersion":"7"})", notInteger},
            {R"({"resolvedRowVersion":18446744073709551615})", notInteger},
            {R"({"resolvedRowVersion":1e19})", notInteger},
            {R"({"retryAfterAt":"2026-05-01T10:00:00Z"})",
             "sync push field \"retryAfterAt\" must be an integer or null."},
            {R"({"errorCode":5})", "sync push field \"errorCode\" must be a string or null."},
            {R"({"errorMessage":{}})",
             "sync push field \"errorMessage\" must be a string or null."},
        });
}

// readSyncPushMutationResults takes its wording from a texts table, so the restore baseline reply
// uses the same reader with its own messages. One bad entry fails the whole reply with that
// entry's message.
TEST(SyncWireRecordsTest, APushReplyGivesEveryResultInOrderOrNothing)
{
    const auto read = [](const char* reply, const SyncResultsReplyTexts& texts) {
        return readSyncPushMutationResults(Json::parse(reply), texts);
    };
    const struct
    {
        const char* reply;
        const char* failure;
    } cases[] = {
        {"[]", "sync push response must be a JSON object."},
        {"{}", "sync push response must contain a \"results\" list."},
        {R"({"results":{}})", "sync push response must contain a \"results\" list."},
        {R"({"results":[1]})", "sync push response results must contain JSON objects."},
        {R"({"results":[{"status":"success","clientMutationId":"m1"},{"status":"Success"}]})",
         "Unsupported sync push result status: Success"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(wireFailureOf([&] { read(row.reply, syncPushReplyTexts); }), row.failure)
            << row.reply;

    EXPECT_EQ(wireFailureOf([&] { read("[]", restoreBaselineReplyTexts); }),
              "restore baseline response must be a JSON object.");
    EXPECT_EQ(wireFailureOf([&] { read("{}", restoreBaselineReplyTexts); }),
              "restore baseline response must contain a \"results\" list.");

    // m2 precedes m1, so keeping reply order can be told apart from sorting by id.
    const auto results = read(R"({"results":[{"status":"success","clientMutationId":"m2"},
                                             {"status":"success","clientMutationId":"m1"}]})",
                              syncPushReplyTexts);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].clientMutationId, u"m2"_s);
    EXPECT_EQ(results[1].clientMutationId, u"m1"_s);
}

// Base change with every key present; deletedAt is null and committedAt is an integer of
// milliseconds.
constexpr const char* pullChange = R"({"commitId":11,"entityType":"dialog","entityId":"d1",
    "operation":"update","rowVersion":4,"snapshot":{"id":"d1","draftText":"x"},
    "deletedAt":null,"originClientDeviceId":"device-2","committedAt":1700000000000})";

// entityType is kept as text, and the enum is set only on an exact, case-sensitive match. Any
// string is accepted for operation and entityId. deletedAt and originClientDeviceId may be null or
// absent, and snapshot must be an object. The multi-fault rows show entityType read before
// snapshot and snapshot before commitId, and rowVersion before deletedAt before committedAt.
TEST(SyncWireRecordsTest, PullChangesReadByTheStrictRulesAndTheTimestampRule)
{
    using C = SyncPullChange;
    // Builds a row check comparing committedAt to the expected milliseconds.
    const auto committedAt = [](qint64 expected) {
        return [expected](const C& c) {
            EXPECT_EQ(c.committedAt, expected);
        };
    };
    // committedAt accepts an integer of milliseconds, a numeric string even with surrounding
    // spaces, an integral float, or ISO-8601 text. Fractions, booleans, null, blank or other text,
    // and a missing key all fail.
    const char* badCommittedAt =
        "sync pull field \"committedAt\" must be an integer or ISO-8601 timestamp.";
    // deletedAt also takes null or absence; an empty string or an array fails.
    const char* badDeletedAt =
        "sync pull field \"deletedAt\" must be an integer, ISO-8601 timestamp, or null.";
    // Fixes the local zone for the rest of this test, so a timestamp without a designator has a
    // known offset.
    const test::ScopedTimeZone zone("Europe/Berlin");
    // Fractional milliseconds are floored. At 22:13:20.0019Z, 1.9 ms past the second reads as
    // ...001. At 23:59:59.9995Z on the day before the epoch, 0.5 ms before it reads as -1 rather
    // than 0.
    runReaderCases<C>(
        pullChange,
        {
            {"{}", nullptr,
             [](const C& c) {
                 // entityTypeText keeps the received text alongside the enum.
                 EXPECT_EQ(c.commitId, 11);
                 EXPECT_EQ(c.entityType, SyncEntityType::dialog);
                 EXPECT_EQ(c.entityTypeText, u"dialog"_s);
                 EXPECT_EQ(c.entityId, u"d1"_s);
                 EXPECT_EQ(c.operation, u"update"_s);
                 EXPECT_EQ(c.rowVersion, 4);
                 EXPECT_FALSE(c.deletedAt);
                 EXPECT_EQ(c.snapshot, Json::parse(R"({"id":"d1","draftText":"x"})"));
                 EXPECT_EQ(c.originClientDeviceId, u"device-2"_s);
                 EXPECT_EQ(c.committedAt, 1'700'000'000'000);
             }},
            {R"({"entityType":"widget"})", nullptr,
             [](const C& c) {
                 // An unknown type keeps its text with no enum instead of failing the change.
                 EXPECT_FALSE(c.entityType);
                 EXPECT_EQ(c.entityTypeText, u"widget"_s);
             }},
            {R"({"entityType":"Dialog"})", nullptr,
             [](const C& c) {
                 EXPECT_FALSE(c.entityType);
             }},
            {R"({"operation":"somethingNew","entityId":"","commitId":11.0})", nullptr,
             [](const C& c) {
                 // commitId 11.0 is integral, so it is accepted, and an empty entityId is kept.
                 EXPECT_EQ(c.operation, u"somethingNew"_s);
                 EXPECT_EQ(c.entityId, QString());
             }},
            {"{}",
             nullptr,
             [](const C& c) {
                 // With both nullable keys removed, each reads as absent.
                 EXPECT_FALSE(c.deletedAt);
                 EXPECT_FALSE(c.originClientDeviceId);
             },
             {"deletedAt", "originClientDeviceId"}},
            // Integers are milliseconds, never seconds, however small.
            {R"({"committedAt":1700})", nullptr, committedAt(1700)},
            {R"({"committedAt":"1700"})", nullptr, committedAt(1700)},
            {R"({"committedAt":" 1700 "})", nullptr, committedAt(1700)},
            {R"({"committedAt":1700.0})", nullptr, committedAt(1700)},
            {R"({"committedAt":"2023-11-14T22:13:20Z"})", nullptr, committedAt(1'700'000'000'000)},
            {R"({"committedAt":"2023-11-14T22:13:20.0019Z"})", nullptr,
             committedAt(1'700'000'000'001)},
            {R"({"committedAt":"1969-12-31T23:59:59.9995Z"})", nullptr, committedAt(-1)},
            // Without a zone designator: local time (Berlin is UTC+1 in November).
            {R"({"committedAt":"2023-11-14T23:13:20"})", nullptr, committedAt(1'700'000'000'000)},
            {R"({"deletedAt":"2023-11-14T22:13:20Z"})", nullptr,
             [](const C& c) {
                 // ISO text in deletedAt converts by the same rule as committedAt.
                 EXPECT_EQ(c.deletedAt, 1'700'000'000'000);
             }},
            {R"({"deletedAt":5})", nullptr,
             [](const C& c) {
                 EXPECT_EQ(c.deletedAt, 5);
             }},
            {R"({"committedAt":1.5})", badCommittedAt},
            {R"({"committedAt":true})", badCommittedAt},
            {R"({"committedAt":""})", badCommittedAt},
            {R"({"committedAt":"   "})", badCommittedAt},
            {R"({"committedAt":"yesterday"})", badCommittedAt},
            {R"({"committedAt":null})", badCommittedAt},
            {"{}", badCommittedAt, {}, {"committedAt"}},
            {R"({"deletedAt":""})", badDeletedAt},
            {R"({"deletedAt":[]})", badDeletedAt},
            {R"({"originClientDeviceId":5})",
             "sync pull field \"originClientDeviceId\" must be a string or null."},
            {R"({"entityType":null})", "sync pull field \"entityType\" must be a string."},
            {R"({"snapshot":[]})", "sync pull field \"snapshot\" must be a map."},
            {"{}", "sync pull field \"snapshot\" must be a map.", {}, {"snapshot"}},
            {R"({"commitId":"11"})", "sync pull field \"commitId\" must be an integer."},
            {R"({"commitId":null})", "sync pull field \"commitId\" must be an integer."},
            {R"({"entityId":7})", "sync pull field \"entityId\" must be a string."},
            {R"({"operation":null})", "sync pull field \"operation\" must be a string."},
            {R"({"rowVersion":2.5})", "sync pull field \"rowVersion\" must be an integer."},
            // The first failing key in reading order wins.
            {R"({"entityType":5,"snapshot":[]})",
             "sync pull field \"entityType\" must be a string."},
            {R"({"snapshot":[],"commitId":"x"})", "sync pull field \"snapshot\" must be a map."},
            {R"({"rowVersion":"x","deletedAt":""})",
             "sync pull field \"rowVersion\" must be an integer."},
            {R"({"deletedAt":"","committedAt":true})", badDeletedAt},
        });
    // A change that is not an object gets its own message, not a field message.
    EXPECT_EQ(wireFailureOf([] { SyncPullChange::fromJson(Json::parse("[1]")); }),
              "sync pull change entries must be objects.");
}

// The page reads its changes before the cursor and flag. A page missing both hasMore and
// nextCommitId still reports its broken change first. A valid change list without hasMore then
// fails on hasMore, and nextCommitId 12.0 reads as 12.
TEST(SyncWireRecordsTest, APullPageReadsItsChangesBeforeItsCursorAndFlag)
{
    // A std::string so the change can be concatenated into page texts.
    const std::string change = pullChange;
    const struct
    {
        std::string page;
        const char* failure;
    } failures[] = {
        {"[]", "sync pull response must be a JSON object."},
        {R"({"nextCommitId":1,"hasMore":false})",
         "sync pull response must contain a \"changes\" list."},
        {R"({"changes":{},"nextCommitId":1,"hasMore":false})",
         "sync pull response must contain a \"changes\" list."},
        {R"({"changes":[7],"nextCommitId":1,"hasMore":false})",
         "sync pull change entries must be objects."},
        // The changes are read first: a broken change wins over a broken page field.
        {R"({"changes":[{"commitId":"x"}]})", "sync pull field \"entityType\" must be a string."},
        {R"({"changes":[)" + change + R"(],"nextCommitId":12})",
         "sync pull field \"hasMore\" must be a boolean."},
        {R"({"changes":[],"nextCommitId":12,"hasMore":"true"})",
         "sync pull field \"hasMore\" must be a boolean."},
        {R"({"changes":[],"nextCommitId":"12","hasMore":false})",
         "sync pull field \"nextCommitId\" must be an integer."},
        {R"({"changes":[],"hasMore":false})",
         "sync pull field \"nextCommitId\" must be an integer."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(wireFailureOf([&] { SyncPullResponse::fromJson(Json::parse(row.page)); }),
                  row.failure)
            << row.page;

    // The same change twice is kept as two entries.
    const SyncPullResponse page = SyncPullResponse::fromJson(Json::parse(
        R"({"changes":[)" + change + "," + change + R"(],"nextCommitId":12.0,"hasMore":true})"));
    EXPECT_EQ(page.changes.size(), 2u);
    EXPECT_EQ(page.nextCommitId, 12);
    EXPECT_TRUE(page.hasMore);
}

// Requests are compared as encoded text, so key order is part of the result. Push writes
// syncProtocolVersion 2, syncGenerationId, then mutations, with an unset dependencyMutationId as
// null. Pull writes afterCommitId, limit and syncProtocolVersion, then syncGenerationId only when
// one is set.
TEST(SyncWireRecordsTest, RequestsAreWrittenWithTheirKeysInOrder)
{
    const SyncPushMutationRequest mutation{
        .clientMutationId = u"m1"_s,
        .accountId = u"acc-1"_s,
        .deviceId = u"device-1"_s,
        .entityType = SyncEntityType::dialog,
        .entityId = u"d1"_s,
        .operation = PendingMutationOperation::update,
        .changedFields = Json::parse(R"({"draftText":"x"})"),
        .baseRowVersion = 4,
        .localEnqueueSeq = 7,
    };
    EXPECT_EQ(
        encodeJson(syncPushRequestJson(u"gen-1"_s, {mutation})),
        uR"({"syncProtocolVersion":2,"syncGenerationId":"gen-1","mutations":[{"clientMutationId":"m1","accountId":"acc-1","deviceId":"device-1","entityType":"dialog","entityId":"d1","operation":"update","changedFields":{"draftText":"x"},"baseRowVersion":4,"dependencyMutationId":null,"localEnqueueSeq":7}]})"_s);

    // A copy of mutation with other enum values and a dependency, written through toJson to check
    // the enum spellings and the dependency id.
    SyncPushMutationRequest delete_ = mutation;
    delete_.entityType = SyncEntityType::dialogTagLink;
    delete_.operation = PendingMutationOperation::setDirectConversationStatus;
    delete_.baseRowVersion.reset();
    delete_.dependencyMutationId = u"m0"_s;
    const Json written = delete_.toJson();
    EXPECT_EQ(written["entityType"], "dialogTagLink");
    EXPECT_EQ(written["operation"], "setDirectConversationStatus");
    EXPECT_TRUE(written["baseRowVersion"].is_null());
    EXPECT_EQ(written["dependencyMutationId"], "m0");

    EXPECT_EQ(
        encodeJson(SyncPullRequest{.afterCommitId = 0, .limit = 200, .syncGenerationId = u"gen-1"_s}
                       .toJson()),
        uR"({"afterCommitId":0,"limit":200,"syncProtocolVersion":2,"syncGenerationId":"gen-1"})"_s);
    EXPECT_EQ(encodeJson(SyncPullRequest{.afterCommitId = 5, .limit = 200}.toJson()),
              uR"({"afterCommitId":5,"limit":200,"syncProtocolVersion":2})"_s);
}

// Base state reply with every key present and a restore object whose ids are null.
constexpr const char* wireStateReply = R"({"syncProtocolVersion":2,"activeGenerationId":"gen-1",
    "latestCommitId":40,"isPristine":false,"hasCloudHistory":true,
    "visibleCounts":{"projects":1,"conversations":2,"dialogs":3,"snippets":4},
    "restore":{"status":"none","restoreId":null,"initiatingDeviceId":null},
    "requiredAction":"none"})";

// syncProtocolVersion must be an integer, but 3.0 is accepted, so the reader does not hold its
// value to 2. activeGenerationId may be empty but not null, and latestCommitId may be null.
// visibleCounts and restore must be objects. The first bad key decides: activeGenerationId before
// requiredAction, visibleCounts before restore, projects before conversations.
TEST(SyncStateRecordsTest, TheStateReplyIsReadInItsOrder)
{
    using S = SyncStateBootstrapResponse;
    // Builds the expected text for a field; each call adds one, and the table's const char*
    // entries point into this store.
    const auto field = [](const char* key, const char* rule) {
        static std::deque<std::string> texts; // stable addresses that outlive the table
        texts.push_back("sync state field \"" + std::string(key) + "\" must be " + rule);
        return texts.back().c_str();
    };
    runReaderCases<S>(
        wireStateReply,
        {
            {"{}", nullptr,
             [](const S& s) {
                 EXPECT_EQ(s.activeGenerationId, u"gen-1"_s);
                 EXPECT_EQ(s.latestCommitId, 40);
                 EXPECT_FALSE(s.isPristine);
                 EXPECT_TRUE(s.hasCloudHistory);
                 EXPECT_EQ(s.visibleCounts, (SyncVisibleEntityCounts{1, 2, 3, 4}));
                 EXPECT_EQ(s.restore.status, u"none"_s);
                 EXPECT_FALSE(s.restore.restoreId);
                 EXPECT_EQ(s.requiredAction, u"none"_s);
             }},
            {R"({"activeGenerationId":"","latestCommitId":null,"syncProtocolVersion":3.0})",
             nullptr,
             [](const S& s) {
                 // An empty generation id is kept, and a null latestCommitId reads as absent.
                 EXPECT_EQ(s.activeGenerationId, QString());
                 EXPECT_FALSE(s.latestCommitId);
             }},
            {R"({"restore":{"status":"running"}})", nullptr,
             [](const S& s) {
                 // The patch replaces the whole restore object, so restoreId is gone and reads as
                 // absent.
                 EXPECT_EQ(s.restore.status, u"running"_s);
                 EXPECT_FALSE(s.restore.restoreId);
             }},
            {R"({"restore":{"status":"running","restoreId":"r-1","initiatingDeviceId":"dev"}})",
             nullptr,
             [](const S& s) {
                 EXPECT_EQ(s.restore.restoreId, u"r-1"_s);
             }},
            {"{}", field("syncProtocolVersion", "an integer."), {}, {"syncProtocolVersion"}},
            {R"({"syncProtocolVersion":2.5})", field("syncProtocolVersion", "an integer.")},
            {R"({"activeGenerationId":null})", field("activeGenerationId", "a string.")},
            {R"({"latestCommitId":"40"})", field("latestCommitId", "an integer or null.")},
            {R"({"isPristine":"false"})", field("isPristine", "a boolean.")},
            {"{}", field("hasCloudHistory", "a boolean."), {}, {"hasCloudHistory"}},
            {R"({"visibleCounts":[]})", "sync visible counts must be a JSON object."},
            {R"({"visibleCounts":{"projects":1,"conversations":2,"snippets":4}})",
             field("dialogs", "an integer.")},
            {R"({"visibleCounts":{"projects":1.5,"conversations":"x"}})",
             field("projects", "an integer.")},
            {R"({"restore":null})", "sync restore state must be a JSON object."},
            {R"({"restore":{"status":null}})", field("status", "a string.")},
            {R"({"restore":{"status":"none","restoreId":7}})",
             field("restoreId", "a string or null.")},
            {R"({"restore":{"status":"none","initiatingDeviceId":7}})",
             field("initiatingDeviceId", "a string or null.")},
            {R"({"requiredAction":null})", field("requiredAction", "a string.")},
            {R"({"activeGenerationId":5,"requiredAction":5})",
             field("activeGenerationId", "a string.")},
            {R"({"visibleCounts":null,"restore":null})",
             "sync visible counts must be a JSON object."},
        });
    EXPECT_EQ(wireFailureOf([] { S::fromJson(Json::parse("[]")); }),
              "sync state response must be a JSON object.");
}

// isInProgress ignores surrounding spaces and case. Only none and completed mean no restore is
// running, so a blank status, any other word, or completed! counts as in progress.
TEST(SyncStateRecordsTest, ARestoreIsInProgressUnlessItsStatusSaysNoneOrCompleted)
{
    const struct
    {
        const char* status;
        bool inProgress;
    } cases[] = {
        {"none", false},      {"NONE", false},      {" completed ", false},
        {"Completed", false}, {"", true},           {"  ", true},
        {"running", true},    {"completed!", true}, {"uploading_baseline", true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(SyncStateRestoreInfo{.status = QString::fromUtf8(row.status)}.isInProgress(),
                  row.inProgress)
            << '"' << row.status << '"';
}

// Restore reset texts must be non-blank strings yet are held as received, so " r-1 " keeps its
// spaces. The last start row shows restoreId read before status.
TEST(SyncStateRecordsTest, RestoreRepliesNeedNonBlankTextsHeldAsReceived)
{
    using Start = RestoreResetStartResponse;
    runReaderCases<Start>(
        R"({"restoreId":" r-1 ","syncGenerationId":"gen-2","status":"started",
            "baselineUploadRequired":true})",
        {
            {"{}", nullptr,
             [](const Start& s) {
                 EXPECT_EQ(s, (Start{u" r-1 "_s, u"gen-2"_s, u"started"_s, true}));
             }},
            {R"({"status":"   "})", "restore reset field \"status\" must be a string."},
            {R"({"restoreId":""})", "restore reset field \"restoreId\" must be a string."},
            {R"({"syncGenerationId":2})",
             "restore reset field \"syncGenerationId\" must be a string."},
            {R"({"baselineUploadRequired":"true"})",
             "restore reset field \"baselineUploadRequired\" must be a boolean."},
            {R"({"restoreId":null,"status":" "})",
             "restore reset field \"restoreId\" must be a string."},
        });
    EXPECT_EQ(wireFailureOf([] { Start::fromJson(Json::parse("[]")); }),
              "restore reset start response must be a JSON object.");

    using Complete = RestoreResetCompleteResponse;
    // The complete reply also needs a non-blank status and syncGenerationId.
    runReaderCases<Complete>(
        R"({"status":"completed","syncGenerationId":"gen-2"})",
        {
            {"{}", nullptr,
             [](const Complete& c) {
                 EXPECT_EQ(c.syncGenerationId, u"gen-2"_s);
             }},
            {"{}", "restore reset field \"status\" must be a string.", {}, {"status"}},
            {R"({"syncGenerationId":" "})",
             "restore reset field \"syncGenerationId\" must be a string."},
        });
    // A JSON string is not an object, so it fails with the reply-level text.
    EXPECT_EQ(wireFailureOf([] { Complete::fromJson(Json::parse("\"done\"")); }),
              "restore reset complete response must be a JSON object.");
}

} // namespace
} // namespace vellora
