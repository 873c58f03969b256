#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/store_context.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellora {

class AttachmentStorageService;
class SearchRepository;

// What a purge removed: the stored files it scheduled for clean-up, by prompt, and the synced
// entities it deleted, in order.
struct LocalDeletePurgeResult
{
    QMap<QString, QStringList> attachmentPathsByDialogId;
    QList<SyncEntityReference> purgedEntities;

    bool hasAttachmentCleanup() const;
    // This result's files and references, then those of `other` (references without repeats).
    LocalDeletePurgeResult merge(const LocalDeletePurgeResult& other) const;

    bool operator==(const LocalDeletePurgeResult& other) const = default;
};

// Removes deleted projects, tasks, prompts and attachments from the library for good, with
// everything that refers to them, and deletes their stored files afterwards through clean-up
// jobs kept in the database, so that a file that cannot be deleted now is retried later.
class LocalDeletePurgeService
{
public:
    // Recomputes a task's preview text and prompt counts after one of its prompts went.
    using ConversationSummaryRefresh = std::function<void(const QString& conversationId)>;

    // Every statement, clean-up included, runs on the context's connection: the UI thread's, or
    // a sync worker's. `refreshSummary` must write through that same connection.
    LocalDeletePurgeService(StoreContext context, const AttachmentStorageService& storage,
                            ConversationSummaryRefresh refreshSummary);
    ~LocalDeletePurgeService();

    // Each in a transaction of its own (joining the caller's), then the file clean-up.
    void purgeConfirmedProjectSubtree(const QString& projectId);
    void purgeConfirmedConversationSubtree(const QString& conversationId);
    void purgeConfirmedDialog(const QString& dialogId);

    // Inside the caller's transaction; the caller runs the file clean-up after its commit.
    // `awaitingServerDelete` names entities of the subtree whose recorded delete must still
    // reach the server: their rows go, their outbox entries and sync metadata stay.
    LocalDeletePurgeResult purgeConfirmedProjectSubtreeInCurrentTransaction(
        const QString& projectId, const QSet<SyncEntityReference>& awaitingServerDelete = {});
    LocalDeletePurgeResult purgeConfirmedConversationSubtreeInCurrentTransaction(
        const QString& conversationId, const QSet<SyncEntityReference>& awaitingServerDelete = {});
    LocalDeletePurgeResult purgeConfirmedDialogInCurrentTransaction(const QString& dialogId);

    void purgeLocalAttachment(const QString& attachmentId);
    // Schedules every attachment file of the library (before a wipe deletes the rows).
    LocalDeletePurgeResult scheduleAllAttachmentCleanupInCurrentTransaction();

    // Works off every clean-up job scheduled before the call. A file that cannot be deleted
    // keeps its job, with the attempt counted and the error recorded; only a failure to read
    // the jobs propagates.
    void cleanupAttachmentFiles();
    void cleanupPendingAttachmentFiles() { cleanupAttachmentFiles(); }

    static constexpr int idChunkSize = 400;

private:
    SearchRepository searchIndex() const;
    void scheduleAttachmentCleanupJobs(const QMap<QString, QStringList>& pathsByDialog);
    QMap<QString, QStringList> attachmentPathsOfDialogs(const QStringList& dialogIds);
    QStringList tagIdsOfDialogs(const QStringList& dialogIds);
    QStringList dialogIdsOfConversations(const QStringList& conversationIds);
    void removeSyncRowsOf(SyncEntityType type, const QStringList& ids,
                          const QSet<SyncEntityReference>& awaitingServerDelete = {});
    void removeForkJobsOf(const QStringList& conversationIds);
    void deleteUnusedTags(const QStringList& tagIds);

    StoreContext m_context;
    const AttachmentStorageService& m_storage;
    ConversationSummaryRefresh m_refreshSummary;
};

} // namespace vellora
