/*
 * Tests AccountDeletionCommand, which steps through a legal check, an intro dialog, an optional
 * backup, a final confirmation, the deletion request, release of the library and an access
 * recheck. The command runs over a real AuthSessionManager whose HTTP calls go to a fake account
 * service. Each step is a fixture lambda that appends its name to `ran` and answers from a fixture
 * flag. A test sets the flags, runs the command and compares the steps that ran, the toasts
 * recorded by a stub, the number of requests on the deletion path and the session status. The last
 * test destroys the object that parents the command while a request is held.
 */
#include "presentation/screens/workspace_screen/account_deletion_command.h"

#include "application/services/auth_session_manager.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "presentation/screens/workspace_screen/workspace_sync_command.h"
#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::account_deletion_command_test {

using Choice = AccountDeletionIntroChoice;
using Tone = PromptCopyToastTone;

// One recorded toast. The defaulted == lets whole vectors of toasts be compared in one
// expectation.
struct ShownToast
{
    QString message;
    Tone tone;
    qint64 durationMs;
    bool operator==(const ShownToast&) const = default;
};

// Lets gtest print a toast as its message, tone number and duration when a comparison fails.
void PrintTo(const ShownToast& toast, std::ostream* os)
{
    *os << toast.message.toStdString() << " (" << int(toast.tone) << ", " << toast.durationMs
        << " ms)";
}

// Records every show() call in order. There is never a current toast, so clearIfCurrent has
// nothing to clear.
class RecordingToasts final : public CommandToasts
{
public:
    void show(const QString& message, Tone tone, qint64 durationMs) override
    {
        shown.push_back({message, tone, durationMs});
    }
    std::optional<int> currentId() const override { return std::nullopt; }
    void clearIfCurrent(int, bool) override {}

    std::vector<ShownToast> shown;
};

// The fake service counts requests per path, and the count on this path tells whether a deletion
// was sent.
constexpr char deletionPath[] = "account/deletion-requests";

// The command over a real session manager talking to the fake account service; the legal
// check, the dialogs, the backup and the access recheck answer as scripted and log what ran.
class AccountDeletionCommandTest : public ::testing::Test
{
public:
    // Logs in through the fake service and waits for it, so a session exists before the command
    // runs.
    void signIn() { test::waitForFinished(session.login(u"a@b.c"_s, u"pw"_s)); }

    // Runs the command and lets every answer that is ready arrive.
    void runCommand()
    {
        // The rounds of processEvents let the continuations of ready futures run. The wait then
        // ends on a toast or once no request is awaiting the server.
        command->run();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        ASSERT_TRUE(test::waitUntil([this] { return !toasts.shown.empty() || quiet(); }));
    }

    // requestDeletion sets awaitingServer and only recheckAccess clears it. A refused request
    // therefore stays "not quiet" until its toast arrives.
    bool quiet() const { return !awaitingServer; }

    int deletionRequests() const { return service.count(deletionPath); }

    test::ManualClock clock;
    // Members are built in declaration order, so the clock, HTTP client, stores and device ids all
    // exist before the session manager that uses them.
    QtHttpClient http{clock};
    test::FakeAccountService service;
    HttpAuthApiClient client{http, service.endpoints()};
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, u"device-1"_s};
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    AuthSessionManager session{store, deviceIds, &client, clock, logger};

    RecordingToasts toasts;
    // The default flags give the full happy path: legal allowed, continue at the intro and confirm
    // at the end.
    bool legalAllowed = true;
    Choice introChoice = Choice::continueRequest;
    bool confirmed = true;
    bool recheckFails = false;
    bool awaitingServer = false;
    QFuture<void> lastRequest;
    QStringList ran;

    // Parents the gate and the command; the closed-screen test resets it to destroy both
    // mid-request.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    // checkForced answers allowed or acceptanceRequired from legalAllowed. When acceptance is
    // required, ensureLocalAcceptance always answers false, which stands for the user declining.
    CloudLegalGate* gate = new CloudLegalGate(
        {
            .checkForced =
                [this] {
                    ran << u"legal"_s;
                    return QtFuture::makeReadyFuture(LegalCloudAccessResult{
                        legalAllowed ? LegalCloudAccessDisposition::allowed
                                     : LegalCloudAccessDisposition::acceptanceRequired,
                        std::nullopt});
                },
            .acceptCurrentDocuments = {},
            // The user declines the terms.
            .ensureLocalAcceptance = [] { return QtFuture::makeReadyFuture(false); },
        },
        toasts, screen.get());
    // Built after the gate because it takes the gate by reference. Each dependency is a lambda
    // that logs its step before answering.
    AccountDeletionCommand* command = new AccountDeletionCommand(
        {
            .isSignedIn = [this] { return session.session().has_value(); },
            .legalGate = *gate,
            .askIntro =
                [this] {
                    ran << u"intro"_s;
                    return QtFuture::makeReadyFuture(introChoice);
                },
            .backupData = [this] { ran << u"backup"_s; },
            .confirm =
                [this] {
                    ran << u"confirm"_s;
                    return QtFuture::makeReadyFuture(confirmed);
                },
            .requestDeletion =
                [this] {
                    ran << u"request"_s;
                    awaitingServer = true;
                    // Keeps the request future so the closed-screen test can wait for it after the
                    // command is gone.
                    lastRequest = QFuture<void>(session.requestAccountDeletion());
                    return lastRequest;
                },
            .releaseLibrary =
                [this] {
                    ran << u"release"_s;
                    // Clearing the local session is what leaves a finished flow signed out with
                    // nothing in the secure store.
                    return session.clearLocalSession();
                },
            .recheckAccess =
                [this] {
                    ran << u"recheck"_s;
                    awaitingServer = false;
                    // A failing recheck throws, and the exception's text ends up in the error
                    // toast.
                    if (recheckFails)
                        throw std::runtime_error("The library could not be checked.");
                    return QtFuture::makeReadyFuture();
                },
            .toasts = toasts,
        },
        screen.get());
};

// When signed out, the command stops before the legal check: a single 5 s error toast, no steps
// run and nothing sent.
TEST_F(AccountDeletionCommandTest, SignedOutSaysToLogInAndAsksNothing)
{
    runCommand();
    EXPECT_EQ(toasts.shown,
              (std::vector<ShownToast>{
                  {u"Log in before requesting account deletion."_s, Tone::error, 5000}}));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(deletionRequests(), 0);
}

// Once the request is accepted, the library is released from the account, so that it opens
// as a local library instead of staying locked to an account that is going.
TEST_F(AccountDeletionCommandTest, ConfirmedRequestReleasesTheLibraryThenRechecksAccess)
{
    signIn();
    runCommand();
    ASSERT_TRUE(test::waitUntil([this] { return !toasts.shown.empty(); }));
    EXPECT_EQ(ran, (QStringList{u"legal"_s, u"intro"_s, u"confirm"_s, u"request"_s, u"release"_s,
                                u"recheck"_s}));
    EXPECT_EQ(deletionRequests(), 1);
    // The last request the fake saw is the deletion POST, carrying the access token from the
    // login.
    const auto request = service.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer access-1");
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_TRUE(secure.values.isEmpty()) << "the saved session goes too";
    EXPECT_EQ(toasts.shown, (std::vector<ShownToast>{
                                {u"Account deletion requested. Your library stays on this device "
                                 "as a local library, no longer linked to the account."_s,
                                 Tone::success, 7000}}));
}

TEST_F(AccountDeletionCommandTest, AnyAnswerShortOfConfirmingSendsNothing)
{
    const struct
    {
        const char* name;
        bool legalAllowed;
        Choice intro;
        bool confirmed;
        QStringList ran;
        std::vector<ShownToast> toasts;
    } cases[] = {
        {"legal terms declined",
         false,
         Choice::continueRequest,
         true,
         {u"legal"_s},
         {{u"Legal terms must be accepted before requesting account deletion."_s, Tone::error,
           5000}}},
        {"intro cancelled", true, Choice::cancel, true, {u"legal"_s, u"intro"_s}, {}},
        {"back up first",
         true,
         Choice::backupFirst,
         true,
         {u"legal"_s, u"intro"_s, u"backup"_s},
         {}},
        {"final confirmation cancelled",
         true,
         Choice::continueRequest,
         false,
         {u"legal"_s, u"intro"_s, u"confirm"_s},
         {}},
    };
    // Signs in once, then resets the log and the toasts for each case. Only the declined legal
    // check shows a toast; the other cases end silently with the session still authenticated.
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        toasts.shown.clear();
        legalAllowed = c.legalAllowed;
        introChoice = c.intro;
        confirmed = c.confirmed;
        runCommand();
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(toasts.shown, c.toasts);
        EXPECT_EQ(deletionRequests(), 0);
        EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
    }
}

TEST_F(AccountDeletionCommandTest, ARefusedRequestKeepsTheSessionAndSaysWhy)
{
    signIn();
    // A 403 with the code account_owner_required is turned into a readable reason in the toast.
    service.script(deletionPath, {403, R"({"error":{"code":"account_owner_required"}})"});
    command->run();
    ASSERT_TRUE(test::waitUntil([this] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown, (std::vector<ShownToast>{
                                {u"Unable to request account deletion: Only the account owner "
                                 "can request account deletion."_s,
                                 Tone::error, 5000}}));
    // The refusal stops the chain at the request, so the session and its saved values survive.
    EXPECT_EQ(ran.last(), u"request"_s) << "neither release nor recheck after a refusal";
    EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
    EXPECT_FALSE(secure.values.isEmpty());
}

TEST_F(AccountDeletionCommandTest, AFailedRecheckAfterAnAcceptedRequestIsReported)
{
    // The request is accepted and the library released before recheck throws, so the session is
    // already signed out when the error is shown.
    signIn();
    recheckFails = true;
    command->run();
    ASSERT_TRUE(test::waitUntil([this] { return !toasts.shown.empty(); }));
    EXPECT_EQ(deletionRequests(), 1);
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(toasts.shown, (std::vector<ShownToast>{
                                {u"Unable to request account deletion: The library could not "
                                 "be checked."_s,
                                 Tone::error, 5000}}));
}

TEST_F(AccountDeletionCommandTest, AClosedScreenEndsTheCommandWithoutAWord)
{
    signIn();
    // hold keeps the response back until release(), so the screen can be closed while the request
    // is in flight.
    service.script(deletionPath, {.body = R"({"status":"queued","requestId":"r1"})", .hold = true});
    command->run();
    ASSERT_TRUE(test::waitUntil([this] { return deletionRequests() == 1; }));
    // Destroying the screen destroys the gate and the command that are its children.
    screen.reset();
    service.release();
    // The request finishes after its command is gone. No toast, release or recheck may follow, and
    // the session stays authenticated.
    test::waitForFinished(lastRequest);
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_EQ(ran.last(), u"request"_s);
    EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
}

} // namespace vellora::account_deletion_command_test
