/*
 * Declares AttachmentsTable over "attachments" through VELLORA_TABLE, with Attachment::id as the
 * primary key.
 */
#pragma once

#include "domain/models/rows/attachment.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/dialogs_table.h"

namespace vellora {

VELLORA_TABLE(AttachmentsTable, "attachments", Attachment, AttachmentsCompanion,
              VELLORA_ATTACHMENTS_COLUMNS, table::primaryKey(&Attachment::id))

} // namespace vellora
