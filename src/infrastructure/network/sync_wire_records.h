#pragma once

#include "domain/models/sync_vocabulary.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The records the sync service's push and pull exchanges carry, with their strict readers.
// Readers fail with ReplyFormatException whose message names the first failing key; nothing
// of a reply is returned when any part of it breaks a rule.
namespace vellora {

inline constexpr int syncProtocolVersion = 2;

// One outbox mutation as sent.
struct SyncPushMutationRequest
{
    QString clientMutationId;
    QString accountId;
    QString deviceId;
    SyncEntityType entityType = SyncEntityType::project;
    QString entityId;
    PendingMutationOperation operation = PendingMutationOperation::create;
    nlohmann::ordered_json changedFields = nlohmann::ordered_json::object();
    std::optional<qint64> baseRowVersion{};
    std::optional<QString> dependencyMutationId{};
    qint64 localEnqueueSeq = 0;

    // All ten keys, an absent value as null.
    nlohmann::ordered_json toJson() const;
    bool operator==(const SyncPushMutationRequest&) const = default;
};

// The mutations as a JSON list, in the given order.
nlohmann::ordered_json syncMutationsJson(const std::vector<SyncPushMutationRequest>& mutations);

// The body of one push: the protocol version, the generation and the mutations in order.
nlohmann::ordered_json syncPushRequestJson(const QString& syncGenerationId,
                                           const std::vector<SyncPushMutationRequest>& mutations);

enum class SyncPushMutationResultStatus
{
    success,
    retryableFailure,
    permanentFailure,
};

// The server's answer for one mutation.
struct SyncPushMutationResult
{
    SyncPushMutationResultStatus status = SyncPushMutationResultStatus::success;
    QString clientMutationId;
    std::optional<qint64> resolvedRowVersion{};
    // Milliseconds since the epoch.
    std::optional<qint64> retryAfterAt{};
    std::optional<QString> errorCode{};
    std::optional<QString> errorMessage{};
    // Only a JSON object counts; anything else reads as none.
    std::optional<nlohmann::ordered_json> remoteSnapshot{};

    static SyncPushMutationResult fromJson(const nlohmann::ordered_json& object);
    bool operator==(const SyncPushMutationResult&) const = default;
};

// The texts of a reply that carries a "results" list of mutation results.
struct SyncResultsReplyTexts
{
    const char* notAnObject;
    const char* noResultsList;
};

inline constexpr SyncResultsReplyTexts syncPushReplyTexts{
    "sync push response must be a JSON object.",
    "sync push response must contain a \"results\" list.",
};

// The results of a push-shaped reply, in reply order.
std::vector<SyncPushMutationResult> readSyncPushMutationResults(const nlohmann::ordered_json& reply,
                                                                const SyncResultsReplyTexts& texts);

// The counts of one push batch.
struct LocalSyncPushResult
{
    int readyCount = 0;
    int sentCount = 0;
    int successCount = 0;
    int autoHandledConflictCount = 0;
    int retryableFailureCount = 0;
    int permanentFailureCount = 0;
    int unsupportedCount = 0;
    // The client mutation ids the batch claimed, in claim order: a sync run that pushes batch
    // after batch tells by them a batch that brought only entries it had sent already.
    QStringList claimedMutationIds{};

    bool operator==(const LocalSyncPushResult&) const = default;
};

struct SyncPullRequest
{
    qint64 afterCommitId = 0;
    qint64 limit = 0;
    std::optional<QString> syncGenerationId{};

    // "syncGenerationId" is written only when a generation is given.
    nlohmann::ordered_json toJson() const;
};

// One committed change of a pulled page.
struct SyncPullChange
{
    qint64 commitId = 0;
    // None for a type this program does not know; the text is kept.
    std::optional<SyncEntityType> entityType{};
    QString entityTypeText;
    QString entityId;
    // As received; the applier interprets it.
    QString operation;
    qint64 rowVersion = 0;
    // Milliseconds since the epoch.
    std::optional<qint64> deletedAt{};
    nlohmann::ordered_json snapshot = nlohmann::ordered_json::object();
    std::optional<QString> originClientDeviceId{};
    // Milliseconds since the epoch.
    qint64 committedAt = 0;

    static SyncPullChange fromJson(const nlohmann::ordered_json& value);
    // Whether the device `deviceId` sent it (ids compared trimmed; a blank id matches nothing).
    bool comesFromDevice(const QString& deviceId) const;
    bool operator==(const SyncPullChange&) const = default;
};

// One pulled page. The paging rules are the pull service's to check.
struct SyncPullResponse
{
    std::vector<SyncPullChange> changes;
    qint64 nextCommitId = 0;
    bool hasMore = false;

    static SyncPullResponse fromJson(const nlohmann::ordered_json& value);
};

// A time the sync service sends, as milliseconds since the epoch: an integer as is (never
// seconds), a real number with a whole value, or a text holding either a decimal integer or an
// ISO-8601 date or date-time (local time without a zone), rounded down to the millisecond.
// None for anything else, a blank text included.
std::optional<qint64> syncTimestampMs(const nlohmann::ordered_json& value);

// The outcome of applying one pulled change.
enum class SyncPullApplyDisposition
{
    applied,
    stagedConflict,
    skippedStale,
    skippedUnsupported,
};

// Why a pull runs.
enum class SyncPullTrigger
{
    startup,
    resume,
    afterPush,
    manual,
};

} // namespace vellora
