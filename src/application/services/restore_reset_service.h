#pragma once

#include "application/services/sync_push_context_provider.h"
#include "domain/models/restore_reset_marker.h"
#include "infrastructure/network/sync_state_records.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vellora {

class IdGenerator;
class RestoreResetMarkerStore;
class SyncDatabaseWorker;
class SyncRestoreResetClient;
class SyncStateBootstrapClient;

// Whether a restore-reset was carried out or finished, and the cloud generation it made.
struct RestoreResetRunResult
{
    bool ran = false;
    std::optional<QString> syncGenerationId{};

    bool operator==(const RestoreResetRunResult&) const = default;
};

// The backup import stopped before the library folder was durably replaced.
class RestoreResetImportPreparationIncompleteException : public std::runtime_error
{
public:
    RestoreResetImportPreparationIncompleteException();
};

class UnsupportedRestoreResetPhaseException : public std::runtime_error
{
public:
    explicit UnsupportedRestoreResetPhaseException(QString phase);
    const QString& phase() const { return m_phase; }

private:
    QString m_phase;
};

// A restore-reset that cannot go on from the state it found.
class RestoreResetStateException : public std::runtime_error
{
public:
    explicit RestoreResetStateException(const QString& message);
};

// The server refused an entity of the uploaded baseline for good: the same upload fails again.
class RestoreBaselineRefusedException : public RestoreResetStateException
{
public:
    using RestoreResetStateException::RestoreResetStateException;
};

// Makes the cloud library a copy of this device's library: starts a restore on the server for
// the pending marker, resets the local sync bookkeeping, uploads every visible project, task,
// prompt and snippet as create mutations, completes the restore and records the new cloud
// generation. Every step is recorded in the marker first, so an interrupted run is resumed by
// the next one; the exclusive library lock is held from the start until the local completion,
// which keeps local edits of synced entities out meanwhile. Runs only inside a sync run. The
// database work runs on the sync database worker.
class RestoreResetService final : public QObject
{
    Q_OBJECT

public:
    static constexpr int baselineChunkSize = 100;
    using StepObserver = std::function<void(std::string_view step)>;

    // Everything given must outlive the service. `observe` is told of each step boundary.
    RestoreResetService(SyncDatabaseWorker& worker, RestoreResetMarkerStore& markers,
                        SyncStateBootstrapClient& syncState, SyncRestoreResetClient& restores,
                        const IdGenerator& ids, StepObserver observe = {},
                        QObject* parent = nullptr);

    // Errors reach the caller; a failed run leaves the marker, the lock and what was written.
    QFuture<RestoreResetRunResult> runIfNeeded(const SyncPushContext& context);

private:
    struct Run;

    QFuture<RestoreResetRunResult> claimed(std::shared_ptr<Run> run);
    QFuture<RestoreResetRunResult> started(std::shared_ptr<Run> run,
                                           const RestoreResetStartResponse& start);
    QFuture<RestoreResetRunResult> uploadFrom(std::shared_ptr<Run> run, size_t first);
    QFuture<RestoreResetRunResult> completeLocally(std::shared_ptr<Run> run,
                                                   const QString& generationId);
    void writeMarker(Run& run, const RestoreResetMarker::Changes& changes);
    void step(std::string_view name) const;

    SyncDatabaseWorker& m_worker;
    RestoreResetMarkerStore& m_markers;
    SyncStateBootstrapClient& m_syncState;
    SyncRestoreResetClient& m_restores;
    const IdGenerator& m_ids;
    StepObserver m_observe;
};

} // namespace vellora
