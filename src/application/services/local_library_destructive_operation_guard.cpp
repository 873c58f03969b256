/*
 * Refuses a destructive replacement of the local library by throwing: the restore-reset marker is
 * checked first, then the exclusive operation lock.
 */
#include "application/services/local_library_destructive_operation_guard.h"

#include "infrastructure/storage/restore_reset_marker_store.h"

namespace vellora {

ActiveRestoreResetBlocksLocalReplacementException::
    ActiveRestoreResetBlocksLocalReplacementException(QString operation, QString phase)
    : std::runtime_error(
          QString(operation + u" is blocked while restore/reset phase " + phase + u" is active.")
              .toStdString())
    , m_operation(std::move(operation))
    , m_phase(std::move(phase))
{}

LocalLibraryDestructiveOperationGuard::LocalLibraryDestructiveOperationGuard(
    RestoreResetMarkerStore& markers, LocalLibraryOperationLockRepository locks)
    : m_markers(markers)
    , m_locks(std::move(locks))
{}

void LocalLibraryDestructiveOperationGuard::assertCanReplaceLocalLibrary(
    const QString& operation) const
{
    // A marker that exists but is not active does not block. An active one throws, naming the
    // caller's operation and the marker's phase.
    if (const std::optional<RestoreResetMarker> marker = m_markers.read();
        marker && marker->isActive())
        throw ActiveRestoreResetBlocksLocalReplacementException(operation, marker->phase);
    // Any exclusive lock blocks, and the refusal names the operation holding it.
    if (const std::optional<LocalLibraryOperationLock> lock = m_locks.readExclusiveLock())
        throw LocalLibraryWriteBlockedException(lock->operation);
}

} // namespace vellora
