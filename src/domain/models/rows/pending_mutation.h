#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// The outbox: one row per recorded local change of a synced entity not yet accepted by the
// server (or failed for good).
// clang-format off
#define VELLORA_PENDING_MUTATIONS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, clientMutationId, "client_mutation_id") \
    OPTIONAL(std::optional<QString>, accountId, "account_id") \
    OPTIONAL(std::optional<QString>, deviceId, "device_id") \
    REQUIRED(SyncEntityType, entityType, "entity_type") \
    REQUIRED(QString, entityId, "entity_id") \
    REQUIRED(PendingMutationOperation, operation, "operation") \
    REQUIRED(QString, changedFieldsJson, "changed_fields_json") \
    OPTIONAL(std::optional<qint64>, baseRowVersion, "base_row_version") \
    REQUIRED(qint64, localEnqueueSeq, "local_enqueue_seq", .withConstraint("UNIQUE")) \
    OPTIONAL(PendingMutationStatus, status, "status", .withDefault("'queued'")) \
    OPTIONAL(qint64, attemptCount, "attempt_count", .withDefault("0")) \
    OPTIONAL(std::optional<qint64>, retryAfterAt, "retry_after_at") \
    OPTIONAL(std::optional<QString>, dependencyMutationId, "dependency_mutation_id") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<QString>, lastErrorCode, "last_error_code") \
    OPTIONAL(std::optional<QString>, lastErrorMessage, "last_error_message")
// clang-format on

VELLORA_DECLARE_ROW(PendingMutation, PendingMutationsCompanion, VELLORA_PENDING_MUTATIONS_COLUMNS)

} // namespace vellora
