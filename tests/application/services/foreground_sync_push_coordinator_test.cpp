/*
 * Checks when the foreground push coordinator actually sends queued mutations, and how it reports
 * each reason for not sending. The coordinator is built from the fixture's pusher and token source
 * plus a scripted context provider and a scripted legal gate. Each test sets those doubles, stores
 * outbox entries, calls pushNowIfConfigured and awaits the future. The table rows show the gates
 * in order: a push context with a non-blank account and device, then the legal gate, then a
 * non-blank token, then the server's answer. The outbox entry's status and attempt count
 * afterwards show how far each push got.
 */
#include "application/services/foreground_sync_push_coordinator.h"

#include "infrastructure/network/sync_protocol_errors.h"
#include "sync_push_test_support.h"
#include "sync_run_doubles.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

using Disposition = ForegroundSyncPushDisposition;

// Adds the scripted doubles the coordinator needs to the shared push fixture.
class ForegroundSyncPushCoordinatorTest : public SyncPushTest
{
protected:
    ScriptedContextProvider contexts;
    ScriptedLegalGate legal;
    // Declared after contexts and legal, so both are constructed before the coordinator receives
    // them.
    LocalSyncForegroundPushCoordinator coordinator{pusher, contexts, tokens, legal};
};

TEST_F(ForegroundSyncPushCoordinatorTest, PushesOnlyOnceContextLegalTermsAndTokenAllowIt)
{
    const SyncPushContext bound{u"acc"_s, u"dev-1"_s, u"Desk"_s};
    // Wraps a status and a raw JSON body as the optional reply that a table row scripts for the
    // push endpoint.
    const auto refusal = [](int status, const char* body) {
        return std::optional<FakeSyncService::Reply>(FakeSyncService::Reply{status, body});
    };
    const struct
    {
        const char* name;
        std::optional<SyncPushContext> context;
        LegalCloudAccessDisposition legal;
        std::optional<QString> token;
        std::optional<FakeSyncService::Reply> reply;
        bool withGeneration;
        Disposition disposition;
        // Expected calls to the legal gate's check. The missing-context rows expect zero, because
        // the context gate comes first and the legal gate is never consulted.
        int legalChecks;
        // Expected reports to the legal gate that acceptance is required. Only the server's 428
        // leads to one.
        int acceptanceMarks;
        // The outbox entry afterwards: status and attempts.
        PendingMutationStatus status;
        qint64 attempts;
    } cases[] = {
        {"no context", std::nullopt, LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt,
         true, Disposition::skippedMissingContext, 0, 0, Queued, 0},
        {"blank device", SyncPushContext{u"acc"_s, u"  "_s, u"Desk"_s},
         LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt, true,
         Disposition::skippedMissingContext, 0, 0, Queued, 0},
        {"blank account", SyncPushContext{u" "_s, u"dev-1"_s, u"Desk"_s},
         LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt, true,
         Disposition::skippedMissingContext, 0, 0, Queued, 0},
        {"terms to accept", bound, LegalCloudAccessDisposition::acceptanceRequired, u"t1"_s,
         std::nullopt, true, Disposition::blockedLegalAcceptanceRequired, 1, 0, Queued, 0},
        {"terms unknown", bound, LegalCloudAccessDisposition::statusUnavailable, u"t1"_s,
         std::nullopt, true, Disposition::blockedLegalStatusUnavailable, 1, 0, Queued, 0},
        {"no token", bound, LegalCloudAccessDisposition::allowed, std::nullopt, std::nullopt, true,
         Disposition::skippedMissingToken, 1, 0, Queued, 0},
        {"blank token", bound, LegalCloudAccessDisposition::allowed, u" "_s, std::nullopt, true,
         Disposition::skippedMissingToken, 1, 0, Queued, 0},
        {"server wants the terms accepted", bound, LegalCloudAccessDisposition::allowed, u"t1"_s,
         refusal(428, R"({"errorCode":"legal_acceptance_required"})"), true,
         Disposition::blockedLegalAcceptanceRequired, 1, 1, Queued, 1},
        {"no sync generation", bound, LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt,
         false, Disposition::blockedGenerationMismatch, 1, 0, Queued, 1},
        {"server names another generation", bound, LegalCloudAccessDisposition::allowed, u"t1"_s,
         refusal(409, R"({"errorCode":"sync_generation_mismatch","currentGenerationId":"g2"})"),
         true, Disposition::blockedGenerationMismatch, 1, 0, Queued, 1},
    };
    // Rows share one fixture, so each row resets the outbox, the sync state, the doubles and the
    // counters before pushing.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        clearOutbox();
        store({{.id = u"a"_s, .operation = Create}});
        // Only rows with withGeneration store "gen-1". Without it the push is blocked as a
        // generation mismatch before any request, yet the entry's attempt count still rises to 1.
        SyncStateRepository(context()).upsertSyncState(
            account, SyncBootstrapState::ready,
            row.withGeneration ? std::optional(u"gen-1"_s) : std::optional<QString>());
        contexts.context = row.context;
        legal.disposition = row.legal;
        // The legal double keeps counting across rows, so its counters are zeroed here.
        legal.checks = legal.forcedChecks = legal.acceptanceRequiredMarks = 0;
        tokens.token = row.token;
        if (row.reply)
            service.script("push", *row.reply);
        // The fake service keeps every request across rows, so only the difference is compared.
        const std::size_t requestsBefore = service.requests().size();

        const ForegroundSyncPushOutcome outcome =
            awaitResult(coordinator.pushNowIfConfigured(false));

        EXPECT_EQ(outcome.disposition, row.disposition);
        // No row reaches a successful push, so none of these dispositions comes with a push
        // result.
        EXPECT_FALSE(outcome.result);
        EXPECT_EQ(legal.checks, row.legalChecks);
        EXPECT_EQ(legal.forcedChecks, 0);
        EXPECT_EQ(legal.acceptanceRequiredMarks, row.acceptanceMarks);
        // A request goes out only for rows that script a reply. Every other row stops before the
        // network, including the row without a generation.
        EXPECT_EQ(service.requests().size() - requestsBefore, row.reply ? 1u : 0u);
        EXPECT_EQ(entry(u"a"_s)->status, row.status);
        EXPECT_EQ(entry(u"a"_s)->attemptCount, row.attempts);
    }
}

TEST_F(ForegroundSyncPushCoordinatorTest, APushedBatchComesBackWithItsCounts)
{
    // The device name is padded with spaces; the push still goes out with the bound device id.
    contexts.context = SyncPushContext{u"acc"_s, u"dev-1"_s, u"  Desk  "_s};
    store({{.id = u"a"_s, .operation = Create},
           {.id = u"b"_s,
            .operation = Create,
            .status = RetryScheduled,
            .retryAfterAt = clock.nowMs() + 1'000}});

    // With true, entry b is sent along with entry a, although b is scheduled for retry a second
    // from now. So both count as ready and as sent.
    const ForegroundSyncPushOutcome outcome = awaitResult(coordinator.pushNowIfConfigured(true));

    EXPECT_EQ(outcome, (ForegroundSyncPushOutcome{
                           Disposition::pushed,
                           LocalSyncPushResult{.readyCount = 2,
                                               .sentCount = 2,
                                               .successCount = 2,
                                               .claimedMutationIds = {u"a"_s, u"b"_s}}}));
    EXPECT_EQ(sentMutations()[0]["deviceId"], "dev-1");
}

TEST_F(ForegroundSyncPushCoordinatorTest, OtherRefusalsAndFailuresReachTheCaller)
{
    contexts.context = SyncPushContext{u"acc"_s, u"dev-1"_s, u"Desk"_s};
    store({{.id = u"a"_s, .operation = Create}});
    // restore_in_progress is a 409 refusal that has no disposition of its own.
    service.script("push", {409, R"({"errorCode":"restore_in_progress"})"});

    const QFuture<ForegroundSyncPushOutcome> pushed = coordinator.pushNowIfConfigured(false);
    waitForFinished(pushed);

    // The refusal surfaces as the typed exception thrown from the future's result, not as an
    // outcome. No acceptance is marked and the entry stays queued.
    EXPECT_THROW(pushed.result(), SyncRestoreInProgressException);
    EXPECT_EQ(legal.acceptanceRequiredMarks, 0);
    EXPECT_EQ(entry(u"a"_s)->status, Queued);
}

TEST_F(ForegroundSyncPushCoordinatorTest, TheDisabledVariantNeverPushes)
{
    store({{.id = u"a"_s, .operation = Create}});
    DisabledForegroundSyncPushCoordinator disabled;
    // The disabled coordinator reports a missing context even when asked with true. It touches
    // neither the outbox nor the service.
    EXPECT_EQ(awaitResult(disabled.pushNowIfConfigured(true)),
              ForegroundSyncPushOutcome{Disposition::skippedMissingContext});
    EXPECT_EQ(entry(u"a"_s)->attemptCount, 0);
    EXPECT_TRUE(service.requests().empty());
}

} // namespace
} // namespace vellora::test
