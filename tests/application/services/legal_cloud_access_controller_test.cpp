/*
 * Verifies how the legal cloud access gate decides whether sync may reach the cloud for the
 * signed-in account. The gate asks the legal status endpoint and reuses an allowed answer for its
 * account until allowedLifetimeMs has passed. A reported refusal holds for its account until a
 * forced check. When the server asks for acceptance, the gate replays an acceptance that was
 * recorded locally. Concurrent checks share one request, only a changed result is emitted through
 * changed, and dispose silences a check that is in flight. Each test signs in through the
 * fixture's fake service, scripts replies and advances the manual clock.
 */
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/local_legal_acceptance_controller.h"

#include "library_binding_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Disposition = LegalCloudAccessDisposition;

// How long an allowed result is reused. The cache test shows a new status request exactly when
// this much time has passed.
constexpr qint64 day = LegalCloudAccessController::allowedLifetimeMs;
// A legal status reply with requiresAcceptance true and accepted false, naming versions and hashes
// for the terms and privacy documents.
const std::string statusRequiringAcceptance =
    R"({"termsVersion":"t","privacyVersion":"p","termsDocumentHash":"th",)"
    R"("privacyDocumentHash":"ph","acceptanceTextHash":"ah","accepted":false,)"
    R"("requiresAcceptance":true,"acceptedAt":null})";

class LegalCloudAccessControllerTest : public LibraryBindingTest
{
protected:
    LegalCloudAccessControllerTest()
    {
        // Records every emitted result so tests can count publications. Nothing is recorded while
        // the result stays the same.
        QObject::connect(&gate, &LegalCloudAccessController::changed, &gate,
                         [this] { published.push_back(gate.result()); });
    }

    LegalCloudAccessResult check(bool force = false)
    {
        return awaitResult(gate.checkCloudAccess(force));
    }
    int statusRequests() const { return service.count("legal/status"); }
    int acceptanceRequests() const { return service.count("legal/acceptance"); }
    void serverRequiresAcceptance()
    {
        service.script("legal/status", {.body = statusRequiringAcceptance});
    }
    void signInAs(const TestAccount& account)
    {
        // Signs in with a token that stays valid, so no refresh request disturbs the request
        // counts.
        signInWithDevice(account, R"({"clientDeviceId":"laptop-7"})");
    }

    LegalAcceptancePayload payload() const { return session.currentLegalAcceptancePayload(); }
    void acceptedHereFor(const std::optional<QString>& accountId)
    {
        // Records a local acceptance of the session's current legal documents, tagged legalGate,
        // for the given account or for no account.
        local.recordAccepted(payload(), u"legalGate"_s, accountId);
    }
    std::optional<LocalLegalAcceptanceRecord> recordFor(const QString& accountId) const
    {
        return local.currentRecord(payload(), accountId);
    }

    LocalLegalAcceptanceController local{preferences, clock};
    // Declared after local, which it receives at construction.
    LegalCloudAccessController gate{session, local, clock};
    std::vector<LegalCloudAccessResult> published;
};

TEST_F(LegalCloudAccessControllerTest, SignedOutSyncIsAllowedWithoutAsking)
{
    // Signed out, even a forced check answers allowed without a request. That equals the initial
    // result, so nothing is published.
    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(check(true).disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 0);
    EXPECT_TRUE(published.empty());
}

TEST_F(LegalCloudAccessControllerTest, AnAllowedAccountIsTrustedForADay)
{
    signInAs(accountA);
    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 1);

    // At day - 1 ms after the first check, the cached allowed result is still used and there is
    // one request so far. One more millisecond reaches the lifetime, and a second request follows.
    clock.advance(day - 1);
    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 1);

    clock.advance(1);
    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 2);
}

TEST_F(LegalCloudAccessControllerTest, AnotherAccountIsAskedAfresh)
{
    signInAs(accountA);
    check();
    // The cache belongs to account A, so B's first check asks the server again.
    signInAs(accountB);

    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 2);
}

TEST_F(LegalCloudAccessControllerTest, AReportedRefusalHoldsForItsAccountUntilAForcedCheck)
{
    signInAs(accountA);
    check();
    // Reporting a refusal publishes acceptanceRequired at once and keeps the error's text.
    gate.markAcceptanceRequired(std::make_exception_ptr(std::runtime_error("legal_required")));

    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].disposition, Disposition::acceptanceRequired);
    ASSERT_TRUE(published[0].error);
    EXPECT_EQ(published[0].error->text(), u"legal_required"_s);
    // The held refusal is answered without asking the server. Only the forced check below asks
    // again, and the default allowing reply clears the refusal.
    EXPECT_EQ(check().disposition, Disposition::acceptanceRequired);
    EXPECT_EQ(statusRequests(), 1);

    EXPECT_EQ(check(true).disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 2);
}

TEST_F(LegalCloudAccessControllerTest, AnotherAccountIsNotHeldByARefusalOfTheFirst)
{
    signInAs(accountA);
    gate.markAcceptanceRequired(std::make_exception_ptr(std::runtime_error("legal_required")));
    signInAs(accountB);

    EXPECT_EQ(check().disposition, Disposition::allowed);
    // The single request is B's check; A's refusal was reported, not fetched.
    EXPECT_EQ(statusRequests(), 1);
}

TEST_F(LegalCloudAccessControllerTest, AnAcceptanceMadeHereIsReplayedWhenTheServerAsks)
{
    using Status = LocalLegalAcceptanceSyncStatus;
    // Each row records an acceptance locally, makes the server demand acceptance, and forces a
    // check so the gate replays the acceptance. A 200 reply allows sync and marks the record sent,
    // binding an accountless record to acc-A. A 503 or 500 leaves the record pending and reports
    // the status unavailable. A 400 clears the record and leaves acceptance required.
    const struct
    {
        const char* name;
        std::optional<QString> recordAccount;
        int replyStatus;
        Disposition expected;
        bool carriesError;
        // The record afterwards, for account A: none when cleared.
        std::optional<Status> record;
    } cases[] = {
        {"taken", u"acc-A"_s, 200, Disposition::allowed, false, Status::sent},
        {"accepted before any account, taken", std::nullopt, 200, Disposition::allowed, false,
         Status::sent},
        {"service unavailable", u"acc-A"_s, 503, Disposition::statusUnavailable, true,
         Status::pending},
        {"server failure", u"acc-A"_s, 500, Disposition::statusUnavailable, true, Status::pending},
        {"rejected", u"acc-A"_s, 400, Disposition::acceptanceRequired, true, std::nullopt},
    };
    signInAs(accountA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        acceptedHereFor(c.recordAccount);
        serverRequiresAcceptance();
        // Acceptance requests accumulate over rows, so each row counts only its own.
        const int sentBefore = acceptanceRequests();
        service.script(
            "legal/acceptance",
            {.status = c.replyStatus,
             .body = c.replyStatus == 200
                         ? R"({"status":"accepted","termsVersion":"t","privacyVersion":"p"})"
                         : R"({"message":"No."})"});

        const LegalCloudAccessResult result = check(true);

        EXPECT_EQ(result.disposition, c.expected);
        EXPECT_EQ(result.error.has_value(), c.carriesError);
        EXPECT_EQ(acceptanceRequests(), sentBefore + 1);
        const std::optional<LocalLegalAcceptanceRecord> record = recordFor(u"acc-A"_s);
        ASSERT_EQ(record.has_value(), c.record.has_value());
        if (record) {
            EXPECT_EQ(record->syncStatus, *c.record);
            if (*c.record == Status::sent) {
                EXPECT_EQ(record->accountId, std::optional(u"acc-A"_s));
            }
        }
    }
}

TEST_F(LegalCloudAccessControllerTest, AnotherAccountsAcceptanceIsNeverSent)
{
    // A's acceptance is recorded before anyone signs in, then B signs in. The record is kept for
    // A, is not sent for B, and stays pending.
    acceptedHereFor(u"acc-A"_s);
    signInAs(accountB);
    serverRequiresAcceptance();

    const LegalCloudAccessResult result = check();

    EXPECT_EQ(result.disposition, Disposition::acceptanceRequired);
    // A plain server demand for acceptance carries no error, unlike a failed replay.
    EXPECT_FALSE(result.error);
    EXPECT_EQ(acceptanceRequests(), 0);
    ASSERT_TRUE(recordFor(u"acc-A"_s));
    EXPECT_EQ(recordFor(u"acc-A"_s)->syncStatus, LocalLegalAcceptanceSyncStatus::pending);
}

TEST_F(LegalCloudAccessControllerTest, ChecksStartedTogetherShareOneRequest)
{
    signInAs(accountA);
    // hold keeps the status reply back until release, so all three checks start while one request
    // is open.
    service.script("legal/status", {.body = statusRequiringAcceptance, .hold = true});

    const QFuture<LegalCloudAccessResult> first = gate.checkCloudAccess();
    const QFuture<LegalCloudAccessResult> second = gate.checkCloudAccess();
    const QFuture<LegalCloudAccessResult> forced = gate.checkCloudAccess(true);
    // Waiting for the request to arrive before releasing it makes the three futures overlap. The
    // forced check joins the running request instead of starting another.
    ASSERT_TRUE(waitUntil([this] { return statusRequests() == 1; }));
    service.release();

    for (const auto& future : {first, second, forced})
        EXPECT_EQ(awaitResult(future).disposition, Disposition::acceptanceRequired);
    EXPECT_EQ(statusRequests(), 1);
}

TEST_F(LegalCloudAccessControllerTest, OnlyAChangedResultIsPublished)
{
    signInAs(accountA);
    check(true);
    check(true);
    // Allowed equals the initial result, so the two forced checks publish nothing.
    EXPECT_TRUE(published.empty());

    // Scripted twice, one reply for each forced check below. The second unavailable result equals
    // the first and is not published again.
    for (int round = 0; round < 2; ++round)
        service.script("legal/status", {.status = 503, .body = R"({"message":"Down."})"});
    check(true);
    check(true);

    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].disposition, Disposition::statusUnavailable);
}

TEST_F(LegalCloudAccessControllerTest, AnAcceptanceGivenNowIsSentAndAllowsSync)
{
    signInAs(accountA);
    acceptedHereFor(u"acc-A"_s);
    gate.markAcceptanceRequired(std::make_exception_ptr(std::runtime_error("legal_required")));

    // Accepting sends the local record and allows sync. The check that follows reuses that result
    // without a status request.
    EXPECT_EQ(awaitResult(gate.acceptCurrentLegalDocuments()).disposition, Disposition::allowed);
    EXPECT_EQ(recordFor(u"acc-A"_s)->syncStatus, LocalLegalAcceptanceSyncStatus::sent);
    EXPECT_EQ(check().disposition, Disposition::allowed);
    EXPECT_EQ(statusRequests(), 0);

    service.script("legal/acceptance", {.status = 503, .body = R"({"message":"Down."})"});
    EXPECT_EQ(awaitResult(gate.acceptCurrentLegalDocuments()).disposition,
              Disposition::statusUnavailable);
}

TEST_F(LegalCloudAccessControllerTest, DisposedDuringACheckItStaysQuietAndUnchanged)
{
    signInAs(accountA);
    service.script("legal/status", {.body = statusRequiringAcceptance, .hold = true});
    const QFuture<LegalCloudAccessResult> running = gate.checkCloudAccess();
    ASSERT_TRUE(waitUntil([this] { return statusRequests() == 1; }));

    // Disposed while the status request is held. When the request completes, the gate neither
    // publishes nor adopts the acceptanceRequired result.
    gate.dispose();
    service.release();
    waitForFinished(running);
    drainEvents();

    EXPECT_TRUE(published.empty());
    EXPECT_EQ(gate.result().disposition, Disposition::allowed);
}

} // namespace
} // namespace vellora
