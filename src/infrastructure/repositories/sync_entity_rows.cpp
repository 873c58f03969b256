/*
 * Maps synced entity types to their content tables and checks whether a row exists. The table name
 * is one of four fixed strings, so only the id comes from the caller, and it is bound.
 */
#include "infrastructure/repositories/sync_entity_rows.h"

#include "infrastructure/database/sql/connection.h"

using namespace Qt::StringLiterals;

namespace vellora {

std::optional<QString> syncEntityTableName(SyncEntityType entityType)
{
    switch (entityType) {
    case SyncEntityType::project:
        return u"projects"_s;
    case SyncEntityType::conversation:
        return u"conversations"_s;
    case SyncEntityType::dialog:
        return u"dialogs"_s;
    case SyncEntityType::snippet:
        return u"snippets"_s;
    default:
        return std::nullopt;
    }
}

bool syncEntityRowExists(sql::Connection& connection, SyncEntityType entityType,
                         const QString& entityId)
{
    const std::optional<QString> table = syncEntityTableName(entityType);
    // Any other type gives false without a query; a found row selects 1, so having a value is the
    // answer.
    return table &&
           connection
               .selectValue<qint64>(u"SELECT 1 FROM "_s + *table + u" WHERE id = ?"_s, entityId)
               .has_value();
}

} // namespace vellora
