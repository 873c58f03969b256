#include "infrastructure/database/tables/local_library_operation_locks_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(LocalLibraryOperationLocksTable)

} // namespace vellora
