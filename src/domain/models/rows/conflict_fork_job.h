#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// One job per dedupe key for forking a task into a conflict copy, so a remote change forks a
// task at most once. `conflict_kind` here is plain text (the conflict reason).
// clang-format off
#define VELLORA_CONFLICT_FORK_JOBS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, dedupeKey, "dedupe_key") \
    REQUIRED(QString, accountId, "account_id") \
    REQUIRED(QString, originalConversationId, "original_conversation_id") \
    OPTIONAL(std::optional<QString>, forkedConversationId, "forked_conversation_id") \
    REQUIRED(QString, sourceDeviceId, "source_device_id") \
    OPTIONAL(std::optional<QString>, sourceDeviceName, "source_device_name") \
    REQUIRED(QString, conflictKind, "conflict_kind") \
    OPTIONAL(std::optional<qint64>, remoteRowVersion, "remote_row_version") \
    OPTIONAL(std::optional<qint64>, remoteCommitId, "remote_commit_id") \
    OPTIONAL(ConflictForkJobStatus, status, "status", .withDefault("'pending'")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(ConflictForkJob, ConflictForkJobsCompanion, VELLORA_CONFLICT_FORK_JOBS_COLUMNS)

} // namespace vellora
