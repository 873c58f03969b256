#include "infrastructure/database/tables/tags_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Tag, TagsCompanion, TagsTable, VELLORA_TAGS_COLUMNS, u"tags"_s,
                     {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
