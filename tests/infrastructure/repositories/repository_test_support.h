#pragma once

#include "infrastructure/database/app_database_test_support.h"

#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "sync_store_test_support.h"

#include <QCoreApplication>

namespace vellora::test {

// A fresh library with a clock that stands still and helpers that write rows directly.
class RepositoryTest : public AppDatabaseTest
{
protected:
    // Lets every queued change notification and the re-runs it schedules happen.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void addProject(const QString& id, const QString& name = QStringLiteral("Project"))
    {
        ProjectsTable::insert(db(), ProjectsCompanion::insert(id, name, name.toLower(), 1, 1));
    }

    // A task with times 1; `extra` sets any other column.
    void addTask(const QString& id, const QString& projectId, ConversationsCompanion extra = {})
    {
        ConversationsTable::insert(
            db(), ConversationsCompanion::insert(id, projectId, 1, 1, 1, std::move(extra)));
    }

    void addDialog(const QString& id, const QString& conversationId, DialogsCompanion extra = {})
    {
        DialogsTable::insert(db(),
                             DialogsCompanion::insert(id, conversationId, 1, 1, std::move(extra)));
    }

    void markPendingDelete(SyncEntityType type, const QString& id, bool pending = true)
    {
        EntitySyncMetasCompanion meta = EntitySyncMetasCompanion::insert(type, id, 1);
        meta.pendingDelete = pending;
        EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
    }

    // The outbox entries in the order they were made: operation, entity id and changed fields.
    struct Entry
    {
        PendingMutationOperation operation;
        QString entityId;
        QString changedFieldsJson;
        std::optional<QString> dependency;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> outbox()
    {
        std::vector<Entry> entries;
        for (const PendingMutation& row :
             PendingMutationsTable::select(db(), QStringLiteral("1 ORDER BY local_enqueue_seq")))
            entries.push_back(
                {row.operation, row.entityId, row.changedFieldsJson, row.dependencyMutationId});
        return entries;
    }

    // While a library operation holds the lock, every recorded write is refused.
    void holdLibraryLock()
    {
        db().transaction([&] {
            LocalLibraryOperationLockRepository(StoreContext(*database, clock))
                .acquireRestoreResetLockInCurrentTransaction(QStringLiteral("account"), 1,
                                                             QStringLiteral("owner"));
        });
    }

    SequentialIdGenerator idGenerator;
};

} // namespace vellora::test
