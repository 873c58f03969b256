#pragma once

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/utils/json_payload.h"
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
#include "infrastructure/repositories/tag_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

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

// A library with project p1 and task c1, every repository the editor needs, and an editor
// built on them with an automatic sync dispatcher that is on (or the disabled one).
class EditorTest : public RepositoryTest
{
protected:
    EditorTest()
        : layout(dir.path())
        , storage(idGenerator, layout)
        , search(*database)
        , conversations(*database, idGenerator, clock)
        , dialogs(*database)
        , versions(*database)
        , attachments(*database)
        , tags(*database, idGenerator, clock)
        , projects(*database, idGenerator, clock)
        , snippets(*database, idGenerator, clock, search)
        , summary(*database)
        , purge(StoreContext(*database, clock), storage,
                [this](const QString& id) { summary.syncForConversation(id); })
        , outbox(StoreContext(*database, clock))
        , syncMeta(StoreContext(*database, clock))
        , recorder(StoreContext(*database, clock), idGenerator)
    {
        addProject(QStringLiteral("p1"));
        addTask(QStringLiteral("c1"), QStringLiteral("p1"));
    }

    ConversationEditorService& makeEditor(bool syncEnabled = true)
    {
        ForegroundAutoSyncDispatcher& chosen =
            syncEnabled ? static_cast<ForegroundAutoSyncDispatcher&>(dispatcher) : disabled;
        editor = std::make_unique<ConversationEditorService>(ConversationEditorDependencies{
            attachments, storage, conversations, *database, dialogs, versions, chosen, idGenerator,
            purge, projects, search, snippets, tags, outbox, syncMeta, recorder, clock});
        return *editor;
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
    FakeAutoSyncDispatcher dispatcher;
    DisabledForegroundAutoSyncDispatcher disabled;
    std::unique_ptr<ConversationEditorService> editor;
};

} // namespace vellora::test
