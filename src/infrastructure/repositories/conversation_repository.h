#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "domain/models/conversation_summary.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/conversations_table.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;
class Clock;
class IdGenerator;

namespace sql {
class Connection;
}

// Tasks (rows of `conversations`): single-row reads, the task-list streams and the user's writes.
// Lists apply the visibility rule and come in conflict-pack order; single-row reads by id do not.
class ConversationRepository
{
public:
    ConversationRepository(AppDatabase& database, const IdGenerator& ids, const Clock& clock);
    ~ConversationRepository();

    // --- single rows -------------------------------------------------------------------------
    std::optional<Conversation> getById(const QString& id) const;
    std::unique_ptr<sql::WatchedQuery<std::optional<Conversation>>>
    watchById(const QString& id) const;
    // The visible task with the latest activity, in one project when `projectId` is given.
    std::optional<Conversation> latestConversation(const std::optional<QString>& projectId) const;
    // Every task of the project, hidden ones included, latest activity first.
    QStringList listConversationIdsForProject(const QString& projectId) const;

    // --- streams -----------------------------------------------------------------------------
    std::unique_ptr<sql::WatchedQuery<std::vector<ConversationListOrderRecord>>>
    watchConversationListOrder() const;
    // Visible tasks whose project row exists, in the list order.
    std::unique_ptr<sql::WatchedQuery<std::vector<ConversationSummary>>>
    watchConversationSummaries() const;
    std::unique_ptr<sql::WatchedQuery<std::optional<ConversationSummary>>>
    watchConversationSummaryById(const QString& id) const;
    std::unique_ptr<sql::WatchedQuery<std::vector<ConversationSidebarScopeCard>>>
    watchConversationSidebarScopeCards() const;

    // The queries behind the streams, for any connection (a worker's too).
    static std::vector<ConversationListOrderRecord> readListOrder(sql::Connection& connection);
    static std::vector<ConversationSummary> readSummaries(sql::Connection& connection);
    static std::optional<ConversationSummary> readSummaryById(sql::Connection& connection,
                                                              const QString& id);
    static std::vector<ConversationSidebarScopeCard> readScopeCards(sql::Connection& connection);

private:
    AppDatabase& m_database;
    const IdGenerator& m_ids;
    const Clock& m_clock;
};

} // namespace vellora
