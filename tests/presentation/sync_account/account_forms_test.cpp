/*
 * Drives the sync-account forms the way a user would, through keys, clicks, paste and
 * accessibility actions: the login/registration form, email verification, and the two
 * password-reset steps. Each fixture owns the text controllers and a test::ManualClock, hands them
 * to a form, and counts the host callbacks the form invokes. Asynchronous host work is modelled by
 * PendingAction, whose futures stay unfinished until the test calls finish, so the tests can check
 * that a form never starts a second request while one runs. Countdowns and animations advance only
 * through clock.advance, never through real time.
 */
#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/email_verification_form.h"
#include "presentation/screens/sync_account/password_reset_forms.h"
#include "presentation/screens/sync_account/sync_account_auth_form.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

const AppThemeData& defaultTheme()
{
    // Every fixture builds its forms with the catalog's default theme; only the look test switches
    // themes.
    return AppThemeCatalog::of(defaultAppThemeId).theme;
}

template<typename T = QWidget>
T* keyed(const QWidget& root, const QString& key)
{
    // Children are found by object name. A miss records a test failure but still returns nullptr,
    // so a caller that dereferences the result crashes that test.
    T* found = root.findChild<T*>(key);
    EXPECT_NE(found, nullptr) << key.toStdString();
    return found;
}

// An asynchronous host action that runs until the test finishes it.
struct PendingAction
{
    int calls = 0;
    // Holds the promise of the latest call. Each new call replaces it, so only the most recent
    // future can be finished.
    std::unique_ptr<QPromise<void>> running;

    std::function<QFuture<void>()> callback()
    {
        // Captures this, so the PendingAction must outlive every form holding the callback; each
        // fixture declares it before its form to keep that order.
        return [this] {
            ++calls;
            running = std::make_unique<QPromise<void>>();
            running->start();
            return running->future();
        };
    }
    void finish()
    {
        // Needs at least one prior call, since running is empty until the callback has run.
        // Draining events lets the form see the finished future and re-enable itself.
        running->finish();
        test::drainEvents();
    }
};

void pressEnter(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                Qt::Key key = Qt::Key_Return)
{
    QTest::keyClick(target, key, modifiers);
}

std::optional<QString> errorUnder(const QWidget& form, const QString& fieldKey)
{
    // A field's error is a QLabel named after the field with "Error" appended. A missing label and
    // a hidden one both count as no error.
    const QLabel* error = form.findChild<QLabel*>(fieldKey + u"Error"_s);
    if (!error || error->isHidden())
        return std::nullopt;
    return error->text();
}

void typeInto(QLineEdit* field, const QString& text)
{
    // keyClicks types at the current cursor, so the text is added to whatever the field already
    // holds rather than replacing it.
    field->setFocus();
    QTest::keyClicks(field, text);
}

struct AuthFormFixture : ::testing::Test
{
    test::ManualClock clock;
    TextEditingController email;
    TextEditingController password;
    TextEditingController displayName;
    PendingAction submitted;
    std::vector<SyncAccountFormMode> modeRequests;
    int forgotten = 0;
    std::unique_ptr<SyncAccountAuthForm> form;

    // The controllers are filled before build so that the form starts with their text. The form
    // shares the controllers rather than copying their text, which is why later setText calls on
    // them reach the fields.
    void build(SyncAccountFormMode mode = SyncAccountFormMode::login)
    {
        form = std::make_unique<SyncAccountAuthForm>(
            SyncAccountAuthFormInputs{
                .email = email,
                .password = password,
                .displayName = displayName,
                .onModeChanged =
                    [this](SyncAccountFormMode chosen) { modeRequests.push_back(chosen); },
                .onSubmit = submitted.callback(),
                .showModeSwitch = true,
                .onForgotPassword = [this] { ++forgotten; },
            },
            mode, clock, defaultTheme());
        form->resize(420, 520);
        form->show();
        // Showing and draining events lets layout and the initial focus settle before a test
        // interacts with the form.
        test::drainEvents();
    }
    QLineEdit* field(const char* key) const
    {
        return keyed<QLineEdit>(*form, QString::fromLatin1(key));
    }
};

TEST_F(AuthFormFixture, enterSubmitsOnceWhileTheHostRunsAndShiftOrAltEnterNever)
{
    email.setText(u"ann@example.com"_s);
    password.setText(u"secret"_s);
    build();
    QLineEdit* passwordField = field("syncAccountPasswordField");

    // Shift+Enter and Alt+Enter must never submit.
    pressEnter(passwordField, Qt::ShiftModifier);
    pressEnter(passwordField, Qt::AltModifier);
    EXPECT_EQ(submitted.calls, 0);

    // Return, the Enter key and the button all land while the first submit is still pending, so
    // only one call reaches the host.
    pressEnter(passwordField);
    pressEnter(field("syncAccountEmailField"), Qt::NoModifier, Qt::Key_Enter);
    form->submitButton()->click();
    EXPECT_EQ(submitted.calls, 1);

    submitted.finish();
    // After the host finishes, Enter from the keypad submits again.
    pressEnter(passwordField, Qt::KeypadModifier, Qt::Key_Enter);
    EXPECT_EQ(submitted.calls, 2);
    submitted.finish();

    // The host's busy flag stops it too, and the button says so.
    form->setBusy(true);
    pressEnter(passwordField);
    EXPECT_EQ(submitted.calls, 2);
    EXPECT_FALSE(form->submitButton()->isEnabled());
}

TEST_F(AuthFormFixture, aCorrectedSubmitGoesThroughAfterARefusedOne)
{
    // The domain has no dot, so validation refuses the address before the host is asked.
    email.setText(u"ann@example"_s);
    password.setText(u"secret"_s);
    build();
    pressEnter(field("syncAccountEmailField"));
    EXPECT_EQ(submitted.calls, 0);
    EXPECT_EQ(errorUnder(*form, u"syncAccountEmailField"_s), u"Use a valid email address."_s);

    typeInto(field("syncAccountEmailField"), u".com"_s);
    pressEnter(field("syncAccountEmailField"));
    EXPECT_EQ(submitted.calls, 1);
}

TEST_F(AuthFormFixture, errorsShowAfterARefusedSubmitAndThenFollowEveryKeystroke)
{
    build(SyncAccountFormMode::registration);
    QLineEdit* passwordField = field("syncAccountPasswordField");
    // Typing alone shows no error while no submit has been refused yet.
    typeInto(passwordField, u"abc"_s);
    EXPECT_EQ(errorUnder(*form, u"syncAccountPasswordField"_s), std::nullopt);

    // The refused submit reveals every failing field at once, and the error text also becomes the
    // field's accessible description.
    form->submitButton()->click();
    EXPECT_EQ(errorUnder(*form, u"syncAccountEmailField"_s), u"Email is required"_s);
    EXPECT_EQ(errorUnder(*form, u"syncAccountPasswordField"_s), u"Use at least 8 characters."_s);
    EXPECT_EQ(passwordField->accessibleDescription(), u"Use at least 8 characters."_s);

    // The password grows from "abc" to "abcdefgh", reaching the 8-character minimum, so the error
    // disappears on that keystroke. Typing never submits the form.
    typeInto(passwordField, u"defgh"_s);
    EXPECT_EQ(errorUnder(*form, u"syncAccountPasswordField"_s), std::nullopt);
    typeInto(field("syncAccountEmailField"), u"a@b.c"_s);
    EXPECT_EQ(errorUnder(*form, u"syncAccountEmailField"_s), std::nullopt);
    EXPECT_EQ(submitted.calls, 0);
    // The display name is never checked.
    EXPECT_EQ(errorUnder(*form, u"syncAccountDisplayNameField"_s), std::nullopt);
}

TEST_F(AuthFormFixture, theSubmitLabelFallsBackWhenBlankAndACustomOneIsTaller)
{
    build();
    QPushButton* login = keyed<QPushButton>(*form, u"syncAccountLoginButton"_s);
    ASSERT_NE(login, nullptr);
    struct Case
    {
        std::optional<QString> custom;
        QString shown;
        int height;
    };
    // A missing label and a blank one both fall back to "Log in" at height 54. A custom label is
    // trimmed and makes the button 64 pixels tall.
    const Case loginCases[] = {{std::nullopt, u"Log in"_s, 54},
                               {u"   "_s, u"Log in"_s, 54},
                               {u"  Sign in again "_s, u"Sign in again"_s, 64}};
    for (const Case& test : loginCases) {
        form->setSubmitLabel(test.custom);
        test::drainEvents();
        EXPECT_EQ(login->text(), test.shown);
        EXPECT_EQ(login->accessibleName(), test.shown);
        EXPECT_EQ(login->height(), test.height);
    }

    // The blank label falls back in registration mode too, and the submit button takes the
    // registration object name there.
    form->setSubmitLabel(u" "_s);
    form->setMode(SyncAccountFormMode::registration);
    EXPECT_EQ(form->submitButton()->objectName(), u"syncAccountRegisterButton"_s);
    EXPECT_EQ(form->submitButton()->text(), u"Register"_s);
}

TEST_F(AuthFormFixture, modesShowTheirFieldsAndTheSwitchOnlyAsks)
{
    build();
    QWidget* nameField = field("syncAccountDisplayNameField");
    QWidget* forgot = keyed(*form, u"syncAccountForgotPasswordButton"_s);
    // Login mode hides the display name and shows the forgot-password link.
    EXPECT_FALSE(nameField->isVisibleTo(form.get()));
    EXPECT_TRUE(forgot->isVisibleTo(form.get()));

    // Also while busy; the chosen segment again asks nothing.
    form->setBusy(true);
    // While busy, clicking the already chosen login segment requests nothing, and the register
    // segment requests a switch once. The form's own mode stays login because only the host's
    // setMode changes it.
    keyed<QPushButton>(*form, u"syncAccountModeLogin"_s)->click();
    keyed<QPushButton>(*form, u"syncAccountModeRegister"_s)->click();
    EXPECT_EQ(modeRequests, std::vector{SyncAccountFormMode::registration});
    EXPECT_EQ(form->mode(), SyncAccountFormMode::login);
    EXPECT_FALSE(forgot->isEnabled());

    form->setBusy(false);
    // Switching to registration animates the display-name row, so the clock is advanced by the
    // animation length. The row's container must end with a positive maximum height, and the
    // forgot-password link is hidden.
    form->setMode(SyncAccountFormMode::registration);
    clock.advance(SyncAccountAuthForm::displayNameAnimationMs);
    EXPECT_TRUE(nameField->isVisibleTo(form.get()));
    EXPECT_GT(nameField->parentWidget()->maximumHeight(), 0);
    EXPECT_FALSE(forgot->isVisibleTo(form.get()));

    form->setMode(SyncAccountFormMode::login);
    clock.advance(SyncAccountAuthForm::displayNameAnimationMs);
    EXPECT_FALSE(nameField->isVisibleTo(form.get()));
    // Back in login mode the link is shown again and calls onForgotPassword.
    keyed<QPushButton>(*form, u"syncAccountForgotPasswordButton"_s)->click();
    EXPECT_EQ(forgotten, 1);
}

// A screen reader toggles or presses a segment instead of clicking it: the switch asks all the
// same, and the chosen segment again asks nothing.
TEST_F(AuthFormFixture, theSwitchAnswersTheActionsOfAssistiveTechnology)
{
    build();
    // Press and toggle are each run on both segments; only the register segment should produce a
    // request.
    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        SCOPED_TRACE(action.toStdString());
        modeRequests.clear();
        for (const char* key : {"syncAccountModeLogin", "syncAccountModeRegister"}) {
            QAccessibleInterface* segment =
                QAccessible::queryAccessibleInterface(keyed(*form, QString::fromLatin1(key)));
            ASSERT_TRUE(segment && segment->actionInterface());
            EXPECT_TRUE(segment->actionInterface()->actionNames().contains(action));
            segment->actionInterface()->doAction(action);
        }
        EXPECT_EQ(modeRequests, std::vector{SyncAccountFormMode::registration});
        // Toggling does not flip the checked segment by itself: login stays checked until the host
        // changes the mode.
        EXPECT_TRUE(keyed<QPushButton>(*form, u"syncAccountModeLogin"_s)->isChecked());
        EXPECT_FALSE(keyed<QPushButton>(*form, u"syncAccountModeRegister"_s)->isChecked());
    }
}

TEST_F(AuthFormFixture, fieldsCarryTheirLabelsAndThePasswordIsNeverReadOut)
{
    build(SyncAccountFormMode::registration);
    const std::pair<const char*, QString> labels[] = {
        {"syncAccountEmailField", u"Email"_s},
        {"syncAccountDisplayNameField", u"Display name (optional)"_s},
        {"syncAccountPasswordField", u"Password"_s}};
    // Accessible names come from the visible labels, including the "(optional)" marker on the
    // display name.
    for (const auto& [key, label] : labels)
        EXPECT_EQ(field(key)->accessibleName(), label) << key;

    QLineEdit* passwordField = field("syncAccountPasswordField");
    typeInto(passwordField, u"hunter22"_s);
    // The typed password still reaches the shared controller even though it is masked on screen.
    EXPECT_EQ(password.text(), u"hunter22"_s);
    EXPECT_EQ(passwordField->echoMode(), QLineEdit::Password);
    // One mask character a key; which one depends on the style and the font.
    const QString shown = passwordField->displayText();
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown, QString(8, shown.front()));
    // The mask character must not be any character of the password itself.
    EXPECT_FALSE(u"hunter22"_s.contains(shown.front()));
    QAccessibleInterface* readOut = QAccessible::queryAccessibleInterface(passwordField);
    ASSERT_NE(readOut, nullptr);
    // Neither the accessible value nor the accessible name may expose the password.
    EXPECT_FALSE(readOut->text(QAccessible::Value).contains(u"hunter"_s));
    EXPECT_FALSE(readOut->text(QAccessible::Name).contains(u"hunter"_s));
}

struct VerificationFixture : ::testing::Test
{
    test::ManualClock clock;
    TextEditingController code;
    PendingAction confirmed;
    PendingAction resent;
    int backToLogin = 0;
    std::unique_ptr<EmailVerificationForm> form;

    void build()
    {
        // The email is shown as plain text, while the code shares the fixture's controller.
        // Callbacks capture this, so they must not outlive the fixture.
        form = std::make_unique<EmailVerificationForm>(
            EmailVerificationFormInputs{
                .email = u"ann@example.com"_s,
                .code = code,
                .onConfirm = confirmed.callback(),
                .onResend = resent.callback(),
                .onBackToLogin = [this] { ++backToLogin; },
            },
            clock, defaultTheme());
        form->resize(420, 420);
        form->show();
        test::drainEvents();
    }
    QLineEdit* codeField() const
    {
        return keyed<QLineEdit>(*form, u"emailVerificationCodeField"_s);
    }
    QPushButton* resendButton() const
    {
        return keyed<QPushButton>(*form, u"emailVerificationResendButton"_s);
    }
};

TEST_F(VerificationFixture, pastedCodesKeepTheirFirstSixDigits)
{
    build();
    EXPECT_EQ(keyed<QLabel>(*form, u"emailVerificationEmailLabel"_s)->text(), u"ann@example.com"_s);
    // The code field takes focus as soon as the form is shown.
    EXPECT_TRUE(codeField()->hasFocus());
    QApplication::clipboard()->setText(u"12 34 56 78"_s);
    codeField()->paste();
    // Spaces are dropped and only the first six digits of the eight are kept, both in the field
    // and in the controller.
    EXPECT_EQ(codeField()->text(), u"123456"_s);
    EXPECT_EQ(code.text(), u"123456"_s);
    // A seventh digit is ignored once six are present.
    QTest::keyClick(codeField(), Qt::Key_7);
    EXPECT_EQ(code.text(), u"123456"_s);
}

TEST(AccountFormFocusTest, aFormShownLaterFocusesItsFirstFieldThen)
{
    test::ManualClock clock;
    TextEditingController code;
    // The host is declared after clock and code, so it is destroyed first. That deletes the form
    // it owns while the clock and controller it references still exist.
    QWidget host;
    host.resize(440, 440);
    QLineEdit other(&host);
    host.show();
    other.setFocus();
    test::drainEvents();
    // Built while the host is shown, but shown itself only later.
    auto* form =
        new EmailVerificationForm({u"ann@example.com"_s, code, {}, {}, {}}, clock, defaultTheme());
    test::drainEvents();
    EXPECT_TRUE(other.hasFocus());
    form->setParent(&host);
    form->show();
    test::drainEvents();
    // Focus moves only when the form itself becomes visible.
    EXPECT_TRUE(form->findChild<QLineEdit*>(u"emailVerificationCodeField"_s)->hasFocus());
    // No callbacks given: confirming asks nobody.
    code.setText(u"123456"_s);
    // With no callbacks, confirm and resend must do nothing, even with a valid code.
    form->confirm();
    form->resend();
}

TEST_F(VerificationFixture, aShortCodeIsRefusedUntilTheSixthDigitAndConfirmsOnce)
{
    build();
    // Five digits are refused on Enter, and the field shows the 6-digit error.
    typeInto(codeField(), u"12345"_s);
    pressEnter(codeField());
    EXPECT_EQ(confirmed.calls, 0);
    EXPECT_EQ(errorUnder(*form, u"emailVerificationCodeField"_s), u"Enter the 6-digit code."_s);

    // The error follows keystrokes after a refused confirm, so the sixth digit clears it at once.
    typeInto(codeField(), u"6"_s);
    EXPECT_EQ(errorUnder(*form, u"emailVerificationCodeField"_s), std::nullopt);

    QPushButton* verify = keyed<QPushButton>(*form, u"emailVerificationConfirmButton"_s);
    // Two clicks and an Enter while the first confirm is pending make one call. After finish, the
    // next click confirms again.
    verify->click();
    verify->click();
    pressEnter(codeField());
    EXPECT_EQ(confirmed.calls, 1);
    confirmed.finish();
    verify->click();
    EXPECT_EQ(confirmed.calls, 2);
}

TEST_F(VerificationFixture, theResendWaitCountsDownOnTheClock)
{
    build();
    // 59.2 seconds remain, and the label rounds up to whole seconds, so it shows 1:00. Until then
    // both the disabled button and a direct resend() ask nothing.
    form->setResendAvailableAt(clock.nowMs() + 59'200);
    EXPECT_EQ(resendButton()->text(), u"Resend in 1:00"_s);
    EXPECT_FALSE(resendButton()->isEnabled());
    resendButton()->click();
    form->resend();
    EXPECT_EQ(resent.calls, 0);

    // With 200 ms left the label still rounds up to 0:01, and the next second makes the resend
    // available.
    clock.advance(59'000);
    EXPECT_EQ(resendButton()->text(), u"Resend in 0:01"_s);
    clock.advance(1000);
    EXPECT_EQ(resendButton()->text(), u"Resend code"_s);
    EXPECT_TRUE(resendButton()->isEnabled());
    // The second click lands while the first resend is pending, so the host is asked once.
    resendButton()->click();
    resendButton()->click();
    EXPECT_EQ(resent.calls, 1);
    resent.finish();

    // 125 seconds reads as 2:05. A time already past makes the resend available immediately.
    form->setResendAvailableAt(clock.nowMs() + 125'000);
    EXPECT_EQ(resendButton()->text(), u"Resend in 2:05"_s);
    form->setResendAvailableAt(clock.nowMs() - 1);
    EXPECT_EQ(resendButton()->text(), u"Resend code"_s);
    EXPECT_TRUE(resendButton()->isEnabled());
}

TEST_F(VerificationFixture, theHostsFlagsDisableWhatTheyMust)
{
    build();
    QPushButton* verify = keyed<QPushButton>(*form, u"emailVerificationConfirmButton"_s);
    QToolButton* back = keyed<QToolButton>(*form, u"emailVerificationBackToLoginButton"_s);
    EXPECT_EQ(back->toolTip(), u"Back to login"_s);
    back->click();
    EXPECT_EQ(backToLogin, 1);

    // While resending, verify, resend and back are all disabled, and a direct confirm() is ignored
    // even with a valid code.
    form->setResending(true);
    EXPECT_FALSE(verify->isEnabled());
    EXPECT_FALSE(resendButton()->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    code.setText(u"123456"_s);
    form->confirm();
    EXPECT_EQ(confirmed.calls, 0);
    form->setResending(false);
    // Busy alone disables verify and back.
    form->setBusy(true);
    EXPECT_FALSE(verify->isEnabled());
    EXPECT_FALSE(back->isEnabled());
}

struct ResetFixture : ::testing::Test
{
    test::ManualClock clock;
    TextEditingController email;
    TextEditingController code;
    TextEditingController newPassword;
    TextEditingController confirmPassword;
    PendingAction requested;
    PendingAction confirmed;
    PendingAction newCode;
    int backToLogin = 0;

    // Each helper returns a freshly shown form that the test owns. Its callbacks capture the
    // fixture, which outlives it.
    std::unique_ptr<PasswordResetRequestForm> requestForm()
    {
        auto form = std::make_unique<PasswordResetRequestForm>(
            PasswordResetRequestFormInputs{.email = email,
                                           .onSubmit = requested.callback(),
                                           .onBackToLogin =
                                               [this] {
                                                   ++backToLogin;
                                               }},
            clock, defaultTheme());
        form->resize(420, 300);
        form->show();
        test::drainEvents();
        return form;
    }
    std::unique_ptr<PasswordResetConfirmForm> confirmForm()
    {
        auto form = std::make_unique<PasswordResetConfirmForm>(
            PasswordResetConfirmFormInputs{.email = u"ann@example.com"_s,
                                           .code = code,
                                           .newPassword = newPassword,
                                           .confirmPassword = confirmPassword,
                                           .onConfirm = confirmed.callback(),
                                           .onRequestNewCode = newCode.callback(),
                                           .onBackToLogin =
                                               [this] {
                                                   ++backToLogin;
                                               }},
            clock, defaultTheme());
        form->resize(420, 640);
        form->show();
        test::drainEvents();
        return form;
    }
};

TEST_F(ResetFixture, theRequestWaitsOutItsCooldownBeforeAskingAgain)
{
    email.setText(u"ann@example.com"_s);
    auto form = requestForm();
    auto* send = keyed<QPushButton>(*form, u"passwordResetRequestButton"_s);
    QLineEdit* field = keyed<QLineEdit>(*form, u"passwordResetRequestEmailField"_s);
    EXPECT_EQ(send->text(), u"Send reset code"_s);

    // A 30-second cooldown relabels and disables the send button, and Enter asks nothing.
    form->setCooldownEndsAt(clock.nowMs() + 30'000);
    EXPECT_EQ(send->text(), u"Send in 0:30"_s);
    EXPECT_FALSE(send->isEnabled());
    pressEnter(field);
    EXPECT_EQ(requested.calls, 0);

    // The host passes the same end again: the countdown goes on.
    clock.advance(10'000);
    // Setting the same end twice keeps the countdown going from 0:20 instead of restarting it.
    form->setCooldownEndsAt(clock.nowMs() + 20'000);
    form->setCooldownEndsAt(clock.nowMs() + 20'000);
    EXPECT_EQ(send->text(), u"Send in 0:20"_s);
    clock.advance(20'000);
    EXPECT_EQ(send->text(), u"Send reset code"_s);
    // After the cooldown, the second Enter arrives while the first request is pending, so one call
    // is made.
    pressEnter(field);
    pressEnter(field);
    EXPECT_EQ(requested.calls, 1);
}

TEST_F(ResetFixture, aBadAddressIsRefusedThenCorrected)
{
    // A domain starting with a hyphen is refused.
    email.setText(u"ann@-example.com"_s);
    auto form = requestForm();
    QLineEdit* field = keyed<QLineEdit>(*form, u"passwordResetRequestEmailField"_s);
    pressEnter(field);
    EXPECT_EQ(errorUnder(*form, u"passwordResetRequestEmailField"_s),
              u"Use a valid email address."_s);
    // Selecting all and typing replaces the address. Because a submit was refused, the error
    // clears on the keystroke that makes it valid.
    field->selectAll();
    QTest::keyClicks(field, u"ann@example.com"_s);
    EXPECT_EQ(errorUnder(*form, u"passwordResetRequestEmailField"_s), std::nullopt);
    pressEnter(field);
    EXPECT_EQ(requested.calls, 1);
    // Busy disables the back-to-login button, which is a QPushButton on this form.
    form->setBusy(true);
    EXPECT_FALSE(
        keyed<QPushButton>(*form, u"passwordResetRequestBackToLoginButton"_s)->isEnabled());
}

TEST_F(ResetFixture, oneConfirmShowsEveryErrorAtOnce)
{
    code.setText(u"12"_s);
    newPassword.setText(u"short"_s);
    confirmPassword.setText(u"other"_s);
    auto form = confirmForm();
    // One confirm shows the code, length and match errors together.
    keyed<QPushButton>(*form, u"passwordResetConfirmButton"_s)->click();
    EXPECT_EQ(confirmed.calls, 0);
    EXPECT_EQ(errorUnder(*form, u"passwordResetCodeField"_s), u"Enter the 6-digit code."_s);
    EXPECT_EQ(errorUnder(*form, u"passwordResetNewPasswordField"_s),
              u"Use at least 8 characters."_s);
    EXPECT_EQ(errorUnder(*form, u"passwordResetConfirmPasswordField"_s),
              u"Passwords do not match."_s);

    // A trailing blank in the new password alone still differs.
    typeInto(keyed<QLineEdit>(*form, u"passwordResetCodeField"_s), u"3456"_s);
    newPassword.setText(u"long enough "_s);
    confirmPassword.setText(u"long enough"_s);
    pressEnter(keyed<QLineEdit>(*form, u"passwordResetConfirmPasswordField"_s));
    // Passwords are compared exactly, so the trailing blank in the new password alone still fails
    // the match.
    EXPECT_EQ(confirmed.calls, 0);
    EXPECT_EQ(errorUnder(*form, u"passwordResetCodeField"_s), std::nullopt);
    EXPECT_EQ(errorUnder(*form, u"passwordResetNewPasswordField"_s), std::nullopt);
    EXPECT_EQ(errorUnder(*form, u"passwordResetConfirmPasswordField"_s),
              u"Passwords do not match."_s);

    // Adding the blank to the confirmation makes both equal. Enter from the new-password field
    // then confirms.
    typeInto(keyed<QLineEdit>(*form, u"passwordResetConfirmPasswordField"_s), u" "_s);
    pressEnter(keyed<QLineEdit>(*form, u"passwordResetNewPasswordField"_s));
    EXPECT_EQ(confirmed.calls, 1);
}

TEST_F(ResetFixture, whileTheHostConfirmsTheOtherActionsWait)
{
    auto form = confirmForm();
    auto* requestNew = keyed<QPushButton>(*form, u"passwordResetRequestNewCodeButton"_s);
    auto* back = keyed<QToolButton>(*form, u"passwordResetBackToLoginButton"_s);
    EXPECT_EQ(requestNew->text(), u"Request new code"_s);
    // Busy disables requesting a new code, going back and confirming, and a direct
    // requestNewCode() is ignored.
    form->setBusy(true);
    EXPECT_FALSE(requestNew->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(keyed<QPushButton>(*form, u"passwordResetConfirmButton"_s)->isEnabled());
    form->requestNewCode();
    EXPECT_EQ(newCode.calls, 0);

    form->setBusy(false);
    // 61 seconds read as 1:01. After they pass, the click requests a new code.
    form->setCooldownEndsAt(clock.nowMs() + 61'000);
    EXPECT_EQ(requestNew->text(), u"Request in 1:01"_s);
    clock.advance(61'000);
    requestNew->click();
    EXPECT_EQ(newCode.calls, 1);
    // While a new code is requested, back and confirm are disabled.
    form->setRequestingNewCode(true);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(keyed<QPushButton>(*form, u"passwordResetConfirmButton"_s)->isEnabled());
}

// Every form in a dark and a light theme. With VELLORA_ACCOUNT_FORMS_GRAB_DIR set the grabs are
// written there as PNG files to look at.
TEST(AccountFormsLookTest, everyFormRendersInADarkAndALightTheme)
{
    const QString dir = qEnvironmentVariable("VELLORA_ACCOUNT_FORMS_GRAB_DIR");
    for (const AppThemeId id : {AppThemeId::neon, AppThemeId::lumen}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        // The theme is applied to the whole application before the forms are built in it.
        applyAppTheme(*qApp, theme);
        test::ManualClock clock;
        TextEditingController email, password, name, code, newPassword, confirmPassword;
        // Returns an empty future for every host action the forms might call.
        const auto never = [] {
            return QFuture<void>();
        };
        email.setText(u"ann@example"_s);
        password.setText(u"secret"_s);
        // Positional inputs: email, password, display name, no mode callback, the submit action, a
        // visible mode switch and a forgot-password action.
        SyncAccountAuthForm auth({email,
                                  password,
                                  name,
                                  {},
                                  never,
                                  true,
                                  [] {
                                  }},
                                 SyncAccountFormMode::registration, clock, theme);
        EmailVerificationForm verification({u"ann@example.com"_s, code, never, never,
                                            [] {
                                            }},
                                           clock, theme);
        // The forms are put in states that show extra UI: a running resend countdown, a busy
        // request, and errors from the submit and confirm calls below.
        verification.setResendAvailableAt(clock.nowMs() + 42'000);
        PasswordResetRequestForm request({email, never,
                                          [] {
                                          }},
                                         clock, theme);
        request.setBusy(true);
        PasswordResetConfirmForm confirm({u"ann@example.com"_s, code, newPassword, confirmPassword,
                                          never, never,
                                          [] {
                                          }},
                                         clock, theme);
        const std::pair<QWidget*, QString> forms[] = {{&auth, u"auth"_s},
                                                      {&verification, u"verification"_s},
                                                      {&request, u"reset-request"_s},
                                                      {&confirm, u"reset-confirm"_s}};
        // The email lacks a dot and the reset fields are empty, so both calls show their errors in
        // the grabs.
        auth.submit();
        confirm.confirm();
        for (const auto& [form, fileName] : forms) {
            QWidget frame;
            QPalette palette = frame.palette();
            palette.setColor(QPalette::Window, QColor::fromRgba(theme.scaffoldBackground));
            frame.setPalette(palette);
            frame.setAutoFillBackground(true);
            form->setParent(&frame);
            // Each form is placed in a 24-pixel margin on a frame painted with the theme's
            // scaffold background and sized to the form's sizeHint.
            form->setGeometry(24, 24, 400, form->sizeHint().height());
            frame.resize(448, form->sizeHint().height() + 48);
            frame.show();
            // The clock advance lets the display-name animation reach its end before the grab.
            clock.advance(SyncAccountAuthForm::displayNameAnimationMs);
            test::drainEvents();
            const QImage image = frame.grab().toImage();
            EXPECT_FALSE(image.isNull());
            if (!dir.isEmpty())
                image.save(QDir(dir).filePath(toStorageName(id) + u'-' + fileName + u".png"_s));
            // Unparenting before the frame goes out of scope keeps the frame from deleting a form
            // that lives on the stack.
            form->setParent(nullptr);
        }
    }
}

} // namespace
} // namespace vellora
