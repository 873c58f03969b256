/*
 * Tests the snippet repository against a real database from the shared repository fixture:
 * creating, updating, deleting, listing and counting use of snippets, and what each step leaves in
 * the pending-mutation outbox and the snippet full-text index. saveSnippet creates when given no
 * id and updates when given one. The fixture clock is advanced between steps so that timestamps
 * and list orders can be told apart. A helper makes a snippet look already known to the server, so
 * that later saves record an Update of the changed fields only. Tests that try several cases on
 * one row roll each case back by throwing out of a transaction.
 */
#include "infrastructure/repositories/snippet_repository.h"

#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::Create;
using test::Delete;
using test::Update;

// Adds helpers over the shared fixture; `search` is declared before `snippets` so it is built
// first, because the snippet repository is handed it at construction.
class SnippetRepositoryTest : public test::RepositoryTest
{
protected:
    // A snippet the server knows, so that each save makes its own outbox entry.
    QString addSyncedSnippet(const QString& title, const QString& content, bool included,
                             std::optional<qint64> order)
    {
        // A null id makes this a create, which also writes the index row and a Create outbox
        // entry.
        const QString id = snippets.saveSnippet(content, std::nullopt, included, order, title);
        // Drops the Create entry, so a test sees only the entries its own calls record.
        db().execute(u"DELETE FROM pending_mutations"_s, {});
        // Sync metadata with a known server row version (2) stands for a row the server already
        // has.
        EntitySyncMetasCompanion meta =
            EntitySyncMetasCompanion::insert(SyncEntityType::snippet, id, 1);
        meta.lastKnownServerRowVersion = std::optional<qint64>(2);
        // InsertOrReplace lets this overwrite any metadata row that the create already left for
        // the id.
        EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
        return id;
    }

    // Counts index rows for one snippet; the tests expect 1 while a snippet exists and 0 once it
    // is gone.
    qint64 indexRows(const QString& id)
    {
        return *db().selectValue<qint64>(u"SELECT count(*) FROM snippet_fts WHERE snippet_id = ?"_s,
                                         id);
    }

    // Titles in list order, so an ordering check compares plain strings.
    QStringList titles(const std::vector<Snippet>& list)
    {
        QStringList result;
        for (const Snippet& snippet : list)
            result.append(snippet.title);
        return result;
    }

    SearchRepository search{*database};
    SnippetRepository snippets{*database, idGenerator, clock, search};
};

// The title " Greeting " is stored trimmed, and order 7 is dropped because the snippet is not
// included in new prompts.
TEST_F(SnippetRepositoryTest, CreateStoresIncludeOrderOnlyWhenIncluded)
{
    const QString id = snippets.saveSnippet(u"Hello"_s, std::nullopt, false, 7, u" Greeting "_s);
    const Snippet snippet = *snippets.getById(id);
    EXPECT_EQ(snippet.title, u"Greeting"_s);
    EXPECT_EQ(snippet.includeOrder, std::nullopt);
    EXPECT_EQ(snippet.usageCount, 0);
    // The Create payload carries all four fields, with includeOrder 0 standing for no order.
    EXPECT_EQ(outbox(), (std::vector<Entry>{{Create, id,
                                             uR"({"title":"Greeting","content":"Hello",)"
                                             uR"("includeInNewPrompts":false,"includeOrder":0})"_s,
                                             std::nullopt}}));
    // A create also indexes the snippet for full-text search.
    EXPECT_EQ(indexRows(id), 1);
}

// Every case starts from title T, content C, included, order 2, and reports only the keys that
// differ from that row.
TEST_F(SnippetRepositoryTest, UpdateRecordsOnlyTheChangedKeys)
{
    const QString id = addSyncedSnippet(u"T"_s, u"C"_s, true, 2);
    struct Case
    {
        const char* name;
        QString title;
        QString content;
        bool included;
        std::optional<qint64> order;
        QString expected; // changed fields, or empty for no entry
    };
    // Case four passes order 2 but excluded, so both the flag and the order (as 0) change; case
    // five shows that no order is recorded as 0.
    const Case cases[] = {
        {"identical", u"T"_s, u"C"_s, true, 2, {}},
        {"title alone", u"New"_s, u"C"_s, true, 2, uR"({"title":"New"})"_s},
        {"content alone", u"T"_s, u"D"_s, true, 2, uR"({"content":"D"})"_s},
        {"excluded: the order goes too", u"T"_s, u"C"_s, false, 2,
         uR"({"includeInNewPrompts":false,"includeOrder":0})"_s},
        {"an order of 0 equals none", u"T"_s, u"C"_s, true, std::nullopt,
         uR"({"includeOrder":0})"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case throws inside its transaction so the rollback restores the row and empties the
        // outbox before the next case.
        try {
            db().transaction([&] {
                // A fresh millisecond shows that updatedAt is rewritten even by the identical
                // save, which records no entry.
                clock.advance(1);
                EXPECT_EQ(snippets.saveSnippet(c.content, id, c.included, c.order, c.title), id);
                EXPECT_EQ(snippets.getById(id)->updatedAt, clock.nowMs());
                if (c.expected.isEmpty()) {
                    EXPECT_TRUE(outbox().empty());
                } else {
                    ASSERT_EQ(outbox().size(), 1u);
                    EXPECT_EQ(outbox().front().operation, Update);
                    EXPECT_EQ(outbox().front().changedFieldsJson, c.expected);
                }
                // Caught just below; the exception exists only to force the rollback.
                throw std::runtime_error("rollback");
            });
        } catch (const std::runtime_error&) {
        }
    }
}

// Covers a save by id after the row has vanished while its index row remains.
TEST_F(SnippetRepositoryTest, SavingASnippetThatIsGoneReportsTheFailure)
{
    const QString id = addSyncedSnippet(u"T"_s, u"C"_s, false, std::nullopt);
    // A pull deleted the row and left its index row behind.
    db().execute(u"DELETE FROM snippets"_s, {});
    // The missing row is reported as SnippetNotFoundException instead of being created again.
    EXPECT_THROW(snippets.saveSnippet(u"C2"_s, id, false, std::nullopt, u"T2"_s),
                 SnippetNotFoundException);
    EXPECT_EQ(count(u"snippets"_s), 0);
    EXPECT_TRUE(outbox().empty());
    // The failed save still removes the stale index row, while writing no row and no outbox entry.
    EXPECT_EQ(indexRows(id), 0);
}

// Deleting removes the row and its index entry, records a Delete stamped with the clock, and flags
// the metadata as pending delete.
TEST_F(SnippetRepositoryTest, DeleteRemovesRowAndIndexAndRecordsAPendingDelete)
{
    const QString id = addSyncedSnippet(u"T"_s, u"C"_s, false, std::nullopt);
    ASSERT_EQ(indexRows(id), 1);
    snippets.deleteSnippet(id);
    EXPECT_FALSE(snippets.getById(id).has_value());
    EXPECT_EQ(indexRows(id), 0);
    EXPECT_EQ(outbox(),
              (std::vector<Entry>{
                  {Delete, id, uR"({"deletedAt":%1})"_s.arg(clock.nowMs()), std::nullopt}}));
    EXPECT_TRUE(EntitySyncMetasTable::selectFirst(db(), u"entity_id = ?"_s, id)->pendingDelete);

    // A second delete of the same id records no further entry.
    snippets.deleteSnippet(id);
    EXPECT_EQ(outbox().size(), 1u);
}

// While the library lock is held, saves and deletes throw before changing the row, the index or
// the outbox.
TEST_F(SnippetRepositoryTest, RefusedRecordWritesNothingAndSkipsTheIndex)
{
    const QString id = addSyncedSnippet(u"T"_s, u"C"_s, false, std::nullopt);
    holdLibraryLock();
    EXPECT_THROW(snippets.saveSnippet(u"X"_s, id, false, std::nullopt, u"New"_s),
                 LocalLibraryWriteBlockedException);
    EXPECT_EQ(snippets.getById(id)->title, u"T"_s);
    EXPECT_THROW(snippets.deleteSnippet(id), LocalLibraryWriteBlockedException);
    EXPECT_TRUE(snippets.getById(id).has_value());
    EXPECT_EQ(indexRows(id), 1);
}

// The watchers are created before any save so that they follow every change; settle() lets them
// deliver before they are read.
TEST_F(SnippetRepositoryTest, ListsAndUsage)
{
    auto library = snippets.watchSnippets();
    auto included = snippets.watchSnippetsIncludedInNewPrompts();
    // Each advance gives the next snippet a later timestamp, which the expected orders depend on.
    clock.advance(1);
    snippets.saveSnippet(u"c"_s, std::nullopt, true, 1, u"One"_s);
    clock.advance(1);
    snippets.saveSnippet(u"c"_s, std::nullopt, true, std::nullopt, u"Later none"_s);
    clock.advance(1);
    snippets.saveSnippet(u"c"_s, std::nullopt, true, 0, u"Latest zero"_s);
    clock.advance(1);
    const QString plain = snippets.saveSnippet(u"c"_s, std::nullopt, false, 0, u"Plain"_s);
    const QString archived = snippets.saveSnippet(u"c"_s, std::nullopt, true, 0, u"Archived"_s);
    // The archive time is set in SQL, with the update notice for the snippets table so that the
    // watchers query again.
    db().execute(u"UPDATE snippets SET archived_at = 1 WHERE id = ?"_s,
                 {sql::updatedIn(SnippetsTable::tableId)}, archived);
    settle();

    // The included list drops the plain snippet and the archived one; "Later none" and "Latest
    // zero" (no order and order 0) come before "One" (order 1), the older of the two first.
    EXPECT_EQ(titles(snippets.listSnippetsIncludedInNewPrompts()),
              (QStringList{u"Later none"_s, u"Latest zero"_s, u"One"_s}));
    EXPECT_EQ(titles(*included->value()), titles(snippets.listSnippetsIncludedInNewPrompts()));
    // The library list drops only the archived snippet and shows the newest first.
    EXPECT_EQ(titles(*library->value()),
              (QStringList{u"Plain"_s, u"Latest zero"_s, u"Later none"_s, u"One"_s}));

    // Recording usage must add nothing to the outbox, so the current size is kept for the check
    // below.
    const size_t entries = outbox().size();
    clock.advance(100);
    snippets.incrementUsage(plain);
    // An unknown id is ignored without throwing.
    snippets.incrementUsage(u"missing"_s);
    settle();
    const Snippet used = *snippets.getById(plain);
    EXPECT_EQ(used.usageCount, 1);
    EXPECT_EQ(used.lastUsedAt, clock.nowMs());
    EXPECT_EQ(outbox().size(), entries);
    // Recording use moves the used snippet to the front of the watched library list.
    EXPECT_EQ(library->value()->front().id, plain);
}

} // namespace
} // namespace vellora
