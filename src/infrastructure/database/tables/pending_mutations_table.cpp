#include "infrastructure/database/tables/pending_mutations_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(PendingMutationsTable)

} // namespace vellora
