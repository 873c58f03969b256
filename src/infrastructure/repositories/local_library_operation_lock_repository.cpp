/*
 * Guards local edits with a single lock row under a fixed key: edits check that no such row
 * exists, a restore-reset inserts it and its release deletes it. Acquire and release match on
 * operation, account and owner, so a run can take its own lock again while anyone else's lock
 * makes acquiring throw. Every method but the plain read calls requireTransaction first, so each
 * check and the write that follows it share one transaction.
 */
#include "infrastructure/repositories/local_library_operation_lock_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/local_library_operation_locks_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

LocalLibraryWriteBlockedException::LocalLibraryWriteBlockedException(QString operation)
    : std::runtime_error(
          QString(u"local library writes are blocked while " + operation + u" is active.")
              .toStdString())
    , m_operation(std::move(operation))
{}

LocalLibraryOperationAlreadyLockedException::LocalLibraryOperationAlreadyLockedException(
    QString operation, QString ownerId)
    : std::runtime_error(
          QString(u"local library is already owned by " + operation + u" (" + ownerId + u").")
              .toStdString())
    , m_operation(std::move(operation))
    , m_ownerId(std::move(ownerId))
{}

LocalLibraryOperationLockRepository::LocalLibraryOperationLockRepository(StoreContext context)
    : m_context(context)
{}

std::optional<LocalLibraryOperationLock>
LocalLibraryOperationLockRepository::readExclusiveLock() const
{
    return LocalLibraryOperationLocksTable::selectFirst(m_context.connection(), u"lock_key = ?"_s,
                                                        exclusiveLockKey);
}

void LocalLibraryOperationLockRepository::assertLocalMutationsAllowedInCurrentTransaction() const
{
    m_context.connection().requireTransaction("assertLocalMutationsAllowedInCurrentTransaction");
    // Any lock row blocks, whatever its operation, account or owner; the exception carries the
    // holder's operation name.
    if (const auto lock = readExclusiveLock())
        throw LocalLibraryWriteBlockedException(lock->operation);
}

void LocalLibraryOperationLockRepository::acquireRestoreResetLockInCurrentTransaction(
    const QString& accountId, qint64 acquiredAt, const QString& ownerId) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("acquireRestoreResetLockInCurrentTransaction");
    if (const auto lock = readExclusiveLock()) {
        // All three must match for the silent return; e.g. the same owner under another account is
        // refused.
        if (lock->operation == restoreResetOperation && lock->accountId == accountId &&
            lock->ownerId == ownerId)
            return;
        throw LocalLibraryOperationAlreadyLockedException(lock->operation, lock->ownerId);
    }
    // Reached only when no lock row was found, and in the same transaction as that read.
    LocalLibraryOperationLocksTable::insert(
        connection, LocalLibraryOperationLocksCompanion::insert(
                        exclusiveLockKey, restoreResetOperation, accountId, ownerId, acquiredAt));
}

bool LocalLibraryOperationLockRepository::releaseRestoreResetLockInCurrentTransaction(
    const QString& accountId, const QString& ownerId) const
{
    sql::Connection& connection = m_context.connection();
    connection.requireTransaction("releaseRestoreResetLockInCurrentTransaction");
    // False when no row matched, e.g. a lock held by another owner, which stays in place.
    return LocalLibraryOperationLocksTable::deleteWhere(
               connection, u"lock_key = ? AND operation = ? AND account_id = ? AND owner_id = ?"_s,
               exclusiveLockKey, restoreResetOperation, accountId, ownerId) > 0;
}

} // namespace vellora
