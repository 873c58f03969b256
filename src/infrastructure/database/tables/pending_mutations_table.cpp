#include "infrastructure/database/tables/pending_mutations_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(PendingMutation, PendingMutationsCompanion, PendingMutationsTable,
                     VELLORA_PENDING_MUTATIONS_COLUMNS, u"pending_mutations"_s,
                     {.primaryKey = {u"client_mutation_id"_s}, .uniqueKeys = {}})

} // namespace vellora
