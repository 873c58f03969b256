#pragma once

#include "domain/models/rows/local_library_operation_lock.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(LocalLibraryOperationLocksTable, "local_library_operation_locks",
              LocalLibraryOperationLock, LocalLibraryOperationLocksCompanion,
              VELLORA_LOCAL_LIBRARY_OPERATION_LOCKS_COLUMNS,
              table::primaryKey(&LocalLibraryOperationLock::lockKey))

} // namespace vellora
