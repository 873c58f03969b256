/*
 * Declares DialogVersionsTable over "dialog_versions", keyed by id. A unique key on dialogId and
 * versionNumber keeps version numbers distinct within each dialog.
 */
#pragma once

#include "domain/models/rows/dialog_version.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/dialogs_table.h"

namespace vellora {

VELLORA_TABLE(DialogVersionsTable, "dialog_versions", DialogVersion, DialogVersionsCompanion,
              VELLORA_DIALOG_VERSIONS_COLUMNS, table::primaryKey(&DialogVersion::id),
              table::uniqueKey(&DialogVersion::dialogId, &DialogVersion::versionNumber))

} // namespace vellora
