/*
 * Declares ConversationsTable over "conversations" through VELLORA_TABLE, keyed by
 * Conversation::id, after including the projects table.
 */
#pragma once

#include "domain/models/rows/conversation.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/projects_table.h"

namespace vellora {

VELLORA_TABLE(ConversationsTable, "conversations", Conversation, ConversationsCompanion,
              VELLORA_CONVERSATIONS_COLUMNS, table::primaryKey(&Conversation::id))

} // namespace vellora
