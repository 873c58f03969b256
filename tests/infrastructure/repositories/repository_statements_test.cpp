// Every public operation of every repository, called once against a fresh library, so that SQL
// that does not prepare (a misspelt column, a parameter left unbound) fails here rather than in
// a user's hands. What the operations do is tested beside each repository.

#include "core/utils/regex_text_search.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conflict_fork_job_repository.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/conversation_summary_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_content_repository.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/repositories/tag_repository.h"

#include "repository_test_support.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One operation, named for the failure message.
struct Call
{
    // Printed ahead of the exception text, so a failure message names the repository call that
    // threw.
    const char* operation;
    // The call runs only for its side effect on the library; any std::exception it throws is
    // counted as that operation's failure.
    std::function<void()> run;
};

// Each TEST_F below covers one repository and builds it fresh, so the SQL it prepares is checked
// against the schema of a newly created library.
class RepositoryStatementsTest : public test::RepositoryTest
{
protected:
    // Runs for every test before any call, so the operations below act on the rows
    // insertPromptChain() inserts and not on an empty library.
    RepositoryStatementsTest() { insertPromptChain(); }

    // Builds a new StoreContext from the fixture's database and clock on each call; the sync-side
    // repositories below take this instead of the database itself.
    StoreContext context() { return StoreContext(*database, clock); }

    // The methods named ...InCurrentTransaction need an open transaction (the project test shows
    // one throwing without it), so every call to them here goes through this wrapper.
    void inTransaction(const std::function<void()>& body) { db().transaction(body); }

    // Calls run in the listed order against one library, so later calls see what earlier ones
    // wrote, such as an id returned by a save or a row claimed from the outbox.
    static void callEach(const std::vector<Call>& calls)
    {
        for (const Call& call : calls) {
            // Catching each exception turns it into a non-fatal failure, so one statement that
            // does not prepare does not stop the rest of the list from being checked; an exception
            // not derived from std::exception is not caught and ends the test.
            try {
                call.run();
            } catch (const std::exception& error) {
                ADD_FAILURE() << call.operation << ": " << error.what();
            }
        }
    }

    // A worker query answers later; its first answer or failure is what counts.
    template<typename Query>
    static void awaitFirstRun(const Query& query)
    {
        // Both spies are attached before any events are processed, so an answer or failure that
        // arrives while the loop below runs is recorded either way.
        QSignalSpy answered(query.get(), &sql::WorkerWatchedQueryBase::resultChanged);
        QSignalSpy failed(query.get(), &sql::WorkerWatchedQueryBase::failed);
        // The deadline only guards against a hung test.
        QDeadlineTimer guard(std::chrono::seconds(30));
        // Pumps the event loop in slices of up to 10 ms until one of the signals has fired or 30
        // seconds have passed.
        while (answered.isEmpty() && failed.isEmpty() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Failure is checked before success, so a query that emitted both is reported as failed;
        // the first argument of the first failure becomes the message.
        if (!failed.isEmpty())
            throw std::runtime_error(failed.front().front().toString().toStdString());
        // Reached only when the guard expired with neither signal seen.
        if (answered.isEmpty())
            throw std::runtime_error("no answer");
    }

    // A watched query runs when it is made; a failure is reported, not thrown.
    template<typename Query>
    static void requireFirstRun(const Query& query)
    {
        // The run made at construction has already happened before this spy exists, so refresh()
        // runs the query again while the spy listens; a failure during it is caught here instead
        // of being lost.
        QSignalSpy failed(query.get(), &sql::WatchedQueryBase::failed);
        query->refresh();
        if (!failed.isEmpty())
            throw std::runtime_error(failed.front().front().toString().toStdString());
    }
};

TEST_F(RepositoryStatementsTest, ConversationRepository)
{
    ConversationRepository tasks(*database, idGenerator, clock);
    const QString c1 = u"c1"_s;
    // createConversation adds a row with a new id while every other call targets the seeded c1, so
    // the creation does not change which row the rest of the list acts on.
    callEach({
        {"getById",
         [&] {
             tasks.getById(c1);
         }},
        {"watchById",
         [&] {
             // A query that runs when it is made goes through requireFirstRun, while the worker
             // queries below must be awaited with awaitFirstRun; choosing the wrong helper would
             // check nothing or wait until the guard expires.
             requireFirstRun(tasks.watchById(c1));
         }},
        {"latestConversation",
         [&] {
             tasks.latestConversation(u"p1"_s);
         }},
        {"writeDerivedStatus",
         [&] {
             // Only whether the UPDATE prepares and binds is checked; the values written are not
             // read back.
             tasks.writeDerivedStatus(c1, u"done"_s, 3, 3);
         }},
        {"listConversationIdsForProject",
         [&] {
             tasks.listConversationIdsForProject(u"p1"_s);
         }},
        {"createConversation",
         [&] {
             tasks.createConversation(u"p1"_s, 1);
         }},
        {"renameConversation",
         [&] {
             tasks.renameConversation(c1, u"Title"_s);
         }},
        {"setTaskNotes",
         [&] {
             tasks.setTaskNotes(c1, u"notes"_s);
         }},
        {"setPriority",
         [&] {
             tasks.setPriority(c1, 2);
         }},
        {"moveToProject",
         [&] {
             tasks.moveToProject(c1, u"p1"_s);
         }},
        {"togglePinnedForConversation",
         [&] {
             tasks.togglePinnedForConversation(c1);
         }},
        {"setPinned",
         [&] {
             tasks.setPinned(c1);
         }},
        {"touchConversation",
         [&] {
             tasks.touchConversation(c1, true, 5);
         }},
        {"recordActivitySyncMutation",
         [&] {
             tasks.recordActivitySyncMutation(c1, 6);
         }},
        {"watchConversationListOrder",
         [&] {
             awaitFirstRun(tasks.watchConversationListOrder());
         }},
        {"watchConversationSummaries",
         [&] {
             awaitFirstRun(tasks.watchConversationSummaries());
         }},
        {"watchConversationSummaryById",
         [&] {
             requireFirstRun(tasks.watchConversationSummaryById(c1));
         }},
        {"watchConversationSidebarScopeCards",
         [&] {
             awaitFirstRun(tasks.watchConversationSidebarScopeCards());
         }},
    });
}

TEST_F(RepositoryStatementsTest, DialogRepository)
{
    DialogRepository prompts(*database);
    const QString d1 = u"d1"_s;
    // Only draftText is set on the companion, so updateById is given a partial update touching
    // that single column.
    DialogsCompanion edit;
    edit.draftText = u"draft"_s;
    callEach({
        {"getById",
         [&] {
             prompts.getById(d1);
         }},
        {"watchById",
         [&] {
             requireFirstRun(prompts.watchById(d1));
         }},
        {"updateById",
         [&] {
             prompts.updateById(d1, edit);
         }},
        {"upsert",
         [&] {
             // Adds d2 to the seeded conversation; deleteById at the end of the list removes this
             // row, leaving d1 in place for every call before it.
             prompts.upsert(DialogsCompanion::insert(u"d2"_s, u"c1"_s, 2, 2));
         }},
        {"nextSortOrder",
         [&] {
             prompts.nextSortOrder(u"c1"_s);
         }},
        {"draftTextEquals",
         [&] {
             prompts.draftTextEquals(d1, u"text"_s);
         }},
        {"watchWithoutTextsById",
         [&] {
             requireFirstRun(prompts.watchWithoutTextsById(d1));
         }},
        {"latestOpenDialog",
         [&] {
             prompts.latestOpenDialog(u"c1"_s);
         }},
        {"listDialogsForConversation",
         [&] {
             prompts.listDialogsForConversation(u"c1"_s);
         }},
        {"listVisibleDialogsForConversation",
         [&] {
             prompts.listVisibleDialogsForConversation(u"c1"_s);
         }},
        {"watchDialogsForConversation",
         [&] {
             requireFirstRun(prompts.watchDialogsForConversation(u"c1"_s));
         }},
        {"watchStoredDraft",
         [&] {
             // The callback hands the watcher a draft text to use alongside what the library
             // stores; a fixed value is enough to make the query run.
             awaitFirstRun(prompts.watchStoredDraft(d1, [] { return std::optional(u"draft"_s); }));
         }},
        {"watchDialogsForConversationOnWorker",
         [&] {
             awaitFirstRun(prompts.watchDialogsForConversationOnWorker(u"c1"_s));
         }},
        {"watchDialogListItemById",
         [&] {
             requireFirstRun(prompts.watchDialogListItemById(d1));
         }},
        {"watchDialogQuickSearchScope",
         [&] {
             requireFirstRun(prompts.watchDialogQuickSearchScope(u"c1"_s));
         }},
        {"deleteById",
         [&] {
             prompts.deleteById(u"d2"_s);
         }},
    });
}

TEST_F(RepositoryStatementsTest, DialogVersionRepository)
{
    DialogVersionRepository versions(*database);
    callEach({
        {"insert",
         [&] {
             // Runs first, so latestVersion and watchVersions query a dialog that has at least one
             // stored version.
             versions.insert(
                 DialogVersionsCompanion::insert(u"v1"_s, u"d1"_s, 1, u"text"_s, u"manual"_s, 1));
         }},
        {"latestVersion",
         [&] {
             versions.latestVersion(u"d1"_s);
         }},
        {"watchVersions",
         [&] {
             requireFirstRun(versions.watchVersions(u"d1"_s));
         }},
    });
}

TEST_F(RepositoryStatementsTest, ProjectRepository)
{
    ProjectRepository projects(*database, idGenerator, clock);
    callEach({
        {"getById",
         [&] {
             projects.getById(u"p1"_s);
         }},
        {"projectIdOrDefault",
         [&] {
             // A null id exercises the branch that goes straight to the default project.
             projects.projectIdOrDefault(std::nullopt);
         }},
        {"getDefaultProject",
         [&] {
             projects.getDefaultProject();
         }},
        {"listProjects",
         [&] {
             projects.listProjects();
         }},
        {"watchProjects",
         [&] {
             requireFirstRun(projects.watchProjects());
         }},
        {"createProject",
         [&] {
             // Creating a second project gives it a generated id, so p1 stays the target of the
             // rename and delete that follow.
             projects.createProject(u"Home"_s);
         }},
        {"renameProject",
         [&] {
             projects.renameProject(u"p1"_s, u"Office"_s);
         }},
        {"markProjectPendingDeleteInCurrentTransaction",
         [&] {
             // Listed last because it hides p1 from project listings; run earlier, the lookups
             // above would query a project that is pending delete.
             inTransaction(
                 [&] { projects.markProjectPendingDeleteInCurrentTransaction(u"p1"_s, 9); });
         }},
    });
}

TEST_F(RepositoryStatementsTest, AttachmentRepository)
{
    AttachmentRepository attachments(*database);
    callEach({
        {"getById",
         [&] {
             attachments.getById(u"a1"_s);
         }},
        {"listAttachments",
         [&] {
             attachments.listAttachments(u"d1"_s);
         }},
        {"watchAttachments",
         [&] {
             requireFirstRun(attachments.watchAttachments(u"d1"_s));
         }},
        {"countForDialog",
         [&] {
             attachments.countForDialog(u"d1"_s);
         }},
        {"saveAttachment",
         [&] {
             // Adds a new attachment a2 for d1 with a relative file path, so the insert statement
             // binds every column the companion was given.
             attachments.saveAttachment(AttachmentsCompanion::insert(
                 u"a2"_s, u"d1"_s, u"notes.txt"_s, 5, u"attachments/a2/notes.txt"_s, 1, 1));
         }},
    });
}

TEST_F(RepositoryStatementsTest, LibraryContentRepository)
{
    // Constructed as const and over db() directly; every call below only counts rows.
    const LibraryContentRepository content(db());
    callEach({
        {"countUnarchivedProjects",
         [&] {
             content.countUnarchivedProjects();
         }},
        {"countUnarchivedConversations",
         [&] {
             content.countUnarchivedConversations();
         }},
        {"countDialogsOfUnarchivedConversations",
         [&] {
             content.countDialogsOfUnarchivedConversations();
         }},
        {"countUnarchivedSnippets",
         [&] {
             content.countUnarchivedSnippets();
         }},
    });
}

TEST_F(RepositoryStatementsTest, ConversationSummaryRepository)
{
    // Built over db() like the content repository, and const as well, so writeSummary and
    // writePreviewAndActivity are reachable through a const instance.
    const ConversationSummaryRepository summaries(db());
    callEach({
        {"readStoredAndDerived",
         [&] {
             summaries.readStoredAndDerived(u"c1"_s);
         }},
        {"writeSummary",
         [&] {
             // Designated initializers fill only previewText and dialogCount, leaving the other
             // summary fields at their defaults.
             summaries.writeSummary(u"c1"_s, {.previewText = u"text"_s, .dialogCount = 1});
         }},
        {"attachmentNamesPreview",
         [&] {
             summaries.attachmentNamesPreview(u"d1"_s);
         }},
        {"storedPreview",
         [&] {
             summaries.storedPreview(u"c1"_s);
         }},
        {"writePreviewAndActivity",
         [&] {
             summaries.writePreviewAndActivity(u"c1"_s, u"text"_s, 2);
         }},
    });
}

TEST_F(RepositoryStatementsTest, TagRepository)
{
    TagRepository tags(*database, idGenerator, clock);
    callEach({
        {"replaceDialogTags",
         [&] {
             tags.replaceDialogTags(u"d1"_s, {u"one"_s, u"two"_s});
         }},
        {"dialogTagsForDialog",
         [&] {
             tags.dialogTagsForDialog(u"d1"_s);
         }},
        {"tagIdsForDialogIds",
         [&] {
             tags.tagIdsForDialogIds({u"d1"_s});
         }},
        {"pruneOrphanedTags",
         [&] {
             // The overload without arguments and the one taking candidate names build different
             // statements, so each is called once.
             tags.pruneOrphanedTags();
         }},
        {"pruneOrphanedTags (candidates)",
         [&] {
             // A single candidate name is enough to bind the list parameter of this overload.
             tags.pruneOrphanedTags(QStringList{u"t"_s});
         }},
        {"watchActiveTags",
         [&] {
             // Both arguments are only used to bind the query; the test does not read its result.
             requireFirstRun(tags.watchActiveTags(u"p1"_s, u"o"_s));
         }},
    });
}

TEST_F(RepositoryStatementsTest, SearchRepository)
{
    SearchRepository search(*database);
    // Compiled once outside the lambdas so the regex search runs with a literal, case-insensitive
    // pattern.
    const CompiledRegex pattern = CompiledRegex::literal(u"text"_s, Qt::CaseInsensitive);
    callEach({
        {"syncDialogIndex",
         [&] {
             search.syncDialogIndex(u"d1"_s);
         }},
        {"syncSnippetIndex",
         [&] {
             search.syncSnippetIndex(u"s1"_s);
         }},
        {"searchDialogs",
         [&] {
             // Whole-word matching is switched on so the search builds its whole-word variant of
             // the query.
             search.searchDialogs(u"text"_s, {.isWholeWord = true}, QStringList{u"c1"_s}, u"p1"_s);
         }},
        {"searchDialogsByRegex",
         [&] {
             search.searchDialogsByRegex(pattern, QStringList{u"c1"_s}, u"p1"_s);
         }},
        {"searchDialogsByTagIds",
         [&] {
             search.searchDialogsByTagIds({u"t1"_s}, u"p1"_s);
         }},
        {"searchSnippets",
         [&] {
             // Case-sensitive and whole-word options are set together, covering the snippet search
             // with both switches on.
             search.searchSnippets(u"text"_s, {.isCaseSensitive = true, .isWholeWord = true});
         }},
        {"removeConversationDialogsFromIndex",
         [&] {
             search.removeConversationDialogsFromIndex(u"c1"_s);
         }},
    });
}

TEST_F(RepositoryStatementsTest, SnippetRepository)
{
    // SnippetRepository is handed a SearchRepository, which it keeps in step when snippets are
    // saved or deleted.
    SearchRepository search(*database);
    SnippetRepository snippets(*database, idGenerator, clock, search);
    // Captured by reference and filled by saveSnippet; if that call throws, id stays empty and the
    // later calls run with an empty id.
    QString id;
    callEach({
        {"saveSnippet",
         [&] {
             id = snippets.saveSnippet(u"content"_s, std::nullopt, true, 1, u"Title"_s);
         }},
        {"getById",
         [&] {
             snippets.getById(id);
         }},
        {"incrementUsage",
         [&] {
             snippets.incrementUsage(id);
         }},
        {"watchSnippets",
         [&] {
             requireFirstRun(snippets.watchSnippets());
         }},
        {"listSnippetsIncludedInNewPrompts",
         [&] {
             snippets.listSnippetsIncludedInNewPrompts();
         }},
        {"watchSnippetsIncludedInNewPrompts",
         [&] {
             requireFirstRun(snippets.watchSnippetsIncludedInNewPrompts());
         }},
        {"watchHasSnippetsIncludedInNewPrompts",
         [&] {
             requireFirstRun(snippets.watchHasSnippetsIncludedInNewPrompts());
         }},
        {"deleteSnippet",
         [&] {
             // Last in the list, so every call before it sees the saved snippet.
             snippets.deleteSnippet(id);
         }},
    });
}

TEST_F(RepositoryStatementsTest, PendingMutationRepository)
{
    // The later calls work on mutation m1, which the first call enqueues, so the order of this
    // list matters.
    PendingMutationRepository outbox(context());
    NewPendingMutation mutation;
    mutation.clientMutationId = u"m1"_s;
    mutation.entityType = SyncEntityType::conversation;
    mutation.entityId = u"c1"_s;
    mutation.changedFieldsJson = u"{}"_s;
    // Set only when claimReadyForProcessing returns at least one row, and read by the release call
    // that follows.
    std::optional<PendingMutation> claimed;
    callEach({
        {"enqueueMutationInCurrentTransaction",
         [&] {
             inTransaction([&] { outbox.enqueueMutationInCurrentTransaction(mutation); });
         }},
        {"updateMutationPayloadInCurrentTransaction",
         [&] {
             inTransaction([&] {
                 outbox.updateMutationPayloadInCurrentTransaction(
                     u"m1"_s, PendingMutationOperation::update, u"{}"_s, std::nullopt);
             });
         }},
        {"getById",
         [&] {
             outbox.getById(u"m1"_s);
         }},
        {"listForEntity",
         [&] {
             outbox.listForEntity(SyncEntityType::conversation, u"c1"_s);
         }},
        {"listReadyForProcessing",
         [&] {
             outbox.listReadyForProcessing(10, true, 5, 0);
         }},
        {"hasReadyForProcessing",
         [&] {
             outbox.hasReadyForProcessing(10, 0);
         }},
        {"claimReadyForProcessing",
         [&] {
             // Only the first claimed row is kept; an empty result leaves claimed unset.
             const auto rows = outbox.claimReadyForProcessing(10, true, 0);
             if (!rows.empty())
                 claimed = rows.front();
         }},
        {"releaseProcessingClaimInCurrentTransaction",
         [&] {
             // Without a claimed row there is nothing to release, so the call reports the missing
             // claim under its own name instead of running with no row.
             if (!claimed)
                 throw std::runtime_error("nothing was claimed");
             inTransaction([&] {
                 outbox.releaseProcessingClaimInCurrentTransaction(*claimed, u"code"_s,
                                                                   u"message"_s, 11);
             });
         }},
        {"markFailed",
         [&] {
             outbox.markFailed(u"m1"_s, u"code"_s, u"message"_s);
         }},
        {"scheduleRetry",
         [&] {
             outbox.scheduleRetry(u"m1"_s, u"code"_s, u"message"_s, 20);
         }},
        {"unblockDependentMutations",
         [&] {
             outbox.unblockDependentMutations(u"m1"_s, 3);
         }},
        {"listDependents",
         [&] {
             outbox.listDependents(u"m1"_s);
         }},
        {"rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction",
         [&] {
             inTransaction([&] {
                 outbox.rebaseUnattemptedGuardedMutationsForEntityInCurrentTransaction(
                     4, u"c1"_s, SyncEntityType::conversation);
             });
         }},
        {"earliestAutoSyncWakeUpAt",
         [&] {
             outbox.earliestAutoSyncWakeUpAt(10);
         }},
        {"pendingOutboxActivity",
         [&] {
             outbox.pendingOutboxActivity();
         }},
        {"countPendingMutations",
         [&] {
             outbox.countPendingMutations();
         }},
        {"countFailedMutations",
         [&] {
             outbox.countFailedMutations();
         }},
        {"watchPendingOutboxActivity",
         [&] {
             requireFirstRun(outbox.watchPendingOutboxActivity());
         }},
        {"watchPendingOutboxMutationCount",
         [&] {
             requireFirstRun(outbox.watchPendingOutboxMutationCount());
         }},
        {"completeMutationInCurrentTransaction",
         [&] {
             // Runs near the end, after every other call on m1, so the calls above still find the
             // mutation in the outbox.
             inTransaction([&] { outbox.completeMutationInCurrentTransaction(u"m1"_s, 5); });
         }},
        {"deleteMutationsForEntityInCurrentTransaction",
         [&] {
             // Listed last, it clears what is left for c1 after the earlier calls.
             inTransaction([&] {
                 outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::conversation,
                                                                     u"c1"_s);
             });
         }},
    });
}

TEST_F(RepositoryStatementsTest, EntitySyncMetaRepository)
{
    EntitySyncMetaRepository metas(context());
    // Only the entity id, type and a conflict code are set; the other fields stay at their
    // defaults for the upsert.
    EntitySyncMetaWrite values;
    values.entityId = u"c1"_s;
    values.entityType = SyncEntityType::conversation;
    values.lastConflictCode = u"stale"_s;
    callEach({
        {"upsertMetadata",
         [&] {
             metas.upsertMetadata(values);
         }},
        {"getByEntity",
         [&] {
             metas.getByEntity(SyncEntityType::conversation, u"c1"_s);
         }},
        {"clearConflictCode",
         [&] {
             // Runs after upsertMetadata, so a stored conflict code exists for c1 to clear.
             metas.clearConflictCode(SyncEntityType::conversation, u"c1"_s);
         }},
    });
}

TEST_F(RepositoryStatementsTest, SyncStateRepository)
{
    SyncStateRepository states(context());
    callEach({
        {"upsertSyncState",
         [&] {
             // Writing the state first means the reads and cursor updates that follow act on an
             // existing row for this account.
             states.upsertSyncState(u"acct"_s, SyncBootstrapState::ready, u"gen"_s);
         }},
        {"getByAccountId",
         [&] {
             states.getByAccountId(u"acct"_s);
         }},
        {"updateCursor",
         [&] {
             states.updateCursor(u"acct"_s, 3, 2);
         }},
        {"updatePullSuccess",
         [&] {
             states.updatePullSuccess(u"acct"_s, 3, 4);
         }},
        {"updateBootstrapState",
         [&] {
             // Called with only the account id, so the bootstrap state comes from the method's
             // default argument.
             states.updateBootstrapState(u"acct"_s);
         }},
    });
}

TEST_F(RepositoryStatementsTest, LibrarySyncBindingRepository)
{
    LibrarySyncBindingRepository bindings(context());
    callEach({
        {"upsertBinding",
         [&] {
             // Writes the binding the two reads below then query.
             bindings.upsertBinding(u"acct"_s, u"Account"_s, 1, u"a@b.c"_s, u"user"_s);
         }},
        {"readBinding",
         [&] {
             bindings.readBinding();
         }},
        {"listHistoricalAccountIds",
         [&] {
             bindings.listHistoricalAccountIds();
         }},
    });
}

TEST_F(RepositoryStatementsTest, LocalLibraryOperationLockRepository)
{
    // The order acquire, read, release keeps the lock held while readExclusiveLock runs, and the
    // release matches the account and owner used to acquire it.
    LocalLibraryOperationLockRepository locks(context());
    callEach({
        {"assertLocalMutationsAllowedInCurrentTransaction",
         [&] {
             // Runs before the lock is acquired, so the check is made while no restore or reset
             // lock is held.
             inTransaction([&] { locks.assertLocalMutationsAllowedInCurrentTransaction(); });
         }},
        {"acquireRestoreResetLockInCurrentTransaction",
         [&] {
             inTransaction([&] {
                 locks.acquireRestoreResetLockInCurrentTransaction(u"acct"_s, 1, u"owner"_s);
             });
         }},
        {"readExclusiveLock",
         [&] {
             locks.readExclusiveLock();
         }},
        {"releaseRestoreResetLockInCurrentTransaction",
         [&] {
             inTransaction(
                 [&] { locks.releaseRestoreResetLockInCurrentTransaction(u"acct"_s, u"owner"_s); });
         }},
    });
}

TEST_F(RepositoryStatementsTest, AcknowledgedDeleteBarrierRepository)
{
    AcknowledgedDeleteBarrierRepository barriers(context());
    // One dialog descendant, d1, so the later lookup by d1 and the listing by the c1 root both
    // refer to rows the replace call wrote.
    const std::vector<SyncEntityReference> descendants = {{SyncEntityType::dialog, u"d1"_s}};
    callEach({
        {"replaceForAcknowledgedDeleteInCurrentTransaction",
         [&] {
             inTransaction([&] {
                 barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
                     u"acct"_s, 1, u"c1"_s, SyncEntityType::conversation, descendants, 2);
             });
         }},
        {"getForEntity",
         [&] {
             barriers.getForEntity(u"acct"_s, u"d1"_s, SyncEntityType::dialog);
         }},
        {"listForDeletionRoot",
         [&] {
             barriers.listForDeletionRoot(u"acct"_s, u"c1"_s, SyncEntityType::conversation);
         }},
        {"deleteTargetInCurrentTransaction",
         [&] {
             // Removes the d1 target under the c1 root before the whole root is cleared.
             inTransaction([&] {
                 barriers.deleteTargetInCurrentTransaction(u"acct"_s, u"c1"_s,
                                                           SyncEntityType::conversation, u"d1"_s,
                                                           SyncEntityType::dialog);
             });
         }},
        {"deleteForDeletionRootInCurrentTransaction",
         [&] {
             inTransaction([&] {
                 barriers.deleteForDeletionRootInCurrentTransaction(u"acct"_s, u"c1"_s,
                                                                    SyncEntityType::conversation);
             });
         }},
    });
}

TEST_F(RepositoryStatementsTest, ConflictStagingRepository)
{
    ConflictStagingRepository conflicts(context());
    // Only id, entity id and the remote snapshot are set; the other fields keep their defaults.
    StagedConflict conflict;
    conflict.id = u"k1"_s;
    conflict.entityId = u"c1"_s;
    conflict.remoteSnapshotJson = u"{}"_s;
    callEach({
        {"stageConflict",
         [&] {
             conflicts.stageConflict(conflict);
         }},
        {"listUnresolvedConflicts",
         [&] {
             conflicts.listUnresolvedConflicts();
         }},
        {"getById",
         [&] {
             conflicts.getById(u"k1"_s);
         }},
        {"markResolved",
         [&] {
             // Targets k1, the id given to the staged conflict above.
             conflicts.markResolved(u"k1"_s, 5);
         }},
    });
}

TEST_F(RepositoryStatementsTest, ConflictForkJobRepository)
{
    ConflictForkJobRepository jobs(context());
    // The same dedupe key is reused by the lookup and the completion, so both act on the job that
    // ensurePendingJob created.
    ConflictForkJobRequest request;
    request.dedupeKey = u"key"_s;
    request.accountId = u"acct"_s;
    request.conflictKind = u"staleWrite"_s;
    request.originalConversationId = u"c1"_s;
    request.sourceDeviceId = u"device"_s;
    callEach({
        {"ensurePendingJob",
         [&] {
             jobs.ensurePendingJob(request);
         }},
        {"getByDedupeKey",
         [&] {
             jobs.getByDedupeKey(u"key"_s);
         }},
        {"markCompleted",
         [&] {
             jobs.markCompleted(u"key"_s, u"c2"_s);
         }},
    });
}

} // namespace
} // namespace vellora
