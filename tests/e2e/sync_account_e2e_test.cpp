// The sync account screen of the real program against the fake sync and account services:
// registering with the e-mail check, a password reset, signing in, the locked library after a
// sign-out and the binding review after signing in with another account. Each test runs in the
// dark theme and in the light one; look at the screenshots.

#include "e2e_test.h"
#include "sync_services_session.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

enum class Theme
{
    dark,
    light,
};

class SyncAccountE2eTest : public E2eTest, public ::testing::WithParamInterface<Theme>
{
protected:
    static SessionOptions options()
    {
        SessionOptions options;
        if (GetParam() == Theme::light) {
            options.prepareHome = [](const QDir& home) {
                const QString folder = home.filePath(u"data/Vellora"_s);
                QDir().mkpath(folder);
                QFile preferences(QDir(folder).filePath(u"preferences.ini"_s));
                ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
                preferences.write("[General]\napp.selectedTheme=\"s:lumen\"\n");
            };
        }
        return options;
    }
    static QString shot(const QString& name)
    {
        return name + (GetParam() == Theme::light ? u"-light"_s : u"-dark"_s);
    }

    // Clicks the object with that name and role once it shows.
    static void press(const VelloraSession& session, const QString& name,
                      const QString& role = accessible_role::pushButton)
    {
        const std::optional<AccessibleNode> node = session.waitForAccessible(name, role);
        ASSERT_TRUE(node);
        ASSERT_TRUE(session.click(*node));
    }
    // Types `text` into the field with that label.
    static void fill(const VelloraSession& session, const QString& label, const QString& text)
    {
        const std::optional<AccessibleNode> field =
            session.waitForAccessible(label, accessible_role::text);
        ASSERT_TRUE(field);
        ASSERT_TRUE(session.click(*field));
        ASSERT_TRUE(session.waitUntil([&] { return field->isFocused(); }));
        session.type(text);
    }
    // Opens the account screen from the drawer of an open workspace.
    static void openSyncAccount(const VelloraSession& session)
    {
        ASSERT_TRUE(session.waitForAccessible(u"New task"_s, accessible_role::pushButton));
        session.keys(u"ctrl+u"_s);
        press(session, u"Sync account"_s);
        ASSERT_TRUE(session.waitForAccessible(u"Welcome back"_s, accessible_role::label));
    }
    static void signIn(const VelloraSession& session, const QString& email)
    {
        fill(session, u"Email"_s, email);
        fill(session, u"Password"_s, u"secret-pass-1"_s);
        session.keys(u"Return"_s);
    }
};

// A sign-in reply for another account than the one the fake service signs in by default.
test::FakeAccountService::Reply otherAccountSignIn()
{
    return {.body = R"({"accessToken":"access-b","refreshToken":"refresh-b",)"
                    R"("accessTokenExpiresAt":"2030-01-01T00:00:00Z",)"
                    R"("user":{"id":"user-2","email":"bob@example.org"},)"
                    R"("account":{"id":"acc-2","name":"Work"},)"
                    R"("device":{"clientDeviceId":"device-1"}})"};
}

TEST_P(SyncAccountE2eTest, RegisteringVerifyingAndResettingLeadToASignedInDevice)
{
    SyncServicesSession services(options());
    const VelloraSession& session = services.session();
    openSyncAccount(session);
    session.screenshot(shot(u"login"_s));

    press(session, u"Register"_s, u"check box"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Create a sync account"_s));
    fill(session, u"Email"_s, u"a@b.c"_s);
    fill(session, u"Password"_s, u"secret-pass-1"_s);
    session.screenshot(shot(u"register"_s));
    session.keys(u"Return"_s);
    // The current terms are asked for once on this device.
    press(session,
          u"I agree to the Terms of Use and End User License Agreement and acknowledge the "
          u"Privacy Policy."_s,
          u"check box"_s);
    press(session, u"Accept and Continue"_s);

    ASSERT_TRUE(session.waitForAccessible(u"Verify your email"_s));
    const std::optional<AccessibleNode> resend =
        session.findAccessible(u"Resend in 1:00"_s, accessible_role::pushButton);
    const QRegularExpression waiting(u"Resend in 0:5\\d|Resend in 1:00"_s);
    EXPECT_TRUE(resend || session.accessibility().outline().contains(waiting))
        << session.accessibility().outline().toStdString();
    EXPECT_EQ(services.account().count("auth/register"), 1);
    session.screenshot(shot(u"verification"_s));

    fill(session, u"Verification code"_s, u"123456"_s);
    session.keys(u"Return"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Sign in to this device"_s));
    EXPECT_EQ(services.account().count("auth/email-verification/confirm"), 1);

    press(session, u"Forgot password?"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Reset your password"_s));
    // The address typed before stays for the request.
    press(session, u"Send reset code"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Choose a new password"_s));
    fill(session, u"Reset code"_s, u"654321"_s);
    fill(session, u"New password"_s, u"secret-pass-2"_s);
    fill(session, u"Confirm password"_s, u"secret-pass-2"_s);
    session.screenshot(shot(u"reset"_s));
    press(session, u"Reset password"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Sign in to this device"_s));
    EXPECT_EQ(services.account().count("auth/password-reset/confirm"), 1);

    fill(session, u"Password"_s, u"secret-pass-2"_s);
    session.keys(u"Return"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Session actions"_s));
    // The first sync links the library to the account.
    EXPECT_TRUE(session.waitForAccessible(u"You are connected"_s, accessible_role::label));
    EXPECT_TRUE(session.waitForAccessible(u"Log out"_s, accessible_role::pushButton));
    session.screenshot(shot(u"signed-in"_s));
}

TEST_P(SyncAccountE2eTest, SigningOutLocksTheLinkedLibraryAndAnotherAccountIsReviewed)
{
    SyncServicesSession services(options());
    const VelloraSession& session = services.session();
    openSyncAccount(session);
    signIn(session, u"a@b.c"_s);
    ASSERT_TRUE(session.waitForAccessible(u"You are connected"_s, accessible_role::label));

    // The library now belongs to the account: without it, it stays locked.
    press(session, u"Log out"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Discard local library"_s, accessible_role::pushButton));
    EXPECT_TRUE(session.waitForAccessible(u"Library account: a***@b.c***.c"_s));
    session.screenshot(shot(u"locked"_s));

    services.account().script("auth/login", otherAccountSignIn());
    press(session, u"Log in to open library"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Welcome back"_s, accessible_role::label));
    signIn(session, u"bob@example.org"_s);
    ASSERT_TRUE(session.waitForAccessible(u"This library belongs to another sync account"_s,
                                          accessible_role::label));
    session.screenshot(shot(u"mismatch"_s));

    press(session, u"Review safe options"_s);
    ASSERT_TRUE(
        session.waitForAccessible(u"Sign out current account"_s, accessible_role::pushButton));
    EXPECT_TRUE(session.waitForAccessible(
        u"This local library is already bound to another sync account"_s));
    session.screenshot(shot(u"mismatch-sheet"_s));
}

INSTANTIATE_TEST_SUITE_P(Themes, SyncAccountE2eTest, ::testing::Values(Theme::dark, Theme::light),
                         [](const ::testing::TestParamInfo<Theme>& param) {
                             return param.param == Theme::light ? "Light" : "Dark";
                         });

} // namespace
} // namespace vellora::e2e
