/*
 * Builds the visibility conditions once, as function-local statics, and returns references to
 * them. The prompt condition is the task condition with one more clause, so both always agree
 * about tasks.
 */
#include "infrastructure/repositories/visibility_rule.h"

#include "infrastructure/database/tables/entity_sync_metas_table.h"

using namespace Qt::StringLiterals;

namespace vellora::visibility {

const QString& visibleConversation()
{
    // The static is built on first use; from then on every caller gets the same string.
    static const QString condition =
        u"c.archived_at IS NULL"
        u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta cm WHERE cm.entity_type = 'conversation'"
        u" AND cm.entity_id = c.id AND cm.pending_delete = 1)"
        u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta pm WHERE pm.entity_type = 'project'"
        u" AND pm.entity_id = c.project_id AND pm.pending_delete = 1)"_s;
    return condition;
}

const QString& visibleDialog()
{
    // The prompt clause adds to the task condition, so a query using it must alias both the prompt
    // as `d` and its task as `c`.
    static const QString condition =
        visibleConversation() +
        u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta dm WHERE dm.entity_type = 'dialog'"
        u" AND dm.entity_id = d.id AND dm.pending_delete = 1)"_s;
    return condition;
}

sql::TableSet tables()
{
    return {EntitySyncMetasTable::tableId};
}

} // namespace vellora::visibility
