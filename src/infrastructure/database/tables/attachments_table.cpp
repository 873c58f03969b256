/*
 * Holds the VELLORA_DEFINE_TABLE expansion for AttachmentsTable in this source file.
 */
#include "infrastructure/database/tables/attachments_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentsTable)

} // namespace vellora
