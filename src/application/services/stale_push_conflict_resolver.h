#pragma once

#include "application/services/sync_push_collaborators.h"

namespace vellora {

class AppLogger;
class AttachmentStorageService;
class IdGenerator;

// Settles a push the server refused as stale by its own snapshot of the row, where that needs no
// user: a project or snippet change takes the server's row and drops the local change; a stale
// delete of a project, task or prompt is dropped and the server's state applied; a task or prompt
// change keeps its local side in a conflict copy of the task (one copy per task and batch) while
// the original takes the server's state. Anything else is left to be staged for the user: no
// snapshot, an unreadable "deletedAt", a create of a project or snippet, a task that is not here
// to copy.
class StalePushConflictResolver final : public StalePushConflictHandler
{
public:
    // Everything given must outlive the resolver.
    StalePushConflictResolver(const AttachmentStorageService& storage,
                              const IdGenerator& idGenerator, AppLogger& logger);

    bool handleStaleRowVersionConflict(const StoreContext& context,
                                       const StalePushConflict& conflict,
                                       QSet<QString>& forkedOriginals) override;

private:
    const AttachmentStorageService& m_storage;
    const IdGenerator& m_ids;
    AppLogger& m_logger;
};

} // namespace vellora
