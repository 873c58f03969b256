#pragma once

#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <atomic>

namespace vellora::test {

// A store whose deletes fail while `failing` is set, as a file held open by another program.
// The flag may be set on one thread and read on a worker's.
class LockableAttachmentStorage final : public AttachmentStorageService
{
public:
    using AttachmentStorageService::AttachmentStorageService;
    void deleteStoredFile(const QString& storedPath) const override
    {
        if (failing)
            throw AppStorageException(QStringLiteral("The file is in use."));
        AttachmentStorageService::deleteStoredFile(storedPath);
    }
    std::atomic<bool> failing = false;
};

} // namespace vellora::test
