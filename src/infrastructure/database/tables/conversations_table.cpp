/*
 * Holds the VELLORA_DEFINE_TABLE expansion for ConversationsTable in this source file.
 */
#include "infrastructure/database/tables/conversations_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(ConversationsTable)

} // namespace vellora
