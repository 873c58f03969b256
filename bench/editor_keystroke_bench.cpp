// What one keystroke in a long prompt costs the editing service: the composer value change, the
// undo history's delta, the change counters and the autosave timer restart, with no database
// work. The baseline is the bare copy-and-compare of the same text a text field does anyway.

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/projects_table.h"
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

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellora;
using namespace Qt::StringLiterals;

namespace {

// About 100,000 characters of prompt text.
constexpr qsizetype promptLength = 100'000;

// Appends 42-character lines until the text reaches the length. 2381 lines give 100,002
// characters; the text is not cut back.
QString longPrompt()
{
    QString text;
    text.reserve(promptLength);
    while (text.size() < promptLength)
        text += u"A long prompt line with some words in it.\n"_s;
    return text;
}

void BM_BareTextFieldKeystroke(benchmark::State& state)
{
    QString text = longPrompt();
    // After each assignment, previous shares text's buffer. The next append must therefore copy
    // the whole string before adding its character, and that copy is what this baseline counts
    // along with the compare.
    QString previous = text;
    for (auto _ : state) {
        // The text grows by one character per iteration and is never trimmed.
        text.append(u'x');
        // DoNotOptimize keeps the compare from being dropped as unused.
        benchmark::DoNotOptimize(text == previous);
        previous = text;
    }
}
BENCHMARK(BM_BareTextFieldKeystroke);

// The editing service is built with the same dependencies as in the program, on a database in a
// temporary folder, so no database work is needed per keystroke.
void BM_EditorKeystroke(benchmark::State& state)
{
    QTemporaryDir dir;
    SystemClock clock;
    IdGenerator ids;
    AppDatabase database(QDir(dir.path()).filePath(u"data.sqlite"_s), clock);
    database.waitForOpen();
    ProjectsTable::insert(database.connection(),
                          ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
    ConversationsTable::insert(database.connection(),
                               ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
    AppStorageLayout layout(dir.path());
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
    LocalDeletePurgeService purge(StoreContext(database, clock), storage, [](const QString&) {});
    DisabledForegroundAutoSyncDispatcher dispatcher;
    PendingMutationRepository outbox(StoreContext(database, clock));
    EntitySyncMetaRepository syncMeta(StoreContext(database, clock));
    LocalSyncMutationRecorder recorder(StoreContext(database, clock), ids);
    ConversationEditorService editor({attachments, storage, conversations, database, dialogs,
                                      versions, dispatcher, ids, purge, projects, search, snippets,
                                      tags, outbox, syncMeta, recorder, clock});
    // Selecting the conversation gives the composer a conversation to edit.
    editor.selectConversation(u"c1"_s);
    QString text = longPrompt();
    // The full text is set once before the loop. So each timed iteration is a one-character
    // change, not a first load.
    editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    for (auto _ : state) {
        text.append(u'x');
        // Each keystroke hands over the whole new text with the caret at its end. The text keeps
        // growing: after 1000 iterations it holds 101,002 characters.
        editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    }
}
BENCHMARK(BM_EditorKeystroke);

} // namespace
