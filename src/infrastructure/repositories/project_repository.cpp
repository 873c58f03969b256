/*
 * Reads and writes project rows and records each user change for sync through the mutation
 * recorder, in the same transaction as the row change. Listings and the listed check share one
 * condition that hides archived projects and those whose sync metadata marks a pending delete. The
 * default "no project" row sorts first. createProject and renameProject open their own
 * transactions, while markProjectPendingDeleteInCurrentTransaction needs the caller's.
 * watchProjects re-runs the same listing query when the watched tables change.
 */
#include "infrastructure/repositories/project_repository.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/repositories/visibility_rule.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The projects the pickers list: not archived, not awaiting deletion.
const QString& listedProjectCondition()
{
    // Deletion is judged through the entity_sync_meta flag rather than by the row's absence, so a
    // project whose delete is recorded drops out of every listing built on this condition.
    static const QString condition =
        u"p.archived_at IS NULL AND NOT EXISTS"
        u" (SELECT 1 FROM entity_sync_meta pm WHERE pm.entity_type = 'project'"
        u" AND pm.entity_id = p.id AND pm.pending_delete = 1)"_s;
    return condition;
}

const QString& activeProjectsSql()
{
    // The flag sorts 1 before 0, so the default project comes first and the rest follow by name,
    // e.g. default, "Garden", "Work".
    static const QString sql = u"SELECT p.* FROM projects p WHERE "_s + listedProjectCondition() +
                               u" ORDER BY p.is_default_no_project DESC, p.name ASC"_s;
    return sql;
}

const QString& listedProjectSql()
{
    // Selects a constant with LIMIT 1, so the caller only tests whether any row came back.
    static const QString sql = u"SELECT 1 FROM projects p WHERE p.id = ? AND "_s +
                               listedProjectCondition() + u" LIMIT 1"_s;
    return sql;
}

std::vector<Project> readActiveProjects(sql::Connection& connection)
{
    return connection.select(activeProjectsSql(),
                             [](const sql::Statement& row) { return ProjectsTable::map(row); });
}

// The payload holds just the name, under the key "name", as the create and rename entries send it.
nlohmann::ordered_json nameFields(const QString& name)
{
    nlohmann::ordered_json fields;
    fields["name"] = jsonString(name);
    return fields;
}

} // namespace

ProjectRepository::ProjectRepository(AppDatabase& database, const IdGenerator& ids, Clock& clock)
    : m_database(database)
    , m_ids(ids)
    , m_clock(clock)
    , m_recorder(StoreContext(database, clock), ids)
{}

std::optional<Project> ProjectRepository::getById(const QString& id) const
{
    return ProjectsTable::selectFirst(m_database.connection(), u"id = ?"_s, id);
}

QString ProjectRepository::projectIdOrDefault(const std::optional<QString>& id) const
{
    // Only checks that the row exists, not that it is listed: an archived project's id is returned
    // as is, while an absent or unknown id falls back to the default row's id.
    if (id && m_database.connection().selectValue<qint64>(
                  u"SELECT 1 FROM projects WHERE id = ? LIMIT 1"_s, *id))
        return *id;
    return defaultProjectRowId();
}

Project ProjectRepository::getDefaultProject() const
{
    auto project =
        ProjectsTable::selectFirst(m_database.connection(), u"is_default_no_project = 1"_s);
    // Every caller expects the default row to exist, so its absence is an error, not an empty
    // result.
    if (!project)
        throw std::runtime_error("The library has no default project.");
    return *project;
}

std::vector<Project> ProjectRepository::listProjects() const
{
    return readActiveProjects(m_database.connection());
}

bool ProjectRepository::isListedProject(const QString& id) const
{
    return m_database.connection().selectValue<qint64>(listedProjectSql(), id).has_value();
}

std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> ProjectRepository::watchProjects() const
{
    // The listing reads entity_sync_meta through its condition, so the watch adds projects to the
    // visibility tables.
    sql::TableSet tables = visibility::tables();
    tables.insert(ProjectsTable::tableId);
    return std::make_unique<sql::WatchedQuery<std::vector<Project>>>(m_database, tables,
                                                                     &readActiveProjects);
}

QString ProjectRepository::createProject(const QString& name) const
{
    const QString storedName = TextNormalizer::normalizeComparableText(name);
    // The normalized name is derived from the already normalized stored name, not from the raw
    // input.
    const QString normalizedName = TextNormalizer::normalizeTagName(storedName);
    const QString id = m_ids.newId();
    const qint64 now = m_clock.nowMs();
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        ProjectsTable::insert(connection,
                              ProjectsCompanion::insert(id, storedName, normalizedName, now, now));
        m_recorder.recordMutation(SyncEntityType::project, id, PendingMutationOperation::create,
                                  nameFields(storedName));
    });
    return id;
}

void ProjectRepository::renameProject(const QString& id, const QString& name) const
{
    const QString storedName = TextNormalizer::normalizeComparableText(name);
    sql::Connection& connection = m_database.connection();
    connection.transaction([&] {
        const auto row = ProjectsTable::selectFirst(connection, u"id = ?"_s, id);
        // An unknown id is ignored: nothing is written and nothing is recorded.
        if (!row)
            return;
        ProjectsCompanion changes;
        changes.name = storedName;
        changes.normalizedName = TextNormalizer::normalizeTagName(storedName);
        changes.updatedAt = m_clock.nowMs();
        ProjectsTable::update(connection, changes, u"id = ?"_s, id);
        // The row is rewritten even when the name is the same, but only a real change of the
        // stored name queues an update entry.
        if (row->name != storedName) {
            m_recorder.recordMutation(SyncEntityType::project, id, PendingMutationOperation::update,
                                      nameFields(storedName));
        }
    });
}

void ProjectRepository::markProjectPendingDeleteInCurrentTransaction(const QString& id,
                                                                     qint64 deletedAt) const
{
    sql::Connection& connection = m_database.connection();
    connection.requireTransaction("markProjectPendingDeleteInCurrentTransaction");
    // The default project can never be deleted; such a call, or one for an unknown id, does
    // nothing.
    if (!ProjectsTable::selectFirst(connection, u"id = ? AND is_default_no_project = 0"_s, id))
        return;
    nlohmann::ordered_json fields;
    fields["deletedAt"] = deletedAt;
    MutationRecordOptions options;
    // Nothing here removes the row; the recorder is asked to mark the delete as pending, which is
    // what listedProjectCondition filters on.
    options.pendingDelete = true;
    m_recorder.recordMutation(SyncEntityType::project, id, PendingMutationOperation::deleteEntity,
                              fields, options);
}

} // namespace vellora
