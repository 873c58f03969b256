#pragma once

#include "domain/models/rows/tag.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(TagsTable, "tags", Tag, TagsCompanion, VELLORA_TAGS_COLUMNS,
              table::primaryKey(&Tag::id))

} // namespace vellora
