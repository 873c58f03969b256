/*
 * Holds the VELLORA_DEFINE_TABLE expansion for DialogsTable in this source file.
 */
#include "infrastructure/database/tables/dialogs_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(DialogsTable)

} // namespace vellora
