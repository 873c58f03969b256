#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class AppDatabase;
class Clock;
class IdGenerator;

// Projects: reads, the active list for the pickers, and the user's writes, each recorded for
// sync in the same transaction. Names are stored in their comparable form; two projects may
// share a name.
class ProjectRepository
{
public:
    ProjectRepository(AppDatabase& database, const IdGenerator& ids, Clock& clock);

    // Archived and pending-deleted projects included.
    std::optional<Project> getById(const QString& id) const;
    // The id when such a project exists, else the default project's.
    QString projectIdOrDefault(const std::optional<QString>& id) const;
    // Throws std::runtime_error when the library has no default project.
    Project getDefaultProject() const;
    // Active projects: the default one first, then by name (binary order).
    std::vector<Project> listProjects() const;
    // Whether the project is one of listProjects(): it exists, is not archived and is not
    // awaiting deletion.
    bool isListedProject(const QString& id) const;
    std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> watchProjects() const;

    QString createProject(const QString& name) const;
    void renameProject(const QString& id, const QString& name) const;
    // Hides the project and, with it, its tasks and prompts until the server has acknowledged
    // the delete. Unknown ids and the default project are passed over.
    void markProjectPendingDeleteInCurrentTransaction(const QString& id, qint64 deletedAt) const;

private:
    AppDatabase& m_database;
    const IdGenerator& m_ids;
    Clock& m_clock;
    LocalSyncMutationRecorder m_recorder;
};

} // namespace vellora
