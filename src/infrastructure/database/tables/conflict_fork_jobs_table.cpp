/*
 * Holds the VELLORA_DEFINE_TABLE expansion for ConflictForkJobsTable in this source file.
 */
#include "infrastructure/database/tables/conflict_fork_jobs_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(ConflictForkJobsTable)

} // namespace vellora
