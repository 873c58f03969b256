/*
 * Turns the outbox's permanently failed entries into alert rows that name the item each one
 * touched, and passes the retry and drop choices back to the outbox. listFailedChanges reads the
 * failed entries once, parses each entity type and looks the item up in the matching local table
 * through the store context's connection. Retry and drop go to the outbox by client mutation id
 * alone and never read or write the item itself.
 */
#include "application/services/failed_sync_change_service.h"

#include "domain/models/conversation_title.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A task's title as the user sees it, through ConversationTitle::derived; none when no
// conversation row has this id.
std::optional<QString> taskTitleOf(sql::Connection& connection, const QString& id)
{
    if (const std::optional<Conversation> task =
            ConversationsTable::selectFirst(connection, u"id = ?"_s, id))
        return ConversationTitle::derived(task->title);
    return std::nullopt;
}

} // namespace

FailedSyncChangeService::FailedSyncChangeService(const StoreContext& context)
    : m_context(context)
    , m_outbox(context)
{}

std::vector<FailedSyncChange> FailedSyncChangeService::listFailedChanges() const
{
    std::vector<FailedSyncChange> changes;
    // Each entry is moved into its row, so the rows keep the order the outbox listed them in.
    for (FailedPendingMutation& entry : m_outbox.listFailedEntries()) {
        const std::optional<SyncEntityType> type = parseSyncEntityType(entry.entityType);
        // An unreadable type string skips the lookup: the row still appears, with neither type nor
        // name.
        std::optional<QString> name = type ? itemNameOf(*type, entry.entityId) : std::nullopt;
        changes.push_back({std::move(entry), type, std::move(name)});
    }
    return changes;
}

bool FailedSyncChangeService::hasFailedChanges() const
{
    return m_outbox.countFailedMutations() > 0;
}

bool FailedSyncChangeService::retry(const FailedSyncChange& change) const
{
    // Only the client mutation id is used; the row's copied entry and name play no part, and the
    // outbox's answer is returned as is.
    return m_outbox.requeueFailedEntry(change.entry.clientMutationId);
}

bool FailedSyncChangeService::drop(const FailedSyncChange& change) const
{
    return m_outbox.dropFailedEntry(change.entry.clientMutationId);
}

std::optional<QString> FailedSyncChangeService::itemNameOf(SyncEntityType type,
                                                           const QString& id) const
{
    sql::Connection& connection = m_context.connection();
    switch (type) {
    case SyncEntityType::project:
        if (const std::optional<Project> project =
                ProjectsTable::selectFirst(connection, u"id = ?"_s, id))
            return project->name;
        return std::nullopt;
    case SyncEntityType::conversation:
        return taskTitleOf(connection, id);
    // A prompt has no name of its own, so its task's title is used, found through the prompt's
    // conversationId; a prompt whose task is gone gets none.
    case SyncEntityType::dialog:
        if (const std::optional<Dialog> prompt =
                DialogsTable::selectFirst(connection, u"id = ?"_s, id))
            return taskTitleOf(connection, prompt->conversationId);
        return std::nullopt;
    case SyncEntityType::snippet:
        if (const std::optional<Snippet> snippet =
                SnippetsTable::selectFirst(connection, u"id = ?"_s, id))
            return snippet->title;
        return std::nullopt;
    // Any other entity type has no named item to show.
    default:
        return std::nullopt;
    }
}

} // namespace vellora
