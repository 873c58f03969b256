/*
 * Declares ConflictForkJobsTable over "conflict_fork_jobs", keyed by dedupeKey, so two jobs with
 * equal keys share one row.
 */
#pragma once

#include "domain/models/rows/conflict_fork_job.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(ConflictForkJobsTable, "conflict_fork_jobs", ConflictForkJob,
              ConflictForkJobsCompanion, VELLORA_CONFLICT_FORK_JOBS_COLUMNS,
              table::primaryKey(&ConflictForkJob::dedupeKey))

} // namespace vellora
