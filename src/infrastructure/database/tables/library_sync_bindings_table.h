#pragma once

#include "domain/models/rows/library_sync_binding.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(LibrarySyncBindingsTable, "library_sync_binding", LibrarySyncBinding,
              LibrarySyncBindingsCompanion, VELLORA_LIBRARY_SYNC_BINDING_COLUMNS,
              table::primaryKey(&LibrarySyncBinding::bindingKey))

} // namespace vellora
