#pragma once

#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_sync_content_detector.h"
#include "application/services/restore_reset_service.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_repair_service.h"
#include "domain/models/sync_vocabulary.h"

#include <QFuture>
#include <QString>

#include <optional>

// What a sync run asks of the services around it, each as narrow as the run needs it, so that
// the run's decisions can be driven by hand.
namespace vellora {

// The signed-in session.
class SyncRunSession
{
public:
    virtual ~SyncRunSession() = default;
    virtual QFuture<void> restore() = 0;
    virtual std::optional<QString> accountId() const = 0;
};

// The binding of the library to an account.
class SyncRunBinding
{
public:
    virtual ~SyncRunBinding() = default;
    virtual QFuture<void> restore() = 0;
    virtual QFuture<void> ensureBoundToCurrentSessionIfNeeded() = 0;
    virtual QFuture<void> recheck() = 0;
    virtual LibrarySyncCompatibility compatibilityForCurrentSession() const = 0;
};

// The counts of local content.
class SyncRunLocalContent
{
public:
    virtual ~SyncRunLocalContent() = default;
    virtual LocalLibrarySyncContentSummary summarize() const = 0;
};

// The library's sync state row of an account.
class SyncRunStateStore
{
public:
    virtual ~SyncRunStateStore() = default;
    // The generation the row names, as stored; none without a row.
    virtual std::optional<QString> syncGenerationId(const QString& accountId) const = 0;
    // Resets the account's row to `bootstrapState` under `syncGenerationId`.
    virtual void adoptGeneration(const QString& accountId, SyncBootstrapState bootstrapState,
                                 const QString& syncGenerationId) = 0;
};

// The carrying on of a pending replacement of the cloud copy by this library.
class SyncRunRestoreReset
{
public:
    virtual ~SyncRunRestoreReset() = default;
    virtual QFuture<RestoreResetRunResult> runIfNeeded(const SyncPushContext& context) = 0;
};

// The two repairs of a library and its cloud copy.
class SyncRunRepair
{
public:
    virtual ~SyncRunRepair() = default;
    virtual QFuture<SyncRepairActionResult> useLocalLibraryAsCloud() = 0;
    virtual QFuture<SyncRepairActionResult> replaceLocalLibraryFromCloud() = 0;
};

} // namespace vellora
