#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// Pull progress and initial-sync state, one row per sync account.
// clang-format off
#define VELLORA_SYNC_STATE_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, accountId, "account_id") \
    OPTIONAL(std::optional<qint64>, lastAppliedCommitId, "last_applied_commit_id") \
    OPTIONAL(std::optional<qint64>, currentPullWatermarkCommitId, "current_pull_watermark_commit_id") \
    OPTIONAL(std::optional<QString>, syncGenerationId, "sync_generation_id") \
    OPTIONAL(std::optional<qint64>, lastSuccessfulPushAt, "last_successful_push_at") \
    OPTIONAL(std::optional<qint64>, lastSuccessfulPullAt, "last_successful_pull_at") \
    OPTIONAL(SyncBootstrapState, bootstrapState, "bootstrap_state", .withDefault("'notStarted'")) \
    OPTIONAL(std::optional<qint64>, backoffUntil, "backoff_until") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(SyncState, SyncStatesCompanion, VELLORA_SYNC_STATE_COLUMNS)

} // namespace vellora
