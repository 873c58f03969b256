/*
 * Holds the VELLORA_DEFINE_TABLE expansion for DialogTagsTable in this source file.
 */
#include "infrastructure/database/tables/dialog_tags_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(DialogTagsTable)

} // namespace vellora
