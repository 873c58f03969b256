#include "infrastructure/database/tables/dialog_tags_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(DialogTag, DialogTagsCompanion, DialogTagsTable, VELLORA_DIALOG_TAGS_COLUMNS,
                     u"dialog_tags"_s,
                     {.primaryKey = {u"dialog_id"_s, u"tag_id"_s}, .uniqueKeys = {}})

} // namespace vellora
