/*
 * Reads and writes the single library-to-account binding row under a fixed key, and gathers every
 * account id the sync tables mention. Binding writes trim the optional texts before an
 * insert-or-update; the account listing unions the account columns in SQL, then trims and removes
 * duplicates again in C++.
 */
#include "infrastructure/repositories/library_sync_binding_repository.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/library_sync_bindings_table.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// In sync_state only progress counts: a nonzero applied commit (null read as 0), a recorded push
// or a ready bootstrap; every other table counts for any row. Null and blank ids are filtered
// before sorting.
const QString historicalAccountIdsSql =
    u"SELECT DISTINCT account_id FROM ("
    u" SELECT account_id FROM sync_state"
    u"  WHERE COALESCE(last_applied_commit_id, 0) > 0 OR last_successful_push_at IS NOT NULL"
    u"   OR bootstrap_state = 'ready'"
    u" UNION ALL SELECT account_id FROM entity_sync_meta"
    u" UNION ALL SELECT account_id FROM acknowledged_delete_barriers"
    u" UNION ALL SELECT account_id FROM pending_mutations"
    u" UNION ALL SELECT account_id FROM conflict_staging"
    u" UNION ALL SELECT account_id FROM local_library_operation_locks)"
    u" WHERE account_id IS NOT NULL AND TRIM(account_id) <> ''"
    u" ORDER BY TRIM(account_id) COLLATE NOCASE"_s;

// None stays none and blank text becomes none; otherwise the trimmed text, e.g. " a " gives "a"
// and "   " gives none.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

LibrarySyncBindingRepository::LibrarySyncBindingRepository(StoreContext context)
    : m_context(context)
{}

QFuture<void> LibrarySyncBindingRepository::opened() const
{
    return m_context.database().open();
}

std::optional<LibrarySyncBinding> LibrarySyncBindingRepository::readBinding() const
{
    return LibrarySyncBindingsTable::selectFirst(m_context.connection(), u"binding_key = ?"_s,
                                                 currentLibraryKey);
}

void LibrarySyncBindingRepository::upsertBinding(const QString& accountId,
                                                 const std::optional<QString>& accountName,
                                                 qint64 boundAt,
                                                 const std::optional<QString>& userEmail,
                                                 const std::optional<QString>& userId) const
{
    LibrarySyncBindingsCompanion row =
        LibrarySyncBindingsCompanion::insert(currentLibraryKey, accountId, boundAt);
    row.accountName = trimmedOrNone(accountName);
    row.userEmail = trimmedOrNone(userEmail);
    row.userId = trimmedOrNone(userId);
    LibrarySyncBindingsTable::insertOnConflictUpdate(m_context.connection(), row);
}

QStringList LibrarySyncBindingRepository::listHistoricalAccountIds() const
{
    QStringList ids;
    // " a" and "a" are one account: without this they would read as two and look like a
    // conflict between accounts.
    for (const QString& id : m_context.connection().select(
             historicalAccountIdsSql, [](const sql::Statement& row) { return row.text(0); })) {
        const QString trimmed = id.trimmed();
        // SQL DISTINCT compares raw text; this check compares trimmed text and keeps the first
        // spelling met. contains() is case-sensitive here, so ids differing only in case stay as
        // separate entries.
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids.append(trimmed);
    }
    return ids;
}

} // namespace vellora
