#include "infrastructure/database/tables/local_library_operation_locks_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(LocalLibraryOperationLock, LocalLibraryOperationLocksCompanion,
                     LocalLibraryOperationLocksTable, VELLORA_LOCAL_LIBRARY_OPERATION_LOCKS_COLUMNS,
                     u"local_library_operation_locks"_s,
                     {.primaryKey = {u"lock_key"_s}, .uniqueKeys = {}})

} // namespace vellora
