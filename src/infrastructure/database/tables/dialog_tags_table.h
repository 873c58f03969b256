/*
 * Declares DialogTagsTable over "dialog_tags", keyed by dialogId and tagId together, so a tag is
 * attached to a dialog at most once.
 */
#pragma once

#include "domain/models/rows/dialog_tag.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/tags_table.h"

namespace vellora {

VELLORA_TABLE(DialogTagsTable, "dialog_tags", DialogTag, DialogTagsCompanion,
              VELLORA_DIALOG_TAGS_COLUMNS,
              table::primaryKey(&DialogTag::dialogId, &DialogTag::tagId))

} // namespace vellora
