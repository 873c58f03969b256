/*
 * Tests that the sync content detector counts only live rows of each kind in a library database:
 * projects, tasks, prompts and snippets. Archived rows are left out, and so are prompts whose task
 * is archived; the default no-project is never counted. Each test adds rows through the repository
 * test helpers or raw SQL, then compares summarize() with an expected summary and checks
 * hasSyncRelevantData.
 */
#include "application/services/local_library_sync_content_detector.h"

#include "infrastructure/repositories/repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class LocalLibrarySyncContentDetectorTest : public test::RepositoryTest
{
protected:
    // Raw SQL covers rows the helpers don't add, such as snippets and archived projects.
    void run(const QString& statement) { db().executeScript(statement); }

    // A new detector is built on every call, so each summary reads the database as it stands at
    // that moment.
    LocalLibrarySyncContentSummary summarize()
    {
        return LocalLibrarySyncContentDetector(*database).summarize();
    }
};

TEST_F(LocalLibrarySyncContentDetectorTest, AFreshLibraryHoldsNothingToSync)
{
    // Only the default no-project, which every library has.
    EXPECT_EQ(summarize(), LocalLibrarySyncContentSummary{});
    EXPECT_FALSE(summarize().hasSyncRelevantData());
}

TEST_F(LocalLibrarySyncContentDetectorTest, ArchivedRowsAndTheirPromptsDoNotCount)
{
    // The task is archived. Its two prompts carry no archive mark of their own, yet they must not
    // be counted because their task is archived.
    ConversationsCompanion archived;
    archived.archivedAt = std::optional<qint64>(5);
    addTask(u"c1"_s, u"project_no_project"_s, archived);
    addDialog(u"d1"_s, u"c1"_s);
    addDialog(u"d2"_s, u"c1"_s);
    // A non-null archived_at takes the project out of the count, and the snippet below is excluded
    // the same way.
    run(u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at, archived_at)"
        u" VALUES ('p1', 'Old', 'old', 1, 1, 9)"_s);
    run(u"INSERT INTO snippets (id, title, content, created_at, updated_at, archived_at)"
        u" VALUES ('s1', 'T', 'C', 1, 1, 9)"_s);

    EXPECT_EQ(summarize(), LocalLibrarySyncContentSummary{});
    EXPECT_FALSE(summarize().hasSyncRelevantData());
}

TEST_F(LocalLibrarySyncContentDetectorTest, CountsLiveRowsOfEachKind)
{
    addProject(u"p1"_s);
    addProject(u"p2"_s);
    addTask(u"c1"_s, u"p1"_s);
    addTask(u"c2"_s, u"project_no_project"_s);
    addDialog(u"d1"_s, u"c1"_s);
    addDialog(u"d2"_s, u"c1"_s);
    addDialog(u"d3"_s, u"c2"_s);
    // A prompt's own state is not looked at: a pending delete still counts.
    markPendingDelete(SyncEntityType::dialog, u"d3"_s);
    run(u"INSERT INTO snippets (id, title, content, created_at, updated_at)"
        u" VALUES ('s1', 'T', 'C', 1, 1)"_s);

    const LocalLibrarySyncContentSummary summary = summarize();
    // The fields, in order, are two projects, two tasks, three prompts and one snippet. The
    // default project is not among the projects counted.
    EXPECT_EQ(summary, (LocalLibrarySyncContentSummary{2, 2, 3, 1}));
    EXPECT_TRUE(summary.hasSyncRelevantData());
}

TEST_F(LocalLibrarySyncContentDetectorTest, OneLiveTaskIsEnoughToHaveData)
{
    addTask(u"c1"_s, u"project_no_project"_s);
    // A single task in the default project gives a task count of one and leaves every other count
    // at zero.
    EXPECT_EQ(summarize(), (LocalLibrarySyncContentSummary{0, 1, 0, 0}));
    EXPECT_TRUE(summarize().hasSyncRelevantData());
}

} // namespace
} // namespace vellora
