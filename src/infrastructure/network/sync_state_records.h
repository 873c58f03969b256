#pragma once

#include "infrastructure/network/sync_wire_records.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The records of the sync state and restore-reset exchanges. Readers fail with
// ReplyFormatException naming the first failing key.
namespace vellora {

// How many items of each kind a library or the cloud copy shows.
struct SyncVisibleEntityCounts
{
    qint64 projects = 0;
    qint64 conversations = 0;
    qint64 dialogs = 0;
    qint64 snippets = 0;

    nlohmann::ordered_json toJson() const;
    static SyncVisibleEntityCounts fromJson(const nlohmann::ordered_json& value);
    bool operator==(const SyncVisibleEntityCounts&) const = default;
};

// Whether a replacement of the cloud copy is running.
struct SyncStateRestoreInfo
{
    QString status;
    std::optional<QString> restoreId{};

    // True unless the status is "none" or "completed" (any letter case, blanks around).
    bool isInProgress() const;
    static SyncStateRestoreInfo fromJson(const nlohmann::ordered_json& value);
    bool operator==(const SyncStateRestoreInfo&) const = default;
};

// The account's sync state, asked for before every sync run.
struct SyncStateBootstrapResponse
{
    // May be empty; callers that need a generation refuse an empty one.
    QString activeGenerationId;
    std::optional<qint64> latestCommitId{};
    bool isPristine = false;
    bool hasCloudHistory = false;
    SyncVisibleEntityCounts visibleCounts{};
    SyncStateRestoreInfo restore{};
    QString requiredAction;

    static SyncStateBootstrapResponse fromJson(const nlohmann::ordered_json& value);
    bool operator==(const SyncStateBootstrapResponse&) const = default;
};

// What starting a restore sends. Texts go out as the caller gives them.
struct RestoreResetStartRequest
{
    QString clientRestoreId;
    QString deviceId;
    SyncVisibleEntityCounts expectedCounts{};
    QString backupFingerprint;
    QString backupCreatedAt;

    nlohmann::ordered_json toJson() const;
};

struct RestoreResetStartResponse
{
    QString restoreId;
    QString syncGenerationId;
    QString status;
    bool baselineUploadRequired = false;

    static RestoreResetStartResponse fromJson(const nlohmann::ordered_json& value);
    bool operator==(const RestoreResetStartResponse&) const = default;
};

struct RestoreResetCompleteResponse
{
    QString syncGenerationId;

    static RestoreResetCompleteResponse fromJson(const nlohmann::ordered_json& value);
    bool operator==(const RestoreResetCompleteResponse&) const = default;
};

// The body of a baseline chunk and of the completion of a restore.
nlohmann::ordered_json
restoreBaselineRequestJson(const QString& syncGenerationId, const QString& deviceId,
                           const std::vector<SyncPushMutationRequest>& mutations);
nlohmann::ordered_json restoreCompleteRequestJson(const QString& syncGenerationId,
                                                  const QString& deviceId);

inline constexpr SyncResultsReplyTexts restoreBaselineReplyTexts{
    "restore baseline response must be a JSON object.",
    "restore baseline response must contain a \"results\" list.",
};

} // namespace vellora
