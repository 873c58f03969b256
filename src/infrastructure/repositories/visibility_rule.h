#pragma once

#include "infrastructure/database/sql/table_id.h"

#include <QString>

namespace vellora::visibility {

// Whether the library shows a task or a prompt. A pending delete in entity_sync_meta hides the
// entity at once — a project's hides all its tasks and their prompts — while the rows stay until
// the server has acknowledged the delete and they are purged. Every list, stream and search over
// tasks, prompts and tags uses these conditions, so that all of them hide the same rows.

// SQL condition over the task alias `c`: not archived, and neither the task nor its project is
// pending delete.
const QString& visibleConversation();

// SQL condition over the prompt alias `d` joined to its task `c`: the task is visible and the
// prompt itself is not pending delete.
const QString& visibleDialog();

// The tables a stream applying the rule reads besides its own (a pending delete written there
// must re-run it).
sql::TableSet tables();

} // namespace vellora::visibility
