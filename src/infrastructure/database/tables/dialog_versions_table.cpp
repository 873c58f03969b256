#include "infrastructure/database/tables/dialog_versions_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(DialogVersion, DialogVersionsCompanion, DialogVersionsTable,
                     VELLORA_DIALOG_VERSIONS_COLUMNS, u"dialog_versions"_s,
                     {.primaryKey = {u"id"_s},
                      .uniqueKeys = {{u"dialog_id"_s, u"version_number"_s}}})

} // namespace vellora
