#pragma once

#include "infrastructure/repositories/local_library_operation_lock_repository.h"

#include <QString>

#include <stdexcept>

namespace vellora {

class RestoreResetMarkerStore;

// A replacement or wipe of the local library refused while a restore-reset of the cloud copy is
// pending.
class ActiveRestoreResetBlocksLocalReplacementException : public std::runtime_error
{
public:
    ActiveRestoreResetBlocksLocalReplacementException(QString operation, QString phase);

    const QString& operation() const { return m_operation; }
    const QString& phase() const { return m_phase; }

private:
    QString m_operation;
    QString m_phase;
};

// Decides whether the local library may be destroyed: not while a restore-reset is pending, nor
// while an operation holds the exclusive library lock. Called inside the queued operation that
// destroys, so nothing it checks changes before the destruction through another queued one.
class LocalLibraryDestructiveOperationGuard
{
public:
    // The marker store must outlive the guard.
    LocalLibraryDestructiveOperationGuard(RestoreResetMarkerStore& markers,
                                          LocalLibraryOperationLockRepository locks);

    // Returns when the library may go; throws ActiveRestoreResetBlocksLocalReplacementException
    // or LocalLibraryWriteBlockedException otherwise (and whatever reading the marker throws).
    // `operation` labels the caller in the refusal.
    void assertCanReplaceLocalLibrary(const QString& operation) const;

private:
    RestoreResetMarkerStore& m_markers;
    LocalLibraryOperationLockRepository m_locks;
};

} // namespace vellora
