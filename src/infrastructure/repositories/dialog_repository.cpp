/*
 * Reads and writes prompt rows through the AppDatabase's connection, and builds watched queries
 * that re-run when a commit writes one of the tables they list. The list-item query adds tag
 * names, the latest saved version's text and an attachment count to each visible prompt;
 * listItemFrom reads those three from the row's end. StoredDraftWatch runs checkStoredDraft on the
 * worker against the text that nextRequest took on the owner's thread. accept then drops an answer
 * whose text the owner no longer expects. Writes touch only the dialogs table.
 */
#include "infrastructure/repositories/dialog_repository.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialog_tags_table.h"
#include "infrastructure/database/tables/dialog_versions_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/tags_table.h"
#include "infrastructure/repositories/visibility_rule.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

const QString& promptOrder()
{
    // Appended after a WHERE clause; created_at breaks ties between prompts with the same
    // sort_order.
    static const QString order = u" ORDER BY d.sort_order ASC, d.created_at ASC"_s;
    return order;
}

// Tag names travel as a JSON array, so that no name can be split.
const QString& listItemSelect()
{
    // Ends inside the WHERE clause with the visibility rule, so callers append " AND ..." and then
    // the order. latest_saved_text is the text of the highest version_number, '' without versions.
    static const QString sql =
        u"SELECT d.*,"
        u" COALESCE((SELECT json_group_array(name) FROM (SELECT t.name AS name"
        u" FROM dialog_tags dt JOIN tags t ON t.id = dt.tag_id WHERE dt.dialog_id = d.id"
        u" ORDER BY t.name COLLATE NOCASE ASC)), '[]') AS tag_names,"
        u" COALESCE((SELECT v.text FROM dialog_versions v WHERE v.dialog_id = d.id"
        u" ORDER BY v.version_number DESC LIMIT 1), '') AS latest_saved_text,"
        u" (SELECT COUNT(*) FROM attachments a WHERE a.dialog_id = d.id) AS attachment_count"
        u" FROM dialogs d JOIN conversations c ON c.id = d.conversation_id WHERE "_s +
        visibility::visibleDialog();
    return sql;
}

DialogListItem listItemFrom(const sql::Statement& row)
{
    DialogListItem item;
    item.dialog = DialogsTable::map(row);
    // The three extra columns come last, so they are counted from the end whatever d.* expands to:
    // with 14 columns, tag_names is column 11, latest_saved_text 12 and attachment_count 13.
    const int extras = row.columnCount() - 3;
    item.tagNames = DialogListItem::tagNamesFromJson(row.text(extras));
    item.latestSavedText = row.text(extras + 1);
    item.attachmentCount = row.get<int>(extras + 2);
    return item;
}

sql::TableSet listItemTables()
{
    // Every table the list query reads, visibility rule included, so a commit to any of them
    // re-runs the watched list.
    sql::TableSet tables = visibility::tables();
    tables.unite({DialogsTable::tableId, DialogTagsTable::tableId, TagsTable::tableId,
                  DialogVersionsTable::tableId, AttachmentsTable::tableId,
                  ConversationsTable::tableId});
    return tables;
}

std::vector<DialogListItem> readDialogsForConversation(sql::Connection& connection,
                                                       const QString& conversationId)
{
    // Shared by the owner-thread and worker watches, so both read the same items in the same
    // order.
    return connection.select(listItemSelect() + u" AND d.conversation_id = ?"_s + promptOrder(),
                             &listItemFrom, conversationId);
}

std::vector<Dialog> mapDialogs(sql::Connection& connection, const QString& sql,
                               const QString& conversationId)
{
    // conversationId binds to the statement's only placeholder.
    return connection.select(
        sql, [](const sql::Statement& row) { return DialogsTable::map(row); }, conversationId);
}

// A run's answer with the text it was held against.
struct StoredDraftAnswer
{
    // The text this run compared against, kept so accept can tell a stale answer.
    std::optional<QString> expected;
    // None when no prompt row has the id.
    std::optional<StoredDraftCheck> row;
};

// On the worker: the row's draft is compared inside SQLite and read only when its bytes differ.
std::optional<StoredDraftCheck> checkStoredDraft(sql::Connection& connection,
                                                 const QString& dialogId,
                                                 const std::optional<QString>& expected)
{
    // Bind order is expected then dialogId, matching the two ?. Equal bytes give NULL, so a
    // matching draft is never copied out. With no expected text, `= NULL` is NULL, so the draft is
    // read back. LEFT JOIN leaves the server row version NULL when the prompt has no sync
    // metadata.
    return connection.selectFirst(
        u"SELECT CASE WHEN d.draft_text = ? THEN NULL ELSE d.draft_text END,"
        u" m.last_known_server_row_version FROM dialogs d"
        u" LEFT JOIN entity_sync_meta m ON m.entity_type = 'dialog' AND m.entity_id = d.id"
        u" WHERE d.id = ?"_s,
        [&](const sql::Statement& row) {
            // A NULL column becomes an empty optional.
            StoredDraftCheck check{row.get<std::optional<QString>>(0),
                                   row.get<std::optional<qint64>>(1)};
            // Other bytes may still read back as the expected text: bytes this program never
            // writes (invalid UTF-8 from elsewhere) are read forgivingly.
            if (expected && check.otherText == expected)
                check.otherText.reset();
            return check;
        },
        expected, dialogId);
}

} // namespace

StoredDraftWatch::StoredDraftWatch(AppDatabase& database, const QString& dialogId,
                                   ExpectedText expected, QObject* parent)
    : WorkerWatchedQueryBase(
          database, sql::TableSet{DialogsTable::tableId, EntitySyncMetasTable::tableId},
          [dialogId](sql::Connection& connection, const Request& request) -> std::shared_ptr<void> {
              // The request is always the shared optional<QString> built by nextRequest; the cast
              // relies on that pairing.
              const auto& text = *static_cast<const std::optional<QString>*>(request.get());
              return std::make_shared<StoredDraftAnswer>(
                  StoredDraftAnswer{text, checkStoredDraft(connection, dialogId, text)});
          },
          parent)
    , m_expected(std::move(expected))
{
    // Asks for the first run at once, so value() gets an answer without waiting for a commit.
    refresh();
}

sql::WorkerWatchedQueryBase::Request StoredDraftWatch::nextRequest() const
{
    // Calls the owner's callback on the owner's thread for each run; the copy is what travels to
    // the worker.
    return std::make_shared<const std::optional<QString>>(m_expected());
}

bool StoredDraftWatch::accept(std::shared_ptr<void> result)
{
    // Always a StoredDraftAnswer, made by the run lambda in the constructor.
    StoredDraftAnswer& answer = *static_cast<StoredDraftAnswer*>(result.get());
    // The owner stored or took another text since the run was asked for: the answer says
    // nothing of the row against the text expected now. The next answer is heard whatever it is.
    if (answer.expected != m_expected()) {
        // Clearing the value makes the next accepted answer count as changed.
        m_value.reset();
        refresh();
        // No change is reported for the dropped answer.
        return false;
    }
    // The first answer always counts as changed because m_value is empty until then.
    const bool changed = !m_value || *m_value != answer.row;
    m_value = std::move(answer.row);
    return changed;
}

bool operator==(const WatchedDialogListItem& a, const WatchedDialogListItem& b)
{
    // Two empty items are equal; one empty and one present are not.
    if (!a.item || !b.item)
        return a.item.has_value() == b.item.has_value();
    const Dialog& x = a.item->dialog;
    const Dialog& y = b.item->dialog;
    // Of the columns the row's watched query selects, only completed_at is not compared.
    return x.id == y.id && x.conversationId == y.conversationId && x.status == y.status &&
           x.currentVersionNumber == y.currentVersionNumber && x.draftText == y.draftText &&
           x.plainTextSearchBody == y.plainTextSearchBody && x.sortOrder == y.sortOrder &&
           x.reopenedAt == y.reopenedAt && x.createdAt == y.createdAt &&
           x.updatedAt == y.updatedAt && a.item->tagNames == b.item->tagNames &&
           a.item->latestSavedText == b.item->latestSavedText &&
           a.item->attachmentCount == b.item->attachmentCount;
}

DialogRepository::DialogRepository(AppDatabase& database)
    : m_database(database)
{}

std::optional<Dialog> DialogRepository::getById(const QString& id) const
{
    return DialogsTable::selectFirst(m_database.connection(), u"id = ?"_s, id);
}

std::optional<bool> DialogRepository::draftTextEquals(const QString& id, const QString& text) const
{
    sql::Connection& connection = m_database.connection();
    // SQLite compares the bytes first: none means no such row, true returns at once, and only
    // false goes on to read the stored text.
    const std::optional<bool> sameBytes = connection.selectValue<bool>(
        u"SELECT draft_text = ? FROM dialogs WHERE id = ?"_s, text, id);
    if (!sameBytes || *sameBytes)
        return sameBytes;
    // Other bytes may still read back as the same text: bytes this program never writes (invalid
    // UTF-8 from elsewhere) are read forgivingly.
    const std::optional<QString> stored =
        connection.selectValue<QString>(u"SELECT draft_text FROM dialogs WHERE id = ?"_s, id);
    // A row gone between the two reads counts as not equal.
    return stored.has_value() && *stored == text;
}

std::optional<std::uint64_t> DialogRepository::writeStampOf(const QString& id) const
{
    // The row key is built from the id alone.
    return m_database.connection().writeStampOf(DialogsTable::tableId, sql::rowKey({id}));
}

std::optional<std::uint64_t> DialogRepository::writeStampBeforeRead() const
{
    return m_database.connection().latestSettledWriteStamp();
}

std::unique_ptr<StoredDraftWatch>
DialogRepository::watchStoredDraft(const QString& id, StoredDraftWatch::ExpectedText expected) const
{
    return std::make_unique<StoredDraftWatch>(m_database, id, std::move(expected));
}

std::unique_ptr<sql::WatchedQuery<std::optional<Dialog>>>
DialogRepository::watchWithoutTextsById(const QString& id) const
{
    return std::make_unique<sql::WatchedQuery<std::optional<Dialog>>>(
        m_database, sql::TableSet{DialogsTable::tableId}, [id](sql::Connection& connection) {
            // Literal '' stands in for the draft and the search body, so the mapper gets its usual
            // columns without the texts. Only the dialogs table is watched.
            return connection.selectFirst(
                u"SELECT id, conversation_id, status, current_version_number, '' AS draft_text,"
                u" '' AS plain_text_search_body, sort_order, created_at, updated_at,"
                u" completed_at, reopened_at FROM dialogs WHERE id = ?"_s,
                [](const sql::Statement& row) { return DialogsTable::map(row); }, id);
        });
}

std::unique_ptr<sql::WatchedQuery<std::optional<Dialog>>>
DialogRepository::watchById(const QString& id) const
{
    return std::make_unique<sql::WatchedQuery<std::optional<Dialog>>>(
        m_database, sql::TableSet{DialogsTable::tableId}, [id](sql::Connection& connection) {
            return DialogsTable::selectFirst(connection, u"id = ?"_s, id);
        });
}

int DialogRepository::updateById(const QString& id, const DialogsCompanion& changes) const
{
    return DialogsTable::update(m_database.connection(), changes, u"id = ?"_s, id);
}

void DialogRepository::upsert(const DialogsCompanion& row) const
{
    DialogsTable::insertOnConflictUpdate(m_database.connection(), row);
}

int DialogRepository::deleteById(const QString& id) const
{
    return DialogsTable::deleteWhere(m_database.connection(), u"id = ?"_s, id);
}

qint64 DialogRepository::nextSortOrder(const QString& conversationId) const
{
    // COALESCE gives 0 for a task without prompts, so its first prompt gets 1; a highest sort
    // order of 7 gives 8. The aggregate always returns one row, so the dereference has a value.
    return *m_database.connection().selectValue<qint64>(
               u"SELECT COALESCE(MAX(sort_order), 0) FROM dialogs WHERE conversation_id = ?"_s,
               conversationId) +
           1;
}

std::optional<Dialog> DialogRepository::latestOpenDialog(const QString& conversationId) const
{
    // The order is found on the row ids and times alone, and the one row chosen is read after:
    // sorting whole rows would copy every open prompt's text, megabytes for a long one.
    return DialogsTable::selectFirst(
        m_database.connection(),
        u"rowid = (SELECT rowid FROM dialogs WHERE conversation_id = ? AND status = 'OPEN'"
        u" ORDER BY updated_at DESC, created_at DESC LIMIT 1)"_s,
        conversationId);
}

std::vector<Dialog>
DialogRepository::listDialogsForConversation(const QString& conversationId) const
{
    // No join and no visibility rule, so hidden prompts are listed too.
    return mapDialogs(m_database.connection(),
                      u"SELECT d.* FROM dialogs d WHERE d.conversation_id = ?"_s + promptOrder(),
                      conversationId);
}

std::vector<Dialog>
DialogRepository::listVisibleDialogsForConversation(const QString& conversationId) const
{
    // Joins the task so that the visibility rule can test it.
    return mapDialogs(m_database.connection(),
                      u"SELECT d.* FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
                      u" WHERE d.conversation_id = ? AND "_s +
                          visibility::visibleDialog() + promptOrder(),
                      conversationId);
}

bool DialogRepository::isVisibleDialogOf(const QString& dialogId,
                                         const QString& conversationId) const
{
    // The row with `1` exists only when every condition holds; has_value turns that into the
    // answer.
    return m_database.connection()
        .selectValue<qint64>(u"SELECT 1 FROM dialogs d JOIN conversations c"
                             u" ON c.id = d.conversation_id"
                             u" WHERE d.id = ? AND d.conversation_id = ? AND "_s +
                                 visibility::visibleDialog() + u" LIMIT 1"_s,
                             dialogId, conversationId)
        .has_value();
}

std::unique_ptr<sql::WatchedQuery<std::vector<DialogListItem>>>
DialogRepository::watchDialogsForConversation(const QString& conversationId) const
{
    return std::make_unique<sql::WatchedQuery<std::vector<DialogListItem>>>(
        m_database, listItemTables(), [conversationId](sql::Connection& connection) {
            return readDialogsForConversation(connection, conversationId);
        });
}

std::unique_ptr<sql::WorkerWatchedQuery<std::vector<DialogListItem>>>
DialogRepository::watchDialogsForConversationOnWorker(const QString& conversationId) const
{
    return std::make_unique<sql::WorkerWatchedQuery<std::vector<DialogListItem>>>(
        m_database, listItemTables(), [conversationId](sql::Connection& connection) {
            return readDialogsForConversation(connection, conversationId);
        });
}

std::unique_ptr<sql::WatchedQuery<WatchedDialogListItem>>
DialogRepository::watchDialogListItemById(const QString& id) const
{
    return std::make_unique<sql::WatchedQuery<WatchedDialogListItem>>(
        m_database, listItemTables(), [id](sql::Connection& connection) {
            // selectFirst gives none when the prompt is missing or not visible, which leaves the
            // item empty.
            return WatchedDialogListItem{
                connection.selectFirst(listItemSelect() + u" AND d.id = ?"_s, &listItemFrom, id)};
        });
}

std::unique_ptr<sql::WatchedQuery<std::vector<DialogQuickSearchScopeItem>>>
DialogRepository::watchDialogQuickSearchScope(const QString& conversationId) const
{
    // Only the tables this query reads; tags and attachments are left out, so their writes do not
    // re-run it.
    sql::TableSet tables = visibility::tables();
    tables.unite(
        {DialogsTable::tableId, DialogVersionsTable::tableId, ConversationsTable::tableId});
    return std::make_unique<sql::WatchedQuery<std::vector<DialogQuickSearchScopeItem>>>(
        m_database, tables, [conversationId](sql::Connection& connection) {
            return connection.select(
                u"SELECT d.id, CASE WHEN d.draft_text <> '' THEN d.draft_text ELSE"
                u" COALESCE((SELECT v.text FROM dialog_versions v WHERE v.dialog_id = d.id"
                u" ORDER BY v.version_number DESC LIMIT 1), '') END AS source_text"
                u" FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
                u" WHERE d.conversation_id = ? AND "_s +
                    visibility::visibleDialog() + promptOrder(),
                [](const sql::Statement& row) {
                    // Column 0 is the prompt id and column 1 its source text.
                    return DialogQuickSearchScopeItem{row.text(0), row.text(1)};
                },
                conversationId);
        });
}

} // namespace vellora
