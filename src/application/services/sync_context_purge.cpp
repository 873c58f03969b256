/*
 * Builds the purge service so that each conversation id it reports gets its summary refreshed over
 * the same connection.
 */
#include "application/services/sync_context_purge.h"

#include "infrastructure/repositories/store_context.h"

namespace vellora {

SyncContextPurge::SyncContextPurge(const StoreContext& context,
                                   const AttachmentStorageService& storage)
    : m_summary(context.database(), context.connection())
    , m_purge(context, storage, [this](const QString& conversationId) {
        // m_summary is declared before m_purge, so it already exists when this callback runs.
        m_summary.syncForConversation(conversationId);
    })
{}

} // namespace vellora
