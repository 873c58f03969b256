#pragma once

#include "application/services/sync_push_context_provider.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <string_view>

namespace vellora {

class LibraryOperationCoordinator;
class LocalSafetyBackupService;
class LocalSyncPullService;
class SyncDatabaseWorker;
class SyncGenerationMismatchException;

struct StaleSyncGenerationReloadResult
{
    // Where the safety backup taken before the wipe was written.
    QString safetyBackupPath;

    bool operator==(const StaleSyncGenerationReloadResult&) const = default;
};

// One pull pass of the cloud library into this one, for the account and device of the context.
class SyncReloadPull
{
public:
    virtual ~SyncReloadPull() = default;
    virtual QFuture<void> pullChanges(const SyncPushContext& context, int pageLimit) = 0;
};

// The pull pass of a pull service; give the reload a service of its own, so that its pass never
// merges with a foreground one.
class PullServiceReloadPull final : public SyncReloadPull
{
public:
    // The service must outlive this object.
    explicit PullServiceReloadPull(LocalSyncPullService& pull);
    QFuture<void> pullChanges(const SyncPushContext& context, int pageLimit) override;

private:
    LocalSyncPullService& m_pull;
};

// Replaces the local library by the cloud's current generation: a safety backup first (without
// it nothing is replaced), then the wipe that keeps the signed-in session, the binding to the
// account again, the new generation recorded with the cursor at its start, and a pull. Runs
// inside a sync run; its continuations re-enter that run's queued library operation, so the
// wipe it queues runs at once.
class StaleSyncGenerationReloadService final : public QObject
{
    Q_OBJECT

public:
    static constexpr int pullPageLimit = 200;
    using Operation = std::function<QFuture<void>()>;
    using StepObserver = std::function<void(std::string_view step)>;

    // Everything given must outlive the service.
    StaleSyncGenerationReloadService(LocalSafetyBackupService& safetyBackups, Operation wipe,
                                     SyncDatabaseWorker& worker, Operation rebind,
                                     SyncReloadPull& pull, LibraryOperationCoordinator& operations,
                                     StepObserver observe = {}, QObject* parent = nullptr);

    // Fails before anything changes when the mismatch names no generation or the safety backup
    // fails; a failure after the wipe leaves the library wiped for the next sync run to fill.
    QFuture<StaleSyncGenerationReloadResult>
    reloadCurrentGeneration(const SyncPushContext& context,
                            const SyncGenerationMismatchException& mismatch);

private:
    LocalSafetyBackupService& m_safetyBackups;
    Operation m_wipe;
    SyncDatabaseWorker& m_worker;
    Operation m_rebind;
    SyncReloadPull& m_pull;
    LibraryOperationCoordinator& m_operations;
    StepObserver m_observe;
};

} // namespace vellora
