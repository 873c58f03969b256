/*
 * Adapts the acknowledged-delete lifecycle and the purge service to the push engine's collaborator
 * interfaces. Each call builds a fresh SyncContextPurge from the given store context and the held
 * attachment storage, then builds a service on top of it. Nothing but the storage reference
 * persists between calls.
 */
#include "application/services/sync_push_engine_collaborators.h"

#include "application/services/acknowledged_delete_lifecycle_service.h"
#include "application/services/sync_context_purge.h"

namespace vellora {

LifecycleAcknowledgedDeleteRecorder::LifecycleAcknowledgedDeleteRecorder(
    const AttachmentStorageService& storage)
    : m_storage(storage)
{}

std::vector<SyncEntityReference>
LifecycleAcknowledgedDeleteRecorder::currentLineageInCurrentTransaction(const StoreContext& context,
                                                                        const QString& rootId,
                                                                        SyncEntityType rootType)
{
    // The purge is a local of this call, so purge.service() stays valid for the lifecycle service
    // built from it until the call returns.
    SyncContextPurge purge(context, m_storage);
    return AcknowledgedDeleteLifecycleService(context, purge.service())
        .currentLineageInCurrentTransaction(rootId, rootType);
}

void LifecycleAcknowledgedDeleteRecorder::acknowledgeRootInCurrentTransaction(
    const StoreContext& context, const QString& accountId, qint64 acknowledgedAt,
    const QString& rootId, SyncEntityType rootType, std::optional<qint64> resolvedRowVersion)
{
    // The same per-call construction as the lineage query, so the acknowledgement runs on the
    // context handed in.
    SyncContextPurge purge(context, m_storage);
    AcknowledgedDeleteLifecycleService(context, purge.service())
        .acknowledgeRootInCurrentTransaction(accountId, acknowledgedAt, rootId, rootType,
                                             resolvedRowVersion);
}

PurgeServiceAttachmentCleanup::PurgeServiceAttachmentCleanup(
    const AttachmentStorageService& storage)
    : m_storage(storage)
{}

void PurgeServiceAttachmentCleanup::cleanupPendingAttachmentFiles(const StoreContext& context)
{
    // The temporary SyncContextPurge lives to the end of the full expression, so its service stays
    // valid through the clean-up call.
    SyncContextPurge(context, m_storage).service().cleanupPendingAttachmentFiles();
}

} // namespace vellora
