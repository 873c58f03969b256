/*
 * Checks the pure presentation rules of the sync account screen. These cover which panel and hero
 * state apply, the text of the status and binding fact lines, notices after the post-auth sync,
 * error messages and recovery choices, and the ends of the resend and reset cooldowns. Most tests
 * are tables whose row order matters, since the functions pick the first rule that fits; a failure
 * prints the row's name or index. Auth errors are built from AuthApiException with a code and an
 * optional retry-after in seconds, and a RecordingLogger captures what the message helpers log.
 */
#include "presentation/screens/sync_account/sync_account_presentation.h"

#include "app/recording_log_sink.h"
#include "core/scoped_time_zone.h"
#include "infrastructure/network/auth_api_errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace p = sync_account_presentation;
using Compat = LibrarySyncCompatibility;
using Mode = SyncAccountFormMode;
using D = SyncOrchestratorResultDisposition;

// Each row sets only the inputs that matter and leaves the rest at the PanelInputs defaults. The
// empty sign-in row shows those defaults are a client present, no session and login mode.
TEST(SyncAccountPanelTest, firstMatchingRowChoosesThePanel)
{
    const auto email = std::optional<QString>(u"a@b.co"_s);
    // An e-mail of only whitespace counts as no pending verification, as the row naming it checks.
    const auto blank = std::optional<QString>(u"  "_s);
    struct Case
    {
        const char* name;
        p::PanelInputs inputs;
        p::Panel panel;
        QString title;
    };
    // The last row shows that a session outranks a pending verification e-mail when no refresh is
    // required.
    const Case cases[] = {
        {"no client beats everything",
         {.hasAuthApiClient = false,
          .hasSession = true,
          .requiresDeviceSessionRefresh = true,
          .isPasswordResetRequestOpen = true,
          .pendingVerificationEmail = email},
         p::Panel::authUnavailable,
         u"Sync auth unavailable"_s},
        {"no client while signed out",
         {.hasAuthApiClient = false, .mode = Mode::registration},
         p::Panel::authUnavailable,
         u"Sync auth unavailable"_s},
        {"reset request over a pending code",
         {.isPasswordResetRequestOpen = true,
          .passwordResetEmail = email,
          .pendingVerificationEmail = email},
         p::Panel::resetRequest,
         u"Reset your password"_s},
        {"reset confirm over verification",
         {.passwordResetEmail = email, .pendingVerificationEmail = email},
         p::Panel::resetConfirm,
         u"Choose a new password"_s},
        {"verification",
         {.pendingVerificationEmail = email},
         p::Panel::verification,
         u"Verify your email"_s},
        {"blank verification e-mail is not given",
         {.pendingVerificationEmail = blank},
         p::Panel::signIn,
         u"Sign in to this device"_s},
        {"refresh over an existing session",
         {.hasSession = true, .requiresDeviceSessionRefresh = true},
         p::Panel::deviceSessionRefresh,
         u"Refresh this device’s session"_s},
        {"sign in", {}, p::Panel::signIn, u"Sign in to this device"_s},
        {"register",
         {.mode = Mode::registration},
         p::Panel::registration,
         u"Create a sync account"_s},
        {"signed in",
         {.hasSession = true, .pendingVerificationEmail = email},
         p::Panel::sessionActions,
         u"Session actions"_s},
    };
    for (const auto& c : cases) {
        const auto content = p::panelFor(c.inputs);
        EXPECT_EQ(content.panel, c.panel) << c.name;
        EXPECT_EQ(content.title, c.title) << c.name;
    }
}

// The side-by-side layout starts exactly at a width of 920; 919.9 still stacks.
TEST(SyncAccountPanelTest, columnsStandSideBySideFrom920)
{
    EXPECT_TRUE(p::columnsSideBySide(920.0));
    EXPECT_TRUE(p::columnsSideBySide(1400.0));
    EXPECT_FALSE(p::columnsSideBySide(919.9));
}

// As with panels, a missing client wins even while restoring, and restoring wins over any
// compatibility. The guarded states, legacy conflict and mismatch, beat the refresh and
// session-only pills.
TEST(SyncAccountHeroTest, firstMatchingRowChoosesTitleAndPill)
{
    using S = AuthSessionStatus;
    using P = AuthSessionPersistenceStatus;
    struct Case
    {
        const char* name;
        p::HeroInputs inputs;
        QString title;
        QString pill;
    };
    const Case cases[] = {
        {"no client even while restoring",
         {.hasAuthApiClient = false, .status = S::restoring},
         u"Sync account"_s,
         u"Auth unavailable"_s},
        {"restoring",
         {.status = S::restoring, .compatibility = Compat::mismatch},
         u"Restoring your sync session"_s,
         u"Restoring"_s},
        {"legacy conflict over a session-only sign-in",
         {.status = S::authenticated,
          .persistence = P::temporary,
          .compatibility = Compat::legacyConflict,
          .hasSession = true},
         u"This library needs sync attention"_s,
         u"Guarded"_s},
        {"mismatch over a refresh",
         {.status = S::authenticated,
          .compatibility = Compat::mismatch,
          .requiresDeviceSessionRefresh = true,
          .hasSession = true},
         u"This library belongs to another sync account"_s,
         u"Mismatch"_s},
        {"will link",
         {.status = S::authenticated, .compatibility = Compat::unboundWillBind, .hasSession = true},
         u"Ready to link this library"_s,
         u"Will link"_s},
        {"refresh",
         {.status = S::authenticated,
          .persistence = P::temporary,
          .compatibility = Compat::matching,
          .requiresDeviceSessionRefresh = true,
          .hasSession = true},
         u"Refresh this device’s session"_s,
         u"Refresh session"_s},
        {"session only",
         {.status = S::authenticated,
          .persistence = P::temporary,
          .compatibility = Compat::matching,
          .hasSession = true},
         u"Signed in for this session"_s,
         u"Session only"_s},
        {"register", {.mode = Mode::registration}, u"Create your sync home"_s, u"Register"_s},
        {"login", {.persistence = P::unavailable}, u"Welcome back"_s, u"Log in"_s},
        {"connected",
         {.status = S::authenticated,
          .compatibility = Compat::matching,
          .hasSession = true,
          .mode = Mode::registration},
         u"You are connected"_s,
         u"Signed in"_s},
    };
    for (const auto& c : cases) {
        const auto hero = p::heroFor(c.inputs);
        EXPECT_EQ(hero.title, c.title) << c.name;
        EXPECT_EQ(hero.pillLabel, c.pill) << c.name;
        // Every hero state must come with some description text.
        EXPECT_FALSE(hero.description.isEmpty()) << c.name;
    }
}

// The key joins status, persistence, client presence, compatibility and mode with dashes. Defaults
// print as available, true and login, and registration mode prints as register.
TEST(SyncAccountHeroTest, keyJoinsTheStateNames)
{
    EXPECT_EQ(
        p::heroKey({.status = AuthSessionStatus::authenticated, .compatibility = Compat::matching}),
        u"authenticated-available-true-matching-login"_s);
    EXPECT_EQ(p::heroKey({.hasAuthApiClient = false,
                          .persistence = AuthSessionPersistenceStatus::temporary,
                          .compatibility = Compat::unboundWillBind,
                          .mode = Mode::registration}),
              u"signedOut-temporary-false-unboundWillBind-register"_s);
}

// Builds a UtcTime from milliseconds since the epoch.
UtcTime utc(qint64 ms)
{
    return UtcTime(std::chrono::milliseconds(ms));
}

// Lines appear in a fixed order and only for values that are given. The blank display name is
// dropped, the account name is not escaped, and token expiries print in UTC with milliseconds.
TEST(SyncAccountStatusCardTest, listsGivenValuesInOrder)
{
    const p::SessionFacts full{.status = AuthSessionStatus::authenticated,
                               .persistence = AuthSessionPersistenceStatus::temporary,
                               .hasSession = true,
                               .userEmail = u"jane@example.com"_s,
                               .displayName = u"  "_s,
                               .accountName = u"<b>Home</b>"_s,
                               .deviceRecordId = u"dev-1"_s,
                               .accessTokenExpiresAt = utc(1'777'629'600'123),
                               .refreshTokenExpiresAt = utc(1'777'629'600'000)};
    EXPECT_EQ(p::statusLines(full),
              (QStringList{u"Status: authenticated"_s, u"Secure storage: session only"_s,
                           u"Email: jane@example.com"_s, u"Account: <b>Home</b>"_s,
                           u"Device record id: dev-1"_s,
                           u"Access token expiry: 2026-05-01 10:00:00.123Z"_s,
                           u"Refresh token expiry: 2026-05-01 10:00:00.000Z"_s}));

    // Minimal inputs: the restoring status alone, and the signed-out default with unavailable
    // storage.
    EXPECT_EQ(p::statusLines({.status = AuthSessionStatus::restoring}),
              QStringList{u"Status: restoring local session"_s});
    EXPECT_EQ(p::statusLines({.persistence = AuthSessionPersistenceStatus::unavailable}),
              (QStringList{u"Status: signed out"_s, u"Secure storage: unavailable"_s}));
}

// Builds the current-library binding row for account acc-1, with an optional e-mail and account
// name.
LibrarySyncBinding binding(std::optional<QString> email, std::optional<QString> accountName = {})
{
    LibrarySyncBinding row;
    row.bindingKey = u"current_library"_s;
    row.accountId = u"acc-1"_s;
    row.userEmail = std::move(email);
    row.accountName = std::move(accountName);
    row.boundAt = 1'777'629'600'000; // 2026-05-01 10:00 UTC
    return row;
}

// Runs in a fixed time zone, so the bound-at time, printed in local time, comes out two hours
// ahead of its UTC value. The third BindingFacts value is the number of historical accounts.
TEST(SyncAccountFactLinesTest, describeBindingSessionAndHistory)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    const p::SessionFacts signedOut{};
    const p::SessionFacts otherAccount{.status = AuthSessionStatus::authenticated,
                                       .hasSession = true,
                                       .userEmail = u"not-an-address"_s,
                                       .accountId = u"acc-2"_s};
    const p::SessionFacts mine{.status = AuthSessionStatus::authenticated,
                               .hasSession = true,
                               .userEmail = u"jane.doe@example.com"_s,
                               .accountId = u"acc-1"_s};
    struct Case
    {
        const char* name;
        p::BindingFacts binding;
        p::SessionFacts session;
        bool includeSession;
        QStringList lines;
    };
    // Masking keeps the first two characters of the local part, the first character of the domain
    // name and the top-level suffix. A binding with no e-mail gets no bound-email line, and while
    // signed out it still gets the another-account sentence.
    const Case cases[] = {
        {"bound without e-mail, signed out",
         {Compat::signedOut, binding(std::nullopt), 0},
         signedOut,
         true,
         {u"Binding status: bound while signed out"_s,
          u"This library belongs to another sync account."_s,
          u"Bound at: 2026-05-01 12:00:00.000"_s, u"Current session: signed out"_s}},
        {"mismatch with a session e-mail that does not mask",
         {Compat::mismatch, binding(u"bob@mail.org"_s, u"Bob's"_s), 1},
         otherAccount,
         false,
         {u"Binding status: account mismatch"_s, u"Bound email: bo***@m***.org"_s,
          u"Bound account name: Bob's"_s, u"Bound at: 2026-05-01 12:00:00.000"_s,
          u"Current session: signed in with another account."_s,
          u"Historical sync account history: 1 account detected"_s}},
        {"unbound, three historical accounts",
         {Compat::legacyConflict, std::nullopt, 3},
         mine,
         true,
         {u"Binding status: guarded legacy conflict"_s, u"Current session: authenticated"_s,
          u"Current session email: ja***@e***.com"_s,
          u"Historical sync account history: 3 accounts detected"_s}},
        {"no e-mail and no account id adds no session line",
         {Compat::loading, std::nullopt, 0},
         {.hasSession = true, .userEmail = u"@x.com"_s},
         false,
         {u"Binding status: checking local library"_s}},
    };
    // Rows two and four leave includeSession off. A session on a different account id still gets
    // the another-account line, while a session with neither a usable e-mail nor an account id
    // gets none. One historical account reads in the singular, three in the plural, and zero adds
    // no history line.
    for (const auto& c : cases)
        EXPECT_EQ(p::bindingFactLines(c.binding, c.session, c.includeSession), c.lines) << c.name;
}

// signedOut gets a different label and sentence with and without a binding. In this table only
// mismatch and legacy conflict return a review hint.
TEST(SyncAccountFactLinesTest, labelsAndSentencesFollowCompatibilityAndBinding)
{
    struct Case
    {
        Compat compatibility;
        bool hasBinding;
        QString label;
        QString sentenceStart;
        bool reviewed;
    };
    const Case cases[] = {
        {Compat::loading, true, u"checking local library"_s, u"Checking this local"_s, false},
        {Compat::signedOut, true, u"bound while signed out"_s, u"Sync stays disabled"_s, false},
        {Compat::signedOut, false, u"unbound and signed out"_s, u"Sign in to enable"_s, false},
        {Compat::unboundWillBind, false, u"unbound, ready to link"_s, u"Vellora will prepare"_s,
         false},
        {Compat::matching, true, u"bound and matching"_s, u"This library and"_s, false},
        {Compat::mismatch, true, u"account mismatch"_s, u"This local library is already"_s, true},
        {Compat::legacyConflict, false, u"guarded legacy conflict"_s, u"Vellora found"_s, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::bindingStatusLabel(c.compatibility, c.hasBinding), c.label);
        EXPECT_TRUE(
            p::bindingDetailSentence(c.compatibility, c.hasBinding).startsWith(c.sentenceStart))
            << c.label.toStdString();
        EXPECT_EQ(p::bindingReviewHint(c.compatibility).has_value(), c.reviewed)
            << c.label.toStdString();
    }
}

// Each compatibility has its own summary title, and for signedOut the title also depends on
// whether a binding exists.
TEST(SyncAccountResolutionSummaryTest, summaryNamesTheSituationAndPromisesNoDataChange)
{
    const std::tuple<Compat, bool, QString> cases[] = {
        {Compat::mismatch, true, u"This local library is already bound to another sync account"_s},
        {Compat::legacyConflict, false,
         u"This local library contains conflicting sync-account history"_s},
        {Compat::signedOut, true,
         u"This device is signed out, but the library binding is unchanged"_s},
        {Compat::signedOut, false, u"You can keep using this library locally"_s},
        {Compat::loading, true, u"Checking this local library again"_s},
        {Compat::matching, true, u"This library and account are compatible now"_s},
        {Compat::unboundWillBind, false, u"This library is not bound yet"_s},
    };
    for (const auto& [compatibility, hasBinding, title] : cases) {
        const auto summary = p::resolutionSummaryFor(compatibility, hasBinding);
        EXPECT_EQ(summary.title, title);
        // Only the re-read speaks of local data staying untouched in other words.
        EXPECT_EQ(summary.text.endsWith(u"No local data has been deleted or changed."_s),
                  compatibility != Compat::loading)
            << title.toStdString();
    }
}

// Success messages come only for the four completed dispositions. Needs-choice and needs-recovery
// show a notice but proceed, and blocked legal and mismatch show errors and stop. A restore in
// progress stops with a longer info notice, and not-configured proceeds silently.
TEST(SyncAccountPostAuthTest, dispositionGivesNoticeAndWhetherToGoOn)
{
    using T = p::ToastTone;
    struct Case
    {
        D disposition;
        std::optional<QString> notice;
        T tone;
        int durationMs;
        bool proceed;
        std::optional<QString> success;
    };
    const Case cases[] = {
        {D::synced, {}, T::info, 0, true, u"Sync complete."_s},
        {D::noOp, {}, T::info, 0, true, u"Sync complete."_s},
        {D::promotedLocalLibrary, {}, T::info, 0, true, u"Synced your local library."_s},
        {D::pulledCloudLibrary, {}, T::info, 0, true, u"Pulled your cloud library."_s},
        {D::needsSourceChoice,
         u"Sync needs your choice before cloud sync can continue."_s,
         T::info,
         5000,
         true,
         {}},
        {D::needsSyncRecovery,
         u"Sync needs recovery before cloud sync can continue."_s,
         T::info,
         5000,
         true,
         {}},
        {D::blockedLegal,
         u"Legal terms must be accepted before using sync."_s,
         T::error,
         5000,
         false,
         {}},
        {D::blockedAccountMismatch,
         u"This local library belongs to another sync account."_s,
         T::error,
         5000,
         false,
         {}},
        {D::blockedRestoreInProgress,
         u"A cloud restore is still in progress. Try again shortly."_s,
         T::info,
         10'000,
         false,
         {}},
        {D::blockedNotConfigured, {}, T::info, 0, true, {}},
    };
    for (const auto& c : cases) {
        const auto outcome = p::postAuthOutcomeFor(c.disposition);
        // The row index comes from the element's position in the array and is printed on failure.
        const int row = int(&c - cases);
        EXPECT_EQ(outcome.proceed, c.proceed) << row;
        ASSERT_EQ(outcome.notice.has_value(), c.notice.has_value()) << row;
        if (c.notice) {
            EXPECT_EQ(outcome.notice->text, *c.notice);
            EXPECT_EQ(outcome.notice->tone, c.tone) << row;
            EXPECT_EQ(outcome.notice->durationMs, c.durationMs) << row;
        }
        EXPECT_EQ(p::postAuthSuccessMessage(c.disposition), c.success) << row;
    }
    // No disposition, or a failed one, yields no success message.
    EXPECT_EQ(p::postAuthSuccessMessage(std::nullopt), std::nullopt);
    EXPECT_EQ(p::postAuthSuccessMessage(D::failed), std::nullopt);
}

// The message carries markup so tests can see the service text passed on unchanged. The code
// doubles as the error code, with status 400 and an optional retry-after in seconds.
std::exception_ptr authError(const char* code, std::optional<qint64> retryAfter = {})
{
    return std::make_exception_ptr(AuthApiException(u"Server says: <i>%1</i>"_s.arg(code), 400,
                                                    QString::fromLatin1(code), retryAfter));
}

// The service text is shown as it came unless the mode enables a recovery. In registration, a
// delivery failure and a persistence failure get their own texts, and an existing e-mail or a
// persistence failure resets to login. In login, an unverified e-mail opens verification.
TEST(SyncAccountMessagesTest, accountFailuresKeepTheServiceTextUnlessRecovered)
{
    test::RecordingLogger log;
    const auto other = std::make_exception_ptr(std::runtime_error("no device id"));
    struct Case
    {
        std::exception_ptr error;
        Mode mode;
        QString message;
        bool recover, resetToLogin, openVerification;
    };
    const Case cases[] = {
        {authError("verification_email_delivery_failed"), Mode::registration,
         u"We could not send the first verification email. Try resending the code."_s, true, false,
         false},
        {authError("verification_email_delivery_failed"), Mode::login,
         u"Server says: <i>verification_email_delivery_failed</i>"_s, false, false, false},
        {authError("email_already_registered"), Mode::registration,
         u"Server says: <i>email_already_registered</i>"_s, false, true, false},
        {authError("email_already_registered"), Mode::login,
         u"Server says: <i>email_already_registered</i>"_s, false, false, false},
        {authError("session_persistence_failed"), Mode::registration,
         u"This device could not finish signing you in. We switched you to Log in so you can "
         u"try again."_s,
         false, true, false},
        {authError("session_persistence_failed"), Mode::login,
         u"Server says: <i>session_persistence_failed</i>"_s, false, false, false},
        {authError("email_not_verified"), Mode::login, u"Server says: <i>email_not_verified</i>"_s,
         false, false, true},
        {authError("verification_required"), Mode::login,
         u"Server says: <i>verification_required</i>"_s, false, false, true},
        {authError("email_not_verified"), Mode::registration,
         u"Server says: <i>email_not_verified</i>"_s, false, false, false},
        {other, Mode::registration, u"Unable to complete this account action. Please try again."_s,
         false, false, false},
    };
    for (const auto& c : cases) {
        const int row = int(&c - cases);
        EXPECT_EQ(syncAccountErrorMessage(c.error, c.mode, log.logger()), c.message) << row;
        EXPECT_EQ(p::shouldRecoverFromVerificationEmailDeliveryFailure(c.error, c.mode), c.recover)
            << row;
        EXPECT_EQ(p::shouldResetToLogin(c.error, c.mode), c.resetToLogin) << row;
        EXPECT_EQ(p::shouldOpenVerification(c.error, c.mode), c.openVerification) << row;
    }
    // Only the non-auth error is logged, under auth, with its what() text as the single detail;
    // the auth errors leave the log untouched.
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"sync account action failed"_s);
    EXPECT_EQ(entries[0].category, u"auth"_s);
    EXPECT_EQ(entries[0].level, AppLogLevel::error);
    ASSERT_EQ(entries[0].details.size(), 1u);
    EXPECT_EQ(entries[0].details[0].second.toText(), u"no device id"_s);
}

// A failure after sign-in maps to one fixed text and a log entry in the sync category.
TEST(SyncAccountMessagesTest, postAuthFailureIsLoggedUnderSync)
{
    test::RecordingLogger log;
    EXPECT_EQ(postAuthSyncErrorMessage(std::make_exception_ptr(std::runtime_error("pull broke")),
                                       log.logger()),
              u"Logged in, but sync could not finish. Please try syncing again."_s);
    // An empty exception still logs, but with no details.
    postAuthSyncErrorMessage({}, log.logger());
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, u"sync"_s);
    EXPECT_EQ(entries[0].message, u"post-auth sync failed"_s);
    EXPECT_EQ(entries[0].details[0].second.toText(), u"pull broke"_s);
    EXPECT_TRUE(entries[1].details.empty());
}

// A too-soon resend waits for the retry-after, or 60 s by default. A limit hit waits only when a
// retry-after is given, and other codes and non-auth errors set no wait.
TEST(SyncAccountCooldownTest, resendAndResetWaitsFollowTheServiceRetryAfter)
{
    const qint64 now = 1'000'000;
    struct Case
    {
        std::exception_ptr error;
        std::optional<qint64> endsAt;
    };
    const Case cases[] = {
        {authError("verification_resend_too_soon", 30), now + 30'000},
        {authError("verification_resend_too_soon"), now + 60'000},
        {authError("verification_resend_limit_exceeded", 900), now + 900'000},
        {authError("verification_resend_limit_exceeded"), std::nullopt},
        {authError("invalid_code", 30), std::nullopt},
        {std::make_exception_ptr(std::runtime_error("offline")), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p::verificationResendCooldownEndsAtForError(c.error, now), c.endsAt)
            << int(&c - cases);

    // Password reset waits take the retry-after when it is positive and 60 s otherwise, so 0, -5
    // and none all give 60'000 ms.
    EXPECT_EQ(p::passwordResetCooldownEndsAtFor(120, now), now + 120'000);
    EXPECT_EQ(p::passwordResetCooldownEndsAtFor(0, now), now + 60'000);
    EXPECT_EQ(p::passwordResetCooldownEndsAtFor(-5, now), now + 60'000);
    EXPECT_EQ(p::passwordResetCooldownEndsAtFor(std::nullopt, now), now + 60'000);
}

// Only a temporary session gets the longer warning sentence.
TEST(SyncAccountMessagesTest, loginSuccessSaysWhenTheSessionIsNotKept)
{
    EXPECT_EQ(p::postLoginSuccessMessage(AuthSessionPersistenceStatus::available), u"Logged in."_s);
    EXPECT_TRUE(p::postLoginSuccessMessage(AuthSessionPersistenceStatus::temporary)
                    .startsWith(u"Signed in for this session only."_s));
}

} // namespace
} // namespace vellora
