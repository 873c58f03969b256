/*
 * Checks that the list-order and summary streams of ConversationRepository stay equal to a whole
 * read while writes go on. The first test applies a seeded random series of 300 edits, each
 * imitating one of the program's writes, and after most steps compares both streams with
 * readListOrder and readSummaries. Now and then it lets two commits land before the streams catch
 * up. The second test logs the statements the streams run after one prompt autosave and requires
 * each to be narrowed to a single task, and none at all after a write that concerns no task. Both
 * rely on drain() to wait until the streams are up to date.
 */
#include "infrastructure/repositories/conversation_repository.h"

#include "repository_test_support.h"
#include "statement_log.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The task lists follow commits by re-reading the rows they name; whatever the writes, what
// they hold must be what a whole read gives.
class TaskListFollowingTest : public test::RepositoryTest
{
protected:
    TaskListFollowingTest()
    {
        addProject(u"p1"_s);
        addProject(u"p2"_s);
    }

    // Lets the notices reach the streams, their runs finish on the worker and their answers
    // arrive; the worker runs jobs in order, so an empty job behind them marks the end.
    void drain()
    {
        // Each round processes pending events, waits for an empty job queued behind all work
        // already on the worker, then processes the replies that work produced.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
            QCoreApplication::processEvents();
        }
    }

    void update(const QString& id, const ConversationsCompanion& values)
    {
        // Writes straight into the table instead of through repository methods.
        ConversationsTable::update(db(), values, u"id = ?"_s, id);
    }

    ConversationRepository repository{*database, idGenerator, clock};
};

using test::StatementLog;

TEST_F(TaskListFollowingTest, AfterAnySeriesOfWritesTheListsEqualAWholeRead)
{
    // A fixed seed gives the same series of edits on every run, so a step named in the trace can
    // be reproduced.
    std::mt19937 random(20261214);
    const auto pick = [&](int count) {
        // A value in [0, count).
        return int(random() % unsigned(count));
    };
    QStringList ids;
    for (int i = 0; i < 12; ++i) {
        ids.append(u"t%1"_s.arg(i));
        ConversationsCompanion extra;
        // Priorities cycle 1, 2, 3; odd indices go to p1 and even ones to p2; only t3 is pinned.
        extra.priority = 1 + i % 3;
        extra.pinned = i == 3;
        addTask(ids.back(), i % 2 ? u"p1"_s : u"p2"_s, extra);
    }
    auto list = repository.watchConversationListOrder();
    auto summaries = repository.watchConversationSummaries();
    // The streams must hold their first result before the edits start.
    drain();
    ASSERT_TRUE(list->value().has_value());

    const auto anyTask = [&] {
        // Picks from the current ids, which copies, new tasks and deletes change as the test runs.
        return ids.at(pick(int(ids.size())));
    };
    // Raised by one per step, giving each edit its own timestamps and text.
    qint64 now = 100;
    // Each changes the library the way one of the program's writes does.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"prompt autosave",
         [&] {
             ConversationsCompanion c;
             c.previewText = u"text %1"_s.arg(now);
             c.updatedAt = now;
             c.lastActivityAt = now;
             update(anyTask(), c);
         }},
        {"status",
         [&] {
             repository.writeDerivedStatus(anyTask(), u"DONE"_s, now, now);
         }},
        {"move",
         [&] {
             repository.moveToProject(anyTask(), pick(2) ? u"p1"_s : u"p2"_s);
         }},
        {"priority",
         [&] {
             repository.setPriority(anyTask(), 1 + pick(5));
         }},
        {"rename",
         [&] {
             repository.renameConversation(anyTask(), u"name %1"_s.arg(now));
         }},
        {"pin pack",
         [&] {
             repository.togglePinnedForConversation(anyTask());
         }},
        {"old activity",
         [&] {
             ConversationsCompanion c;
             c.lastActivityAt = 0;
             // Activity drops to 0 and updatedAt to a value in 0..49, below every step's time.
             c.updatedAt = pick(50);
             update(anyTask(), c);
         }},
        {"hide task",
         [&] {
             // The third argument picks between a flagged pending delete and a metadata row
             // without the flag.
             markPendingDelete(SyncEntityType::conversation, anyTask(), pick(2));
         }},
        {"hide project",
         [&] {
             markPendingDelete(SyncEntityType::project, pick(2) ? u"p1"_s : u"p2"_s, pick(2));
         }},
        {"archive",
         [&] {
             ConversationsCompanion c;
             // Archives or unarchives, depending on the pick.
             c.archivedAt = pick(2) ? std::optional<qint64>(now) : std::nullopt;
             update(anyTask(), c);
         }},
        {"conflict copy",
         [&] {
             const auto source = repository.getById(anyTask());
             ConversationsCompanion c;
             // The copy joins the source's group, or starts one named by the source's id when it
             // has none.
             c.conflictGroupId = source->conflictGroupId.value_or(source->id);
             c.conflictOriginConversationId = source->id;
             c.conflictCreatedAt = now;
             c.pinned = pick(2) == 0;
             ids.append(u"copy%1"_s.arg(now));
             // Inserted raw in the source's project, so both streams must take in a row that no
             // repository method created.
             ConversationsTable::insert(db(), ConversationsCompanion::insert(
                                                  ids.back(), source->projectId, now, now, now, c));
         }},
        {"conflict time",
         [&] {
             ConversationsCompanion c;
             c.conflictCreatedAt = pick(3) ? std::optional<qint64>(pick(200)) : std::nullopt;
             update(anyTask(), c);
         }},
        {"leave pack",
         [&] {
             ConversationsCompanion c;
             c.conflictGroupId = std::optional<QString>();
             c.conflictOriginConversationId = std::optional<QString>();
             update(anyTask(), c);
         }},
        {"new task",
         [&] {
             ids.append(repository.createConversation(u"p1"_s, 1 + pick(5)));
         }},
        {"delete",
         [&] {
             // At least four tasks remain; one of the first four ids is removed from the list and
             // from the table.
             if (ids.size() > 4)
                 ConversationsTable::deleteWhere(db(), u"id = ?"_s, ids.takeAt(pick(4)));
         }},
        {"rename project",
         [&] {
             ProjectsCompanion p;
             p.name = u"Project %1"_s.arg(now);
             ProjectsTable::update(db(), p, u"id = ?"_s, pick(2) ? u"p1"_s : u"p2"_s);
         }},
        {"bulk",
         [&] {
             // One statement touching every conversation row, announced as a single update of the
             // table.
             db().execute(u"UPDATE conversations SET priority = 1 + (priority % 5)"_s,
                          {sql::updatedIn(ConversationsTable::tableId)});
         }},
    };
    for (int step = 0; step < 300; ++step) {
        ++now;
        const auto& [name, edit] = edits.at(size_t(pick(int(edits.size()))));
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << name);
        // Sometimes two commits land before the lists hear of the first.
        edit();
        // One step in four skips the drain, so the next edit commits before the streams have
        // caught up.
        if (pick(4) == 0)
            continue;
        drain();
        // ASSERT stops at the first difference, and the trace names the step and the edit.
        ASSERT_EQ(*list->value(), ConversationRepository::readListOrder(db()));
        ASSERT_EQ(*summaries->value(), ConversationRepository::readSummaries(db()));
    }
}

TEST_F(TaskListFollowingTest, APromptEditRunsNoWholeLibraryStatement)
{
    // Three tasks in p1, with prompt d1 under c2.
    for (const QString& id : {u"c1"_s, u"c2"_s, u"c3"_s})
        addTask(id, u"p1"_s);
    addDialog(u"d1"_s, u"c2"_s);
    auto list = repository.watchConversationListOrder();
    auto summaries = repository.watchConversationSummaries();
    QSignalSpy listEmits(list.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    drain();
    // Exactly one emission after the initial load.
    ASSERT_EQ(listEmits.count(), 1);
    // Logging starts after the initial load, so only statements caused by the autosave are
    // recorded.
    StatementLog statements(*database);

    // One autosave as the editor writes it: the prompt's text, then its task's preview and
    // activity, in one transaction.
    db().transaction([&] {
        DialogsCompanion text;
        text.draftText = u"edited"_s;
        DialogsTable::update(db(), text, u"id = ?"_s, u"d1"_s);
        ConversationsCompanion task;
        task.previewText = u"edited"_s;
        task.updatedAt = 50;
        task.lastActivityAt = 50;
        update(u"c2"_s, task);
    });
    drain();

    // Both writes share one commit, so the list emits once more, not twice.
    ASSERT_EQ(listEmits.count(), 2);
    EXPECT_EQ(list->value()->front().id, u"c2"_s);
    EXPECT_EQ(list->value()->front().previewText, u"edited"_s);
    EXPECT_EQ(*summaries->value(), ConversationRepository::readSummaries(db()));
    const QStringList run = statements.take();
    EXPECT_FALSE(run.isEmpty());
    // Each statement the streams ran is restricted to one task by its id.
    for (const QString& statement : run)
        EXPECT_TRUE(statement.endsWith(u"AND c.id = ?"_s)) << statement.toStdString();

    // The prompt's outbox bookkeeping two seconds later concerns no task: nothing runs.
    markPendingDelete(SyncEntityType::dialog, u"d1"_s, false);
    drain();
    // Nothing was run and the list did not emit.
    EXPECT_TRUE(statements.take().isEmpty());
    EXPECT_EQ(listEmits.count(), 2);
}

} // namespace
} // namespace vellora
