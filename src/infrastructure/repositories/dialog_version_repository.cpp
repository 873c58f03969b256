/*
 * Reads, inserts and watches version rows of one prompt through the database's connection. The
 * watched query is tied to the versions table through its table set and reruns its own select for
 * the prompt id it captured.
 */
#include "infrastructure/repositories/dialog_version_repository.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/dialog_versions_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

DialogVersionRepository::DialogVersionRepository(AppDatabase& database)
    : m_database(database)
{}

std::optional<DialogVersion> DialogVersionRepository::latestVersion(const QString& dialogId) const
{
    // Descending order with LIMIT 1 picks the highest version number; a prompt with no versions
    // gives an empty optional.
    return DialogVersionsTable::selectFirst(
        m_database.connection(), u"dialog_id = ? ORDER BY version_number DESC LIMIT 1"_s, dialogId);
}

void DialogVersionRepository::insert(const DialogVersionsCompanion& version) const
{
    DialogVersionsTable::insert(m_database.connection(), version);
}

std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>>
DialogVersionRepository::watchVersions(const QString& dialogId) const
{
    return std::make_unique<sql::WatchedQuery<std::vector<DialogVersion>>>(
        m_database, sql::TableSet{DialogVersionsTable::tableId},
        [dialogId](sql::Connection& connection) {
            return DialogVersionsTable::select(
                connection, u"dialog_id = ? ORDER BY version_number DESC"_s, dialogId);
        });
}

} // namespace vellora
