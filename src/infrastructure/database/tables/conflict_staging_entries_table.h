/*
 * Declares ConflictStagingEntriesTable over the SQL table "conflict_staging" through
 * VELLORA_TABLE, with ConflictStagingEntry::id as the primary key.
 */
#pragma once

#include "domain/models/rows/conflict_staging_entry.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(ConflictStagingEntriesTable, "conflict_staging", ConflictStagingEntry,
              ConflictStagingEntriesCompanion, VELLORA_CONFLICT_STAGING_COLUMNS,
              table::primaryKey(&ConflictStagingEntry::id))

} // namespace vellora
