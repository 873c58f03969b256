/*
 * Tests TagRepository against a real database that RepositoryTest sets up. The fixture holds
 * project p1 with task c1 and its prompts d1 and d2, and project p2 with task c2 and its prompt
 * d3. Each test replaces a prompt's tag list, then checks the tags and dialog_tags rows, the
 * pruning of orphans, the tag ids found for a set of prompts and the active-tag stream filtered by
 * project and query. Two helpers reduce results to name lists for comparison.
 */
#include "infrastructure/repositories/tag_repository.h"

#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class TagRepositoryTest : public test::RepositoryTest
{
protected:
    TagRepositoryTest()
    {
        addProject(u"p1"_s);
        addProject(u"p2"_s);
        addTask(u"c1"_s, u"p1"_s);
        addTask(u"c2"_s, u"p2"_s);
        addDialog(u"d1"_s, u"c1"_s);
        addDialog(u"d2"_s, u"c1"_s);
        addDialog(u"d3"_s, u"c2"_s);
    }

    // Keeps the order dialogTagsForDialog returns; the first test expects "Feature X" before
    // "Idea".
    QStringList tagNamesOf(const QString& dialogId)
    {
        QStringList names;
        for (const Tag& tag : tags.dialogTagsForDialog(dialogId))
            names.append(tag.name);
        return names;
    }

    QStringList names(const std::vector<Tag>& list)
    {
        QStringList result;
        for (const Tag& tag : list)
            result.append(tag.name);
        return result;
    }

    TagRepository tags{*database, idGenerator, clock};
};

TEST_F(TagRepositoryTest, ReplaceFindsOrCreatesTagsByNormalisedName)
{
    // "Idea" and "  idea " fold to one tag, the blank entry is dropped, and "Feature  X" is stored
    // as "Feature X": two tags in all.
    tags.replaceDialogTags(u"d1"_s, {u"Idea"_s, u"  idea "_s, u"   "_s, u"Feature  X"_s});
    EXPECT_EQ(tagNamesOf(u"d1"_s), (QStringList{u"Feature X"_s, u"Idea"_s}));
    EXPECT_EQ(count(u"tags"_s), 2);
    const auto idea = *TagsTable::selectFirst(db(), u"normalized_name = ?"_s, u"idea"_s);
    // The manual clock has not moved, so the creation time equals its present value.
    EXPECT_EQ(idea.createdAt, clock.nowMs());

    // A later spelling reuses the tag and keeps its first name; old links go.
    tags.replaceDialogTags(u"d1"_s, {u"IDEA"_s});
    EXPECT_EQ(tagNamesOf(u"d1"_s), QStringList{u"Idea"_s});
    EXPECT_EQ(count(u"tags"_s), 2);
    EXPECT_EQ(count(u"dialog_tags"_s), 1);

    // An empty list removes every link but no tag: tags go only through pruning.
    tags.replaceDialogTags(u"d1"_s, {});
    EXPECT_TRUE(tagNamesOf(u"d1"_s).isEmpty());
    EXPECT_EQ(count(u"tags"_s), 2);
}

TEST_F(TagRepositoryTest, FailedReplacementKeepsTheOldLinks)
{
    tags.replaceDialogTags(u"d1"_s, {u"keep"_s});
    // A trigger refuses the second new tag, after the first new link was written.
    db().executeScript(u"CREATE TRIGGER refuse BEFORE INSERT ON tags"
                       u" WHEN NEW.name = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s);
    // The old "keep" link survives only if the whole replacement is undone along with the partial
    // writes.
    EXPECT_THROW(tags.replaceDialogTags(u"d1"_s, {u"fresh"_s, u"boom"_s}), std::exception);
    EXPECT_EQ(tagNamesOf(u"d1"_s), QStringList{u"keep"_s});
}

TEST_F(TagRepositoryTest, PruneDeletesOnlyOrphansAmongTheCandidates)
{
    tags.replaceDialogTags(u"d1"_s, {u"a"_s, u"b"_s, u"c"_s});
    const QSet<QString> all = tags.tagIdsForDialogIds({u"d1"_s});
    ASSERT_EQ(all.size(), 3);
    tags.replaceDialogTags(u"d1"_s, {u"c"_s});
    const QString a = TagsTable::selectFirst(db(), u"name = 'a'"_s)->id;
    const QString c = TagsTable::selectFirst(db(), u"name = 'c'"_s)->id;

    // Blank candidates name no tag, so nothing is pruned.
    tags.pruneOrphanedTags(QStringList{u"  "_s, u""_s});
    EXPECT_EQ(count(u"tags"_s), 3);
    // A padded id and a repeated id both name tag a.
    tags.pruneOrphanedTags(QStringList{u" "_s + a + u" "_s, a, c});
    EXPECT_EQ(count(u"tags"_s), 2); // a went; b is an orphan but no candidate; c is linked
    // With no candidates every orphan is considered, so b goes and only the linked c is left.
    tags.pruneOrphanedTags();
    EXPECT_EQ(count(u"tags"_s), 1);
    EXPECT_EQ(TagsTable::select(db()).front().id, c);
}

TEST_F(TagRepositoryTest, TagIdsForDialogIds)
{
    tags.replaceDialogTags(u"d1"_s, {u"a"_s, u"b"_s});
    tags.replaceDialogTags(u"d2"_s, {u"b"_s, u"c"_s});
    // Padded and repeated prompt ids still count once: d1's a and b plus d2's b and c give three
    // ids.
    EXPECT_EQ(tags.tagIdsForDialogIds({u" d1"_s, u"d2"_s, u"d1"_s}).size(), 3);
    EXPECT_EQ(tags.tagIdsForDialogIds({u"d2"_s}).size(), 2);
    // A blank id and an empty list both give an empty set.
    EXPECT_TRUE(tags.tagIdsForDialogIds({u" "_s}).isEmpty());
    EXPECT_TRUE(tags.tagIdsForDialogIds({}).isEmpty());
}

TEST_F(TagRepositoryTest, ActiveTagsFilterByProjectAndQuery)
{
    tags.replaceDialogTags(u"d1"_s, {u"Idea"_s, u"bug"_s});
    tags.replaceDialogTags(u"d3"_s, {u"Alpha"_s, u"idea"_s});
    tags.replaceDialogTags(u"d2"_s, {u"hidden"_s});
    // d2 is pending delete, so "hidden" must not show in any case below.
    markPendingDelete(SyncEntityType::dialog, u"d2"_s);

    struct Case
    {
        std::optional<QString> project;
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        {std::nullopt, u"  "_s, {u"Alpha"_s, u"bug"_s, u"Idea"_s}},
        {u"p1"_s, QString(), {u"bug"_s, u"Idea"_s}},
        {u"p2"_s, QString(), {u"Alpha"_s, u"Idea"_s}},
        {std::nullopt, u"ID"_s, {u"Idea"_s}},
        {u"p1"_s, u"al"_s, {}},
    };
    for (const Case& c : cases) {
        // The query names the failing case.
        SCOPED_TRACE(c.query.toStdString());
        auto stream = tags.watchActiveTags(c.project, c.query);
        EXPECT_EQ(names(*stream->value()), c.expected);
    }

    auto stream = tags.watchActiveTags(std::nullopt, {});
    // Archiving c2 hides d3: "Alpha" goes, while "Idea" stays through d1.
    db().execute(u"UPDATE conversations SET archived_at = 1 WHERE id = 'c2'"_s,
                 {sql::updatedIn(ConversationsTable::tableId)});
    settle();
    EXPECT_EQ(names(*stream->value()), (QStringList{u"bug"_s, u"Idea"_s}));
}

} // namespace
} // namespace vellora
