#pragma once

#include "domain/models/rows/local_library_operation_lock.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace vellora {

// A local edit refused because an exclusive operation (a restore or reset) holds the library.
class LocalLibraryWriteBlockedException : public std::runtime_error
{
public:
    explicit LocalLibraryWriteBlockedException(QString operation);

    const QString& operation() const { return m_operation; }

private:
    QString m_operation;
};

// The exclusive library lock is already held by another operation, account or owner.
class LocalLibraryOperationAlreadyLockedException : public std::runtime_error
{
public:
    LocalLibraryOperationAlreadyLockedException(QString operation, QString ownerId);

    const QString& operation() const { return m_operation; }
    const QString& ownerId() const { return m_ownerId; }

private:
    QString m_operation;
    QString m_ownerId;
};

// The single exclusive lock that freezes local edits while a restore-reset of the library runs.
// The lock is the row itself, so it outlives the process.
class LocalLibraryOperationLockRepository
{
public:
    static inline const QString exclusiveLockKey = QStringLiteral("exclusive_library_mutation");
    static inline const QString restoreResetOperation = QStringLiteral("restore_reset");

    explicit LocalLibraryOperationLockRepository(StoreContext context);

    std::optional<LocalLibraryOperationLock> readExclusiveLock() const;

    // Throws LocalLibraryWriteBlockedException while the lock row exists.
    void assertLocalMutationsAllowedInCurrentTransaction() const;

    // Takes the lock for a restore-reset run; a run that already holds it (same account and
    // owner) takes it again without change. Anyone else's lock: throws
    // LocalLibraryOperationAlreadyLockedException and leaves the row alone.
    void acquireRestoreResetLockInCurrentTransaction(const QString& accountId, qint64 acquiredAt,
                                                     const QString& ownerId) const;

    // Deletes the lock when this account and owner hold it; returns whether a row went.
    bool releaseRestoreResetLockInCurrentTransaction(const QString& accountId,
                                                     const QString& ownerId) const;

private:
    StoreContext m_context;
};

} // namespace vellora
