#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// The exclusive lock a restore or reset takes on the local library; held while the row exists.
// clang-format off
#define VELLORA_LOCAL_LIBRARY_OPERATION_LOCKS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, lockKey, "lock_key") \
    REQUIRED(QString, operation, "operation") \
    REQUIRED(QString, accountId, "account_id") \
    REQUIRED(QString, ownerId, "owner_id") \
    REQUIRED(qint64, acquiredAt, "acquired_at")
// clang-format on

VELLORA_DECLARE_ROW(LocalLibraryOperationLock, LocalLibraryOperationLocksCompanion,
                    VELLORA_LOCAL_LIBRARY_OPERATION_LOCKS_COLUMNS)

} // namespace vellora
