#pragma once

#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <memory>

class QLockFile;

namespace vellora {

// A lock beside the library root that one live process at a time holds, for as long as it keeps
// the library open. Its holder knows that an outbox claim older than its own start belongs to a
// process run that has ended: the lock of a process that died is taken over, and while another
// process is alive the lock stays with that one. So a claim left by a crash mid-push need not
// wait out its lease.
class PushClaimRunLock
{
public:
    explicit PushClaimRunLock(const AppStorageLayout& layout);
    ~PushClaimRunLock();
    PushClaimRunLock(const PushClaimRunLock&) = delete;
    PushClaimRunLock& operator=(const PushClaimRunLock&) = delete;

    // False while another live process holds it, or when the file cannot be written.
    bool isHeld() const { return m_held; }

    static QString lockPathFor(const AppStorageLayout& layout);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace vellora
