#include "infrastructure/database/tables/library_sync_bindings_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(LibrarySyncBindingsTable)

} // namespace vellora
