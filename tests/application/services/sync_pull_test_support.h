#pragma once

#include "app/recording_log_sink.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_engine_collaborators.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "sync_engine_fixture.h"

#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vellora::test {

// A library whose account "acc" syncs under generation "gen-1", the fake sync service behind the
// real pull transport, and the pull over the sync database worker, on the manual clock.
class SyncPullTest : public SyncEngineFixture
{
protected:
    static inline const QString account = QStringLiteral("acc");

    SyncPullTest() { setSyncState(SyncBootstrapState::ready); }

    void setSyncState(SyncBootstrapState bootstrap,
                      std::optional<QString> generation = QStringLiteral("gen-1"))
    {
        SyncStateRepository(StoreContext(*database, clock))
            .upsertSyncState(account, bootstrap, std::optional(generation));
    }
    void setCursor(std::optional<qint64> watermark, std::optional<qint64> lastApplied)
    {
        SyncStateRepository(StoreContext(*database, clock))
            .updateCursor(account, watermark, lastApplied);
    }
    SyncState syncState()
    {
        return *SyncStateRepository(StoreContext(*database, clock)).getByAccountId(account);
    }

    QFuture<LocalSyncPullResult> startPull(int pageSize = 200)
    {
        return puller.pullChanges(account, pageSize, QStringLiteral("dev-1"),
                                  QStringLiteral("Desk"));
    }

    // Waits until every job given to the worker so far has run.
    void drainWorker()
    {
        worker.run([](const StoreContext&) {}).waitForFinished();
    }

    // A pulled change of a project named `name` at row version 1, as another device sent it.
    static Json projectChange(long long commitId, const std::string& id,
                              const Json& name = "Project")
    {
        return {{"commitId", commitId},
                {"entityType", "project"},
                {"entityId", id},
                {"operation", "upsert"},
                {"rowVersion", 1},
                {"deletedAt", nullptr},
                {"snapshot", {{"name", name}, {"createdAt", 1}, {"updatedAt", 1}}},
                {"originClientDeviceId", "dev-2"},
                {"committedAt", 1'700'000'000'000LL}};
    }
    static FakeSyncService::Reply page(const Json& changes, long long nextCommitId,
                                       bool hasMore = false)
    {
        return {200,
                Json{{"changes", changes}, {"nextCommitId", nextCommitId}, {"hasMore", hasMore}}
                    .dump()};
    }
    // The request bodies sent to the pull route, in order.
    std::vector<Json> pullRequests() const
    {
        std::vector<Json> bodies;
        for (const FakeSyncService::Request& request : service.requestsTo("pull"))
            bodies.push_back(Json::parse(request.body));
        return bodies;
    }

    FakeSyncService service;
    QtHttpClient http{clock};
    FakeSyncTokenProvider tokens;
    HttpSyncPullTransport transport{http, service.pullUri(), tokens};
    SyncDatabaseWorker worker{*database, clock};
    RecordingLogger log;
    PurgeServiceAttachmentCleanup attachmentCleanup{storage};
    LocalSyncPullService puller{worker,       transport, attachmentCleanup, storage, idGenerator,
                                log.logger(), clock};
};

} // namespace vellora::test
