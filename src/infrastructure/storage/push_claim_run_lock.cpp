#include "infrastructure/storage/push_claim_run_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace vellora {

PushClaimRunLock::PushClaimRunLock(const AppStorageLayout& layout)
    : m_lock(std::make_unique<QLockFile>(lockPathFor(layout)))
{
    // Only a holder that has died gives the lock up: a live one may push for as long as it likes.
    m_lock->setStaleLockTime(0);
    m_held = m_lock->tryLock(0);
}

PushClaimRunLock::~PushClaimRunLock() = default;

QString PushClaimRunLock::lockPathFor(const AppStorageLayout& layout)
{
    // Beside the root, like the restore marker, so that no backup of the library takes it along.
    const QString root = QDir::cleanPath(QDir(layout.appRootPath()).absolutePath());
    return QDir(QFileInfo(root).absolutePath())
        .filePath(QFileInfo(root).fileName() + QStringLiteral(".push-claims.lock"));
}

} // namespace vellora
