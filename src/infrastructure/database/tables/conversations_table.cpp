#include "infrastructure/database/tables/conversations_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(Conversation, ConversationsCompanion, ConversationsTable,
                     VELLORA_CONVERSATIONS_COLUMNS, u"conversations"_s,
                     {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
