/*
 * Reads and writes task rows and builds the live task lists. Most writes run in one connection
 * transaction that updates the conversations row and records an outbox mutation through
 * m_recorder, so the two commit together. The list streams share one column set, read in order by
 * readTaskColumns. After a commit, touchedTasks turns the change notice into task and project ids,
 * readTouched re-reads those tasks with the list's by-id query, and applyRowChanges merges them. A
 * notice that names no rows, or names too many, leads to a whole read instead.
 */
#include "infrastructure/repositories/conversation_repository.h"

#include "core/conversation_priority.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "core/utils/text_normalizer.h"
#include "domain/models/conversation_pack.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/row_following_query.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/visibility_rule.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The task columns both list records read, with the rules for absent values applied in SQL.
const QString& taskRecordColumns()
{
    // The COALESCEs turn a null status, an empty or null title, and null notes, preview and counts
    // into fixed defaults, so records never get null there; the conflict columns stay nullable.
    // The order of these columns must match readTaskColumns index by index.
    static const QString columns =
        u"c.id, c.project_id,"
        u" COALESCE(c.status, 'OPEN') AS conversation_status,"
        u" COALESCE(NULLIF(c.title, ''), 'Untitled task') AS derived_title,"
        u" COALESCE(c.task_notes, '') AS task_notes,"
        u" COALESCE(c.preview_text, '') AS preview_text,"
        u" c.created_at, c.updated_at, c.last_activity_at, c.completed_at, c.pinned, c.priority,"
        u" COALESCE(c.open_dialog_count, 0) AS open_dialog_count,"
        u" COALESCE(c.dialog_count, 0) AS dialog_count,"
        u" c.conflict_group_id, c.conflict_origin_conversation_id, c.conflict_source_device_id,"
        u" c.conflict_source_device_name, c.conflict_created_at, c.conflict_reason"_s;
    return columns;
}
// Must equal the number of columns above. summaryFrom reads project_name at this index (20) and
// raw_title at 21.
constexpr int taskRecordColumnCount = 20;

// Fills the fields both records share from the columns of taskRecordColumns() at `first`.
template<typename Record>
void readTaskColumns(Record& record, const sql::Statement& row, int first)
{
    // Reads consecutive columns starting at `first`. Moving one column here or in
    // taskRecordColumns shifts every field after it.
    int i = first;
    record.id = row.text(i++);
    record.projectId = row.text(i++);
    record.status = row.text(i++);
    record.derivedTitle = row.text(i++);
    record.taskNotes = row.text(i++);
    record.previewText = row.text(i++);
    record.createdAt = row.int64(i++);
    record.updatedAt = row.int64(i++);
    record.lastActivityAt = row.int64(i++);
    record.completedAt = row.get<std::optional<qint64>>(i++);
    record.pinned = row.get<bool>(i++);
    record.priority = row.get<int>(i++);
    record.openDialogCount = row.get<int>(i++);
    record.dialogCount = row.get<int>(i++);
    record.conflictGroupId = row.get<std::optional<QString>>(i++);
    record.conflictOriginConversationId = row.get<std::optional<QString>>(i++);
    record.conflictSourceDeviceId = row.get<std::optional<QString>>(i++);
    record.conflictSourceDeviceName = row.get<std::optional<QString>>(i++);
    record.conflictCreatedAt = row.get<std::optional<qint64>>(i++);
    record.conflictReason = row.get<std::optional<QString>>(i++);
}

ConversationListOrderRecord listOrderRecordFrom(const sql::Statement& row)
{
    ConversationListOrderRecord record;
    readTaskColumns(record, row, 0);
    return record;
}

ConversationSummary summaryFrom(const sql::Statement& row)
{
    ConversationSummary summary;
    readTaskColumns(summary, row, 0);
    // The summary query appends its two extra columns after the shared twenty, so they sit at
    // indexes 20 and 21.
    summary.projectName = row.text(taskRecordColumnCount);
    summary.rawTitle = row.get<std::optional<QString>>(taskRecordColumnCount + 1);
    return summary;
}

const QString& listOrderSql()
{
    static const QString sql = u"SELECT "_s + taskRecordColumns() +
                               u" FROM conversations c WHERE "_s +
                               visibility::visibleConversation();
    return sql;
}

const QString& summariesSql()
{
    static const QString sql =
        u"SELECT "_s + taskRecordColumns() +
        u", p.name AS project_name, c.title AS raw_title"
        u" FROM conversations c JOIN projects p ON p.id = c.project_id WHERE "_s +
        visibility::visibleConversation();
    return sql;
}

const QString& summaryByIdSql()
{
    // Appending the id filter with AND works because summariesSql ends in the visibility WHERE
    // clause. listOrderByIdSql relies on the same thing, so the by-id queries keep the visibility
    // rule of the whole read.
    static const QString sql = summariesSql() + u" AND c.id = ?"_s;
    return sql;
}

const QString& listOrderByIdSql()
{
    static const QString sql = listOrderSql() + u" AND c.id = ?"_s;
    return sql;
}

const QString& scopeCardsSql()
{
    // These columns have no aliases; readScopeCards reads them by position 0 to 3.
    static const QString sql =
        u"SELECT c.id, c.project_id, COALESCE(NULLIF(c.title, ''), 'Untitled task'),"
        u" COALESCE(c.preview_text, '') FROM conversations c WHERE "_s +
        visibility::visibleConversation();
    return sql;
}

sql::TableSet listTables()
{
    // The list depends on the tables the visibility rule reads, plus conversations; a commit to
    // any of them wakes the stream.
    sql::TableSet tables = visibility::tables();
    tables.insert(ConversationsTable::tableId);
    return tables;
}

sql::TableSet summaryTables()
{
    sql::TableSet tables = listTables();
    // Summaries also read projects, for the project name and for the join that drops tasks without
    // a project row.
    tables.insert(ProjectsTable::tableId);
    return tables;
}

// Beyond this many named rows a whole read is cheaper than reading them one by one.
constexpr qsizetype maxRowsReadOneByOne = 256;

// What a commit means for a task list: the tasks it wrote, the tasks whose visibility it
// changed (sync metadata of a task or a project) and, when the list carries project names, the
// tasks of the projects it wrote. Metadata of prompts and other entities leaves the list alone.
std::optional<TouchedTasks> touchedTasks(const sql::ChangeNotice& notice, bool readsProjects)
{
    TouchedTasks touched;
    if (notice.touches(ConversationsTable::tableId)) {
        const auto rows = notice.rowsOf(ConversationsTable::tableId);
        // A write to conversations that does not name its rows cannot be followed row by row, so
        // nullopt asks for a whole read.
        if (!rows)
            return std::nullopt;
        touched.ids = *rows;
    }
    if (notice.touches(EntitySyncMetasTable::tableId)) {
        const auto rows = notice.rowsOf(EntitySyncMetasTable::tableId);
        if (!rows)
            return std::nullopt;
        static const QString conversationType = toStorageName(SyncEntityType::conversation);
        static const QString projectType = toStorageName(SyncEntityType::project);
        for (const QString& key : *rows) {
            // A sync-metadata key is the entity type and the entity id joined by the 0x1f
            // character. Section 0 is the type, and section 1 onwards is the id; keys of any other
            // type are skipped.
            const QString type = key.section(QChar(0x1f), 0, 0);
            if (type == conversationType)
                touched.ids.insert(key.section(QChar(0x1f), 1));
            else if (type == projectType)
                touched.projectIds.insert(key.section(QChar(0x1f), 1));
        }
    }
    // Project rows matter only to lists that carry project names, meaning the summaries.
    if (readsProjects && notice.touches(ProjectsTable::tableId)) {
        const auto rows = notice.rowsOf(ProjectsTable::tableId);
        if (!rows)
            return std::nullopt;
        touched.projectIds.unite(*rows);
    }
    // Example: 200 task ids and 60 project ids make 260, which is over 256, so the stream reads
    // the whole library instead. Each project id costs an extra query plus a read of each of its
    // tasks.
    if (touched.ids.size() + touched.projectIds.size() > maxRowsReadOneByOne)
        return std::nullopt;
    return touched;
}

// The current state of the touched tasks, by id, with `byIdSql` (the list's query for one id).
template<typename Record>
conversation_pack::RowChanges<Record>
readTouched(sql::Connection& connection, const TouchedTasks& touched, const QString& byIdSql,
            Record (*map)(const sql::Statement&))
{
    conversation_pack::RowChanges<Record> changes;
    changes.ids = touched.ids;
    // Each project expands to all its task ids, hidden ones included; the by-id query below then
    // applies visibility.
    for (const QString& projectId : touched.projectIds) {
        const auto ids = connection.select(
            u"SELECT id FROM conversations WHERE project_id = ?"_s,
            [](const sql::Statement& row) { return row.text(0); }, projectId);
        changes.ids.unite(QSet<QString>(ids.begin(), ids.end()));
    }
    // An id that the by-id query no longer returns (deleted or now hidden) stays in changes.ids
    // without a row. The change set thus names every id to refresh and carries only the rows that
    // still qualify.
    for (const QString& id : std::as_const(changes.ids)) {
        if (auto row = connection.selectFirst(byIdSql, map, id))
            changes.rows.push_back(std::move(*row));
    }
    return changes;
}

// A whole-library task list that follows each commit by re-reading the tasks it names.
template<typename Record>
std::unique_ptr<TaskListStream<Record>>
followingTaskList(AppDatabase& database, sql::TableSet tables,
                  std::vector<Record> (*readAll)(sql::Connection&), const QString& byIdSql,
                  Record (*map)(const sql::Statement&))
{
    // Decided from the table set, so only the summaries stream, whose set holds projects, follows
    // project-row writes.
    const bool readsProjects = tables.contains(ProjectsTable::tableId);
    typename TaskListStream<Record>::Steps steps;
    steps.readAll = readAll;
    steps.rowsTouched = [readsProjects](const sql::ChangeNotice& notice) {
        return touchedTasks(notice, readsProjects);
    };
    // byIdSql is captured by value because the stream outlives this call.
    steps.readRows = [byIdSql, map](sql::Connection& connection, const TouchedTasks& touched) {
        return readTouched(connection, touched, byIdSql, map);
    };
    steps.apply = [](std::vector<Record>& list, conversation_pack::RowChanges<Record>&& changes) {
        return conversation_pack::applyRowChanges(list, std::move(changes));
    };
    return std::make_unique<TaskListStream<Record>>(database, std::move(tables), std::move(steps));
}

} // namespace

// The recorder gets its own StoreContext built from the same database and clock that the row
// writes use.
ConversationRepository::ConversationRepository(AppDatabase& database, const IdGenerator& ids,
                                               Clock& clock)
    : m_database(database)
    , m_ids(ids)
    , m_clock(clock)
    , m_recorder(StoreContext(database, clock), ids)
{}

ConversationRepository::~ConversationRepository() = default;

std::optional<Conversation> ConversationRepository::getById(const QString& id) const
{
    return ConversationsTable::selectFirst(m_database.connection(), u"id = ?"_s, id);
}

std::optional<Conversation> ConversationRepository::getVisibleById(const QString& id) const
{
    // Same row shape as getById, but restricted by the visibility rule, so a hidden task gives
    // nullopt.
    return m_database.connection().selectFirst(
        u"SELECT c.* FROM conversations c WHERE c.id = ? AND "_s +
            visibility::visibleConversation(),
        [](const sql::Statement& row) { return ConversationsTable::map(row); }, id);
}

std::unique_ptr<sql::WatchedQuery<std::optional<Conversation>>>
ConversationRepository::watchById(const QString& id) const
{
    // Re-runs on commits to conversations only and applies no visibility rule, so it still reports
    // a task that the lists hide.
    return std::make_unique<sql::WatchedQuery<std::optional<Conversation>>>(
        m_database, sql::TableSet{ConversationsTable::tableId}, [id](sql::Connection& connection) {
            return ConversationsTable::selectFirst(connection, u"id = ?"_s, id);
        });
}

std::optional<Conversation>
ConversationRepository::latestConversation(const std::optional<QString>& projectId) const
{
    QString where = visibility::visibleConversation();
    // The placeholder is added only with a project id, and the call below binds a value only in
    // that same case, so the counts always agree.
    if (projectId)
        where += u" AND c.project_id = ?"_s;
    const QString sql = u"SELECT c.* FROM conversations c WHERE "_s + where +
                        u" ORDER BY c.last_activity_at DESC, c.updated_at DESC LIMIT 1"_s;
    auto map = [](const sql::Statement& row) {
        return ConversationsTable::map(row);
    };
    sql::Connection& connection = m_database.connection();
    return projectId ? connection.selectFirst(sql, map, *projectId)
                     : connection.selectFirst(sql, map);
}

QStringList ConversationRepository::listConversationIdsForProject(const QString& projectId) const
{
    // No visibility filter, unlike the lists, so archived and pending-delete tasks are included.
    const auto ids = m_database.connection().select(
        u"SELECT id FROM conversations WHERE project_id = ?"
        u" ORDER BY last_activity_at DESC, updated_at DESC"_s,
        [](const sql::Statement& row) { return row.text(0); }, projectId);
    return QStringList(ids.begin(), ids.end());
}

const QString& ConversationRepository::listOrderQuery()
{
    return listOrderSql();
}

// --- writes ------------------------------------------------------------------------------------

namespace {

// Serves both as the stored derived title and as the title sent to the server for a new task.
const QString untitledConversation = u"Untitled conversation"_s;

nlohmann::ordered_json jsonText(const std::optional<QString>& text)
{
    // An absent value becomes JSON null, which clears the field on the server side.
    return text ? jsonString(*text) : nlohmann::ordered_json(nullptr);
}

std::optional<QString> trimmedOrNull(const QString& text)
{
    // For example "  " gives nullopt and " a " gives "a", so a blank entry clears the column.
    QString trimmed = TextNormalizer::trim(text);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

} // namespace

QString ConversationRepository::createConversation(const QString& projectId, int priority,
                                                   const DependencySetting& dependency) const
{
    // Taken first: a generator that refuses ids fails before anything is written.
    const QString id = m_ids.newId();
    const qint64 now = m_clock.nowMs();
    // Creation clamps the priority through normalize, while setPriority drops an out-of-range
    // value instead.
    const int normalizedPriority = ConversationPriority::normalize(priority);
    sql::Connection& connection = m_database.connection();
    // The insert and its create mutation commit or roll back together.
    connection.transaction([&] {
        ConversationsCompanion row = ConversationsCompanion::insert(id, projectId, now, now, now);
        // The stored title stays null while derivedTitle carries the placeholder that the lists
        // show.
        row.title = std::optional<QString>();
        row.derivedTitle = untitledConversation;
        row.status = u"OPEN"_s;
        row.previewText = QString();
        row.dialogCount = 0;
        row.openDialogCount = 0;
        row.priority = normalizedPriority;
        ConversationsTable::insert(connection, row);
        // A task without a title is sent under the title the server shows for it.
        nlohmann::ordered_json fields;
        fields["projectId"] = jsonString(projectId);
        fields["title"] = jsonString(untitledConversation);
        // The create sends every synced field, with explicit nulls, so the server can build the
        // whole task from this one mutation.
        fields["taskNotes"] = nullptr;
        fields["status"] = "OPEN";
        fields["pinned"] = false;
        fields["priority"] = normalizedPriority;
        fields["createdAt"] = now;
        fields["updatedAt"] = now;
        fields["lastActivityAt"] = now;
        fields["completedAt"] = nullptr;
        MutationRecordOptions options;
        // Links this create to the given pending mutation, such as the project's own create, as
        // the outbox dependency.
        options.dependencyMutationId = dependency;
        m_recorder.recordMutation(SyncEntityType::conversation, id,
                                  PendingMutationOperation::create, fields, options);
    });
    return id;
}

void ConversationRepository::recordUpdate(const QString& id, const nlohmann::ordered_json& fields,
                                          const DependencySetting& dependency,
                                          std::optional<qint64> baseRowVersion) const
{
    MutationRecordOptions options;
    options.dependencyMutationId = dependency;
    // baseRowVersion none lets the recorder use its own default; setTaskNotes passes the version
    // the notes were typed on.
    options.baseRowVersion = baseRowVersion;
    m_recorder.recordMutation(SyncEntityType::conversation, id, PendingMutationOperation::update,
                              fields, options);
}

void ConversationRepository::renameConversation(const QString& id, const QString& title) const
{
    // A title rename passes no base row version.
    setTextField(id, title, &Conversation::title, &ConversationsCompanion::title, "title",
                 std::nullopt);
}

void ConversationRepository::setTaskNotes(const QString& id, const QString& notes,
                                          std::optional<qint64> typedOnRowVersion) const
{
    setTextField(id, notes, &Conversation::taskNotes, &ConversationsCompanion::taskNotes,
                 "taskNotes", typedOnRowVersion);
}

std::unique_ptr<sql::WatchedQuery<std::optional<StoredTaskNotes>>>
ConversationRepository::watchTaskNotes(const QString& id) const
{
    return std::make_unique<sql::WatchedQuery<std::optional<StoredTaskNotes>>>(
        m_database, sql::TableSet{ConversationsTable::tableId, EntitySyncMetasTable::tableId},
        [id](sql::Connection& connection) {
            return connection.selectFirst(
                u"SELECT COALESCE(c.task_notes, ''), m.last_known_server_row_version"
                u" FROM conversations c LEFT JOIN entity_sync_meta m"
                u" ON m.entity_type = 'conversation' AND m.entity_id = c.id WHERE c.id = ?"_s,
                [](const sql::Statement& row) {
                    return StoredTaskNotes{row.text(0), row.get<std::optional<qint64>>(1)};
                },
                id);
        });
}

// Trimmed, blank as null. An unchanged value still moves updated_at but records nothing.
void ConversationRepository::setTextField(
    const QString& id, const QString& text, std::optional<QString> Conversation::*column,
    std::optional<std::optional<QString>> ConversationsCompanion::*change, const char* key,
    std::optional<qint64> typedOnRowVersion) const
{
    // Trimmed once, before the transaction, so the stored value and the recorded value are the
    // same.
    const std::optional<QString> value = trimmedOrNull(text);
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const auto row = ConversationsTable::selectFirst(connection, u"id = ?"_s, id);
        // A missing row returns from the lambda, so nothing is written and nothing is recorded.
        if (!row)
            return;
        const qint64 now = m_clock.nowMs();
        ConversationsCompanion changes;
        // Through the member pointer, the outer optional marks the column as changed, and a null
        // inner value clears it.
        changes.*change = value;
        changes.updatedAt = now;
        ConversationsTable::update(connection, changes, u"id = ?"_s, id);
        // For example, renaming "A" to " A " trims to "A": updated_at still moves, but no mutation
        // is recorded because the value is unchanged.
        if ((*row).*column != value) {
            nlohmann::ordered_json fields;
            fields[key] = jsonText(value);
            fields["updatedAt"] = now;
            recordUpdate(id, fields, std::nullopt, typedOnRowVersion);
        }
    });
}

void ConversationRepository::setPriority(const QString& id, int priority) const
{
    // Bounds are inclusive; a value outside minValue..maxValue returns before any read or write.
    if (priority < ConversationPriority::minValue || priority > ConversationPriority::maxValue)
        return;
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const auto row = ConversationsTable::selectFirst(connection, u"id = ?"_s, id);
        if (!row)
            return;
        const qint64 now = m_clock.nowMs();
        ConversationsCompanion changes;
        changes.priority = priority;
        changes.updatedAt = now;
        ConversationsTable::update(connection, changes, u"id = ?"_s, id);
        // As in setTextField, an unchanged priority still moves updated_at locally but records
        // nothing.
        if (row->priority != priority) {
            nlohmann::ordered_json fields;
            fields["priority"] = priority;
            fields["updatedAt"] = now;
            recordUpdate(id, fields);
        }
    });
}

void ConversationRepository::moveToProject(const QString& id, const QString& projectId,
                                           const DependencySetting& dependency) const
{
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const auto row = ConversationsTable::selectFirst(connection, u"id = ?"_s, id);
        // Moving to the same project returns early, so unlike the text setters it does not touch
        // updated_at.
        if (!row || row->projectId == projectId)
            return;
        const qint64 now = m_clock.nowMs();
        ConversationsCompanion changes;
        changes.projectId = projectId;
        changes.updatedAt = now;
        ConversationsTable::update(connection, changes, u"id = ?"_s, id);
        nlohmann::ordered_json fields;
        // The server knows the default project as no project.
        fields["projectId"] = jsonText(
            projectId == defaultProjectRowId() ? std::nullopt : std::optional<QString>(projectId));
        fields["updatedAt"] = now;
        recordUpdate(id, fields, dependency);
    });
}

void ConversationRepository::togglePinnedForConversation(const QString& id) const
{
    setPackPinned(id, std::nullopt);
}

void ConversationRepository::setPinned(const QString& id) const
{
    setPackPinned(id, false);
}

// `target` none: toggle (pin when no member is pinned).
void ConversationRepository::setPackPinned(const QString& id, std::optional<bool> target) const
{
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const auto row = ConversationsTable::selectFirst(connection, u"id = ?"_s, id);
        if (!row)
            return;
        // A task outside any group uses its own id, so its pack is itself alone. Members are the
        // rows whose id or conflict_group_id equals the key.
        const QString packKey = row->conflictGroupId.value_or(row->id);
        // The members a pin can reach: not archived, not pending delete, and without a delete
        // waiting in the outbox (whatever its status). A project's pending delete plays no part.
        const auto members = connection.select(
            u"SELECT c.id, c.pinned FROM conversations c"
            u" WHERE c.archived_at IS NULL AND (c.id = ? OR c.conflict_group_id = ?)"
            u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta cm"
            u" WHERE cm.entity_type = 'conversation' AND cm.entity_id = c.id"
            u" AND cm.pending_delete = 1)"
            u" AND NOT EXISTS (SELECT 1 FROM pending_mutations pmu"
            u" WHERE pmu.entity_type = 'conversation' AND pmu.entity_id = c.id"
            u" AND pmu.operation = 'deleteEntity')"_s,
            [](const sql::Statement& result) {
                return std::pair<QString, bool>{result.text(0), result.get<bool>(1)};
            },
            packKey, packKey);
        const bool anyPinned =
            std::any_of(members.begin(), members.end(), [](const auto& m) { return m.second; });
        // For example, members pinned {false, true} make anyPinned true, so a toggle (no target)
        // unpins both; setPinned passes false and always unpins.
        const bool pinned = target.value_or(!anyPinned);
        const qint64 now = m_clock.nowMs();
        for (const auto& [memberId, memberPinned] : members) {
            // Members already in the target state are skipped, so they get neither an updated_at
            // change nor a mutation.
            if (memberPinned == pinned)
                continue;
            ConversationsCompanion changes;
            changes.pinned = pinned;
            changes.updatedAt = now;
            ConversationsTable::update(connection, changes, u"id = ?"_s, memberId);
            nlohmann::ordered_json fields;
            fields["pinned"] = pinned;
            fields["updatedAt"] = now;
            // One outbox mutation per changed member, all within this transaction.
            recordUpdate(memberId, fields);
        }
    });
}

void ConversationRepository::touchConversation(const QString& id, bool recordSyncMutation,
                                               qint64 activityAt) const
{
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        ConversationsCompanion changes;
        // Both times take the caller's activityAt, not the clock.
        changes.updatedAt = activityAt;
        changes.lastActivityAt = activityAt;
        ConversationsTable::update(connection, changes, u"id = ?"_s, id);
        // The mutation is optional because an autosave may already have sent these times;
        // recordActivitySyncMutation serves that case on its own.
        if (recordSyncMutation)
            recordActivitySyncMutation(id, activityAt);
    });
}

void ConversationRepository::writeDerivedStatus(const QString& id, const QString& status,
                                                qint64 updatedAt,
                                                std::optional<qint64> completedAt) const
{
    // Runs without its own transaction and records no mutation; the caller must record the status
    // change.
    ConversationsCompanion changes;
    changes.status = status;
    changes.updatedAt = updatedAt;
    changes.completedAt = completedAt;
    ConversationsTable::update(m_database.connection(), changes, u"id = ?"_s, id);
}

void ConversationRepository::recordActivitySyncMutation(const QString& id, qint64 activityAt) const
{
    nlohmann::ordered_json fields;
    fields["updatedAt"] = activityAt;
    fields["lastActivityAt"] = activityAt;
    recordUpdate(id, fields);
}

// --- streams -----------------------------------------------------------------------------------

std::vector<ConversationListOrderRecord>
ConversationRepository::readListOrder(sql::Connection& connection)
{
    // The rows arrive in database order and repositoryOrder puts them into conflict-pack order;
    // the single-row readSummaryById needs no ordering.
    return conversation_pack::repositoryOrder(
        connection.select(listOrderSql(), &listOrderRecordFrom));
}

std::vector<ConversationSummary> ConversationRepository::readSummaries(sql::Connection& connection)
{
    return conversation_pack::repositoryOrder(connection.select(summariesSql(), &summaryFrom));
}

std::optional<ConversationSummary>
ConversationRepository::readSummaryById(sql::Connection& connection, const QString& id)
{
    return connection.selectFirst(summaryByIdSql(), &summaryFrom, id);
}

std::vector<ConversationSidebarScopeCard>
ConversationRepository::readScopeCards(sql::Connection& connection)
{
    // The cards are not reordered and keep the order the database returns.
    return connection.select(scopeCardsSql(), [](const sql::Statement& row) {
        return ConversationSidebarScopeCard{row.text(0), row.text(1), row.text(2), row.text(3)};
    });
}

std::unique_ptr<TaskListStream<ConversationListOrderRecord>>
ConversationRepository::watchConversationListOrder() const
{
    // The by-id query and the whole read share the columns and the mapper, so re-read rows have
    // the same shape as the rows already in the list.
    return followingTaskList<ConversationListOrderRecord>(m_database, listTables(),
                                                          &ConversationRepository::readListOrder,
                                                          listOrderByIdSql(), &listOrderRecordFrom);
}

std::unique_ptr<TaskListStream<ConversationSummary>>
ConversationRepository::watchConversationSummaries() const
{
    return followingTaskList<ConversationSummary>(m_database, summaryTables(),
                                                  &ConversationRepository::readSummaries,
                                                  summaryByIdSql(), &summaryFrom);
}

std::unique_ptr<sql::WatchedQuery<std::optional<ConversationSummary>>>
ConversationRepository::watchConversationSummaryById(const QString& id) const
{
    // Re-runs the one-row query after commits to the summary tables; it does not go through
    // touchedTasks row following.
    return std::make_unique<sql::WatchedQuery<std::optional<ConversationSummary>>>(
        m_database, summaryTables(),
        [id](sql::Connection& connection) { return readSummaryById(connection, id); });
}

std::unique_ptr<sql::WorkerWatchedQuery<std::vector<ConversationSidebarScopeCard>>>
ConversationRepository::watchConversationSidebarScopeCards() const
{
    // Runs on a worker and re-reads all cards after each commit to the list tables.
    return std::make_unique<sql::WorkerWatchedQuery<std::vector<ConversationSidebarScopeCard>>>(
        m_database, listTables(), &ConversationRepository::readScopeCards);
}

} // namespace vellora
