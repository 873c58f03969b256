/*
 * Test doubles stand in for the collaborators of LocalSyncOrchestrator. Each double records its
 * calls by name in one shared SyncRunCallLog, so a test can check the order of calls and make any
 * named call fail. Every future a double returns is already finished. Each double reads its public
 * fields when it is called, so a test scripts answers by setting those fields.
 * SyncOrchestratorDoubles holds the log, one double per collaborator, and the real activity
 * controller and operation queue. It builds the orchestrator over them only on the first call to
 * orchestrator().
 */
#pragma once

#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/sync_activity_controller.h"
#include "application/sync_orchestration/local_sync_orchestrator.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vellora::test {

// Every call the doubles answer, in order, by name ("binding.recheck"). The call named
// `failAt` fails with "boom at <name>": thrown at once, or as a failed future.
class SyncRunCallLog
{
public:
    // Used by the members that answer at once rather than with a future, so `failAtOnce` has no
    // effect here.
    void check(const std::string& name)
    {
        calls.push_back(name);
        // The name is recorded before the throw, so a failing call still shows in `calls`.
        if (name == failAt)
            throw std::runtime_error("boom at " + name);
    }

    // `value` is a callable that runs only when the call does not fail. A double's fields are
    // therefore read at call time, not when the test is set up.
    template<typename T, typename Value>
    QFuture<T> answer(const std::string& name, Value value)
    {
        calls.push_back(name);
        if (name == failAt) {
            // With `failAtOnce` true, the exception leaves the call itself before any future
            // exists. With false, the caller gets a finished future holding the exception and sees
            // the failure only when it reads the result.
            if (failAtOnce)
                throw std::runtime_error("boom at " + name);
            return QtFuture::makeExceptionalFuture<T>(
                std::make_exception_ptr(std::runtime_error("boom at " + name)));
        }
        // Void futures never call `value`.
        if constexpr (std::is_void_v<T>)
            return QtFuture::makeReadyFuture();
        else
            return QtFuture::makeReadyFuture<T>(value());
    }

    // For example, calls {"push.batch", "pull.pass", "push.batch"} give count("push.batch") == 2.
    int count(const std::string& name) const { return int(std::ranges::count(calls, name)); }

    std::vector<std::string> calls;
    std::string failAt;
    bool failAtOnce = true;
};

// Fills the `value` parameter of `answer` for void futures, where it is never called.
struct NoValue
{
    void operator()() const {}
};

class FakeRunSession final : public SyncRunSession
{
public:
    explicit FakeRunSession(SyncRunCallLog& log)
        : m_log(log)
    {}
    QFuture<void> restore() override { return m_log.answer<void>("session.restore", NoValue{}); }
    // Logged as "session.accountId". The default "acc" is the same account the contexts double
    // reports; a test sets `account` to std::nullopt to report no account.
    std::optional<QString> accountId() const override
    {
        m_log.check("session.accountId");
        return account;
    }
    std::optional<QString> account = QStringLiteral("acc");

private:
    SyncRunCallLog& m_log;
};

class FakeRunBinding final : public SyncRunBinding
{
public:
    explicit FakeRunBinding(SyncRunCallLog& log)
        : m_log(log)
    {}
    QFuture<void> restore() override { return m_log.answer<void>("binding.restore", NoValue{}); }
    QFuture<void> ensureBoundToCurrentSessionIfNeeded() override
    {
        return m_log.answer<void>("binding.ensureBound", NoValue{});
    }
    QFuture<void> recheck() override { return m_log.answer<void>("binding.recheck", NoValue{}); }
    // Logged as "binding.compatibility" and returns whatever `compatibility` holds, `matching`
    // unless a test changes it.
    LibrarySyncCompatibility compatibilityForCurrentSession() const override
    {
        m_log.check("binding.compatibility");
        return compatibility;
    }
    LibrarySyncCompatibility compatibility = LibrarySyncCompatibility::matching;

private:
    SyncRunCallLog& m_log;
};

class FakeRunLocalContent final : public SyncRunLocalContent
{
public:
    explicit FakeRunLocalContent(SyncRunCallLog& log)
        : m_log(log)
    {}
    // Logged as "content.summarize"; `summary` is value-initialised unless a test fills it.
    LocalLibrarySyncContentSummary summarize() const override
    {
        m_log.check("content.summarize");
        return summary;
    }
    LocalLibrarySyncContentSummary summary{};

private:
    SyncRunCallLog& m_log;
};

class FakeRunStateStore final : public SyncRunStateStore
{
public:
    struct Adoption
    {
        QString accountId;
        SyncBootstrapState bootstrapState;
        QString syncGenerationId;
        bool operator==(const Adoption&) const = default;
    };

    explicit FakeRunStateStore(SyncRunCallLog& log)
        : m_log(log)
    {}
    std::optional<QString> syncGenerationId(const QString& accountId) const override
    {
        m_log.check("states.generation");
        // `readFor` keeps the account id of the latest read. It is mutable because this member is
        // const.
        readFor = accountId;
        return generation;
    }
    void adoptGeneration(const QString& accountId, SyncBootstrapState bootstrapState,
                         const QString& syncGenerationId) override
    {
        m_log.check("states.adopt");
        // Every adoption is kept in call order. Adoption's defaulted == lets a test compare whole
        // entries with EXPECT_EQ.
        adoptions.push_back({accountId, bootstrapState, syncGenerationId});
    }
    std::optional<QString> generation = QStringLiteral("gen-1");
    mutable QString readFor;
    std::vector<Adoption> adoptions;

private:
    SyncRunCallLog& m_log;
};

class FakeRunContexts final : public SyncPushContextProvider
{
public:
    explicit FakeRunContexts(SyncRunCallLog& log)
        : m_log(log)
    {}
    // The lambda reads `context` when called, so a test may replace or empty it before the call.
    QFuture<std::optional<SyncPushContext>> getCurrentContext() override
    {
        return m_log.answer<std::optional<SyncPushContext>>("contexts.current",
                                                            [this] { return context; });
    }
    std::optional<SyncPushContext> context =
        SyncPushContext{QStringLiteral("acc"), QStringLiteral("dev-1"), QStringLiteral("Desk")};

private:
    SyncRunCallLog& m_log;
};

// Answers the scripted batches in turn, then batches with nothing ready.
class FakeRunPush final : public ForegroundSyncPushCoordinator
{
public:
    explicit FakeRunPush(SyncRunCallLog& log)
        : m_log(log)
    {}
    // The flag is pushed before `answer`, so the flag count equals the number of calls, failing
    // ones included. The loop guard below compares against that count: with `maxBatches` 20, the
    // 21st call and every later one gets an empty pushed outcome whatever is left in `batches`.
    QFuture<ForegroundSyncPushOutcome> pushNowIfConfigured(bool ignoreRetryAfter) override
    {
        ignoreRetryAfterFlags.push_back(ignoreRetryAfter);
        return m_log.answer<ForegroundSyncPushOutcome>("push.batch", [this] {
            // A loop that would never stop shows as too many calls instead of a hang.
            if (batches.empty() || ignoreRetryAfterFlags.size() > maxBatches)
                return ForegroundSyncPushOutcome{ForegroundSyncPushDisposition::pushed,
                                                 LocalSyncPushResult{}};
            ForegroundSyncPushOutcome next = batches.front();
            // With `repeatLast`, the last batch is never popped: batches {A, B} answer A, B, B, B
            // and so on. Without it they answer A, B, then empty pushed outcomes.
            if (!repeatLast || batches.size() > 1)
                batches.pop_front();
            return next;
        });
    }
    std::deque<ForegroundSyncPushOutcome> batches;
    // The last batch comes back for every later call, as an outbox that keeps handing out the
    // same due entries would.
    bool repeatLast = false;
    std::size_t maxBatches = 20;
    std::vector<bool> ignoreRetryAfterFlags;

private:
    SyncRunCallLog& m_log;
};

class FakeRunPull final : public ForegroundSyncPullCoordinator
{
public:
    explicit FakeRunPull(SyncRunCallLog& log)
        : m_log(log)
    {}
    // Every trigger the orchestrator passes is kept in `triggers`, even for a call that fails.
    QFuture<ForegroundSyncPullOutcome> pullNowIfConfigured(SyncPullTrigger trigger) override
    {
        triggers.push_back(trigger);
        return m_log.answer<ForegroundSyncPullOutcome>("pull.pass", [this] { return outcome; });
    }
    // By default every pass reports `pulled` with an empty LocalSyncPullResult.
    ForegroundSyncPullOutcome outcome{ForegroundSyncPullDisposition::pulled, LocalSyncPullResult{}};
    std::vector<SyncPullTrigger> triggers;

private:
    SyncRunCallLog& m_log;
};

// Answers with the scripted states or refusals in turn; the last one stays.
class FakeRunStateClient final : public SyncStateBootstrapClient
{
public:
    using Answer = std::function<SyncStateBootstrapResponse()>;

    explicit FakeRunStateClient(SyncRunCallLog& log)
        : m_log(log)
    {}
    QFuture<SyncStateBootstrapResponse>
    fetchState(const std::optional<QString>& clientGenerationId) override
    {
        // The generation id the orchestrator sent is recorded before the answer, so a test can
        // check it even when the call fails.
        clientGenerationIds.push_back(clientGenerationId);
        return m_log.answer<SyncStateBootstrapResponse>("server.state", [this] {
            // The front is copied before any pop, and the last answer is never popped: answers {A,
            // B} give A, B, B.
            const Answer next = answers.front();
            if (answers.size() > 1)
                answers.pop_front();
            return next();
        });
    }

    // Sets only the active generation and a restore status of "NONE"; every other field keeps its
    // default.
    static SyncStateBootstrapResponse state(const QString& generation)
    {
        SyncStateBootstrapResponse response;
        response.activeGenerationId = generation;
        response.restore.status = QStringLiteral("NONE");
        return response;
    }
    // Replaces the whole queue, so every later fetch gets this one response.
    void answerWith(const SyncStateBootstrapResponse& response)
    {
        answers = {[response] {
            return response;
        }};
    }

    // By default every fetch reports "gen-1", the same id the state store double returns by
    // default.
    std::deque<Answer> answers{[] {
        return state(QStringLiteral("gen-1"));
    }};
    std::vector<std::optional<QString>> clientGenerationIds;

private:
    SyncRunCallLog& m_log;
};

class FakeRunMarkers final : public RestoreResetMarkerStore
{
public:
    explicit FakeRunMarkers(SyncRunCallLog& log)
        : m_log(log)
    {}
    // Only `read` is logged. `write` and `clear` change `marker` silently, so a test sees them
    // only through that field.
    std::optional<RestoreResetMarker> read() override
    {
        m_log.check("markers.read");
        return marker;
    }
    void write(const RestoreResetMarker& written) override { marker = written; }
    void clear() override { marker.reset(); }

    // Builds a marker with `restoreResetRequired` set, a fixed client restore id, the given phase
    // and an optional account.
    static RestoreResetMarker active(const QString& phase,
                                     std::optional<QString> accountId = std::nullopt)
    {
        RestoreResetMarker marker;
        marker.restoreResetRequired = true;
        marker.clientRestoreId = QStringLiteral("restore-1");
        marker.phase = phase;
        marker.accountId = std::move(accountId);
        return marker;
    }

    std::optional<RestoreResetMarker> marker;

private:
    SyncRunCallLog& m_log;
};

class FakeRunRestoreReset final : public SyncRunRestoreReset
{
public:
    explicit FakeRunRestoreReset(SyncRunCallLog& log)
        : m_log(log)
    {}
    QFuture<RestoreResetRunResult> runIfNeeded(const SyncPushContext& context) override
    {
        ranFor.push_back(context);
        // A set `refusal` is rethrown while `answer` evaluates `value()`, so it leaves
        // `runIfNeeded` as a thrown exception, not inside a future. The call is still logged and
        // its context recorded first.
        return m_log.answer<RestoreResetRunResult>("restoreReset.run", [this] {
            if (refusal)
                std::rethrow_exception(refusal);
            return result;
        });
    }
    RestoreResetRunResult result{true, QStringLiteral("gen-2")};
    std::exception_ptr refusal;
    std::vector<SyncPushContext> ranFor;

private:
    SyncRunCallLog& m_log;
};

class FakeRunRepair final : public SyncRunRepair
{
public:
    explicit FakeRunRepair(SyncRunCallLog& log)
        : m_log(log)
    {}
    // Both repair answers are fixed and cannot be scripted; only `failAt` changes them.
    QFuture<SyncRepairActionResult> useLocalLibraryAsCloud() override
    {
        return m_log.answer<SyncRepairActionResult>("repair.useLocal", [] {
            return SyncRepairActionResult{RestoreResetRunResult{true, QStringLiteral("gen-9")}};
        });
    }
    QFuture<SyncRepairActionResult> replaceLocalLibraryFromCloud() override
    {
        return m_log.answer<SyncRepairActionResult>("repair.replaceFromCloud",
                                                    [] { return SyncRepairActionResult{}; });
    }

private:
    SyncRunCallLog& m_log;
};

class FakeRunLegalGate final : public LegalCloudAccessGate
{
public:
    explicit FakeRunLegalGate(SyncRunCallLog& log)
        : m_log(log)
    {}
    QFuture<LegalCloudAccessResult> checkCloudAccess(bool forceRefresh) override
    {
        // Counts only calls with `forceRefresh` true, including calls that then fail.
        forcedChecks += forceRefresh ? 1 : 0;
        return m_log.answer<LegalCloudAccessResult>("legal.check", [this] { return result; });
    }
    // Not logged; each error passed in is kept in `refusals` in order.
    void markAcceptanceRequired(std::exception_ptr error) override { refusals.push_back(error); }

    LegalCloudAccessResult result{};
    int forcedChecks = 0;
    std::vector<std::exception_ptr> refusals;

private:
    SyncRunCallLog& m_log;
};

// An orchestrator over doubles of every collaborator but the activity counter and the library
// operation queue, which are the real ones.
class SyncOrchestratorDoubles
{
public:
    SyncOrchestratorDoubles() = default;

    // The orchestrator is built on the first call from the fields as they stand. `withStateClient`
    // and `withRestoreReset` are read only then, as pointers that are null when the flag is off.
    // Changing them later has no effect until `dropOrchestrator`.
    LocalSyncOrchestrator& orchestrator()
    {
        if (!m_orchestrator) {
            m_orchestrator = std::make_unique<LocalSyncOrchestrator>(SyncOrchestratorCollaborators{
                .session = session,
                .binding = binding,
                .localContent = content,
                .syncStates = states,
                .contexts = contexts,
                .push = push,
                .pull = pull,
                .syncStateClient = withStateClient ? &stateClient : nullptr,
                .markers = markers,
                .restoreReset = withRestoreReset ? &restoreReset : nullptr,
                .repair = repair,
                .activity = activity,
                .legal = legal,
                .operations = operations,
            });
        }
        return *m_orchestrator;
    }
    // As the scope drops it.
    void dropOrchestrator() { m_orchestrator.reset(); }

    // Declared first, so it is constructed before every double that holds a reference to it and
    // destroyed after them.
    SyncRunCallLog log;
    FakeRunSession session{log};
    FakeRunBinding binding{log};
    FakeRunLocalContent content{log};
    FakeRunStateStore states{log};
    FakeRunContexts contexts{log};
    FakeRunPush push{log};
    FakeRunPull pull{log};
    FakeRunStateClient stateClient{log};
    bool withStateClient = true;
    FakeRunMarkers markers{log};
    FakeRunRestoreReset restoreReset{log};
    bool withRestoreReset = true;
    FakeRunRepair repair{log};
    SyncActivityController activity;
    FakeRunLegalGate legal{log};
    LibraryOperationCoordinator operations;

private:
    // Declared last, so the orchestrator is destroyed before the doubles and the real services it
    // was built over.
    std::unique_ptr<LocalSyncOrchestrator> m_orchestrator;
};

} // namespace vellora::test
