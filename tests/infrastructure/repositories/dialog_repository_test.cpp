/*
 * Checks DialogRepository and DialogVersionRepository against the fixture's database, where every
 * test starts with project p1 and its task c1. Tests seed dialogs through addDialog, then add
 * versions, tag links and attachments, and read them back through plain queries or through watched
 * queries whose value() holds the current result. They cover list items and their joined data,
 * which writes make a single-item stream emit, the quick-search text, sort order and the latest
 * open dialog, a memory bound on that read, draft comparison, the row without texts, upsert and
 * delete cascades, and version order.
 */
#include "infrastructure/repositories/dialog_repository.h"

#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Each test gets fresh repositories bound to one database, with the parent rows its dialogs need
// already in place.
class DialogRepositoryTest : public test::RepositoryTest
{
protected:
    DialogRepositoryTest()
    {
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s);
    }

    // A version's id is the dialog id and the number joined by a dash, so version 2 of "full" gets
    // id "full-2" and repeating a number repeats the id.
    void addVersion(const QString& dialogId, qint64 number, const QString& text)
    {
        versions.insert(DialogVersionsCompanion::insert(dialogId + u'-' + QString::number(number),
                                                        dialogId, number, text, u"MANUAL"_s, 1));
    }

    void addAttachment(const QString& id, const QString& dialogId, const QString& name)
    {
        // The attachment is stored under the path "attachments/<id>", for example
        // "attachments/a1".
        AttachmentsTable::insert(db(), AttachmentsCompanion::insert(id, dialogId, name, 1,
                                                                    u"attachments/"_s + id, 1, 1));
    }

    // The three repositories share the fixture's database, so a write made through one is seen by
    // the queries of the others.
    DialogRepository dialogs{*database};
    DialogVersionRepository versions{*database};
    TagRepository tags{*database, idGenerator, clock};
};

TEST_F(DialogRepositoryTest, ListItemsCarryTagsLatestTextAndAttachmentCount)
{
    // The dialog inserted first gets sortOrder 2, so the list order checked below can only come
    // from sortOrder and not from insertion.
    DialogsCompanion second;
    second.sortOrder = 2;
    DialogsCompanion first;
    first.sortOrder = 1;
    addDialog(u"bare"_s, u"c1"_s, second);
    addDialog(u"full"_s, u"c1"_s, first);
    // A separator inside a name must not split it; ASCII case is ignored in the order.
    tags.replaceDialogTags(u"full"_s, {u"beta"_s, u"x||y"_s, u"Alpha"_s});
    addVersion(u"full"_s, 1, u"first"_s);
    addVersion(u"full"_s, 2, u"second"_s);
    addAttachment(u"a1"_s, u"full"_s, u"a.txt"_s);
    addAttachment(u"a2"_s, u"full"_s, u"b.txt"_s);

    auto items = dialogs.watchDialogsForConversation(u"c1"_s);
    const std::vector<DialogListItem>& list = *items->value();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dialog.id, u"full"_s);
    EXPECT_EQ(list[0].tagNames, (QStringList{u"Alpha"_s, u"beta"_s, u"x||y"_s}));
    // Latest means the highest version number: here 2 wins over 1.
    EXPECT_EQ(list[0].latestSavedText, u"second"_s);
    EXPECT_EQ(list[0].attachmentCount, 2);
    EXPECT_EQ(list[1].dialog.id, u"bare"_s);
    EXPECT_TRUE(list[1].tagNames.isEmpty());
    // A dialog with no versions and no attachments reads as empty text and a count of zero.
    EXPECT_EQ(list[1].latestSavedText, u""_s);
    EXPECT_EQ(list[1].attachmentCount, 0);
}

TEST_F(DialogRepositoryTest, SingleItemStreamIgnoresCompletionTimeAlone)
{
    addDialog(u"d1"_s, u"c1"_s);
    auto item = dialogs.watchDialogListItemById(u"d1"_s);
    // The spy counts every resultChanged of the stream, so the counts below are running totals.
    QSignalSpy emits(item.get(), &sql::WatchedQueryBase::resultChanged);

    DialogsCompanion completed;
    completed.completedAt = std::optional<qint64>(50);
    // Only completedAt changes here. updateById returning 1 shows the row really was written, so a
    // zero count means the stream ignored the write and did not miss it.
    EXPECT_EQ(dialogs.updateById(u"d1"_s, completed), 1);
    settle();
    EXPECT_EQ(emits.count(), 0);

    // A tag change does reach the item, as the first emission and the new tag names show.
    tags.replaceDialogTags(u"d1"_s, {u"idea"_s});
    settle();
    EXPECT_EQ(emits.count(), 1);
    EXPECT_EQ(item->value()->item->tagNames, QStringList{u"idea"_s});

    // A dialog marked pending delete drops out: the stream emits once more and its item becomes
    // empty.
    markPendingDelete(SyncEntityType::dialog, u"d1"_s);
    settle();
    EXPECT_EQ(emits.count(), 2);
    EXPECT_FALSE(item->value()->item.has_value());
}

TEST_F(DialogRepositoryTest, QuickSearchScopeTakesDraftElseLatestVersion)
{
    DialogsCompanion draft;
    draft.draftText = u"draft"_s;
    draft.sortOrder = 1;
    DialogsCompanion versioned;
    versioned.sortOrder = 2;
    DialogsCompanion empty;
    empty.sortOrder = 3;
    // d1 has both a draft and a saved version, and the draft wins. d2 has versions 1 and 3 and
    // gets the text of 3. d3 has neither and gets empty text. The order follows sortOrder 1, 2, 3.
    addDialog(u"d1"_s, u"c1"_s, draft);
    addDialog(u"d2"_s, u"c1"_s, versioned);
    addDialog(u"d3"_s, u"c1"_s, empty);
    addVersion(u"d1"_s, 1, u"saved"_s);
    addVersion(u"d2"_s, 1, u"old"_s);
    addVersion(u"d2"_s, 3, u"newest"_s);

    auto scope = dialogs.watchDialogQuickSearchScope(u"c1"_s);
    EXPECT_EQ(*scope->value(), (std::vector<DialogQuickSearchScopeItem>{
                                   {u"d1"_s, u"draft"_s},
                                   {u"d2"_s, u"newest"_s},
                                   {u"d3"_s, u""_s},
                               }));
}

TEST_F(DialogRepositoryTest, SortOrderAndLatestOpenCountHiddenPrompts)
{
    // With no dialogs in c1, the next sort order starts at 1.
    EXPECT_EQ(dialogs.nextSortOrder(u"c1"_s), 1);
    DialogsCompanion fourth;
    fourth.sortOrder = 4;
    addDialog(u"d1"_s, u"c1"_s, fourth);
    // Even when marked pending delete, d1 still counts for both reads: the next sort order is its
    // 4 plus one, and it is still the latest open dialog.
    markPendingDelete(SyncEntityType::dialog, u"d1"_s);
    EXPECT_EQ(dialogs.nextSortOrder(u"c1"_s), 5);
    EXPECT_EQ(dialogs.latestOpenDialog(u"c1"_s)->id, u"d1"_s);

    // Inserts straight into the table with the given creation time, update time and status,
    // bypassing addDialog.
    auto addOpen = [&](const QString& id, qint64 created, qint64 updated, const QString& status) {
        DialogsCompanion extra;
        extra.status = status;
        DialogsTable::insert(db(), DialogsCompanion::insert(id, u"c1"_s, created, updated, extra));
    };
    addOpen(u"newer"_s, 5, 20, u"OPEN"_s);
    addOpen(u"tie"_s, 6, 20, u"OPEN"_s);
    addOpen(u"done"_s, 7, 90, u"DONE"_s);
    // "done" has the latest update (90) but status DONE, so it is skipped. "newer" and "tie" share
    // updatedAt 20, and the later creation (6 over 5) picks "tie".
    EXPECT_EQ(dialogs.latestOpenDialog(u"c1"_s)->id, u"tie"_s);
    // A conversation with no dialogs gives no value.
    EXPECT_FALSE(dialogs.latestOpenDialog(u"none"_s).has_value());
}

TEST_F(DialogRepositoryTest, TheLatestOpenPromptIsChosenWithoutCopyingTheOthersTexts)
{
    // The long draft has four million characters, which is also the memory bound checked at the
    // end.
    constexpr qsizetype longPrompt = 4'000'000;
    const auto addOpen = [&](const QString& id, qint64 updated, const QString& text) {
        DialogsCompanion extra;
        extra.status = u"OPEN"_s;
        extra.draftText = text;
        DialogsTable::insert(db(), DialogsCompanion::insert(id, u"c1"_s, 1, updated, extra));
    };
    // "long" has the older update (10), so it loses to "short" (20) and its text never needs to
    // reach the result.
    addOpen(u"long"_s, 10, QString(longPrompt, u'x'));
    addOpen(u"short"_s, 20, u"the latest"_s);

    // SQLite's own heap at its highest during the read: a sort carrying whole rows builds the
    // long prompt's record (and its text) in memory, though it is not the one chosen. The page
    // cache (about 2 MB) may fill with its pages either way.
    sqlite3_int64 current = 0;
    sqlite3_int64 highest = 0;
    // Reset flag 1 sets SQLite's high-water mark to the current use, so the peak read afterwards
    // covers only this read. The second call passes 0 to read the values without resetting them.
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1), SQLITE_OK);
    const sqlite3_int64 before = current;
    const std::optional<Dialog> latest = dialogs.latestOpenDialog(u"c1"_s);
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0), SQLITE_OK);

    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->id, u"short"_s);
    EXPECT_EQ(latest->draftText, u"the latest"_s);
    // The peak rise above the starting use must stay below the long text's character count.
    EXPECT_LT(highest - before, longPrompt);
}

TEST_F(DialogRepositoryTest, TheStoredDraftComparesAsItReadsBack)
{
    DialogsCompanion extra;
    extra.draftText = u"caf\u00e9 \U0001F600"_s;
    addDialog(u"d1"_s, u"c1"_s, extra);
    // draftTextEquals gives true or false for an existing dialog and no value for a missing one. A
    // null QString does not equal a non-empty draft.
    EXPECT_EQ(dialogs.draftTextEquals(u"d1"_s, u"caf\u00e9 \U0001F600"_s), true);
    EXPECT_EQ(dialogs.draftTextEquals(u"d1"_s, u"cafe \U0001F600"_s), false);
    EXPECT_EQ(dialogs.draftTextEquals(u"d1"_s, QString()), false);
    EXPECT_EQ(dialogs.draftTextEquals(u"none"_s, QString()), std::nullopt);

    // Bytes no write of this program makes: the draft is what reading it gives.
    db().execute(u"UPDATE dialogs SET draft_text = CAST(X'41FF42' AS TEXT) WHERE id = 'd1'"_s,
                 {sql::updatedIn(DialogsTable::tableId)});
    const QString asRead = dialogs.getById(u"d1"_s)->draftText;
    EXPECT_EQ(dialogs.draftTextEquals(u"d1"_s, asRead), true);
    // The expected result for "AB" is tied to what reading gave rather than fixed, so the check
    // holds whatever the read turns those bytes into.
    EXPECT_EQ(dialogs.draftTextEquals(u"d1"_s, u"AB"_s), asRead == u"AB"_s);
}

TEST_F(DialogRepositoryTest, TheRowWithoutTextsFollowsEverythingButTheTexts)
{
    DialogsCompanion extra;
    extra.draftText = u"a long prompt"_s;
    extra.currentVersionNumber = 3;
    addDialog(u"d1"_s, u"c1"_s, extra);
    auto row = dialogs.watchWithoutTextsById(u"d1"_s);
    ASSERT_TRUE(row->value() && *row->value());
    // The row without texts must equal the full row except for draftText, which it leaves empty.
    Dialog expected = *dialogs.getById(u"d1"_s);
    expected.draftText.clear();
    EXPECT_EQ(**row->value(), expected);

    DialogsCompanion later;
    later.updatedAt = 99;
    dialogs.updateById(u"d1"_s, later);
    // After refresh() the row shows the new updatedAt, and its draft stays empty.
    row->refresh();
    EXPECT_EQ((*row->value())->updatedAt, 99);
    EXPECT_TRUE((*row->value())->draftText.isEmpty());
    const auto none = dialogs.watchWithoutTextsById(u"none"_s);
    // For a missing id the outer value is still present and only the inner row is absent.
    ASSERT_TRUE(none->value().has_value());
    EXPECT_FALSE(none->value()->has_value());
}

TEST_F(DialogRepositoryTest, WritesAndTheirCascades)
{
    DialogsCompanion row = DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 1);
    row.draftText = u"one"_s;
    dialogs.upsert(row);
    DialogsCompanion changed = DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 5);
    changed.draftText = u"two"_s;
    // The second upsert with the same id replaces the draft and updatedAt instead of adding a row,
    // as the count of 1 shows.
    dialogs.upsert(changed);
    EXPECT_EQ(dialogs.getById(u"d1"_s)->draftText, u"two"_s);
    EXPECT_EQ(dialogs.getById(u"d1"_s)->updatedAt, 5);
    EXPECT_EQ(count(u"dialogs"_s), 1);

    // Updating a missing id changes nothing and reports 0 rows.
    EXPECT_EQ(dialogs.updateById(u"missing"_s, changed), 0);

    addVersion(u"d1"_s, 1, u"v1"_s);
    // Repeating version number 1 throws and leaves the first version's content in place.
    EXPECT_THROW(addVersion(u"d1"_s, 1, u"again"_s), std::exception);
    EXPECT_EQ(versions.latestVersion(u"d1"_s)->content, u"v1"_s);
    tags.replaceDialogTags(u"d1"_s, {u"t"_s});
    addAttachment(u"a1"_s, u"d1"_s, u"f.txt"_s);

    // Deleting reports 1 row, then 0 once the dialog is gone. The dialog's versions, tag links and
    // attachments go with it.
    EXPECT_EQ(dialogs.deleteById(u"d1"_s), 1);
    EXPECT_EQ(dialogs.deleteById(u"d1"_s), 0);
    EXPECT_FALSE(dialogs.getById(u"d1"_s).has_value());
    EXPECT_EQ(count(u"dialog_versions"_s), 0);
    EXPECT_EQ(count(u"dialog_tags"_s), 0);
    EXPECT_EQ(count(u"attachments"_s), 0);
}

TEST_F(DialogRepositoryTest, VersionsStreamHighestFirst)
{
    addDialog(u"d1"_s, u"c1"_s);
    auto stream = versions.watchVersions(u"d1"_s);
    // A dialog without versions gives an empty list, not an absent one.
    EXPECT_TRUE(stream->value()->empty());
    addVersion(u"d1"_s, 1, u"a"_s);
    addVersion(u"d1"_s, 2, u"b"_s);
    settle();
    ASSERT_EQ(stream->value()->size(), 2u);
    // Versions come highest number first.
    EXPECT_EQ(stream->value()->at(0).versionNumber, 2);
    EXPECT_EQ(stream->value()->at(1).versionNumber, 1);
    EXPECT_FALSE(versions.latestVersion(u"none"_s).has_value());
}

} // namespace
} // namespace vellora
