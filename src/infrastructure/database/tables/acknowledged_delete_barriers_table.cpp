/*
 * Holds the VELLORA_DEFINE_TABLE expansion for AcknowledgedDeleteBarriersTable in this source
 * file.
 */
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(AcknowledgedDeleteBarriersTable)

} // namespace vellora
