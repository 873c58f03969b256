/*
 * Tests the conversation editor service against the fixture's database, fake clock and storage
 * layout. The areas covered are saving versions, outbox entries, status changes, tags,
 * attachments, reordering, deleting prompts, tasks and projects, renames, pins, task creation,
 * initialization and held prompt opening. Each test builds the editor with makeEditor, drives it
 * through service calls and clock advances, then checks stored rows, outbox entries (via entriesOf
 * and fieldsOf) and the editor context. A separate fixture drives the attachment import queue
 * directly over a temporary library to check that no copied file outlives a failed or abandoned
 * commit. A parameterised fixture covers what openHeldPrompt opens, depending on what was chosen
 * after a held selection.
 */
#include "application/services/editor_test_support.h"

#include "application/services/conversation_editing/attachment_import_queue.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/repositories/statement_log.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "support/future_wait.h"
#include "support/temp_dir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Adds two helpers that write outbox entries and sync metadata straight into their tables,
// bypassing the service, so a test can set up any sync state before it calls the editor.
class EditorOperationsTest : public test::EditorTest
{
public:
    // Inserts one pending mutation for the given entity, with the chosen status, attempt count,
    // error code and fields JSON. Unless the caller overrides them, the attempts default to zero,
    // the error code to none and the fields to an empty object.
    void addOutboxEntry(SyncEntityType type, const QString& id, PendingMutationOperation operation,
                        PendingMutationStatus status, int attempts = 0,
                        const std::optional<QString>& errorCode = std::nullopt,
                        const QString& fields = u"{}"_s)
    {
        // The counter is static, so it persists across fixture instances and is never reset. The
        // first call uses 1001, then 1002 and so on. This keeps every generated id ("m1001",
        // "m1002", …) distinct, and the same number is also passed as the sequence argument.
        static int sequence = 1000;
        ++sequence;
        PendingMutationsCompanion row = PendingMutationsCompanion::insert(
            u"m"_s + QString::number(sequence), type, id, operation, fields, sequence, 1, 1);
        // These fields are overwritten after the insert companion is built, so an entry can start
        // out as, for example, failed after one attempt with "http_500", rather than with the
        // companion's defaults.
        row.status = status;
        row.attemptCount = attempts;
        row.lastErrorCode = errorCode;
        PendingMutationsTable::insert(db(), row);
    }

    // Records sync metadata for one entity. In these tests, a null server version describes an
    // entity the server has not confirmed, while a number such as 4 describes one it holds; the
    // hard-delete cases below rely on that difference.
    void addMeta(SyncEntityType type, const QString& id, std::optional<qint64> serverVersion)
    {
        EntitySyncMetasCompanion meta = EntitySyncMetasCompanion::insert(type, id, 1);
        meta.lastKnownServerRowVersion = serverVersion;
        // InsertOrReplace makes a repeated call for the same entity replace the conflicting row,
        // so a test can change an entity's known server version.
        EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
    }
};

// Shows that version numbers start at 1 with no base, and that the saved version becomes both the
// prompt's and the editor context's current version.
TEST_F(EditorOperationsTest, SaveVersionNumbersVersionsAndSkipsEqualComparableText)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"first"_s);
    service.saveVersion();
    auto latest = versions.latestVersion(id);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->versionNumber, 1);
    EXPECT_EQ(latest->basedOnVersionNumber, std::nullopt);
    EXPECT_EQ(latest->reason, u"MANUAL_SAVE_VERSION"_s);
    EXPECT_EQ(latest->contentHash, u"first"_s);
    EXPECT_EQ(dialog(id)->currentVersionNumber, 1);
    EXPECT_EQ(service.editorContext()->originalVersionNumber, 1);

    // type appends, so the text becomes "first   ". Its comparable text matches version 1, so the
    // second save adds no version and the latest stays at 1.
    type(u"   "_s);
    service.saveVersion();
    EXPECT_EQ(versions.latestVersion(id)->versionNumber, 1);

    // Now the text is "first   second", which differs, so version 2 is saved with version 1 as its
    // base, and the save leaves no unsaved changes.
    type(u"second"_s);
    service.saveVersion();
    latest = versions.latestVersion(id);
    EXPECT_EQ(latest->versionNumber, 2);
    EXPECT_EQ(latest->basedOnVersionNumber, 1);
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
}

// The first save of a never-stored draft both stores the prompt and queues its create. Advancing
// the clock by 10 s lets any delayed checkpoint run; finding exactly one entry shows that the
// create already carried the text.
TEST_F(EditorOperationsTest, SaveVersionRecordsTheCreateOfAPromptItFirstStores)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"versioned first"_s);
    service.saveVersion();
    clock.advance(10'000);
    const auto entries = entriesOf(SyncEntityType::dialog, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::create);
    EXPECT_EQ(fieldsOf(entries[0])["draftText"], "versioned first");
}

// For a prompt the server knows, the text typed since it was opened ("known" plus " and edited")
// goes out as one update holding the full text.
TEST_F(EditorOperationsTest, SaveVersionSendsTheTextTypedSinceTheLastCheckpoint)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"known"_s);
    service.selectConversation(u"c1"_s);
    type(u" and edited"_s);
    service.saveVersion();
    const auto entries = entriesOf(SyncEntityType::dialog, u"d1"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::update);
    EXPECT_EQ(fieldsOf(entries[0])["draftText"], "known and edited");
}

// Covers two edits that compare equal to version 1, or that empty the prompt, so saveVersion adds
// no version. The typed text must still reach both the stored draft and the last outbox entry.
TEST_F(EditorOperationsTest, SaveVersionSendsTheTypedTextAlsoWhenItSavesNoVersion)
{
    struct Case
    {
        const char* name;
        QString edited;
    };
    const std::vector<Case> cases{
        {"equal to the version but for white space", u"versioned  "_s},
        {"an emptied versioned prompt", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& service = makeEditor();
        service.selectConversation(u"c1"_s);
        service.startNewDialogInSelectedConversation();
        const QString id = activeId();
        type(u"versioned"_s);
        service.saveVersion();
        // replaceText swaps the whole composer text, unlike type, which appends.
        replaceText(c.edited);
        service.saveVersion();
        ASSERT_EQ(versions.latestVersion(id)->versionNumber, 1);
        clock.advance(10'000);
        const auto entries = entriesOf(SyncEntityType::dialog, id);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(fieldsOf(entries.back())["draftText"], service.composer().text().toStdString());
        EXPECT_EQ(dialog(id)->draftText, service.composer().text());
    }
}

// With only an attachment and no typed text, the saved version's content is an empty string rather
// than being skipped.
TEST_F(EditorOperationsTest, SaveVersionWithOnlyAnAttachmentSavesEmptyText)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    AttachmentImportSource source;
    source.fileName = u"note.txt"_s;
    source.bytes = QByteArray("hello");
    test::waitForFinished(service.attachSources({source}));
    service.saveVersion();
    const auto latest = versions.latestVersion(activeId());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->content, QString());
}

// The failed entry holds the same text the typing produces. If the checks of the outbox counted
// it, no new update would be queued. After 2400 ms of clock time, a second entry must follow it.
TEST_F(EditorOperationsTest, ChecksOfTheOutboxIgnoreFailedEntries)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"same"_s);
    // A failed entry with the same text will never reach the server: a checkpoint must still
    // record the text.
    addOutboxEntry(SyncEntityType::dialog, u"d1"_s, PendingMutationOperation::update,
                   PendingMutationStatus::failed, 1, u"http_500"_s,
                   uR"({"draftText":"same edited"})"_s);
    service.selectConversation(u"c1"_s);
    type(u" edited"_s);
    clock.advance(400 + 2000);
    const auto entries = entriesOf(SyncEntityType::dialog, u"d1"_s);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].operation, PendingMutationOperation::update);
    EXPECT_EQ(fieldsOf(entries[1])["draftText"], "same edited");
}

// Changing the status of the prompt being edited stores its unsaved text along with the status. It
// keeps the editor on that prompt and leaves nothing unsaved.
TEST_F(EditorOperationsTest, StatusChangeOfTheActivePromptKeepsItsUnsavedText)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"base"_s);
    service.selectConversation(u"c1"_s);
    type(u" typed"_s);
    service.setDialogStatus(u"d1"_s, u"DONE"_s);
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"base typed"_s);
    EXPECT_EQ(dialog(u"d1"_s)->status, u"DONE"_s);
    EXPECT_EQ(service.composer().text(), u"base typed"_s);
    EXPECT_EQ(service.editorContext()->mode, EditorMode::editExistingDialog);
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
}

// Traces the timestamps: DONE at 1000 sets completedAt to 1000 and makes the task DONE. EXECUTING
// at 2000 sets reopenedAt to 2000. DONE again at 3000 keeps completedAt at 1000, the first
// completion.
TEST_F(EditorOperationsTest, StatusTransitionsKeepTheFirstCompletionAndSetTheReopenTime)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"x"_s);
    clock.setNowMs(1000);
    service.setDialogStatus(u"d1"_s, u"DONE"_s);
    EXPECT_EQ(dialog(u"d1"_s)->completedAt, 1000);
    EXPECT_EQ(conversations.getById(u"c1"_s)->status, u"DONE"_s);
    clock.setNowMs(2000);
    service.setDialogStatus(u"d1"_s, u"EXECUTING"_s);
    clock.setNowMs(3000);
    service.setDialogStatus(u"d1"_s, u"DONE"_s);
    EXPECT_EQ(dialog(u"d1"_s)->completedAt, 1000);
    EXPECT_EQ(dialog(u"d1"_s)->reopenedAt, 2000);

    const auto entries = entriesOf(SyncEntityType::dialog, u"d1"_s);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().operation, PendingMutationOperation::update);
    EXPECT_EQ(fieldsOf(entries.back())["status"], "DONE");

    // Status names are matched case-sensitively: "done" is rejected and the stored status stays
    // "DONE".
    service.setDialogStatus(u"d1"_s, u"done"_s); // not a status
    EXPECT_EQ(dialog(u"d1"_s)->status, u"DONE"_s);
}

// Task c2 is given lastActivityAt = now + 500, making it the most recent task. Reopening d1 must
// lift c1 above it, so c1 gets now + 501 even though the clock has not moved. Ten seconds later,
// EXECUTING sets plain now, since now already exceeds every other task's time.
TEST_F(EditorOperationsTest, ATaskBecomingOpenOrExecutingMovesToTheTop)
{
    addTask(u"c2"_s, u"p1"_s);
    ConversationsCompanion later;
    later.lastActivityAt = clock.nowMs() + 500;
    ConversationsTable::update(db(), later, u"id = ?"_s, QStringLiteral("c2"));
    DialogsCompanion done;
    done.status = u"DONE"_s;
    addDialog(u"d1"_s, u"c1"_s, done);
    auto& service = makeEditor();
    service.setConversationStatus(u"c1"_s, u"DONE"_s);

    service.setDialogStatus(u"d1"_s, u"OPEN"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->status, u"OPEN"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, clock.nowMs() + 501);

    clock.advance(10'000);
    service.setConversationStatus(u"c1"_s, u"DONE"_s);
    service.setConversationStatus(u"c1"_s, u"EXECUTING"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, clock.nowMs());
}

// Unlike a prompt's status, which keeps its first completion, setting DONE directly on a task that
// is already DONE stamps a new completedAt: first + 50 after the 50 ms advance.
TEST_F(EditorOperationsTest, DirectDoneOnADoneTaskTakesANewCompletionTime)
{
    auto& service = makeEditor();
    service.setConversationStatus(u"c1"_s, u"DONE"_s);
    const qint64 first = *conversations.getById(u"c1"_s)->completedAt;
    clock.advance(50);
    service.setConversationStatus(u"c1"_s, u"DONE"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->completedAt, first + 50);
}

// Setting one status on all of a task's prompts emits a single changed signal and queues one
// update per prompt. Repeating the same status changes nothing, so no further signal follows.
TEST_F(EditorOperationsTest, SetAllDialogsStatusRecordsUpdatesAndNotifiesOnlyOnChange)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"a"_s);
    addServerKnownDialog(u"d2"_s, u"c1"_s, u"b"_s);
    auto& service = makeEditor();
    QSignalSpy notified(&service, &ConversationEditorService::changed);
    service.setAllDialogsStatus(u"c1"_s, u"REJECTED"_s);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(conversations.getById(u"c1"_s)->status, u"REJECTED"_s);
    for (const QString& id : {u"d1"_s, u"d2"_s}) {
        const auto entries = entriesOf(SyncEntityType::dialog, id);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(fieldsOf(entries[0])["status"], "REJECTED");
    }
    service.setAllDialogsStatus(u"c1"_s, u"REJECTED"_s);
    EXPECT_EQ(notified.count(), 1);
}

// A tag list holding only blank names leaves the draft unstored. A real name, whose spaces are
// trimmed and collapsed to "Big Idea", stores it. The 400 ms advance shows that an empty prompt
// carrying a tag is not discarded.
TEST_F(EditorOperationsTest, TagsOnANeverStoredDraftStoreItOnlyWhenThereAreNames)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    service.replaceCurrentTags({u"  "_s});
    EXPECT_FALSE(dialog(id));
    service.replaceCurrentTags({u" Big   Idea "_s});
    ASSERT_TRUE(dialog(id));
    EXPECT_EQ(service.currentTagNames(), QStringList{u"Big Idea"_s});
    clock.advance(400); // an empty prompt with a tag is kept
    EXPECT_TRUE(dialog(id));

    // Removal compares names case-sensitively after collapsing spaces, so "Big  Idea" matches and
    // "big idea" does not. Once the last use is gone, the tags table is empty.
    service.removeTagFromDialog(id, u"big idea"_s); // another spelling is another name
    EXPECT_EQ(service.currentTagNames(), QStringList{u"Big Idea"_s});
    service.removeTagFromDialog(id, u"Big  Idea"_s);
    EXPECT_TRUE(service.currentTagNames().isEmpty());
    EXPECT_EQ(count(u"tags"_s), 0);
}

// While the attachment exists, its file name serves as the task's preview text. Removing the last
// attachment of a prompt without text deletes the prompt row and the stored file, and the editor
// falls back to an unstored draft.
TEST_F(EditorOperationsTest, RemovingTheLastAttachmentOfAnEmptyPromptRemovesThePrompt)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    AttachmentImportSource source;
    source.fileName = u"a.png"_s;
    source.bytes = QByteArray("\x89PNG\r\n\x1a\n", 8);
    test::waitForFinished(service.attachSources({source}));
    ASSERT_EQ(service.attachmentCount(), 1);
    const auto stored = attachments.listAttachments(id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].mimeType, u"image/png"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->previewText, u"a.png"_s);

    service.removeAttachment(stored[0].id);
    EXPECT_FALSE(dialog(id));
    EXPECT_EQ(service.attachmentCount(), 0);
    EXPECT_FALSE(service.editorContext()->isPersisted);
    EXPECT_FALSE(QFile::exists(layout.resolveStoragePath(stored[0].storagePath)));
}

// Text typed after attaching, but not yet saved, counts as content, so removing the attachment
// keeps the prompt and stores that text.
TEST_F(EditorOperationsTest, RemovingAnAttachmentKeepsAPromptWithUnsavedText)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    AttachmentImportSource source;
    source.fileName = u"a.txt"_s;
    source.bytes = QByteArray("x");
    test::waitForFinished(service.attachSources({source}));
    type(u"words typed just now"_s);
    service.removeAttachment(attachments.listAttachments(id).at(0).id);
    ASSERT_TRUE(dialog(id));
    EXPECT_EQ(dialog(id)->draftText, u"words typed just now"_s);
    EXPECT_EQ(service.attachmentCount(), 0);
}

// A list of only empty paths attaches nothing and leaves the draft unstored. In a mixed list the
// empty entry is skipped. Files attached by path are recorded with the source type "drag_drop".
TEST_F(EditorOperationsTest, AttachPathsTakesTheNameAfterTheLastSlashOfEitherKind)
{
    const QString file = dir.filePath(u"picked.txt"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("content");
    out.close();
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    test::waitForFinished(service.attachPaths({QString(), QString()}));
    EXPECT_FALSE(service.editorContext()->isPersisted);
    test::waitForFinished(service.attachPaths({QString(), file}));
    const auto stored = attachments.listAttachments(activeId());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].originalFilename, u"picked.txt"_s);
    EXPECT_EQ(stored[0].sourceType, u"drag_drop"_s);
}

// Every file under the attachments folder, as stored paths.
QStringList storedFilesUnder(const AppStorageLayout& layout)
{
    // Walks the attachments folder recursively, hidden files included, so that no leftover copy
    // escapes the check. The result is sorted so that comparisons do not depend on the order in
    // which the directory is listed.
    QStringList files;
    QDirIterator it(layout.attachmentsDirectoryPath(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(layout.toStoredRelativePath(it.next()));
    files.sort();
    return files;
}

// The middle source does not exist, so the batch fails there. The failure must name gone.txt. Only
// first.txt keeps a row, third.txt is never stored, and the library holds just the file behind
// that one row.
TEST_F(EditorOperationsTest, ABatchThatFailsPartWayKeepsTheFilesBeforeAndNamesTheFailedOne)
{
    // The "in" folder is created before opening. The QFile closes when the lambda returns, which
    // flushes the content before the import reads it.
    const auto sourceFile = [this](const QString& name) {
        QFile out(dir.filePath(u"in/"_s + name));
        QDir().mkpath(dir.filePath(u"in"_s));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(name.toUtf8());
        return out.fileName();
    };
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QList<AttachmentImportSource> batch{
        {.fileName = u"first.txt"_s, .sourcePath = sourceFile(u"first.txt"_s)},
        {.fileName = u"gone.txt"_s, .sourcePath = dir.filePath(u"in/gone.txt"_s)},
        {.fileName = u"third.txt"_s, .sourcePath = sourceFile(u"third.txt"_s)},
    };
    const std::string failure = test::failureText(service.attachSources(batch));
    EXPECT_NE(failure.find("gone.txt"), std::string::npos) << failure;
    const auto rows = attachments.listAttachments(activeId());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].originalFilename, u"first.txt"_s);
    // Exactly the kept row's file is in the library: no copy without a row.
    EXPECT_EQ(storedFilesUnder(layout), QStringList{rows[0].storagePath});
    EXPECT_EQ(service.attachmentCount(), 1);
}

// A library with its attachments folder, and the queue's store over it.
class AttachmentImportQueueTest : public ::testing::Test
{
protected:
    // Creates the attachments folder up front so that storedFilesUnder has a folder to walk even
    // before any copy is made.
    AttachmentImportQueueTest()
        : layout(root.filePath(u"library"_s))
        , storage(ids, layout)
    {
        QDir().mkpath(layout.attachmentsDirectoryPath());
    }

    // Writes the file's own name, then the requested number of 1 MiB blocks (1 << 20 = 1,048,576
    // bytes). The 64 used below makes a copy long enough to be interrupted partway.
    QString sourceFile(const QString& name, int mebibytes = 0)
    {
        QFile out(outside.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(name.toUtf8());
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < mebibytes; ++i)
            out.write(block);
        return out.fileName();
    }

    // Declaration order is the initialization order: root must come before layout, which is built
    // from root's path, and ids and layout before storage, which is constructed over them.
    test::TempDir root;
    test::TempDir outside;
    IdGenerator ids;
    AppStorageLayout layout;
    AttachmentStorageService storage;
};

// Destroying the queue while it copies must remove any file already copied, run no commit callback
// and cancel the returned future.
TEST_F(AttachmentImportQueueTest, GoingAwayMidCopyLeavesNoFileBehind)
{
    auto queue = std::make_unique<AttachmentImportQueue>(storage, AppLogger::instance());
    int commits = 0;
    const QFuture<void> imported = queue->import(
        {{.fileName = u"big.bin"_s, .sourcePath = sourceFile(u"big.bin"_s, 64)},
         {.fileName = u"next.txt"_s, .sourcePath = sourceFile(u"next.txt"_s)}},
        [&](const AttachmentImportSource&, const StoredAttachmentFile&) { ++commits; });
    // Without running the event loop, so no row is written: wait until the copy has begun
    // (or even ended), as when the window closes during it.
    QDeadlineTimer guard(std::chrono::seconds(30));
    // Polls every millisecond, for at most 30 seconds, until the first copy shows up in the
    // library.
    while (storedFilesUnder(layout).isEmpty() && !guard.hasExpired())
        QThread::msleep(1);
    ASSERT_FALSE(storedFilesUnder(layout).isEmpty());
    // Destroys the queue with the copy in progress or finished but not committed.
    queue.reset();
    EXPECT_EQ(storedFilesUnder(layout), QStringList());
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(imported.isCanceled());
}

// The commit callback throws for b.txt, standing for a failed row insert. The failure text names
// b.txt, only a.txt is committed, and the library afterwards holds exactly a.txt's file. This
// shows that b.txt's copy was removed and that c.txt was not kept.
TEST_F(AttachmentImportQueueTest, ACopyWhoseRowCannotBeWrittenIsDeletedAgain)
{
    AttachmentImportQueue queue(storage, AppLogger::instance());
    QStringList committed;
    const QFuture<void> imported =
        queue.import({{.fileName = u"a.txt"_s, .sourcePath = sourceFile(u"a.txt"_s)},
                      {.fileName = u"b.txt"_s, .sourcePath = sourceFile(u"b.txt"_s)},
                      {.fileName = u"c.txt"_s, .sourcePath = sourceFile(u"c.txt"_s)}},
                     [&](const AttachmentImportSource& source, const StoredAttachmentFile& stored) {
                         if (source.fileName == u"b.txt"_s)
                             throw std::runtime_error("FOREIGN KEY constraint failed");
                         committed.append(stored.storagePath);
                     });
    EXPECT_EQ(test::failureText(imported), "Could not attach b.txt.");
    ASSERT_EQ(committed.size(), 1);
    EXPECT_EQ(storedFilesUnder(layout), committed);
}

// Starting orders are d1 = 10, d2 = 20 and d3 = 30. Moving the first prompt up or the last down
// changes nothing, so d1 stays at 10. Moving d1 down swaps it with d2 and renumbers the whole task
// from 1: d2 = 1, d1 = 2, d3 = 3.
TEST_F(EditorOperationsTest, ReorderingRenumbersFromOneAndStopsAtTheEnds)
{
    for (const QString& id : {u"d1"_s, u"d2"_s, u"d3"_s}) {
        DialogsCompanion extra;
        extra.sortOrder = 10;
        addDialog(id, u"c1"_s, extra);
    }
    // DialogsCompanion{.sortOrder = 20} sets only the sort order; the filter picks the row by its
    // id.
    DialogsTable::update(db(), DialogsCompanion{.sortOrder = 20}, u"id = 'd2'"_s);
    DialogsTable::update(db(), DialogsCompanion{.sortOrder = 30}, u"id = 'd3'"_s);
    auto& service = makeEditor();
    service.moveDialogUp(u"d1"_s);
    service.moveDialogDown(u"d3"_s);
    EXPECT_EQ(dialog(u"d1"_s)->sortOrder, 10);
    service.moveDialogDown(u"d1"_s);
    EXPECT_EQ(dialog(u"d2"_s)->sortOrder, 1);
    EXPECT_EQ(dialog(u"d1"_s)->sortOrder, 2);
    EXPECT_EQ(dialog(u"d3"_s)->sortOrder, 3);
}

// Describes one delete case: arrange seeds the outbox and metadata for prompt "d", and
// purgedAtOnce says whether deleting it removes the row and its entries at once, or hides it
// behind a queued delete.
struct HardDeleteCase
{
    const char* name;
    std::function<void(EditorOperationsTest&)> arrange;
    bool purgedAtOnce;
};

// Only a prompt with no attempted create and no server version goes at once. An attempted create,
// or a known server version, keeps a hidden row with a delete entry queued.
TEST_F(EditorOperationsTest, APromptIsPurgedAtOnceOnlyWhenTheServerNeverSawIt)
{
    const std::vector<HardDeleteCase> cases{
        {"no metadata, no entry", [](EditorOperationsTest&) {}, true},
        {"one unattempted queued create",
         [](EditorOperationsTest& t) {
             t.addMeta(SyncEntityType::dialog, u"d"_s, std::nullopt);
             t.addOutboxEntry(SyncEntityType::dialog, u"d"_s, PendingMutationOperation::create,
                              PendingMutationStatus::queued);
         },
         true},
        {"the create was attempted once",
         [](EditorOperationsTest& t) {
             t.addMeta(SyncEntityType::dialog, u"d"_s, std::nullopt);
             t.addOutboxEntry(SyncEntityType::dialog, u"d"_s, PendingMutationOperation::create,
                              PendingMutationStatus::retryScheduled, 1);
         },
         false},
        {"only updates failed for a missing base version",
         [](EditorOperationsTest& t) {
             t.addMeta(SyncEntityType::dialog, u"d"_s, std::nullopt);
             t.addOutboxEntry(SyncEntityType::dialog, u"d"_s, PendingMutationOperation::update,
                              PendingMutationStatus::failed, 0, u"missing_base_row_version"_s);
         },
         true},
        {"the server knows it",
         [](EditorOperationsTest& t) { t.addMeta(SyncEntityType::dialog, u"d"_s, 4); }, false},
        // The rule sends it to the server, but the recorder drops a delete of an entity the
        // server never saw: it goes at once rather than staying for ever.
        {"metadata without a server version and no entry",
         [](EditorOperationsTest& t) { t.addMeta(SyncEntityType::dialog, u"d"_s, std::nullopt); },
         true},
    };
    auto& service = makeEditor();
    for (const HardDeleteCase& c : cases) {
        // The same service and database serve every case, so the outbox and metadata are emptied
        // before each one. Each statement names the table it deletes from.
        db().execute(u"DELETE FROM pending_mutations"_s,
                     {sql::deletedFrom(PendingMutationsTable::tableId)});
        db().execute(u"DELETE FROM entity_sync_meta"_s,
                     {sql::deletedFrom(EntitySyncMetasTable::tableId)});
        // Re-creates prompt "d" for this case; the previous case either purged it or removed it
        // below.
        addDialog(u"d"_s, u"c1"_s);
        c.arrange(*this);
        service.deleteDialog(u"d"_s);
        if (c.purgedAtOnce) {
            EXPECT_FALSE(dialog(u"d"_s)) << c.name;
            EXPECT_TRUE(entriesOf(SyncEntityType::dialog, u"d"_s).empty()) << c.name;
        } else {
            // A prompt awaiting the server's delete keeps its row but must no longer be listed
            // among the task's visible prompts.
            EXPECT_TRUE(dialog(u"d"_s)) << c.name;
            const auto entries = entriesOf(SyncEntityType::dialog, u"d"_s);
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
                return entry.operation == PendingMutationOperation::deleteEntity;
            })) << c.name;
            EXPECT_TRUE(dialogs.listVisibleDialogsForConversation(u"c1"_s).empty()) << c.name;
            // Removes the hidden row directly so that the next case's addDialog can insert "d"
            // again.
            DialogsTable::deleteWhere(db(), u"id = 'd'"_s);
        }
    }
}

// A task created offline, together with its prompt, is purged without any outbox entry. Task c1,
// with a server version of 2 and a pushed prompt, keeps its row and gets a queued delete instead.
TEST_F(EditorOperationsTest, AnOfflineTaskIsPurgedWithItsPromptsButNotOnceOnePromptWasPushed)
{
    auto& service = makeEditor();
    const QString offline = service.createConversationWithoutSelection(3);
    addDialog(u"d1"_s, offline);
    service.deleteConversation(offline);
    EXPECT_FALSE(conversations.getById(offline));
    EXPECT_FALSE(dialog(u"d1"_s));
    EXPECT_TRUE(entriesOf(SyncEntityType::conversation, offline).empty());

    addServerKnownDialog(u"d2"_s, u"c1"_s, u"pushed"_s);
    EntitySyncMetasCompanion meta =
        EntitySyncMetasCompanion::insert(SyncEntityType::conversation, u"c1"_s, 1);
    meta.lastKnownServerRowVersion = std::optional<qint64>(2);
    EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
    service.deleteConversation(u"c1"_s);
    ASSERT_TRUE(conversations.getById(u"c1"_s));
    EXPECT_EQ(entriesOf(SyncEntityType::conversation, u"c1"_s).back().operation,
              PendingMutationOperation::deleteEntity);
}

// A purged offline task still owes the server the deletes of prompts the server holds. "known"
// gets one queued delete, based on version 7, the version these tests expect from
// addServerKnownDialog, while "local" leaves no entry at all.
TEST_F(EditorOperationsTest, DeletingATaskTheServerNeverSawStillDeletesThePromptsItKnows)
{
    auto& service = makeEditor();
    const QString offline = service.createConversationWithoutSelection(3); // create not pushed
    addServerKnownDialog(u"known"_s, offline, u"moved here from a synced task"_s);
    addDialog(u"local"_s, offline);

    service.deleteConversation(offline);
    EXPECT_FALSE(conversations.getById(offline));
    EXPECT_FALSE(dialog(u"known"_s));
    EXPECT_FALSE(dialog(u"local"_s));
    EXPECT_TRUE(entriesOf(SyncEntityType::conversation, offline).empty());
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, u"local"_s).empty());
    const auto entries = entriesOf(SyncEntityType::dialog, u"known"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::deleteEntity);
    EXPECT_EQ(entries[0].status, PendingMutationStatus::queued);
    EXPECT_EQ(entries[0].baseRowVersion, 7);
}

// Deleting the selected task, with unsaved typing, moves the selection to the latest remaining
// task, c2. Deleting the last task clears the selection and editor, emits one changed signal and
// leaves no prompts.
TEST_F(EditorOperationsTest, DeletingTheSelectedTaskSelectsTheLatestRemainingOrNothing)
{
    addTask(u"c2"_s, u"p1"_s);
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    type(u"dropped"_s);
    service.deleteConversation(u"c1"_s);
    EXPECT_EQ(service.selectedConversationId(), u"c2"_s);

    QSignalSpy notified(&service, &ConversationEditorService::changed);
    service.deleteConversation(u"c2"_s);
    EXPECT_EQ(service.selectedConversationId(), std::nullopt);
    EXPECT_FALSE(service.editorContext());
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(count(u"dialogs"_s), 0);
}

// The 400 ms advance stores the typed draft, so a stored prompt is deleted. The editor then opens
// d0, the latest open prompt. Deleting d0 as well leaves an unstored empty draft.
TEST_F(EditorOperationsTest, DeletingTheActivePromptOpensTheLatestOpenPromptOrANewDraft)
{
    DialogsCompanion open;
    open.draftText = u"other"_s;
    addDialog(u"d0"_s, u"c1"_s, open);
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    service.startNewDialogInSelectedConversation();
    type(u"new"_s);
    clock.advance(400);
    const QString created = activeId();
    service.deleteDialog(created);
    EXPECT_EQ(activeId(), u"d0"_s);
    EXPECT_EQ(service.composer().text(), u"other"_s);
    service.deleteDialog(u"d0"_s);
    EXPECT_FALSE(service.editorContext()->isPersisted);
    EXPECT_EQ(service.composer().text(), QString());
}

// The typed " this" is saved into d1 before the project goes, giving "keep this". The selection is
// cleared and the project's delete is queued. The default project and an unknown id are both
// refused.
TEST_F(EditorOperationsTest, DeletingTheProjectOfTheSelectedTaskSavesTheComposerFirst)
{
    addProject(u"p2"_s);
    addTask(u"c2"_s, u"p2"_s);
    addServerKnownDialog(u"d1"_s, u"c2"_s, u"keep"_s);
    EntitySyncMetasCompanion meta =
        EntitySyncMetasCompanion::insert(SyncEntityType::project, u"p2"_s, 1);
    meta.lastKnownServerRowVersion = std::optional<qint64>(3);
    EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
    auto& service = makeEditor();
    service.selectConversation(u"c2"_s);
    type(u" this"_s);
    const auto result = service.deleteProject(u"p2"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->project.id, u"p2"_s);
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"keep this"_s);
    EXPECT_FALSE(service.selectedConversationId());
    EXPECT_EQ(entriesOf(SyncEntityType::project, u"p2"_s).back().operation,
              PendingMutationOperation::deleteEntity);

    EXPECT_FALSE(service.deleteProject(defaultProjectRowId()));
    EXPECT_FALSE(service.deleteProject(u"missing"_s));
}

// Task c1 (server version 5), with pushed prompt d1, is moved into an offline project, and an
// offline task holding the known prompt d2 is created there. Deleting the project purges all the
// rows locally. Deletes are queued only for what the server holds outside the unknown parents: c1,
// and d2, whose task the server lacks.
TEST_F(EditorOperationsTest, DeletingAProjectTheServerNeverSawStillDeletesWhatItKnowsThere)
{
    auto& service = makeEditor();
    const QString offline = projects.createProject(u"Offline"_s); // its create is not pushed yet
    addMeta(SyncEntityType::conversation, u"c1"_s, 5);
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"pushed"_s);
    service.moveConversationToProject(u"c1"_s, offline);
    service.setProjectFilter(offline);
    const QString local = service.createConversationWithoutSelection(3);
    addServerKnownDialog(u"d2"_s, local, u"known below a task the server lacks"_s);

    ASSERT_TRUE(service.deleteProject(offline));
    EXPECT_FALSE(projects.getById(offline));
    EXPECT_FALSE(conversations.getById(u"c1"_s));
    EXPECT_FALSE(conversations.getById(local));
    EXPECT_FALSE(dialog(u"d1"_s));
    EXPECT_FALSE(dialog(u"d2"_s));
    EXPECT_TRUE(entriesOf(SyncEntityType::project, offline).empty());
    EXPECT_TRUE(entriesOf(SyncEntityType::conversation, local).empty());
    // d1 gets no delete of its own, because the server removes it along with c1.
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, u"d1"_s).empty()); // goes with its task

    struct Expected
    {
        SyncEntityType type;
        QString id;
        qint64 baseRowVersion;
    };
    // Each queued delete must carry the entity's last known server version as its base: 5 for c1
    // and 7 for d2.
    for (const Expected& e : {Expected{SyncEntityType::conversation, u"c1"_s, 5},
                              Expected{SyncEntityType::dialog, u"d2"_s, 7}}) {
        SCOPED_TRACE(e.id.toStdString());
        const auto entries = entriesOf(e.type, e.id);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].operation, PendingMutationOperation::deleteEntity);
        EXPECT_EQ(entries[0].status, PendingMutationStatus::queued);
        EXPECT_EQ(entries[0].baseRowVersion, e.baseRowVersion);
    }
}

// The push sent the task's create and its answer was lost: the server may hold the task, so
// deleting the project it was moved into here must delete it there too, once the create is
// settled.
TEST_F(EditorOperationsTest, DeletingAProjectDeletesATaskWhoseCreateWentOutUnanswered)
{
    // Claiming ready entries marks the task's create as sent. The project stays offline.
    auto& service = makeEditor();
    const QString task = service.createConversationWithoutSelection(3);
    const std::vector<PendingMutation> sent =
        outbox.claimReadyForProcessing(clock.nowMs(), false, clock.nowMs() - 120'000);
    ASSERT_EQ(sent.size(), 1u);
    const QString offline = projects.createProject(u"Offline"_s); // its create is not pushed yet
    service.moveConversationToProject(task, offline);

    // The task row is purged, but a delete is appended behind the claimed create. It stays
    // blocked, depending on that create's id, until the create is settled.
    ASSERT_TRUE(service.deleteProject(offline));
    EXPECT_FALSE(conversations.getById(task));
    const std::vector<PendingMutation> entries = entriesOf(SyncEntityType::conversation, task);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].clientMutationId, sent[0].clientMutationId);
    EXPECT_EQ(entries[1].operation, PendingMutationOperation::deleteEntity);
    EXPECT_EQ(entries[1].status, PendingMutationStatus::blocked);
    EXPECT_EQ(entries[1].dependencyMutationId, sent[0].clientMutationId);
}

// The project's delete reaches only what the server holds in it, and its acknowledgement would
// discard the deletes of every task here in it: a task whose move into it went out unanswered
// leaves it and is deleted on its own, while a task the server holds in it goes with it.
TEST_F(EditorOperationsTest, DeletingAProjectDeletesATaskWhoseMoveIntoItWentOutUnansweredOnItsOwn)
{
    // Here p2 has server version 3, with c2 in it (version 4) and c1 (version 5) moved into it.
    // The move is claimed, so it counts as sent and unanswered.
    addProject(u"p2"_s);
    addMeta(SyncEntityType::project, u"p2"_s, 3);
    addTask(u"c2"_s, u"p2"_s);
    addMeta(SyncEntityType::conversation, u"c2"_s, 4);
    addMeta(SyncEntityType::conversation, u"c1"_s, 5);
    auto& service = makeEditor();
    service.moveConversationToProject(u"c1"_s, u"p2"_s);
    const std::vector<PendingMutation> sent =
        outbox.claimReadyForProcessing(clock.nowMs(), false, clock.nowMs() - 120'000);
    ASSERT_EQ(sent.size(), 1u);

    // Task c1 falls back to the default project, is marked pending delete, and gets a delete that
    // depends on the sent move. Task c2 keeps its row in p2 and has no entry of its own, since the
    // project's delete covers it.
    ASSERT_TRUE(service.deleteProject(u"p2"_s));

    EXPECT_EQ(conversations.getById(u"c1"_s)->projectId, defaultProjectRowId());
    EXPECT_TRUE(syncMeta.getByEntity(SyncEntityType::conversation, u"c1"_s)->pendingDelete);
    const std::vector<PendingMutation> entries = entriesOf(SyncEntityType::conversation, u"c1"_s);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].clientMutationId, sent[0].clientMutationId);
    EXPECT_EQ(entries[1].operation, PendingMutationOperation::deleteEntity);
    EXPECT_EQ(entries[1].dependencyMutationId, sent[0].clientMutationId);
    EXPECT_EQ(conversations.getById(u"c2"_s)->projectId, u"p2"_s);
    EXPECT_TRUE(entriesOf(SyncEntityType::conversation, u"c2"_s).empty());
}

// Names are trimmed and their inner spaces collapsed before comparing and storing. A name equal to
// the current one after collapsing, or one that is blank, is refused, and the result of a rename
// carries the previous name.
TEST_F(EditorOperationsTest, RenameProjectStoresTheCollapsedFormAndRefusesSameNames)
{
    addProject(u"p2"_s, u"Side work"_s);
    auto& service = makeEditor();
    EXPECT_FALSE(service.renameProject(u"p2"_s, u"  Side   work "_s));
    const auto renamed = service.renameProject(u"p2"_s, u" New   name "_s);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->previousName, u"Side work"_s);
    EXPECT_EQ(renamed->name, u"New name"_s);
    EXPECT_EQ(projects.getById(u"p2"_s)->name, u"New name"_s);
    EXPECT_FALSE(service.renameProject(u"p2"_s, u"   "_s));
}

// On an unpinned task, togglePinned leaves it unpinned, since that path only unpins.
// togglePinnedForConversation pins it, and togglePinned then unpins it.
TEST_F(EditorOperationsTest, PinningTogglesThePackAndTheUnpinButtonNeverPins)
{
    auto& service = makeEditor();
    service.togglePinned(u"c1"_s);
    EXPECT_FALSE(conversations.getById(u"c1"_s)->pinned);
    service.togglePinnedForConversation(u"c1"_s);
    EXPECT_TRUE(conversations.getById(u"c1"_s)->pinned);
    service.togglePinned(u"c1"_s);
    EXPECT_FALSE(conversations.getById(u"c1"_s)->pinned);
}

// When asked to keep the selection, the move leaves the composer text in place. A plain move of
// the selected task clears the selection but first saves the typed text into the prompt.
TEST_F(EditorOperationsTest, MovingTheSelectedTaskClearsTheSelectionUnlessAskedToKeepIt)
{
    addProject(u"p2"_s);
    addTask(u"c2"_s, u"p1"_s);
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    type(u"kept"_s);
    service.moveConversationToProject(u"c1"_s, u"p2"_s, true);
    EXPECT_EQ(service.composer().text(), u"kept"_s);
    EXPECT_EQ(conversations.getById(u"c1"_s)->projectId, u"p2"_s);

    service.selectConversation(u"c2"_s);
    type(u"saved"_s);
    const QString id = activeId();
    service.moveConversationToProject(u"c2"_s, u"p2"_s);
    EXPECT_FALSE(service.selectedConversationId());
    EXPECT_EQ(dialog(id)->draftText, u"saved"_s);
}

// The new task takes the project filter as its project and the priority passed in, and it is
// selected with a draft seeded from the initial snippet, placed after two line breaks.
TEST_F(EditorOperationsTest, CreatingATaskSelectsItWithASeededDraftInTheFilteredProject)
{
    addProject(u"p2"_s);
    snippets.saveSnippet(u"seed"_s, std::nullopt, true, 1, u"s"_s);
    auto& service = makeEditor();
    service.setProjectFilter(u"p2"_s);
    service.createConversation(5);
    ASSERT_TRUE(service.selectedConversationId());
    const Conversation created = *conversations.getById(*service.selectedConversationId());
    EXPECT_EQ(created.projectId, u"p2"_s);
    EXPECT_EQ(created.priority, 5);
    EXPECT_EQ(service.composer().text(), u"\n\nseed"_s);
}

// The watched value becomes true once an initial snippet exists. A second initial snippet, and a
// snippet that is not initial, leave the boolean unchanged, so resultChanged fires only once.
TEST_F(EditorOperationsTest, WhetherSnippetsSeedNewPromptsIsWatchedAndPassedOnlyWhenItChanges)
{
    auto& service = makeEditor();
    const auto watched = service.watchHasInitialSnippets();
    QSignalSpy emitted(watched.get(), &sql::WatchedQueryBase::resultChanged);
    EXPECT_EQ(watched->value(), false);
    snippets.saveSnippet(u"one"_s, std::nullopt, true, 1, u"a"_s);
    settle();
    EXPECT_EQ(watched->value(), true);
    snippets.saveSnippet(u"two"_s, std::nullopt, true, 2, u"b"_s);
    snippets.saveSnippet(u"not seeded"_s, std::nullopt, false, std::nullopt, u"c"_s);
    settle();
    EXPECT_EQ(emitted.count(), 1);
}

// A filter naming a project that does not exist is dropped during initialize, and the latest task
// is selected. A second initialize adds no signals, so the count stays at the four listed.
TEST_F(EditorOperationsTest, InitializeSelectsTheLatestTaskOfAnExistingFilter)
{
    addProject(u"p2"_s);
    addTask(u"c2"_s, u"p2"_s);
    auto& service = makeEditor();
    QSignalSpy notified(&service, &ConversationEditorService::changed);
    service.setProjectFilter(u"gone"_s);
    service.initialize();
    EXPECT_TRUE(service.isInitialized());
    EXPECT_FALSE(service.projectFilterId());
    EXPECT_TRUE(service.selectedConversationId());
    service.initialize();
    EXPECT_EQ(notified.count(), 4); // filter, start, selection, end
}

// --- a task selected while prompts are held back (a screen before its first frame) -------------

// The statements that read a prompt's stored text.
qsizetype promptTextReadsIn(const QStringList& statements)
{
    // Matches SELECT statements that mention the draft_text column. The lookahead excludes
    // statements that begin with "draft_text = ?", a comparison rather than a read of the text.
    // The pattern is static, so it is compiled only once.
    static const QRegularExpression textRead(uR"(^SELECT (?!draft_text = \?).*\bdraft_text\b)"_s);
    return statements.filter(textRead).size();
}

// While opening is held, selecting a task reads no prompt text and opens no editor. A flush and a
// checkpoint delay then leave the stored text untouched. openHeldPrompt later reads the text once,
// opens d1, emits one signal, and typing is saved as usual.
TEST_F(EditorOperationsTest, ATaskSelectedWhilePromptsAreHeldReadsNoPromptUntilItOpens)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    auto& service = makeEditor();
    test::StatementLog statements(db());

    service.setHoldsPromptOpening(true);
    service.selectConversation(u"c1"_s);
    service.setHoldsPromptOpening(false);
    EXPECT_EQ(promptTextReadsIn(statements.take()), 0);
    EXPECT_EQ(service.selectedConversationId(), u"c1"_s);
    EXPECT_FALSE(service.editorContext());
    EXPECT_TRUE(service.hasHeldPrompt());
    // Nothing open, nothing saved: a flush meanwhile leaves the stored prompt alone.
    service.flush();
    clock.advance(ConversationEditorService::checkpointDelayMs);
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text"_s);

    // take returns the statements logged so far, which are discarded here, so only
    // openHeldPrompt's statements are counted next.
    statements.take();
    QSignalSpy notified(&service, &ConversationEditorService::changed);
    service.openHeldPrompt();
    EXPECT_EQ(promptTextReadsIn(statements.take()), 1);
    EXPECT_EQ(activeId(), u"d1"_s);
    EXPECT_EQ(service.composer().text(), u"stored text"_s);
    EXPECT_FALSE(service.hasHeldPrompt());
    EXPECT_EQ(notified.count(), 1);
    type(u"!"_s);
    clock.advance(400);
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text!"_s);
}

struct HeldPromptCase
{
    const char* name;
    // The prompt asked for with the task (none: the task's latest open prompt).
    std::optional<QString> askedPrompt;
    // What happens between the held selection and its opening.
    std::function<void(ConversationEditorService&)> meanwhile;
    // The task expected to be selected in the end; none means no selection.
    std::optional<QString> expectedTask;
    // The prompt open in the end (none: no prompt; empty: a new draft).
    std::optional<QString> expectedPrompt;
};

// Combines the editor fixture with a parameter, so that each HeldPromptCase runs against a fresh
// editor and database.
class HeldPromptTest : public EditorOperationsTest,
                       public testing::WithParamInterface<HeldPromptCase>
{};

// Sets up two stored prompts in c1 and one in c2. d2's updated_at is rewritten so that, when no
// prompt is asked for, d2 is expected as c1's latest open prompt.
TEST_P(HeldPromptTest, OpensWhatWasHeldOnlyWhileNothingElseWasChosen)
{
    const HeldPromptCase& c = GetParam();
    addTask(u"c2"_s, u"p1"_s);
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"first"_s);
    addServerKnownDialog(u"d2"_s, u"c1"_s, u"second"_s);
    addServerKnownDialog(u"d3"_s, u"c2"_s, u"other task"_s);
    db().execute(u"UPDATE dialogs SET updated_at = 9 WHERE id = 'd2'"_s,
                 {sql::updatedIn(DialogsTable::tableId)});
    auto& service = makeEditor();
    service.setHoldsPromptOpening(true);
    service.selectConversation(u"c1"_s, c.askedPrompt);
    service.setHoldsPromptOpening(false);

    if (c.meanwhile)
        c.meanwhile(service);
    service.openHeldPrompt();

    EXPECT_EQ(service.selectedConversationId(), c.expectedTask);
    if (!c.expectedPrompt) {
        EXPECT_FALSE(service.editorContext());
        return;
    }
    ASSERT_TRUE(service.editorContext());
    if (c.expectedPrompt->isEmpty())
        EXPECT_FALSE(service.editorContext()->isPersisted);
    else
        EXPECT_EQ(activeId(), *c.expectedPrompt);
    // Only once: a second call opens nothing again.
    type(u"+"_s);
    service.openHeldPrompt();
    EXPECT_TRUE(service.composer().text().endsWith(u'+'));
}

// The name generator uses each case's name as the test suffix, so the names must stay valid
// identifiers made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldPromptTest,
    testing::Values(HeldPromptCase{"TheLatestOpenPrompt", std::nullopt, {}, u"c1"_s, u"d2"_s},
                    HeldPromptCase{"ThePromptAskedFor", u"d1"_s, {}, u"c1"_s, u"d1"_s},
                    HeldPromptCase{"AnotherTaskSelectedSinceStays", std::nullopt,
                                   [](ConversationEditorService& editor) {
                                       editor.selectConversation(u"c2"_s);
                                   },
                                   u"c2"_s, u"d3"_s},
                    HeldPromptCase{"APromptOpenedSinceStays", std::nullopt,
                                   [](ConversationEditorService& editor) {
                                       editor.openDialogForEditing(u"d1"_s);
                                   },
                                   u"c1"_s, u"d1"_s},
                    HeldPromptCase{"ANewPromptStartedSinceStays", std::nullopt,
                                   [](ConversationEditorService& editor) {
                                       editor.startNewDialogInSelectedConversation();
                                   },
                                   u"c1"_s, u""_s},
                    HeldPromptCase{"ASelectionResetSinceOpensNothing", std::nullopt,
                                   [](ConversationEditorService& editor) {
                                       // Resetting the view clears the selection, so the held
                                       // prompt has no task to open into and nothing opens.
                                       editor.resetSelectedConversationView();
                                   },
                                   std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<HeldPromptCase>& held) { return held.param.name; });

} // namespace
} // namespace vellora
