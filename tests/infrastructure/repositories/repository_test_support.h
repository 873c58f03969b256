#pragma once

#include "infrastructure/database/app_database_test_support.h"

#include "core/utils/id_generator.h"

#include <QCoreApplication>

namespace vellora::test {

// Ids "id-1", "id-2", … so that tests can name the rows a repository creates.
class SequentialIdGenerator final : public IdGenerator
{
public:
    QString newId() const override { return QStringLiteral("id-%1").arg(++m_next); }

private:
    mutable int m_next = 0;
};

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

    SequentialIdGenerator idGenerator;
};

} // namespace vellora::test
