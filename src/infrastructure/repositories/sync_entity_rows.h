#pragma once

#include "domain/models/sync_vocabulary.h"

#include <QString>

#include <optional>

namespace vellora {

namespace sql {
class Connection;
}

// The content table that holds the rows of a synced type: projects, conversations, dialogs or
// snippets; none for the types kept only as parts of a prompt.
std::optional<QString> syncEntityTableName(SyncEntityType entityType);

// Whether the library holds a row of that type with that id (never for the other types).
bool syncEntityRowExists(sql::Connection& connection, SyncEntityType entityType,
                         const QString& entityId);

} // namespace vellora
