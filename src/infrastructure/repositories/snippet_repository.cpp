/*
 * Stores snippets in the snippets table and keeps the sync queue and the full-text index in step
 * with each change. saveSnippet and deleteSnippet run the row write and its sync record through
 * the LocalSyncMutationRecorder in one transaction on the database's connection. After that
 * transaction returns, they ask the SearchRepository to refresh the snippet's index row. The two
 * read helpers hold the filter and ordering shared by the one-off list and the watched queries
 * over the snippets table. incrementUsage changes only the row and records nothing for sync.
 */
#include "infrastructure/repositories/snippet_repository.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/search_repository.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Archived snippets are left out; snippets with equal updated_at fall back to title order.
std::vector<Snippet> readSnippets(sql::Connection& connection)
{
    return SnippetsTable::select(connection,
                                 u"archived_at IS NULL ORDER BY updated_at DESC, title ASC"_s);
}

// A snippet with no include order sorts as 0, before any positive order; creation time, title and
// finally id break ties.
std::vector<Snippet> readIncludedSnippets(sql::Connection& connection)
{
    return SnippetsTable::select(connection,
                                 u"archived_at IS NULL AND include_in_new_prompts = 1"
                                 u" ORDER BY COALESCE(include_order, 0) ASC, created_at ASC,"
                                 u" title ASC, id ASC"_s);
}

} // namespace

SnippetNotFoundException::SnippetNotFoundException(const QString& id)
    : std::runtime_error(u"The snippet %1 no longer exists."_s.arg(id).toStdString())
{}

// The recorder gets a StoreContext without a connection of its own, so it writes on the database's
// connection, the same one saveSnippet and deleteSnippet open their transactions on.
SnippetRepository::SnippetRepository(AppDatabase& database, const IdGenerator& ids, Clock& clock,
                                     SearchRepository& search)
    : m_database(database)
    , m_ids(ids)
    , m_clock(clock)
    , m_search(search)
    , m_recorder(StoreContext(database, clock), ids)
{}

QString SnippetRepository::saveSnippet(const QString& content, const std::optional<QString>& id,
                                       bool includeInNewPrompts, std::optional<qint64> includeOrder,
                                       const QString& title) const
{
    const qint64 now = m_clock.nowMs();
    // A given id always takes the update path, even when its row is gone; only a missing id makes
    // a new snippet.
    const QString snippetId = id ? *id : m_ids.newId();
    const QString trimmedTitle = TextNormalizer::trim(title);
    // A snippet that is not included stores no order: includeInNewPrompts false with includeOrder
    // 3 stores none and sends 0.
    const std::optional<qint64> storedOrder =
        includeInNewPrompts ? includeOrder : std::optional<qint64>();
    // Sync fields carry 0 in place of none, and the update path compares orders the same way, so a
    // change from none to 0 records nothing.
    const qint64 sentOrder = storedOrder.value_or(0);

    sql::Connection& connection = m_database.connection();
    // The lambda's result says whether a row was written; the insert or update commits together
    // with its sync record.
    const bool saved = connection.transaction([&] {
        if (!id) {
            SnippetsCompanion row =
                SnippetsCompanion::insert(snippetId, trimmedTitle, content, now, now);
            row.includeInNewPrompts = includeInNewPrompts;
            row.includeOrder = storedOrder;
            SnippetsTable::insert(connection, row);
            // A create sends every field, the order as 0 when none is stored.
            nlohmann::ordered_json fields;
            fields["title"] = jsonString(trimmedTitle);
            fields["content"] = jsonString(content);
            fields["includeInNewPrompts"] = includeInNewPrompts;
            fields["includeOrder"] = sentOrder;
            m_recorder.recordMutation(SyncEntityType::snippet, snippetId,
                                      PendingMutationOperation::create, fields);
            return true;
        }
        // Read before the update so the sync record can hold only the fields that differ from the
        // stored row.
        const auto existing = SnippetsTable::selectFirst(connection, u"id = ?"_s, snippetId);
        if (!existing)
            return false;
        SnippetsCompanion changes;
        changes.title = trimmedTitle;
        changes.content = content;
        changes.includeInNewPrompts = includeInNewPrompts;
        changes.includeOrder = storedOrder;
        changes.updatedAt = now;
        SnippetsTable::update(connection, changes, u"id = ?"_s, snippetId);
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        // Example: saving the same content with only a new title records an update with just
        // "title"; saving identical values records nothing, though updatedAt still moves.
        if (existing->title != trimmedTitle)
            fields["title"] = jsonString(trimmedTitle);
        if (existing->content != content)
            fields["content"] = jsonString(content);
        if (existing->includeInNewPrompts != includeInNewPrompts)
            fields["includeInNewPrompts"] = includeInNewPrompts;
        if (existing->includeOrder.value_or(0) != sentOrder)
            fields["includeOrder"] = sentOrder;
        if (!fields.empty()) {
            m_recorder.recordMutation(SyncEntityType::snippet, snippetId,
                                      PendingMutationOperation::update, fields);
        }
        return true;
    });
    // Also when nothing was saved: a full-text row of a snippet that is gone must go too.
    m_search.syncSnippetIndex(snippetId);
    if (!saved)
        throw SnippetNotFoundException(snippetId);
    return snippetId;
}

std::optional<Snippet> SnippetRepository::getById(const QString& id) const
{
    return SnippetsTable::selectFirst(m_database.connection(), u"id = ?"_s, id);
}

void SnippetRepository::deleteSnippet(const QString& id) const
{
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const qint64 now = m_clock.nowMs();
        // The deleted-row count tells whether the snippet existed; with 0 nothing is recorded for
        // sync.
        if (SnippetsTable::deleteWhere(connection, u"id = ?"_s, id) == 0)
            return;
        nlohmann::ordered_json fields;
        fields["deletedAt"] = now;
        MutationRecordOptions options;
        options.pendingDelete = true;
        m_recorder.recordMutation(SyncEntityType::snippet, id,
                                  PendingMutationOperation::deleteEntity, fields, options);
    });
    // Runs in both cases; for a snippet that is gone, syncSnippetIndex removes its index row.
    m_search.syncSnippetIndex(id);
}

// Read-then-write with no transaction; an unknown id is ignored. Setting updatedAt is what moves
// the snippet to the top of readSnippets' order.
void SnippetRepository::incrementUsage(const QString& id) const
{
    sql::Connection& connection = m_database.connection();
    const auto snippet = SnippetsTable::selectFirst(connection, u"id = ?"_s, id);
    if (!snippet)
        return;
    SnippetsCompanion changes;
    changes.usageCount = snippet->usageCount + 1;
    changes.lastUsedAt = std::optional<qint64>(m_clock.nowMs());
    changes.updatedAt = m_clock.nowMs();
    SnippetsTable::update(connection, changes, u"id = ?"_s, id);
}

// The watched query reads through readSnippets and depends on the snippets table alone.
std::unique_ptr<sql::WatchedQuery<std::vector<Snippet>>> SnippetRepository::watchSnippets() const
{
    return std::make_unique<sql::WatchedQuery<std::vector<Snippet>>>(
        m_database, sql::tablesOf<SnippetsTable>(), &readSnippets);
}

// One read on the database's connection, with the same filter and order as the watched variant.
std::vector<Snippet> SnippetRepository::listSnippetsIncludedInNewPrompts() const
{
    return readIncludedSnippets(m_database.connection());
}

std::unique_ptr<sql::WatchedQuery<std::vector<Snippet>>>
SnippetRepository::watchSnippetsIncludedInNewPrompts() const
{
    return std::make_unique<sql::WatchedQuery<std::vector<Snippet>>>(
        m_database, sql::tablesOf<SnippetsTable>(), &readIncludedSnippets);
}

std::unique_ptr<sql::WatchedQuery<bool>>
SnippetRepository::watchHasSnippetsIncludedInNewPrompts() const
{
    // Reads the whole included list and reduces it to whether it is empty.
    return std::make_unique<sql::WatchedQuery<bool>>(
        m_database, sql::tablesOf<SnippetsTable>(),
        [](sql::Connection& connection) { return !readIncludedSnippets(connection).empty(); });
}

} // namespace vellora
