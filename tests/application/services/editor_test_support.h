#pragma once

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editing/editor_dependencies.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/repository_test_support.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/tag_repository.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <QCoreApplication>
#include <QFuture>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace vellora::test {

// Counts the wake-ups the editor asks for; `onFlush` lets a test fail one.
class FakeAutoSyncDispatcher final : public ForegroundAutoSyncDispatcher
{
public:
    QFuture<void> flushNowIfNeeded() override
    {
        ++flushes;
        if (onFlush)
            onFlush();
        return QtFuture::makeReadyFuture();
    }
    void dispose() override {}

    int flushes = 0;
    std::function<void()> onFlush;
};

// Every repository and service the editor is built on, over one library whose files live in
// `folder`: a test's library or one device's of several.
class EditorServices
{
public:
    EditorServices(AppDatabase& database, const IdGenerator& ids, Clock& clock,
                   const QString& folder)
        : layout(folder)
        , storage(ids, layout)
        , search(database)
        , conversations(database, ids, clock)
        , dialogs(database)
        , versions(database)
        , attachments(database)
        , tags(database, ids, clock)
        , projects(database, ids, clock)
        , snippets(database, ids, clock, search)
        , summary(database)
        , purge(StoreContext(database, clock), storage,
                [this](const QString& id) { summary.syncForConversation(id); })
        , outbox(StoreContext(database, clock))
        , syncMeta(StoreContext(database, clock))
        , recorder(StoreContext(database, clock), ids)
        , m_database(database)
        , m_ids(ids)
        , m_clock(clock)
    {}
    // The purge's callback holds this object.
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    ConversationEditorDependencies editorDependencies(ForegroundAutoSyncDispatcher& autoSync)
    {
        return {attachments, storage, conversations, m_database, dialogs, versions,
                autoSync,    m_ids,   purge,         projects,   search,  snippets,
                tags,        outbox,  syncMeta,      recorder,   m_clock};
    }

    AppStorageLayout layout;
    AttachmentStorageService storage;
    SearchRepository search;
    ConversationRepository conversations;
    DialogRepository dialogs;
    DialogVersionRepository versions;
    AttachmentRepository attachments;
    TagRepository tags;
    ProjectRepository projects;
    SnippetRepository snippets;
    ConversationSummarySyncService summary;
    LocalDeletePurgeService purge;
    PendingMutationRepository outbox;
    EntitySyncMetaRepository syncMeta;
    LocalSyncMutationRecorder recorder;

private:
    AppDatabase& m_database;
    const IdGenerator& m_ids;
    Clock& m_clock;
};

// A library with project p1 and task c1, every repository the editor needs, and an editor
// built on them with an automatic sync dispatcher that is on (or the disabled one).
class EditorTest : public RepositoryTest, public EditorServices
{
protected:
    EditorTest()
        : EditorServices(*database, idGenerator, clock, dir.path())
    {
        addProject(QStringLiteral("p1"));
        addTask(QStringLiteral("c1"), QStringLiteral("p1"));
    }

    // The outbox repository, not RepositoryTest's listing of the outbox.
    using EditorServices::outbox;

    ConversationEditorService& makeEditor(bool syncEnabled = true)
    {
        ForegroundAutoSyncDispatcher& chosen =
            syncEnabled ? static_cast<ForegroundAutoSyncDispatcher&>(dispatcher) : disabled;
        editor = std::make_unique<ConversationEditorService>(editorDependencies(chosen));
        return *editor;
    }

    // Lets the change notices, the worker's answers (the open prompt's row is compared there)
    // and what they queue happen.
    void settleWithWorker()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
        }
        QCoreApplication::processEvents();
    }

    // Appends text at the end, as typing does, one change for the whole text.
    void type(const QString& text)
    {
        const QString next = editor->composer().text() + text;
        editor->composer().setValue({next, TextSelection::collapsed(next.size()), {}});
    }

    void replaceText(const QString& text)
    {
        editor->composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    }

    std::optional<Dialog> dialog(const QString& id)
    {
        return DialogsTable::selectFirst(db(), QStringLiteral("id = ?"), id);
    }

    QString activeId() const { return editor->editorContext()->dialogId; }

    std::vector<PendingMutation> entriesOf(SyncEntityType type, const QString& id)
    {
        return outbox.listForEntity(type, id);
    }

    static nlohmann::ordered_json fieldsOf(const PendingMutation& entry)
    {
        return decodeJsonObject(entry.changedFieldsJson,
                                PendingMutationRepository::changedFieldsLabel);
    }

    qint64 indexRowsFor(const QString& dialogId)
    {
        return *db().selectValue<qint64>(
            QStringLiteral("SELECT count(*) FROM dialog_fts WHERE dialog_id = ?"), dialogId);
    }

    // The prompt's text as the full-text index holds it.
    QString indexedBody(const QString& dialogId)
    {
        return db()
            .selectValue<QString>(QStringLiteral("SELECT body FROM dialog_fts WHERE dialog_id = ?"),
                                  dialogId)
            .value_or(QString());
    }

    // A stored prompt the server has seen (a server row version in its sync metadata).
    void addServerKnownDialog(const QString& id, const QString& taskId, const QString& text,
                              const QString& status = QStringLiteral("OPEN"))
    {
        DialogsCompanion extra;
        extra.draftText = text;
        extra.status = status;
        addDialog(id, taskId, extra);
        EntitySyncMetasCompanion meta =
            EntitySyncMetasCompanion::insert(SyncEntityType::dialog, id, 1);
        meta.lastKnownServerRowVersion = std::optional<qint64>(7);
        EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
    }

    // What a pull writes for another device's edit of the prompt: its text, at a newer server
    // row version, in one transaction.
    void writeAsPulled(const QString& dialogId, const QString& text, qint64 rowVersion)
    {
        db().transaction([&] {
            db().execute(QStringLiteral("UPDATE dialogs SET draft_text = ? WHERE id = ?"),
                         {sql::updatedIn(DialogsTable::tableId)}, text, dialogId);
            EntitySyncMetasCompanion meta =
                EntitySyncMetasCompanion::insert(SyncEntityType::dialog, dialogId, 1);
            meta.lastKnownServerRowVersion = std::optional<qint64>(rowVersion);
            EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
        });
    }

    FakeAutoSyncDispatcher dispatcher;
    DisabledForegroundAutoSyncDispatcher disabled;
    std::unique_ptr<ConversationEditorService> editor;
};

} // namespace vellora::test
