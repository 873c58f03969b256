#pragma once

#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(PendingMutationsTable, "pending_mutations", PendingMutation,
              PendingMutationsCompanion, VELLORA_PENDING_MUTATIONS_COLUMNS,
              table::primaryKey(&PendingMutation::clientMutationId))

} // namespace vellora
