/*
 * Holds the VELLORA_DEFINE_TABLE expansion for ConflictStagingEntriesTable in this source file.
 */
#include "infrastructure/database/tables/conflict_staging_entries_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(ConflictStagingEntriesTable)

} // namespace vellora
