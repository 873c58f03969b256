// Types into one prompt through the editor service, forever, until it is killed: bursts of
// keystrokes 8 ms apart, each followed by a pause of <min pause> to <max pause> ms. Prints
// "ready <length>" once the composer holds the stored text, then "typed <length> <epoch ms>
// <ms to the next keystroke>" after every keystroke, so that the test that kills it knows what
// had been typed and when, and can aim a kill at the writes that follow a pause.
//
// Usage: editor_typing_child <library folder> <min pause ms> <max pause ms>

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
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
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include "application/services/typing_sequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace vellora;

namespace {

// On, so that saves also write outbox entries.
class IdleAutoSyncDispatcher final : public ForegroundAutoSyncDispatcher
{
public:
    QFuture<void> flushNowIfNeeded() override { return QtFuture::makeReadyFuture(); }
    void dispose() override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int minPauseMs = std::atoi(argv[2]);
    const int maxPauseMs = std::atoi(argv[3]);
    if (minPauseMs < 0 || maxPauseMs <= minPauseMs)
        return 2;
    SystemClock clock;
    IdGenerator ids;
    AppDatabase database(QDir(root).filePath(QStringLiteral("data.sqlite")), clock);
    database.waitForOpen();
    AppStorageLayout layout(root);
    AttachmentStorageService storage(ids, layout);
    SearchRepository search(database);
    ConversationRepository conversations(database, ids, clock);
    DialogRepository dialogs(database);
    DialogVersionRepository versions(database);
    AttachmentRepository attachments(database);
    TagRepository tags(database, ids, clock);
    ProjectRepository projects(database, ids, clock);
    SnippetRepository snippets(database, ids, clock, search);
    ConversationSummarySyncService summary(database);
    LocalDeletePurgeService purge(
        StoreContext(database, clock), storage,
        [&summary](const QString& id) { summary.syncForConversation(id); });
    IdleAutoSyncDispatcher dispatcher;
    PendingMutationRepository outbox(StoreContext(database, clock));
    EntitySyncMetaRepository syncMeta(StoreContext(database, clock));
    LocalSyncMutationRecorder recorder(StoreContext(database, clock), ids);
    ConversationEditorService editor({attachments, storage, conversations, database, dialogs,
                                      versions, dispatcher, ids, purge, projects, search, snippets,
                                      tags, outbox, syncMeta, recorder, clock});
    editor.selectConversation(QStringLiteral("c1"));
    std::printf("ready %lld\n", static_cast<long long>(editor.composer().text().size()));
    std::fflush(stdout);

    QRandomGenerator random(static_cast<quint32>(QCoreApplication::applicationPid()));
    int burstLeft = 0;
    QTimer typing;
    typing.setSingleShot(true);
    QObject::connect(&typing, &QTimer::timeout, &app, [&] {
        if (burstLeft == 0) {
            burstLeft = random.bounded(5, 40);
        }
        QString text = editor.composer().text();
        text.append(test::typingSequenceAt(text.size()));
        editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
        --burstLeft;
        const int nextMs = burstLeft > 0 ? 8 : random.bounded(minPauseMs, maxPauseMs);
        std::printf("typed %lld %lld %d\n", static_cast<long long>(text.size()),
                    static_cast<long long>(clock.nowMs()), nextMs);
        std::fflush(stdout);
        typing.start(nextMs);
    });
    typing.start(0);
    return app.exec();
}
