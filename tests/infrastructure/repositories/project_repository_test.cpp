/*
 * Exercises ProjectRepository against the shared repository fixture: how names are cleaned up on
 * create and rename, which outbox entries each write records, how lookups fall back to the default
 * project, and how a pending delete hides a project and its tasks from watched lists while the row
 * itself stays readable.
 */
#include "infrastructure/repositories/project_repository.h"

#include "infrastructure/repositories/conversation_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::Create;
using test::Delete;
using test::Update;

class ProjectRepositoryTest : public test::RepositoryTest
{
protected:
    // Collects names in the order listProjects() returns them, so the assertions also check
    // ordering, including where the default project appears.
    QStringList activeNames()
    {
        QStringList names;
        for (const Project& project : projects.listProjects())
            names.append(project.name);
        return names;
    }

    // Declared in the derived fixture, so it is built after the base class has set up the
    // database, id generator and clock it borrows.
    ProjectRepository projects{*database, idGenerator, clock};
};

TEST_F(ProjectRepositoryTest, CreateStoresTheComparableNameAndRecordsIt)
{
    // Leading and trailing whitespace, an inner run of spaces and a CR LF ending are all in one
    // input, so the expected name shows trimming and collapsing together.
    const QString id = projects.createProject(u"  Client   Work \r\n"_s);
    const Project project = *projects.getById(id);
    EXPECT_EQ(project.name, u"Client Work"_s);
    EXPECT_EQ(project.normalizedName, u"client work"_s);
    EXPECT_FALSE(project.isDefaultNoProject);
    EXPECT_EQ(project.createdAt, clock.nowMs());
    // Exactly one Create entry, and its JSON carries the cleaned display name rather than the raw
    // input.
    EXPECT_EQ(outbox(),
              (std::vector<Entry>{{Create, id, uR"({"name":"Client Work"})"_s, std::nullopt}}));

    // Names need not be unique.
    const QString second = projects.createProject(u"CLIENT WORK"_s);
    EXPECT_NE(second, id);
    // The second project's name differs from the first only in case, so both appear in the list
    // and no uniqueness check rejects it.
    EXPECT_EQ(activeNames(), (QStringList{u"[No project]"_s, u"CLIENT WORK"_s, u"Client Work"_s}));
}

TEST_F(ProjectRepositoryTest, RenameRecordsOnlyAChangedName)
{
    addProject(u"p1"_s, u"Old"_s);
    EntitySyncMetasCompanion meta =
        EntitySyncMetasCompanion::insert(SyncEntityType::project, u"p1"_s, 1);
    meta.lastKnownServerRowVersion = std::optional<qint64>(3);
    EntitySyncMetasTable::insert(db(), meta);

    clock.advance(10);
    // A rename to the current name still moves updatedAt forward by the 10 ms advanced above, yet
    // it records nothing for sync.
    projects.renameProject(u"p1"_s, u"Old"_s);
    EXPECT_EQ(projects.getById(u"p1"_s)->updatedAt, clock.nowMs());
    EXPECT_TRUE(outbox().empty());

    projects.renameProject(u"p1"_s, u" New  Name "_s);
    EXPECT_EQ(projects.getById(u"p1"_s)->normalizedName, u"new name"_s);
    EXPECT_EQ(outbox(),
              (std::vector<Entry>{{Update, u"p1"_s, uR"({"name":"New Name"})"_s, std::nullopt}}));

    // An unknown id adds no outbox entry, so the count stays at the single Update.
    projects.renameProject(u"missing"_s, u"X"_s);
    EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(ProjectRepositoryTest, DefaultProjectLookups)
{
    addProject(u"p1"_s);
    EXPECT_EQ(projects.getDefaultProject().id, u"project_no_project"_s);
    EXPECT_EQ(projects.projectIdOrDefault(u"p1"_s), u"p1"_s);
    EXPECT_EQ(projects.projectIdOrDefault(u"unknown"_s), u"project_no_project"_s);
    EXPECT_EQ(projects.projectIdOrDefault(std::nullopt), u"project_no_project"_s);
}

TEST_F(ProjectRepositoryTest, PendingDeleteHidesTheProjectAndItsTasks)
{
    addProject(u"p1"_s, u"Work"_s);
    addProject(u"p2"_s, u"Home"_s);
    addTask(u"c1"_s, u"p1"_s);
    EntitySyncMetasCompanion meta =
        EntitySyncMetasCompanion::insert(SyncEntityType::project, u"p1"_s, 1);
    meta.lastKnownServerRowVersion = std::optional<qint64>(3);
    EntitySyncMetasTable::insert(db(), meta);
    auto watched = projects.watchProjects();
    ConversationRepository conversations(*database, idGenerator, clock);
    auto tasks = conversations.watchConversationListOrder();
    QSignalSpy taskEmits(tasks.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    // The first emission must arrive before the delete, so the later wait can only be satisfied by
    // the change the delete causes.
    ASSERT_TRUE(taskEmits.wait());
    ASSERT_EQ(tasks->value()->size(), 1u);

    // Called outside a transaction, the method throws instead of opening a transaction of its own.
    EXPECT_THROW(projects.markProjectPendingDeleteInCurrentTransaction(u"p1"_s, 42),
                 std::exception);
    // Neither the default project nor an unknown id records a Delete, and neither makes the
    // transaction fail.
    db().transaction([&] {
        projects.markProjectPendingDeleteInCurrentTransaction(u"project_no_project"_s, 42);
        projects.markProjectPendingDeleteInCurrentTransaction(u"unknown"_s, 42);
    });
    EXPECT_TRUE(outbox().empty());

    db().transaction([&] { projects.markProjectPendingDeleteInCurrentTransaction(u"p1"_s, 42); });
    ASSERT_TRUE(taskEmits.wait());
    settle();
    EXPECT_EQ(outbox(),
              (std::vector<Entry>{{Delete, u"p1"_s, uR"({"deletedAt":42})"_s, std::nullopt}}));
    QStringList watchedNames;
    for (const Project& project : *watched->value())
        watchedNames.append(project.name);
    EXPECT_EQ(watchedNames, (QStringList{u"[No project]"_s, u"Home"_s}));
    EXPECT_TRUE(tasks->value()->empty());
    // The row is still there after the pending delete; it is only filtered out of the listing and
    // the watched queries.
    EXPECT_TRUE(projects.getById(u"p1"_s).has_value());
}

} // namespace
} // namespace vellora
