// Attaching a 1 GB file through the editing service, as the composer's attach command does: how
// long the UI thread's event loop is held at most while the file is copied into the library
// (a 0 ms timer on it notes the longest gap between two of its turns), and how long the whole
// attach takes beside `cp` of the same file into the same folder.

#include "application/services/conversation_editor_service.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace vellora;
using namespace Qt::StringLiterals;

namespace {

// Number of attach rounds. The figures kept are the best time of any round and the longest stall
// of any round.
constexpr int rounds = 3;
// The longest gap allowed between two turns of the UI thread's event loop during an attach. The
// final line reports "holds" or "missed" against it.
constexpr double stallGoalMs = 50;

// Runs a command to completion and returns its wall time in milliseconds. The timer starts before
// the process is launched, so process start-up counts too. Any failure to finish or any nonzero
// exit code ends the whole benchmark.
qint64 runTimed(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Sends the child's standard output to the null device, so it never mixes with the printed
    // results.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return timer.elapsed();
}

// Bytes that neither compress nor repeat, as a video or an archive would have.
void writeSource(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the source file");
    // One 1 MiB block is refilled and written per pass. So the file grows by whole mebibytes: a
    // request of 1024 MB writes exactly 1024 passes. The block size is a multiple of 8, so the
    // inner loop overwrites every byte, and the uninitialised contents are never written out.
    QByteArray block(1 << 20, Qt::Uninitialized);
    // A fixed nonzero seed, so every run writes the same bytes. An xorshift state of zero would
    // stay zero and write only zero bytes.
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (qint64 written = 0; written < bytes; written += block.size()) {
        for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
            // One xorshift step per 8 bytes. Each new state is copied raw into the block.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(block.data() + i, &state, 8);
        }
        file.write(block);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the file size in MB. A non-numeric argument gives 0, and then the
    // source file is empty.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;

    // The source file, the library folder and its attachments all live here and go away with this
    // object at the end of main.
    QTemporaryDir dir;
    const QString source = dir.filePath(u"recording.mkv"_s);
    std::printf("writing a %lld MB file...\n", static_cast<long long>(megabytes));
    writeSource(source, megabytes * 1024 * 1024);

    SystemClock clock;
    IdGenerator ids;
    const QString root = dir.filePath(u"Vellora"_s);
    QDir().mkpath(root);
    AppDatabase database(QDir(root).filePath(u"data.sqlite"_s), clock);
    database.waitForOpen();
    // The project and conversation rows are inserted straight into their tables, so
    // selectConversation has a conversation to open.
    ProjectsTable::insert(database.connection(),
                          ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
    ConversationsTable::insert(database.connection(),
                               ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
    const AppStorageLayout layout(root);
    AttachmentStorageService storage(ids, layout);
    SearchRepository search(database);
    ConversationRepository conversations(database, ids, clock);
    DialogRepository dialogs(database);
    DialogVersionRepository versions(database);
    AttachmentRepository attachments(database);
    TagRepository tags(database, ids, clock);
    ProjectRepository projects(database, ids, clock);
    SnippetRepository snippets(database, ids, clock, search);
    LocalDeletePurgeService purge(StoreContext(database, clock), storage, [](const QString&) {});
    DisabledForegroundAutoSyncDispatcher dispatcher;
    PendingMutationRepository outbox(StoreContext(database, clock));
    EntitySyncMetaRepository syncMeta(StoreContext(database, clock));
    LocalSyncMutationRecorder recorder(StoreContext(database, clock), ids);
    // The editing service is assembled from the same kinds of repositories and services it takes
    // in the program. The purge callback does nothing.
    ConversationEditorService editor({attachments, storage, conversations, database, dialogs,
                                      versions, dispatcher, ids, purge, projects, search, snippets,
                                      tags, outbox, syncMeta, recorder, clock});
    editor.selectConversation(u"c1"_s);

    // Best times start at the largest value, so the first round always sets them.
    qint64 bestAttach = std::numeric_limits<qint64>::max();
    double worstStall = 0;
    qint64 bestCp = std::numeric_limits<qint64>::max();
    qint64 bestCpAndHash = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        // The attach, with a timer turning on the UI thread all along.
        QElapsedTimer turns;
        double longest = 0;
        QTimer turn;
        // A zero-interval timer fires on every turn of the event loop. The gap between two of its
        // timeouts is how long the thread was held by other work.
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
            longest = std::max(longest, turns.nsecsElapsed() / 1e6);
            turns.restart();
        });
        QElapsedTimer timer;
        timer.start();
        // The gap clock starts before the attach calls. Anything
        // ensureActiveDialogExistsForAttachmentImport or attachPaths does on this thread before
        // returning counts as part of the first gap.
        turns.start();
        turn.start();
        editor.ensureActiveDialogExistsForAttachmentImport();
        const QFuture<void> attached = editor.attachPaths({source});
        // Pumping events instead of blocking lets the timer fire and lets work that the attach
        // posts to this thread run, as it would in the UI.
        while (!attached.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 attachMs = timer.elapsed();
        turn.stop();
        // The gap since the last timeout counts too, in case the end of the attach held the loop.
        longest = std::max(longest, turns.nsecsElapsed() / 1e6);
        // A non-const copy is needed for waitForFinished, which throws the attach's failure here
        // instead of letting it pass unseen.
        QFuture<void>(attached).waitForFinished(); // rethrows a failure

        // The bare copy of the same file into the same folder, and the checksum the attach also
        // takes of every byte, as coreutils computes it.
        const QString copy = QDir(layout.attachmentsDirectoryPath()).filePath(u"cp-copy"_s);
        const qint64 cpMs = runTimed(u"cp"_s, {source, copy});
        const qint64 hashMs = runTimed(u"sha256sum"_s, {copy});
        QFile::remove(copy);
        // Each round deletes the files of every attachment row of the active dialog. Rows from
        // earlier rounds point at files already deleted; QFile::remove then returns false and
        // nothing else happens. The rows themselves stay in the database.
        for (const Attachment& row : attachments.listAttachments(editor.editorContext()->dialogId))
            QFile::remove(layout.resolveStoragePath(row.storagePath));

        std::printf(
            "round %d: attach %lld ms (longest stall %.1f ms), cp %lld ms, sha256sum %lld ms\n",
            round + 1, static_cast<long long>(attachMs), longest, static_cast<long long>(cpMs),
            static_cast<long long>(hashMs));
        // Each best is taken on its own, so bestAttach and bestCp may come from different rounds.
        // bestCpAndHash is the smallest per-round sum of cp and sha256sum.
        bestAttach = std::min(bestAttach, attachMs);
        worstStall = std::max(worstStall, longest);
        bestCp = std::min(bestCp, cpMs);
        bestCpAndHash = std::min(bestCpAndHash, cpMs + hashMs);
    }
    // Ratios above 1 mean the attach took longer than the baseline. For example, 6000 ms against
    // 4000 ms prints 1.50x.
    std::printf(
        "attach / cp + sha256sum: %.2fx (%lld / %lld ms); attach / cp alone: %.2fx (%lld ms); "
        "longest event-loop stall of any round %.1f ms, goal < %.0f ms: %s\n",
        double(bestAttach) / double(bestCpAndHash), static_cast<long long>(bestAttach),
        static_cast<long long>(bestCpAndHash), double(bestAttach) / double(bestCp),
        static_cast<long long>(bestCp), worstStall, stallGoalMs,
        worstStall < stallGoalMs ? "holds" : "missed");
    return 0;
}
