/*
 * Stores prompt tags and their links in dialog_tags, with the normalised name as the key that
 * makes two spellings one tag. replaceDialogTags cleans and de-duplicates the requested names.
 * Then, in one transaction, it drops the prompt's links and relinks each name through
 * findOrCreateTag, which reuses a tag by normalised name or inserts one spelt as given. Tags left
 * without links stay until pruneOrphanedTags deletes them. watchActiveTags builds its SQL from the
 * shared visibility condition and hands it to a watched query, which re-runs it when any table it
 * reads changes.
 */
#include "infrastructure/repositories/tag_repository.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialog_tags_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/tags_table.h"
#include "infrastructure/repositories/sql_lists.h"
#include "infrastructure/repositories/visibility_rule.h"

using namespace Qt::StringLiterals;

namespace vellora {

TagRepository::TagRepository(AppDatabase& database, const IdGenerator& ids, const Clock& clock)
    : m_database(database)
    , m_ids(ids)
    , m_clock(clock)
{}

std::vector<Tag> TagRepository::dialogTagsForDialog(const QString& dialogId) const
{
    return m_database.connection().select(
        u"SELECT t.* FROM tags t JOIN dialog_tags dt ON dt.tag_id = t.id"
        u" WHERE dt.dialog_id = ? ORDER BY t.name COLLATE NOCASE ASC"_s,
        [](const sql::Statement& row) { return TagsTable::map(row); }, dialogId);
}

void TagRepository::replaceDialogTags(const QString& dialogId, const QStringList& names) const
{
    QStringList comparableNames;
    QSet<QString> seen;
    for (const QString& name : names) {
        // The comparable form decides whether a name is blank and is what gets stored. The
        // normalised key decides duplicates, so only the first spelling of a name survives and
        // later ones are dropped.
        QString comparable = TextNormalizer::normalizeComparableText(name);
        if (comparable.isEmpty())
            continue;
        const QString key = TextNormalizer::normalizeTagName(comparable);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        comparableNames.append(std::move(comparable));
    }

    // One transaction, so that a failure half-way cannot leave the prompt with its old links
    // deleted and only some of the new ones written.
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        // Links are removed but their tags are not; a tag that loses its last link stays until
        // pruneOrphanedTags runs.
        DialogTagsTable::deleteWhere(connection, u"dialog_id = ?"_s, dialogId);
        // An empty list still clears every link, which is how all tags are removed from a prompt.
        if (comparableNames.isEmpty())
            return;
        // One timestamp is shared by every link written in this call.
        const qint64 now = m_clock.nowMs();
        for (const QString& name : std::as_const(comparableNames)) {
            const QString tagId = findOrCreateTag(name);
            DialogTagsTable::insertOnConflictUpdate(
                connection, DialogTagsCompanion::insert(dialogId, tagId, now));
        }
    });
}

QString TagRepository::findOrCreateTag(const QString& comparableName) const
{
    sql::Connection& connection = m_database.connection();
    const QString normalized = TextNormalizer::normalizeTagName(comparableName);
    // An existing tag is returned as it is and is never renamed, so the first spelling ever stored
    // stays its name.
    if (auto existing = connection.selectValue<QString>(
            u"SELECT id FROM tags WHERE normalized_name = ? LIMIT 1"_s, normalized))
        return *existing;
    const QString id = m_ids.newId();
    const qint64 now = m_clock.nowMs();
    // The comparable spelling is the shown name; the normalised form goes into its own column for
    // the lookup above.
    TagsTable::insert(connection, TagsCompanion::insert(id, comparableName, normalized, now, now));
    return id;
}

void TagRepository::pruneOrphanedTags(const std::optional<QStringList>& candidateTagIds) const
{
    // Without candidates this statement deletes every tag that no prompt links to.
    QString sql = u"DELETE FROM tags WHERE NOT EXISTS"
                  u" (SELECT 1 FROM dialog_tags dt WHERE dt.tag_id = tags.id)"_s;
    QStringList candidates;
    if (candidateTagIds) {
        // Returning on an empty list matters: going on would drop the IN filter and widen the
        // delete to all orphaned tags.
        candidates = sql_lists::normalizedIds(*candidateTagIds);
        if (candidates.isEmpty())
            return;
        sql += u" AND id IN ("_s + sql_lists::placeholders(candidates.size()) + u')';
    }
    // Positions start at 1 and follow the candidate order, matching the placeholders appended
    // above; with no candidates nothing is bound.
    m_database.connection().executeBound(sql, {sql::deletedFrom(TagsTable::tableId)},
                                         [&](sql::Statement& statement) {
                                             int position = 0;
                                             for (const QString& id : std::as_const(candidates))
                                                 statement.bind(++position, id);
                                         });
}

QSet<QString> TagRepository::tagIdsForDialogIds(const QStringList& dialogIds) const
{
    // An empty or all-blank list returns an empty set without querying.
    const QStringList ids = sql_lists::normalizedIds(dialogIds);
    QSet<QString> tagIds;
    if (ids.isEmpty())
        return tagIds;
    sql::Statement statement = m_database.connection().prepare(
        u"SELECT DISTINCT tag_id FROM dialog_tags WHERE dialog_id IN ("_s +
        sql_lists::placeholders(ids.size()) + u')');
    int position = 0;
    for (const QString& id : ids)
        statement.bind(++position, id);
    while (statement.step())
        tagIds.insert(statement.text(0));
    return tagIds;
}

std::unique_ptr<sql::WatchedQuery<std::vector<Tag>>>
TagRepository::watchActiveTags(const std::optional<QString>& projectId, const QString& query) const
{
    // The query is normalised like tag names, so the substring test compares like with like; an
    // empty query adds no filter at all.
    const QString normalizedQuery = TextNormalizer::normalizeTagName(query);
    QString sql = u"SELECT t.id, t.name, t.normalized_name, t.color, t.created_at, t.updated_at"
                  u" FROM tags t WHERE EXISTS (SELECT 1 FROM dialog_tags dt"
                  u" JOIN dialogs d ON d.id = dt.dialog_id"
                  u" JOIN conversations c ON c.id = d.conversation_id"
                  u" WHERE dt.tag_id = t.id AND "_s +
                  visibility::visibleDialog();
    // The project test sits inside EXISTS, so a tag is listed if any visible prompt of that
    // project links to it.
    if (projectId)
        sql += u" AND c.project_id = ?"_s;
    sql += u')';
    if (!normalizedQuery.isEmpty())
        sql += u" AND instr(t.normalized_name, ?) > 0"_s;
    sql += u" ORDER BY t.name COLLATE NOCASE ASC"_s;

    // The watch covers the visibility tables as well as the four tables joined here. A new pending
    // delete or a changed link therefore re-runs the query.
    sql::TableSet tables = visibility::tables();
    tables.unite({TagsTable::tableId, DialogTagsTable::tableId, DialogsTable::tableId,
                  ConversationsTable::tableId});
    return std::make_unique<sql::WatchedQuery<std::vector<Tag>>>(
        m_database, tables, [sql, projectId, normalizedQuery](sql::Connection& connection) {
            sql::Statement statement = connection.prepare(sql);
            int position = 0;
            if (projectId)
                statement.bind(++position, *projectId);
            if (!normalizedQuery.isEmpty())
                statement.bind(++position, normalizedQuery);
            std::vector<Tag> tags;
            while (statement.step())
                tags.push_back(TagsTable::map(statement));
            return tags;
        });
}

} // namespace vellora
