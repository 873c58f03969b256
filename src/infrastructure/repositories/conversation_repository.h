#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_pack.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "domain/models/conversation_summary.h"
#include "infrastructure/database/sql/row_following_query.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <QSet>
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

// The tasks a commit touched, as the task lists re-read them.
struct TouchedTasks
{
    QSet<QString> ids;
    QSet<QString> projectIds; // every task of these projects

    bool isEmpty() const { return ids.isEmpty() && projectIds.isEmpty(); }
    void unite(const TouchedTasks& other)
    {
        ids.unite(other.ids);
        projectIds.unite(other.projectIds);
    }
};

// A whole-library task list that follows each commit by re-reading the tasks it names.
template<typename Record>
using TaskListStream = sql::RowFollowingQuery<std::vector<Record>, TouchedTasks,
                                              conversation_pack::RowChanges<Record>>;

// A task's notes as stored, and the server row version they are at.
struct StoredTaskNotes
{
    QString notes;
    std::optional<qint64> serverRowVersion;

    bool operator==(const StoredTaskNotes&) const = default;
};

// Tasks (rows of `conversations`): single-row reads, the task-list streams and the user's writes.
// Lists apply the visibility rule and come in conflict-pack order; single-row reads by id do not.
class ConversationRepository
{
public:
    ConversationRepository(AppDatabase& database, const IdGenerator& ids, Clock& clock);
    ~ConversationRepository();

    // --- single rows -------------------------------------------------------------------------
    std::optional<Conversation> getById(const QString& id) const;
    // The task only while the lists show it.
    std::optional<Conversation> getVisibleById(const QString& id) const;
    std::unique_ptr<sql::WatchedQuery<std::optional<Conversation>>>
    watchById(const QString& id) const;
    // The visible task with the latest activity, in one project when `projectId` is given.
    std::optional<Conversation> latestConversation(const std::optional<QString>& projectId) const;
    // Every task of the project, hidden ones included, latest activity first.
    QStringList listConversationIdsForProject(const QString& projectId) const;

    // --- writes: each records its outbox entry in the same transaction; a refused record rolls
    // the row change back. Missing rows are passed over without an error.
    // A new task without a title; returns its id. `dependencyMutationId` is the pending create
    // of its project, when there is one.
    QString createConversation(const QString& projectId, int priority,
                               const DependencySetting& dependencyMutationId = std::nullopt) const;
    // Trimmed; blank clears the title.
    void renameConversation(const QString& id, const QString& title) const;
    // `typedOnRowVersion`: the server row version the notes were edited on, when a change from
    // elsewhere moved the row since; none: the last known one.
    void setTaskNotes(const QString& id, const QString& notes,
                      std::optional<qint64> typedOnRowVersion = std::nullopt) const;
    // The task's stored notes (empty for none) and the server row version under them; none
    // while the task does not exist.
    std::unique_ptr<sql::WatchedQuery<std::optional<StoredTaskNotes>>>
    watchTaskNotes(const QString& id) const;
    // A priority outside 1..5 is ignored.
    void setPriority(const QString& id, int priority) const;
    void moveToProject(const QString& id, const QString& projectId,
                       const DependencySetting& dependencyMutationId = std::nullopt) const;
    // Pins the task's conflict pack when no member is pinned, else unpins it.
    void togglePinnedForConversation(const QString& id) const;
    // Unpins the task's conflict pack.
    void setPinned(const QString& id) const;
    void touchConversation(const QString& id, bool recordSyncMutation, qint64 activityAt) const;
    // Records the activity alone, after an autosave wrote the times with the task's summary.
    void recordActivitySyncMutation(const QString& id, qint64 activityAt) const;
    // Stores a status derived from the prompts or chosen directly; the caller records it.
    void writeDerivedStatus(const QString& id, const QString& status, qint64 updatedAt,
                            std::optional<qint64> completedAt) const;

    // --- streams -----------------------------------------------------------------------------
    // The whole-library lists run on a worker: on a large library one whole read takes longer
    // than a frame. The two task lists read the whole library first and after a commit that
    // does not name its rows; after any other commit they re-read the tasks it named and move
    // them in the list. Their first value comes with their first resultChanged().
    std::unique_ptr<TaskListStream<ConversationListOrderRecord>> watchConversationListOrder() const;
    // Visible tasks whose project row exists, in the list order.
    std::unique_ptr<TaskListStream<ConversationSummary>> watchConversationSummaries() const;
    std::unique_ptr<sql::WatchedQuery<std::optional<ConversationSummary>>>
    watchConversationSummaryById(const QString& id) const;
    // Visible tasks' cards in the order the database returns them.
    std::unique_ptr<sql::WorkerWatchedQuery<std::vector<ConversationSidebarScopeCard>>>
    watchConversationSidebarScopeCards() const;

    // The queries behind the streams, for any connection (a worker's too).
    static const QString& listOrderQuery();
    static std::vector<ConversationListOrderRecord> readListOrder(sql::Connection& connection);
    static std::vector<ConversationSummary> readSummaries(sql::Connection& connection);
    static std::optional<ConversationSummary> readSummaryById(sql::Connection& connection,
                                                              const QString& id);
    static std::vector<ConversationSidebarScopeCard> readScopeCards(sql::Connection& connection);

private:
    void recordUpdate(const QString& id, const nlohmann::ordered_json& fields,
                      const DependencySetting& dependency = std::nullopt,
                      std::optional<qint64> baseRowVersion = std::nullopt) const;
    void setPackPinned(const QString& id, std::optional<bool> target) const;
    void setTextField(const QString& id, const QString& text,
                      std::optional<QString> Conversation::*column,
                      std::optional<std::optional<QString>> ConversationsCompanion::*change,
                      const char* key, std::optional<qint64> typedOnRowVersion) const;

    AppDatabase& m_database;
    const IdGenerator& m_ids;
    Clock& m_clock;
    LocalSyncMutationRecorder m_recorder;
};

} // namespace vellora
