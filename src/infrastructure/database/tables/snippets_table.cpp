#include "infrastructure/database/tables/snippets_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(SnippetsTable)

} // namespace vellora
