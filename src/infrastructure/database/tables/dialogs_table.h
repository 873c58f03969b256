/*
 * Declares DialogsTable over "dialogs" through VELLORA_TABLE, keyed by Dialog::id.
 */
#pragma once

#include "domain/models/rows/dialog.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/conversations_table.h"

namespace vellora {

VELLORA_TABLE(DialogsTable, "dialogs", Dialog, DialogsCompanion, VELLORA_DIALOGS_COLUMNS,
              table::primaryKey(&Dialog::id))

} // namespace vellora
