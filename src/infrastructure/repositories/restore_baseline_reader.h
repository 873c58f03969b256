#pragma once

#include "domain/models/restore_reset_marker.h"
#include "domain/models/sync_vocabulary.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace vellora {

class StoreContext;

// One entity of a restore baseline: what a create mutation of it carries.
struct RestoreBaselineEntity
{
    SyncEntityType entityType = SyncEntityType::project;
    QString entityId;
    nlohmann::ordered_json changedFields;
};

// What the cloud copy receives when this device's library replaces it: the visible projects
// (not the default one), tasks, prompts of visible tasks and snippets, never what is archived.
// The counts and the baseline use the same filters, so a restore checks what it uploads.
namespace restore_baseline {

inline const QString projectsKey = QStringLiteral("projects");
inline const QString conversationsKey = QStringLiteral("conversations");
inline const QString dialogsKey = QStringLiteral("dialogs");
inline const QString snippetsKey = QStringLiteral("snippets");

// The four counts, in the order projects, conversations, dialogs, snippets; one query.
RestoreResetExpectedCounts readLocalCounts(const StoreContext& context);

// Projects, then tasks, then prompts, then snippets, each in creation order (prompts by their
// task's creation, then their own order).
std::vector<RestoreBaselineEntity> readEntities(const StoreContext& context);

} // namespace restore_baseline
} // namespace vellora
