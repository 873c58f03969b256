#pragma once

#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace vellora {

// The request that pushes one outbox entry. The account and device are the entry's, else the
// given ones. Fails with JsonFormatException when the changed fields are not one JSON object;
// the stored text is never changed.
SyncPushMutationRequest syncPushRequestFor(const PendingMutation& entry, const QString& accountId,
                                           const QString& deviceId);

// The changed fields as sent. A task's project "project_no_project" goes out as null, its
// conflict source device name trimmed and cut like a conflict copy stores it, and its conflict
// marks only with the creation of a conflict copy. Other entity types go out unchanged.
nlohmann::ordered_json normalizedSyncChangedFields(SyncEntityType entityType,
                                                   PendingMutationOperation operation,
                                                   nlohmann::ordered_json changedFields);

} // namespace vellora
