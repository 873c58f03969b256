/*
 * Turns one prompt row into its sync field object, an ordered JSON object whose keys keep the
 * insertion order used below.
 */
#include "infrastructure/repositories/dialog_sync_fields.h"

#include "core/utils/json_payload.h"
#include "domain/models/rows/dialog.h"

#include <nlohmann/json.hpp>

namespace vellora {

nlohmann::ordered_json dialogSyncFields(const Dialog& prompt)
{
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["conversationId"] = jsonString(prompt.conversationId);
    fields["status"] = jsonString(prompt.status);
    fields["draftText"] = jsonString(prompt.draftText);
    // Key order here is the order of the dumped text, so moving a line changes the bytes peers
    // compare.
    fields["sortOrder"] = prompt.sortOrder;
    fields["createdAt"] = prompt.createdAt;
    fields["updatedAt"] = prompt.updatedAt;
    fields["completedAt"] = jsonNumberOrNull(prompt.completedAt);
    fields["reopenedAt"] = jsonNumberOrNull(prompt.reopenedAt);
    return fields;
}

} // namespace vellora
