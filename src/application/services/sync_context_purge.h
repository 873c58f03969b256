#pragma once

#include "application/services/conversation_summary_sync_service.h"
#include "infrastructure/storage/local_delete_purge_service.h"

namespace vellora {

class AttachmentStorageService;
class StoreContext;

// The purge service of one connection of the sync engine, with the task summary refresh writing
// through that same connection. The push's collaborators make one over the StoreContext the
// sync database worker hands them.
class SyncContextPurge
{
public:
    SyncContextPurge(const StoreContext& context, const AttachmentStorageService& storage);
    SyncContextPurge(const SyncContextPurge&) = delete;
    SyncContextPurge& operator=(const SyncContextPurge&) = delete;

    LocalDeletePurgeService& service() { return m_purge; }

private:
    ConversationSummarySyncService m_summary;
    LocalDeletePurgeService m_purge;
};

} // namespace vellora
