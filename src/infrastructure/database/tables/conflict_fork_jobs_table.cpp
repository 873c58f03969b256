#include "infrastructure/database/tables/conflict_fork_jobs_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(ConflictForkJob, ConflictForkJobsCompanion, ConflictForkJobsTable,
                     VELLORA_CONFLICT_FORK_JOBS_COLUMNS, u"conflict_fork_jobs"_s,
                     {.primaryKey = {u"dedupe_key"_s}, .uniqueKeys = {}})

} // namespace vellora
