#include "infrastructure/database/tables/tags_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(TagsTable)

} // namespace vellora
