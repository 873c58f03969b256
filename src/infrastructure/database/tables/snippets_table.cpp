#include "infrastructure/database/tables/snippets_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Snippet, SnippetsCompanion, SnippetsTable, VELLORA_SNIPPETS_COLUMNS,
                     u"snippets"_s, {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
