#include "infrastructure/database/tables/conflict_staging_entries_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(ConflictStagingEntry, ConflictStagingEntriesCompanion,
                     ConflictStagingEntriesTable, VELLORA_CONFLICT_STAGING_COLUMNS,
                     u"conflict_staging"_s, {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
