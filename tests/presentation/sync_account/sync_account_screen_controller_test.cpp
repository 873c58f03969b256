/*
 * Drives SyncAccountScreenController against the library binding test fixture, a scripted fake
 * account service, a fake legal gate and the fake orchestrator that can hold a run. A screen is
 * built from the services bundle. Each action (submit, verification, password reset, logout)
 * returns a future that the tests wait on before reading the recorded notices, panel, fields and
 * cooldowns. For login, sign-in comes before the legal gate, and the post-auth sync and an access
 * recheck follow. Detaching the screen mid-call must silence notices and leave its own state
 * untouched, and the initial binding review opens only for guarded compatibility.
 */
#include "presentation/screens/sync_account/sync_account_screen_controller.h"

#include "app/recording_log_sink.h"
#include "application/services/library_access_controller.h"
#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "presentation/sync_account/fake_sync_orchestrator.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace p = sync_account_presentation;
using Field = SyncAccountScreenController::Field;
using Mode = SyncAccountFormMode;
using Tone = p::ToastTone;
using D = SyncOrchestratorResultDisposition;

// Stands in for the legal gate: it records each source it is asked for, then fails with `failure`
// if set or answers with `accept`. markSent counts recorded acceptances.
class FakeLegalAcceptance final : public SyncAccountLegalAcceptance
{
public:
    QFuture<bool> ensureAccepted(const QString& source) override
    {
        sources << source;
        if (failure)
            return QtFuture::makeExceptionalFuture<bool>(failure);
        return QtFuture::makeReadyFuture(accept);
    }
    void markSent() override { ++marked; }

    bool accept = true;
    std::exception_ptr failure;
    QStringList sources;
    int marked = 0;
};

// Holds what a notice signal carried, copied so it outlives the signal.
struct ShownNotice
{
    QString text;
    Tone tone;
    int durationMs;
};

class SyncAccountScreenControllerTest : public test::LibraryBindingTest
{
protected:
    // Waits for the binding controller's restore to finish before any screen is made.
    SyncAccountScreenControllerTest() { test::waitForFinished(binding.restore()); }

    // Access is optional, so a screen can run without an access controller. Every noticeShown is
    // appended to `notices`, with the screen as connection context so the connection ends with the
    // screen.
    std::unique_ptr<SyncAccountScreenController>
    makeScreen(SyncAccountInitialMode mode = SyncAccountInitialMode::login, bool withAccess = true)
    {
        auto screen = std::make_unique<SyncAccountScreenController>(
            SyncAccountServices{.session = session,
                                .binding = binding,
                                .deviceIds = deviceIds,
                                .orchestrator = orchestrator,
                                .access = withAccess ? &access : nullptr,
                                .resolution = &resolution},
            legal, clock, log.logger(), mode);
        QObject::connect(screen.get(), &SyncAccountScreenController::noticeShown, screen.get(),
                         [this](const p::Notice& notice) {
                             notices.push_back({notice.text, notice.tone, notice.durationMs});
                         });
        return screen;
    }

    // Sets the e-mail and password fields as typed, without trimming.
    static void fill(SyncAccountScreenController& screen, const QString& email,
                     const QString& password)
    {
        screen.field(Field::email).setText(email);
        screen.field(Field::password).setText(password);
    }

    // Builds an error body with the given code and a message holding markup. `extra` is spliced
    // inside the error object, such as ,"retryAfterSeconds":900.
    static test::FakeAccountService::Reply error(int status, const std::string& code,
                                                 const std::string& extra = {})
    {
        return {.status = status,
                .body = R"({"error":{"code":")" + code + R"(","message":"Server text <b>x</b>")" +
                        extra + "}}"};
    }

    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const auto& notice : notices)
            texts << notice.text;
        return texts;
    }

    // Declared in dependency order: access and resolution take the binding controller, which must
    // be built first from the fixture's repository, session and clock.
    LibrarySyncBindingController binding{repository, session, clock};
    LibraryAccessController access{binding, session};
    SyncResolutionStateController resolution{binding, session};
    test::FakeSyncOrchestrator orchestrator;
    FakeLegalAcceptance legal;
    test::RecordingLogger log;
    std::vector<ShownNotice> notices;
};

TEST_F(SyncAccountScreenControllerTest, loginWithoutPendingTermsSignsInAndSyncs)
{
    // Refreshes access first, so the later pass count shows a recheck after sign-in.
    test::waitForFinished(access.refresh());
    const auto screen = makeScreen();
    // Surrounding spaces in the e-mail are accepted; the unverified-login test shows they are
    // trimmed.
    fill(*screen, u" a@b.c "_s, u"secret-pw"_s);
    const int passesBefore = access.refreshPasses();

    const auto submitted = screen->submit();
    // Submitting flags the screen busy until the returned future finishes.
    EXPECT_TRUE(screen->isSubmitting());
    test::waitForFinished(submitted);

    EXPECT_EQ(noticeTexts(), (QStringList{u"Logged in."_s, u"Sync complete."_s}));
    EXPECT_EQ(notices.front().tone, Tone::success);
    ASSERT_EQ(orchestrator.requests.size(), 1u);
    EXPECT_EQ(orchestrator.requests[0].trigger, SyncOrchestratorTrigger::postAuth);
    EXPECT_EQ(orchestrator.requests[0].resolutionAction, std::nullopt);
    EXPECT_GT(access.refreshPasses(), passesBefore);
    EXPECT_FALSE(screen->isSubmitting());
    EXPECT_TRUE(screen->field(Field::password).text().isEmpty());
    EXPECT_EQ(screen->panel().panel, p::Panel::sessionActions);
    // Terms that need no acceptance never reach the legal prompt, and the legal status is fetched
    // once.
    EXPECT_TRUE(legal.sources.isEmpty());
    EXPECT_EQ(service.count("legal/status"), 1);
}

// A declined prompt ends the attempt: no acceptance is sent, the new session is removed, no sync
// runs and access is not rechecked.
TEST_F(SyncAccountScreenControllerTest, declinedTermsSignOutWithoutSyncing)
{
    service.script("legal/status",
                   {.body = R"({"termsVersion":"t","privacyVersion":"p","termsDocumentHash":"th",)"
                            R"("privacyDocumentHash":"ph","acceptanceTextHash":"ah",)"
                            R"("accepted":false,"requiresAcceptance":true,"acceptedAt":null})"});
    legal.accept = false;
    // A locked library: a recheck would show it loading, the access controller's own
    // following of the session does not.
    bindTo(u"acc-1"_s);
    test::waitForFinished(binding.recheck());
    test::waitForFinished(access.refresh());
    ASSERT_EQ(access.state().status, LibraryAccessStatus::lockedSignedOut);
    std::vector<LibraryAccessStatus> published;
    // Collects each access status published while the screen runs.
    QObject::connect(&access, &LibraryAccessController::changed, &access,
                     [&] { published.push_back(access.state().status); });
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);

    test::waitForFinished(screen->submit());
    // Lets queued access updates arrive before checking that none showed loading.
    test::drainEvents();

    EXPECT_EQ(noticeTexts(), QStringList{u"Legal terms must be accepted before using sync."_s});
    EXPECT_EQ(notices.back().tone, Tone::error);
    // The source tag marks the prompt as coming from the post-login gate; registration uses its
    // own tag.
    EXPECT_EQ(legal.sources, QStringList{u"legalGate"_s});
    EXPECT_TRUE(orchestrator.requests.empty());
    EXPECT_EQ(service.count("legal/acceptance"), 0);
    EXPECT_EQ(session.session(), std::nullopt);
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
    EXPECT_EQ(std::ranges::count(published, LibraryAccessStatus::loading), 0)
        << "no access recheck after the declined terms";
    EXPECT_EQ(access.state().status, LibraryAccessStatus::lockedSignedOut);
}

// Accepted terms are posted once and the gate is told they were sent, then login continues as
// usual.
TEST_F(SyncAccountScreenControllerTest, acceptedTermsAreSentAndRecorded)
{
    service.script("legal/status",
                   {.body = R"({"termsVersion":"t","privacyVersion":"p","termsDocumentHash":"th",)"
                            R"("privacyDocumentHash":"ph","acceptanceTextHash":"ah",)"
                            R"("accepted":false,"requiresAcceptance":true,"acceptedAt":null})"});
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);

    test::waitForFinished(screen->submit());

    EXPECT_EQ(service.count("legal/acceptance"), 1);
    EXPECT_EQ(legal.marked, 1);
    EXPECT_EQ(noticeTexts(), (QStringList{u"Logged in."_s, u"Sync complete."_s}));
}

TEST_F(SyncAccountScreenControllerTest, sessionKeptInMemoryOnlyIsAnnouncedAsInfo)
{
    // Failing secure storage leaves the session temporary, which changes the login notice and its
    // tone.
    secure.failure = test::InMemorySecureValueStore::unavailable();
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);

    test::waitForFinished(screen->submit());

    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front().text, u"Signed in for this session only. Until secure storage is "
                                    u"fixed, Vellora may ask you to log in again next time."_s);
    EXPECT_EQ(notices.front().tone, Tone::info);
}

// Each row signs out and builds a fresh screen, so only that disposition's notices are seen. The
// final toast's tone and duration follow the disposition, and blockedNotConfigured leaves the
// login notice last.
TEST_F(SyncAccountScreenControllerTest, postAuthDispositionDecidesTheClosingToasts)
{
    struct Case
    {
        D disposition;
        QStringList texts;
        Tone lastTone;
        int lastDurationMs;
    };
    const Case cases[] = {
        {D::pulledCloudLibrary,
         {u"Logged in."_s, u"Pulled your cloud library."_s},
         Tone::success,
         5000},
        {D::promotedLocalLibrary,
         {u"Logged in."_s, u"Synced your local library."_s},
         Tone::success,
         5000},
        {D::blockedRestoreInProgress,
         {u"Logged in."_s, u"A cloud restore is still in progress. Try again shortly."_s},
         Tone::info,
         10'000},
        {D::needsSourceChoice,
         {u"Logged in."_s, u"Sync needs your choice before cloud sync can continue."_s},
         Tone::info,
         5000},
        {D::blockedAccountMismatch,
         {u"Logged in."_s, u"This local library belongs to another sync account."_s},
         Tone::error,
         5000},
        {D::blockedNotConfigured, {u"Logged in."_s}, Tone::success, 5000},
        {D::synced, {u"Logged in."_s, u"Sync complete."_s}, Tone::success, 5000},
        {D::noOp, {u"Logged in."_s, u"Sync complete."_s}, Tone::success, 5000},
        {D::needsSyncRecovery,
         {u"Logged in."_s, u"Sync needs recovery before cloud sync can continue."_s},
         Tone::info,
         5000},
        // Stops before the success text.
        {D::blockedLegal,
         {u"Logged in."_s, u"Legal terms must be accepted before using sync."_s},
         Tone::error,
         5000},
        {D::failed,
         {u"Logged in."_s, u"Logged in, but sync could not finish. Please try syncing again."_s},
         Tone::error,
         5000},
    };
    for (const auto& c : cases) {
        signOut();
        notices.clear();
        // Only the failed row carries an exception, which gives the one logged entry checked
        // below.
        orchestrator.result = {.disposition = c.disposition,
                               .error = c.disposition == D::failed
                                            ? std::make_exception_ptr(std::runtime_error("boom"))
                                            : std::exception_ptr()};
        const auto screen = makeScreen();
        fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
        test::waitForFinished(screen->submit());

        EXPECT_EQ(noticeTexts(), c.texts) << int(c.disposition);
        EXPECT_EQ(notices.back().tone, c.lastTone) << int(c.disposition);
        EXPECT_EQ(notices.back().durationMs, c.lastDurationMs) << int(c.disposition);
        EXPECT_EQ(screen->lastPostAuthSyncDisposition(), c.disposition);
    }
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"post-auth sync failed"_s);
}

// A sync rejected for a stale device context keeps the login e-mail, marks the screen for a
// device-session refresh and still rechecks access.
TEST_F(SyncAccountScreenControllerTest, rejectedDeviceContextAsksForAFreshSignIn)
{
    orchestrator.result = {.disposition = D::failed,
                           .error = std::make_exception_ptr(SyncAuthContextMismatchException(
                               {}, QUrl(u"http://127.0.0.1/sync/push"_s)))};
    test::waitForFinished(access.refresh());
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
    const int passesBefore = access.refreshPasses();

    test::waitForFinished(screen->submit());

    EXPECT_EQ(noticeTexts(),
              (QStringList{u"Logged in."_s, u"This device’s sync session needs to be refreshed "
                                            u"before sync can continue."_s}));
    EXPECT_TRUE(screen->requiresDeviceSessionRefresh());
    EXPECT_EQ(screen->panel().panel, p::Panel::deviceSessionRefresh);
    EXPECT_EQ(screen->field(Field::email).text(), u"a@b.c"_s);
    EXPECT_GT(access.refreshPasses(), passesBefore) << "access is rechecked all the same";

    // Changing mode clears the refresh flag, leaving the plain session actions.
    screen->changeMode(Mode::login);
    EXPECT_EQ(screen->panel().panel, p::Panel::sessionActions);
}

// The held orchestrator lets the screen be detached while the post-auth sync is still running.
TEST_F(SyncAccountScreenControllerTest, leavingTheScreenDuringTheSyncSilencesTheRest)
{
    orchestrator.hold = true;
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
    const auto submitted = screen->submit();
    // Waits until the orchestrator holds the run, then drops the login notice so only what follows
    // is seen.
    ASSERT_TRUE(test::waitUntil([&] { return orchestrator.held != nullptr; }));
    notices.clear();

    screen->setAttached(false);
    orchestrator.finish();
    test::waitForFinished(submitted);

    EXPECT_TRUE(notices.empty());
    // Once detached, the screen also leaves the resolution state unset.
    EXPECT_EQ(resolution.state(), std::nullopt);
}

// What a person sees of the screen's state.
struct ScreenSnapshot
{
    p::Panel panel;
    Mode mode;
    std::optional<QString> pendingVerificationEmail;
    std::optional<QString> passwordResetEmail;
    std::optional<qint64> resendEndsAt;
    std::optional<qint64> resetEndsAt;
    QStringList fields;
    bool operator==(const ScreenSnapshot&) const = default;
};

// Reads the panel, mode, pending e-mails, both cooldown ends and all seven field texts in a fixed
// order.
ScreenSnapshot snapshotOf(const SyncAccountScreenController& screen)
{
    QStringList fields;
    for (const Field field :
         {Field::email, Field::password, Field::displayName, Field::verificationCode,
          Field::resetCode, Field::newPassword, Field::confirmPassword})
        fields << screen.field(field).text();
    return {screen.panel().panel,
            screen.mode(),
            screen.pendingVerificationEmail(),
            screen.passwordResetEmail(),
            screen.verificationResendCooldownEndsAt(),
            screen.passwordResetCooldownEndsAt(),
            fields};
}

TEST_F(SyncAccountScreenControllerTest, leavingTheScreenDuringAnyAccountCallChangesNothing)
{
    using Screen = SyncAccountScreenController;
    // Reaches the verification panel through a login rejected as unverified.
    const auto unverified = [this](Screen& screen) {
        service.script("auth/login", error(403, "email_not_verified"));
        fill(screen, u"a@b.c"_s, u"secret-pw"_s);
        test::waitForFinished(screen.submit());
    };
    // Opens the reset request, gets a code sent and fills the confirm form.
    const auto resetRequested = [](Screen& screen) {
        screen.field(Field::email).setText(u"a@b.c"_s);
        screen.openPasswordResetRequest();
        test::waitForFinished(screen.requestPasswordReset());
        screen.field(Field::resetCode).setText(u"123456"_s);
        screen.field(Field::newPassword).setText(u"new-secret"_s);
    };
    struct Case
    {
        const char* path;
        SyncAccountInitialMode mode;
        std::function<void(Screen&)> setUp;
        std::function<QFuture<void>(Screen&)> act;
        std::string reply;
    };
    // These are the replies the held calls finally get; emailReply names a different address from
    // the one typed.
    const std::string emailReply = R"({"status":"ok","email":"other@b.c"})";
    const std::string resetReply = R"({"status":"ok","retryAfterSeconds":30})";
    const Case cases[] = {
        {"auth/login", SyncAccountInitialMode::login,
         [](Screen& screen) { fill(screen, u"a@b.c"_s, u"secret-pw"_s); }, &Screen::submit,
         sessionReply(test::accountA, R"({"clientDeviceId":"device-1"})")},
        {"auth/register", SyncAccountInitialMode::registration,
         [](Screen& screen) { fill(screen, u"a@b.c"_s, u"secret-pw"_s); }, &Screen::submit,
         emailReply},
        {"auth/email-verification/confirm", SyncAccountInitialMode::login,
         [&](Screen& screen) {
             unverified(screen);
             screen.field(Field::verificationCode).setText(u"123456"_s);
         },
         &Screen::confirmVerification, emailReply},
        {"auth/email-verification/resend", SyncAccountInitialMode::login, unverified,
         &Screen::resendVerification, emailReply},
        {"auth/password-reset/request", SyncAccountInitialMode::login,
         [](Screen& screen) {
             screen.field(Field::email).setText(u"a@b.c"_s);
             screen.openPasswordResetRequest();
         },
         &Screen::requestPasswordReset, resetReply},
        {"auth/password-reset/request", SyncAccountInitialMode::login, resetRequested,
         &Screen::requestNewPasswordResetCode, resetReply},
        {"auth/password-reset/confirm", SyncAccountInitialMode::login, resetRequested,
         &Screen::confirmPasswordReset, resetReply},
        {"auth/logout", SyncAccountInitialMode::login, [this](Screen&) { signIn(test::accountA); },
         &Screen::logout, R"({"status":"ok"})"},
    };
    // Each row signs out and prepares the screen, then holds the one call under test and detaches
    // the screen before releasing it.
    for (const auto& c : cases) {
        signOut();
        const auto screen = makeScreen(c.mode);
        c.setUp(*screen);
        notices.clear();
        const ScreenSnapshot before = snapshotOf(*screen);
        const int sent = service.count(c.path);
        // The scripted reply is held until release(), so the call stays in flight.
        service.script(c.path, {.body = c.reply, .hold = true});

        const QFuture<void> running = c.act(*screen);
        // Detaching only after the request is seen makes the detach land mid-call.
        ASSERT_TRUE(test::waitUntil([&] { return service.count(c.path) > sent; })) << c.path;
        screen->setAttached(false);
        service.release();
        test::waitForFinished(running);
        test::drainEvents();

        EXPECT_TRUE(notices.empty()) << c.path << ": " << noticeTexts().join(u'|').toStdString();
        ScreenSnapshot after = snapshotOf(*screen);
        // A session that came or went still changes what the manager reports; the screen's own
        // state stays as it was.
        after.panel = before.panel;
        EXPECT_EQ(after, before) << c.path;
        // No row may start a sync, not even the successful login.
        EXPECT_TRUE(orchestrator.requests.empty()) << c.path;
    }
}

// Registration passes the legal gate with its own source, then opens the code form with a 60 s
// resend wait and clears the password.
TEST_F(SyncAccountScreenControllerTest, registrationOpensTheCodeFormWithAResendWait)
{
    const auto screen = makeScreen(SyncAccountInitialMode::registration);
    EXPECT_EQ(screen->panel().title, u"Create a sync account"_s);
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
    screen->field(Field::displayName).setText(u"  "_s);

    test::waitForFinished(screen->submit());

    EXPECT_EQ(legal.sources, QStringList{u"registration"_s});
    EXPECT_EQ(legal.marked, 1);
    EXPECT_EQ(noticeTexts(), QStringList{u"Verification code sent."_s});
    EXPECT_EQ(screen->panel().panel, p::Panel::verification);
    EXPECT_EQ(screen->pendingVerificationEmail(), u"a@b.c"_s);
    EXPECT_EQ(screen->verificationResendCooldownEndsAt(), clock.nowMs() + 60'000);
    EXPECT_TRUE(screen->field(Field::password).text().isEmpty());
    const auto body = service.requests().back().body;
    // A blank display name is left out of the request body.
    EXPECT_EQ(body.find("displayName"), std::string::npos) << body;
}

// Each registration error code lands on its own panel with one error notice, and the delivery
// failure also starts a 60 s resend wait.
TEST_F(SyncAccountScreenControllerTest, registrationFailuresMoveToTheFittingForm)
{
    struct Case
    {
        const char* code;
        p::Panel panel;
        QString message;
        std::optional<qint64> resendWaitMs;
    };
    const Case cases[] = {
        {"email_already_registered", p::Panel::signIn, u"Server text <b>x</b>"_s, std::nullopt},
        {"session_persistence_failed", p::Panel::signIn,
         u"This device could not finish signing you in. We switched you to Log in so you can try "
         u"again."_s,
         std::nullopt},
        {"verification_email_delivery_failed", p::Panel::verification,
         u"We could not send the first verification email. Try resending the code."_s, 60'000},
        {"invalid_email", p::Panel::registration, u"Server text <b>x</b>"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        notices.clear();
        service.script("auth/register", error(409, c.code));
        const auto screen = makeScreen(SyncAccountInitialMode::registration);
        fill(*screen, u" new@b.c "_s, u"secret-pw"_s);

        test::waitForFinished(screen->submit());

        EXPECT_EQ(screen->panel().panel, c.panel) << c.code;
        ASSERT_EQ(notices.size(), 1u) << c.code;
        EXPECT_EQ(notices[0].tone, Tone::error);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(notices[0].text, c.message) << c.code;
        }
        if (c.resendWaitMs) {
            EXPECT_EQ(screen->verificationResendCooldownEndsAt(), clock.nowMs() + *c.resendWaitMs);
        }
        // The password is cleared whenever the screen leaves the registration form.
        EXPECT_TRUE(screen->field(Field::password).text().isEmpty() ==
                    (c.panel != p::Panel::registration))
            << c.code;
    }
}

// An unverified login opens the code form with the trimmed e-mail and no resend wait, shows the
// service text and starts no sync.
TEST_F(SyncAccountScreenControllerTest, unverifiedLoginOpensTheCodeFormReadyToResend)
{
    service.script("auth/login", error(403, "email_not_verified"));
    const auto screen = makeScreen();
    fill(*screen, u" a@b.c "_s, u"secret-pw"_s);

    test::waitForFinished(screen->submit());

    EXPECT_EQ(screen->panel().panel, p::Panel::verification);
    EXPECT_EQ(screen->pendingVerificationEmail(), u"a@b.c"_s);
    EXPECT_EQ(screen->verificationResendCooldownEndsAt(), std::nullopt);
    EXPECT_EQ(noticeTexts(), QStringList{u"Server text <b>x</b>"_s});
    EXPECT_TRUE(orchestrator.requests.empty());
}

// A failing legal gate is not an account service error. The screen shows the generic text, logs
// once and ends the submission.
TEST_F(SyncAccountScreenControllerTest, failureOutsideTheAccountServiceIsLoggedOnce)
{
    legal.failure = std::make_exception_ptr(std::runtime_error("no window to ask in"));
    const auto screen = makeScreen(SyncAccountInitialMode::registration);
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);

    test::waitForFinished(screen->submit());

    EXPECT_EQ(noticeTexts(),
              QStringList{u"Unable to complete this account action. Please try again."_s});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"sync account action failed"_s);
    EXPECT_EQ(entries[0].category, u"auth"_s);
    EXPECT_FALSE(screen->isSubmitting());
    // The typed password must not appear in any log detail.
    for (const auto& entry : entries)
        EXPECT_FALSE(detailsToJson(entry.details).contains(u"secret-pw"_s));
}

TEST_F(SyncAccountScreenControllerTest, resendWaitFollowsTheServiceRetryAfter)
{
    service.script("auth/login", error(403, "email_not_verified"));
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
    test::waitForFinished(screen->submit());
    ASSERT_EQ(screen->panel().panel, p::Panel::verification);

    // A retry-after of 900 s sets the wait to 900'000 ms past now.
    service.script("auth/email-verification/resend",
                   error(429, "verification_resend_limit_exceeded", R"(,"retryAfterSeconds":900)"));
    test::waitForFinished(screen->resendVerification());
    EXPECT_EQ(screen->verificationResendCooldownEndsAt(), clock.nowMs() + 900'000);
    EXPECT_EQ(notices.back().text, u"Server text <b>x</b>"_s);

    service.script("auth/email-verification/resend",
                   error(429, "verification_resend_limit_exceeded"));
    test::waitForFinished(screen->resendVerification());
    EXPECT_EQ(screen->verificationResendCooldownEndsAt(), clock.nowMs() + 900'000)
        << "no retry-after leaves the wait as it was";

    // The clock moves so the new 60 s wait is seen to start from the later now.
    clock.advance(1000);
    test::waitForFinished(screen->resendVerification());
    EXPECT_EQ(notices.back().text, u"Verification code sent."_s);
    EXPECT_EQ(screen->verificationResendCooldownEndsAt(), clock.nowMs() + 60'000);

    screen->field(Field::verificationCode).setText(u"123456"_s);
    test::waitForFinished(screen->confirmVerification());
    // Confirming the code returns to sign-in with the e-mail kept.
    EXPECT_EQ(notices.back().text, u"Email verified. Log in to continue."_s);
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
    EXPECT_EQ(screen->field(Field::email).text(), u"a@b.c"_s);
}

// Opening the reset request clears the password but keeps the e-mail. A retry-after of 0 still
// gives the 60 s default wait.
TEST_F(SyncAccountScreenControllerTest, passwordResetRunsThroughBothFormsBackToLogin)
{
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"typed"_s);
    screen->openPasswordResetRequest();
    EXPECT_EQ(screen->panel().panel, p::Panel::resetRequest);
    EXPECT_TRUE(screen->field(Field::password).text().isEmpty());
    EXPECT_EQ(screen->field(Field::email).text(), u"a@b.c"_s);

    service.script("auth/password-reset/request",
                   {.body = R"({"status":"ok","retryAfterSeconds":0})"});
    test::waitForFinished(screen->requestPasswordReset());
    EXPECT_EQ(screen->panel().panel, p::Panel::resetConfirm);
    EXPECT_EQ(screen->passwordResetCooldownEndsAt(), clock.nowMs() + 60'000);
    EXPECT_EQ(notices.back().text, u"If that email can reset a password, a code has been sent."_s);

    // Going back keeps the running wait for the next request form.
    screen->backToLoginFromPasswordReset();
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
    screen->openPasswordResetRequest();
    EXPECT_EQ(screen->passwordResetCooldownEndsAt(), clock.nowMs() + 60'000);
    test::waitForFinished(screen->requestPasswordReset());

    service.script("auth/password-reset/request",
                   {.body = R"({"status":"ok","retryAfterSeconds":120})"});
    // Requesting a new code takes the 120 s retry-after and shows a different notice.
    test::waitForFinished(screen->requestNewPasswordResetCode());
    EXPECT_EQ(screen->passwordResetCooldownEndsAt(), clock.nowMs() + 120'000);
    EXPECT_EQ(notices.back().text,
              u"If that email can reset a password, a new code has been sent."_s);

    screen->field(Field::resetCode).setText(u"654321"_s);
    screen->field(Field::newPassword).setText(u"new-secret"_s);
    screen->field(Field::confirmPassword).setText(u"new-secret"_s);
    test::waitForFinished(screen->confirmPasswordReset());
    EXPECT_EQ(notices.back().text, u"Password reset. Log in to continue."_s);
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
    // A finished reset clears its wait and the new password.
    EXPECT_EQ(screen->passwordResetCooldownEndsAt(), std::nullopt);
    EXPECT_TRUE(screen->field(Field::newPassword).text().isEmpty());
    const auto body = service.requests().back().body;
    // Only the new password goes to the service; the confirmation field is not sent.
    EXPECT_EQ(body.find("confirm"), std::string::npos) << "the repeat stays on this device";
}

TEST_F(SyncAccountScreenControllerTest, logoutReturnsToTheSignInForm)
{
    // A signed-in session fills the e-mail field from the account.
    signIn(test::accountA);
    const auto screen = makeScreen();
    EXPECT_EQ(screen->field(Field::email).text(), u"a@example.org"_s);
    EXPECT_EQ(screen->panel().panel, p::Panel::sessionActions);

    test::waitForFinished(screen->logout());

    EXPECT_EQ(noticeTexts(), QStringList{u"Logged out."_s});
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
    EXPECT_FALSE(screen->isSubmitting());
}

// Switching to registration drops the pending verification and its code, and backing out of
// verification afterwards lands on sign-in.
TEST_F(SyncAccountScreenControllerTest, modeChangeClearsPendingCodesAndTheRefresh)
{
    service.script("auth/login", error(403, "verification_required"));
    const auto screen = makeScreen();
    fill(*screen, u"a@b.c"_s, u"secret-pw"_s);
    test::waitForFinished(screen->submit());
    screen->field(Field::verificationCode).setText(u"12"_s);

    screen->changeMode(Mode::registration);

    EXPECT_EQ(screen->panel().panel, p::Panel::registration);
    EXPECT_EQ(screen->pendingVerificationEmail(), std::nullopt);
    EXPECT_TRUE(screen->field(Field::verificationCode).text().isEmpty());
    screen->backToLoginFromVerification();
    EXPECT_EQ(screen->panel().panel, p::Panel::signIn);
}

TEST_F(SyncAccountScreenControllerTest, initialReviewOpensForConflictingHistoryOnly)
{
    // Builds a fresh review-mode screen each time and waits for whether it opened the review.
    const auto reviewOpens = [this] {
        return test::awaitResult(makeScreen(SyncAccountInitialMode::reviewLibraryBinding)
                                     ->openInitialLibraryBindingReviewIfNeeded());
    };
    EXPECT_FALSE(reviewOpens()) << "signed out, unbound";
    signIn(test::accountA);
    ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::unboundWillBind);
    EXPECT_FALSE(reviewOpens()) << "will bind";

    signOut();
    bindTo(u"acc-A"_s);
    test::waitForFinished(binding.recheck());
    ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::signedOut);
    EXPECT_FALSE(reviewOpens()) << "bound while signed out";

    // Two accounts in the sync history turn the bound library into a legacy conflict, the only
    // state in this test that opens the review.
    syncedBefore(u"acc-A"_s);
    syncedBefore(u"acc-B"_s);
    test::waitForFinished(binding.recheck());
    ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::legacyConflict);
    EXPECT_TRUE(reviewOpens());
}

// A mismatch review opens once per screen and only in review mode, which still starts in login
// mode. It does not open once the session matches.
TEST_F(SyncAccountScreenControllerTest, initialReviewOpensOnceAndOnlyForAGuardedBinding)
{
    bindTo(u"acc-A"_s, u"a@example.org"_s);
    test::waitForFinished(binding.recheck());
    signIn(test::accountB);
    ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::mismatch);

    const auto review = makeScreen(SyncAccountInitialMode::reviewLibraryBinding);
    EXPECT_EQ(review->mode(), Mode::login);
    EXPECT_TRUE(test::awaitResult(review->openInitialLibraryBindingReviewIfNeeded()));
    EXPECT_FALSE(test::awaitResult(review->openInitialLibraryBindingReviewIfNeeded()));

    EXPECT_FALSE(test::awaitResult(makeScreen()->openInitialLibraryBindingReviewIfNeeded()));

    signIn(test::accountA);
    ASSERT_EQ(binding.compatibilityForCurrentSession(), LibrarySyncCompatibility::matching);
    EXPECT_FALSE(test::awaitResult(makeScreen(SyncAccountInitialMode::reviewLibraryBinding)
                                       ->openInitialLibraryBindingReviewIfNeeded()));
}

} // namespace
} // namespace vellora
