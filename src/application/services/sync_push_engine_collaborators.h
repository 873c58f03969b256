#pragma once

#include "application/services/sync_push_collaborators.h"

namespace vellora {

class AttachmentStorageService;

// The acknowledged delete of a pushed project, task or prompt, as the acknowledged-delete
// lifecycle records it on the connection the push runs on.
class LifecycleAcknowledgedDeleteRecorder final : public AcknowledgedDeleteRecorder
{
public:
    // `storage` must outlive the recorder.
    explicit LifecycleAcknowledgedDeleteRecorder(const AttachmentStorageService& storage);

    std::vector<SyncEntityReference>
    currentLineageInCurrentTransaction(const StoreContext& context, const QString& rootId,
                                       SyncEntityType rootType) override;
    void acknowledgeRootInCurrentTransaction(const StoreContext& context, const QString& accountId,
                                             qint64 acknowledgedAt, const QString& rootId,
                                             SyncEntityType rootType,
                                             std::optional<qint64> resolvedRowVersion) override;

private:
    const AttachmentStorageService& m_storage;
};

// The stored attachment-file clean-up jobs, worked off by the purge service on the push's
// connection.
class PurgeServiceAttachmentCleanup final : public PendingAttachmentCleanup
{
public:
    // `storage` must outlive the clean-up.
    explicit PurgeServiceAttachmentCleanup(const AttachmentStorageService& storage);

    void cleanupPendingAttachmentFiles(const StoreContext& context) override;

private:
    const AttachmentStorageService& m_storage;
};

} // namespace vellora
