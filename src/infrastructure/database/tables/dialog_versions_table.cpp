/*
 * Holds the VELLORA_DEFINE_TABLE expansion for DialogVersionsTable in this source file.
 */
#include "infrastructure/database/tables/dialog_versions_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(DialogVersionsTable)

} // namespace vellora
