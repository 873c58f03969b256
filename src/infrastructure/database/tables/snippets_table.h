#pragma once

#include "domain/models/rows/snippet.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(SnippetsTable, "snippets", Snippet, SnippetsCompanion, VELLORA_SNIPPETS_COLUMNS,
              table::primaryKey(&Snippet::id))

} // namespace vellora
