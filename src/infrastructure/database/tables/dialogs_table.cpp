#include "infrastructure/database/tables/dialogs_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Dialog, DialogsCompanion, DialogsTable, VELLORA_DIALOGS_COLUMNS, u"dialogs"_s,
                     {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
