/*
 * Exercises the sync account screen end to end. Each test builds it through makeScreen over the
 * real binding controller and session, a fake orchestrator and the fixture's clock. The tests then
 * drive it by clicking widgets found by object name or by calling its controller, and check panel
 * titles, fact lines, toasts and session status. Animations and countdowns move forward only when
 * the fixture's clock advances. test::drainEvents and test::waitUntil let queued events and
 * asynchronous results land before each assertion. The resolution sheet tests reuse the fixture
 * through a subclass that keeps the screen in a member.
 */
#include "presentation/screens/sync_account/sync_account_screen.h"

#include "app/app_command_toasts.h"
#include "app/app_toast_controller.h"
#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_legal_acceptance_controller.h"
#include "core/utils/text_editing_controller.h"
#include "presentation/screens/sync_account/library_binding_resolution_sheet.h"
#include "presentation/screens/sync_account/sync_account_auth_form.h"
#include "presentation/screens/sync_account/sync_account_cards.h"
#include "presentation/sync_account/fake_sync_orchestrator.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The account screen over the real session manager and binding controller, the fake account
// service and a scripted sync run.
class SyncAccountScreenTest : public test::LibraryBindingTest
{
protected:
    // Waiting for binding.restore() here means every test starts with the binding state already
    // loaded, before any screen is built or any account is bound.
    SyncAccountScreenTest() { test::waitForFinished(binding.restore()); }

    // Applies the chosen theme to the whole application, then passes the fixture's shared members
    // to the screen by name. The unsynced-changes count stays an empty function unless a test
    // supplies one.
    std::unique_ptr<SyncAccountScreen>
    makeScreen(SyncAccountInitialMode mode = SyncAccountInitialMode::login,
               AppThemeId themeId = AppThemeId::neon, std::function<int()> countUnsynced = {})
    {
        const AppThemeData& theme = AppThemeCatalog::of(themeId).theme;
        // The theme is applied to qApp rather than to the screen, so it holds for every widget
        // until the next call. The two-theme test relies on this by building a fresh screen for
        // each theme.
        applyAppTheme(*qApp, theme);
        return std::make_unique<SyncAccountScreen>(
            SyncAccountServices{.session = session,
                                .binding = binding,
                                .deviceIds = deviceIds,
                                .orchestrator = orchestrator,
                                .countUnsyncedChanges = std::move(countUnsynced)},
            mode,
            SyncAccountScreenEnvironment{.clock = clock,
                                         .toasts = commandToasts,
                                         .logger = logger,
                                         .legalAcceptances = acceptances,
                                         .theme = theme});
    }

    static QString primaryTitle(const SyncAccountScreen& screen)
    {
        // The primary card's accessible name doubles as its title, so tests compare it to tell
        // which panel the screen is showing.
        return screen.findChild<SyncAccountInfoCard*>(u"syncAccountPrimaryPanel"_s)
            ->accessibleName();
    }
    static QStringList lines(const SyncAccountScreen& screen, const QString& key)
    {
        // key is the object name of the fact list. The returned strings are its lines in display
        // order.
        return screen.findChild<SyncAccountFactLines*>(key)->lines();
    }

    // Base-class members are constructed before these, so the binding can use the base's
    // repository, session and clock.
    LibrarySyncBindingController binding{repository, session, clock};
    test::FakeSyncOrchestrator orchestrator;
    AppToastController toasts{clock};
    // Members initialize in declaration order, so toasts exists before commandToasts is built on
    // it.
    AppCommandToasts commandToasts{toasts};
    // Acceptances live in the base's preferences. Tests that register record one before
    // submitting.
    LocalLegalAcceptanceController acceptances{preferences, clock};
};

TEST_F(SyncAccountScreenTest, panelFollowsTheSessionAndLogOutEndsIt)
{
    const auto screen = makeScreen();
    screen->resize(1100, 900);
    screen->show();
    // Lets show and layout settle before the first title check.
    test::drainEvents();
    EXPECT_EQ(primaryTitle(*screen), u"Sign in to this device"_s);
    // While signed out, no logout button is found at all, not merely a hidden one.
    EXPECT_EQ(screen->findChild<QPushButton*>(u"syncAccountLogoutButton"_s), nullptr);
    // The device id fills in asynchronously, so the label is polled until it reads the first fake
    // id.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->findChild<QLabel*>(u"syncAccountDeviceId"_s)->text() == u"device-1"_s;
    }));

    // The title is read right after signIn without draining events, so the panel is expected to
    // follow the session change at once.
    signIn(test::accountA);
    EXPECT_EQ(primaryTitle(*screen), u"Session actions"_s);
    EXPECT_TRUE(lines(*screen, u"syncAccountStatusSummary"_s).contains(u"Email: a@example.org"_s));
    auto* logout = screen->findChild<QPushButton*>(u"syncAccountLogoutButton"_s);
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->accessibleName(), u"Log out"_s);

    // Logout finishes asynchronously. The success toast marks its end, after which the sign-in
    // panel is back.
    logout->click();
    ASSERT_TRUE(test::waitUntil([&] { return toasts.current().has_value(); }));
    EXPECT_EQ(toasts.current()->message, u"Logged out."_s);
    EXPECT_EQ(toasts.current()->tone, AppToastTone::success);
    EXPECT_EQ(primaryTitle(*screen), u"Sign in to this device"_s);
}

TEST_F(SyncAccountScreenTest, switchingToRegisterKeepsTheFormAndSlidesTheDisplayNameIn)
{
    const auto screen = makeScreen();
    screen->resize(1100, 900);
    screen->show();
    test::drainEvents();
    auto* form = screen->findChild<SyncAccountAuthForm*>();
    ASSERT_NE(form, nullptr);
    auto* email = screen->findChild<QLineEdit*>(u"syncAccountEmailField"_s);
    ASSERT_NE(email, nullptr);
    // An invalid address plus submit makes the form show its errors. That state lets the mode
    // switch be checked for keeping both the typed text and the error message.
    email->setText(u"not-an-address"_s);
    form->submit();
    ASSERT_TRUE(form->showsValidationErrors());
    auto* emailError = screen->findChild<QLabel*>(u"syncAccountEmailFieldError"_s);
    ASSERT_NE(emailError, nullptr);
    const QString error = emailError->text();
    EXPECT_FALSE(error.isEmpty());

    screen->findChild<QPushButton*>(u"syncAccountModeRegister"_s)->click();
    test::drainEvents();
    EXPECT_EQ(primaryTitle(*screen), u"Create a sync account"_s);
    // Comparing pointers proves the screen kept the same form widget across the mode switch
    // instead of rebuilding it.
    ASSERT_EQ(screen->findChild<SyncAccountAuthForm*>(), form) << "the same form, not a new one";
    EXPECT_EQ(form->mode(), SyncAccountFormMode::registration);
    EXPECT_EQ(email->text(), u"not-an-address"_s);
    EXPECT_TRUE(form->showsValidationErrors());
    EXPECT_EQ(emailError->text(), error);

    // The display name field sits inside wrapper widgets. Climbing until the parent is the form
    // finds the form's direct child, whose height animates.
    QWidget* displayName =
        screen->findChild<QLineEdit*>(u"syncAccountDisplayNameField"_s)->parentWidget();
    while (displayName->parentWidget() != form)
        displayName = displayName->parentWidget();
    // Halfway through the animation the row is partly open, with its maximum height still capped.
    // A further full duration passes the end, and the cap goes back to QWIDGETSIZE_MAX.
    clock.advance(SyncAccountAuthForm::displayNameAnimationMs / 2);
    test::drainEvents();
    EXPECT_GT(displayName->height(), 0);
    EXPECT_LT(displayName->maximumHeight(), QWIDGETSIZE_MAX) << "still growing";
    clock.advance(SyncAccountAuthForm::displayNameAnimationMs);
    test::drainEvents();
    EXPECT_TRUE(displayName->isVisible());
    EXPECT_EQ(displayName->maximumHeight(), QWIDGETSIZE_MAX);
}

// With local changes the server has not received, "Log out" says how many first; they stay in
// the library, so Cancel keeps the session and a confirmed logout goes on as without them.
TEST_F(SyncAccountScreenTest, logOutWithUnsyncedChangesSaysHowManyFirst)
{
    // The counting lambda captures unsynced by reference, so setting it to 0 later changes what
    // the next logout sees.
    int unsynced = 2;
    const auto screen =
        makeScreen(SyncAccountInitialMode::login, AppThemeId::neon, [&] { return unsynced; });
    screen->resize(1100, 900);
    screen->show();
    signIn(test::accountA);
    auto* logout = screen->findChild<QPushButton*>(u"syncAccountLogoutButton"_s);
    ASSERT_NE(logout, nullptr);
    // The shown question (an answered one may wait for its deletion).
    const auto dialog = [&]() -> QDialog* {
        for (QDialog* shown : screen->findChildren<QDialog*>(u"syncAccountLogoutDialog"_s)) {
            if (shown->isVisible())
                return shown;
        }
        // Null means no question is open; the last check of the test relies on this.
        return nullptr;
    };

    logout->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    // The 2 in the body comes straight from the count the lambda returns.
    EXPECT_EQ(dialog()->findChild<QLabel*>(u"syncAccountLogoutDialogBody"_s)->text(),
              u"2 local changes have not reached the server yet. They stay in this library and "
              u"are sent once you log in again with this account."_s);
    QList<QPushButton*> buttons = dialog()->findChildren<QPushButton*>();
    // Exactly two buttons: Cancel comes first, and the confirm button is found by its object name
    // further down.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), u"Cancel"_s);
    buttons[0]->click();
    // After Cancel the dialog hides and queued events run. The session must still be authenticated
    // and no toast raised.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog(); }));
    test::drainEvents();
    EXPECT_EQ(session.status(), AuthSessionStatus::authenticated);
    EXPECT_FALSE(toasts.current().has_value());

    logout->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"syncAccountConfirmLogoutButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return toasts.current().has_value(); }));
    EXPECT_EQ(toasts.current()->message, u"Logged out."_s);
    EXPECT_EQ(session.status(), AuthSessionStatus::signedOut);

    // Nothing unsent: no question.
    unsynced = 0;
    signIn(test::accountA);
    logout = screen->findChild<QPushButton*>(u"syncAccountLogoutButton"_s);
    ASSERT_NE(logout, nullptr);
    logout->click();
    // With nothing unsent, the click logs out directly. The wait is therefore on the session
    // status, and dialog() confirms no question was ever shown.
    ASSERT_TRUE(test::waitUntil([&] { return session.status() == AuthSessionStatus::signedOut; }));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(SyncAccountScreenTest, columnsStandSideBySideOnlyOnAWidePage)
{
    const auto screen = makeScreen(SyncAccountInitialMode::registration);
    // Read before show: the registration panel is already in place once the screen is constructed
    // in that mode.
    EXPECT_EQ(primaryTitle(*screen), u"Create a sync account"_s);
    screen->show();
    screen->resize(1200, 800);
    test::drainEvents();
    EXPECT_TRUE(screen->columnsSideBySide());
    auto* primary = screen->findChild<QWidget*>(u"syncAccountPrimaryColumn"_s);
    auto* secondary = screen->findChild<QWidget*>(u"syncAccountSecondaryColumn"_s);
    // Even on a 1200 wide page the primary column stays within maximumPrimaryWidth.
    EXPECT_LE(primary->width(), SyncAccountScreen::maximumPrimaryWidth);
    // The card shapes, inside the room their shadows take, stand 20 apart.
    const QMargins room = syncAccountCardShadowRoom(AppThemeCatalog::of(AppThemeId::neon).theme);
    // The gap is measured between the visible card shapes. Example: with a shadow room of 10 on
    // each side, a primary column at x 0 and width 600, and a secondary column at x 620, the gap
    // is (620+10)-(600-10) = 40.
    EXPECT_GE((secondary->x() + room.left()) - (primary->x() + primary->width() - room.right()),
              20);

    // At 700 wide the columns stack. The secondary's top must lie below the primary's last row, y
    // + height - 1.
    screen->resize(700, 800);
    test::drainEvents();
    EXPECT_FALSE(screen->columnsSideBySide());
    EXPECT_GT(secondary->y(), primary->y() + primary->height() - 1);
}

TEST_F(SyncAccountScreenTest, guardedBindingOffersTheReviewAndMasksAddresses)
{
    // Binding the library to account A, rechecking, then signing in as B gives the
    // account-mismatch state.
    bindTo(u"acc-A"_s, u"a@example.org"_s);
    test::waitForFinished(binding.recheck());
    signIn(test::accountB);
    const auto screen = makeScreen(SyncAccountInitialMode::reviewLibraryBinding);
    // The spy is attached before show, so the review the screen requests on its own is counted.
    QSignalSpy review(screen.get(), &SyncAccountScreen::libraryBindingReviewRequested);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return review.count() == 1; }))
        << "the review opens by itself once";

    const QStringList facts = lines(*screen, u"syncAccountLibraryBindingSummary"_s);
    EXPECT_EQ(facts.first(), u"Binding status: account mismatch"_s);
    EXPECT_TRUE(facts.contains(u"Bound email: a***@e***.org"_s));
    EXPECT_TRUE(facts.contains(u"Current session email: b***@e***.org"_s));
    auto* button = screen->findChild<QPushButton*>(u"syncAccountLibraryResolutionButton"_s);
    ASSERT_TRUE(button->isVisible());
    // The click emits the request synchronously, so the count is 2 at once. After draining events
    // it must still be 2.
    button->click();
    EXPECT_EQ(review.count(), 2);
    test::drainEvents();
    EXPECT_EQ(review.count(), 2) << "a rebuild never opens the initial review again";
}

TEST_F(SyncAccountScreenTest, heroTextsCrossFadeOnlyWhenTheSituationChanges)
{
    const auto screen = makeScreen();
    screen->resize(1100, 900);
    screen->show();
    test::drainEvents();
    auto* hero = screen->findChild<SyncAccountHeroCard*>();
    ASSERT_NE(hero, nullptr);
    // On the first show the texts appear without a fade.
    EXPECT_FALSE(hero->isCrossFading()) << "the first texts show at once";

    // changeMode swaps the title immediately while the fade runs. The fade lasts exactly
    // crossFadeMs on the fixture clock: still running one millisecond short of it, over once it is
    // reached.
    screen->controller().changeMode(SyncAccountFormMode::registration);
    EXPECT_EQ(hero->title(), u"Create your sync home"_s);
    EXPECT_TRUE(hero->isCrossFading());
    clock.advance(SyncAccountHeroCard::crossFadeMs - 1);
    EXPECT_TRUE(hero->isCrossFading());
    clock.advance(1);
    EXPECT_FALSE(hero->isCrossFading());
    // The fade's graphics effect sits on the title label's parent and is gone once the texts
    // settle.
    EXPECT_EQ(hero->findChild<QLabel*>(u"syncAccountHeroTitle"_s)->parentWidget()->graphicsEffect(),
              nullptr)
        << "settled texts paint without an effect";

    // The same situation again (a rebuild for another reason) does not fade.
    screen->controller().changeMode(SyncAccountFormMode::registration);
    EXPECT_FALSE(hero->isCrossFading());
}

// The waits the code forms show after the account service's replies, through the real session
// manager.
TEST_F(SyncAccountScreenTest, codeFormsCountDownTheWaitsTheServiceAsksFor)
{
    using FormField = SyncAccountScreenController::Field;
    const auto resendLabel = [](const SyncAccountScreen& screen) {
        auto* resend = screen.findChild<QPushButton*>(u"emailVerificationResendButton"_s);
        return resend ? std::pair(resend->text(), resend->isEnabled())
                      : std::pair(u"<none>"_s, false);
    };
    // Records the registration acceptance up front; this test's registration submit is expected to
    // land on verification.
    acceptances.recordAccepted(session.currentLegalAcceptancePayload(), u"registration"_s,
                               std::nullopt);
    const auto screen = makeScreen(SyncAccountInitialMode::registration);
    screen->resize(1100, 900);
    screen->show();
    SyncAccountScreenController& c = screen->controller();
    // The fields are filled through the controller rather than through the line edits.
    c.field(FormField::email).setText(u"a@b.c"_s);
    c.field(FormField::password).setText(u"secret-pw"_s);

    // A successful registration leads to verification, with resend disabled and counting down from
    // 1:00.
    test::waitForFinished(c.submit());
    EXPECT_EQ(primaryTitle(*screen), u"Verify your email"_s);
    EXPECT_EQ(resendLabel(*screen), std::pair(u"Resend in 1:00"_s, false));

    // Refused as not verified at sign-in: the code can be asked for again at once.
    c.backToLoginFromVerification();
    // The password is entered again before the scripted login reply.
    c.field(FormField::password).setText(u"secret-pw"_s);
    // The next auth/login call answers 403 with email_not_verified. The screen goes to
    // verification with resend enabled at once, and toasts the server's message.
    service.script(
        "auth/login",
        {.status = 403,
         .body = R"({"error":{"code":"email_not_verified","message":"Verify first."}})"});
    test::waitForFinished(c.submit());
    EXPECT_EQ(primaryTitle(*screen), u"Verify your email"_s);
    EXPECT_EQ(resendLabel(*screen), std::pair(u"Resend code"_s, true));
    EXPECT_EQ(toasts.current()->message, u"Verify first."_s);

    // A 429 reply carrying retryAfterSeconds 900 sets the countdown. 900 seconds is 15 minutes,
    // shown as 15:00 with the button disabled, plus an error toast.
    service.script("auth/email-verification/resend",
                   {.status = 429,
                    .body = R"({"error":{"code":"verification_resend_too_soon",)"
                            R"("message":"Too soon.","retryAfterSeconds":900}})"});
    test::waitForFinished(c.resendVerification());
    // Lets the updated resend label land before it is read.
    test::drainEvents();
    EXPECT_EQ(resendLabel(*screen), std::pair(u"Resend in 15:00"_s, false));
    EXPECT_EQ(toasts.current()->tone, AppToastTone::error);
}

// A page taller than the window scrolls; no card is pressed below the height its texts need.
TEST_F(SyncAccountScreenTest, cardsKeepTheirWholeContentWhenThePageScrolls)
{
    bindTo(u"acc-A"_s, u"a@example.org"_s);
    test::waitForFinished(binding.recheck());
    signIn(test::accountB);
    const auto screen = makeScreen();
    // 760 is shorter than the content, so the page has to scroll.
    screen->resize(1200, 760);
    screen->show();
    test::drainEvents();
    auto* review = screen->findChild<QPushButton*>(u"syncAccountLibraryResolutionButton"_s);
    ASSERT_TRUE(review->isVisible());
    // A card's needed height is heightForWidth at its current width when the card supports that,
    // otherwise its size hint height. Each card must be at least that tall.
    for (auto* card : screen->findChildren<SyncAccountInfoCard*>()) {
        const int needed = card->hasHeightForWidth() ? card->heightForWidth(card->width())
                                                     : card->sizeHint().height();
        EXPECT_GE(card->height(), needed) << card->accessibleName().toStdString();
    }
    // The binding card is the fact list's parent. The review button's rectangle, mapped into card
    // coordinates, must fit inside the card.
    auto* bindingCard = qobject_cast<SyncAccountInfoCard*>(
        screen->findChild<SyncAccountFactLines*>(u"syncAccountLibraryBindingSummary"_s)
            ->parentWidget());
    ASSERT_NE(bindingCard, nullptr);
    const QRect button(review->mapTo(bindingCard, QPoint(0, 0)), review->size());
    EXPECT_TRUE(bindingCard->rect().contains(button)) << "the review button shows whole";
}

// Keeps the screen in a member so it outlives openSheet, and the sheet found under its window
// stays valid for the test.
class SyncAccountResolutionSheetTest : public SyncAccountScreenTest
{
protected:
    LibraryBindingResolutionSheet* openSheet()
    {
        screen = makeScreen();
        screen->resize(1000, 900);
        screen->show();
        test::drainEvents();
        // Emitting the signal opens the sheet without relying on the automatic review. The sheet
        // is then looked up under the screen's window.
        emit screen->libraryBindingReviewRequested();
        test::drainEvents();
        return screen->window()->findChild<LibraryBindingResolutionSheet*>();
    }
    QString title(LibraryBindingResolutionSheet& sheet) const
    {
        // The title is taken to be the first QLabel found in the panel.
        return sheet.panel()->findChild<QLabel*>()->text();
    }
    static QStringList facts(LibraryBindingResolutionSheet& sheet)
    {
        return sheet.panel()
            ->findChild<SyncAccountFactLines*>(u"syncAccountResolutionFacts"_s)
            ->lines();
    }
    // Defaults to QPushButton, looked up in the sheet's panel by object name.
    template<typename T = QPushButton>
    static T* button(LibraryBindingResolutionSheet& sheet, const QString& key)
    {
        return sheet.panel()->findChild<T*>(key);
    }

    std::unique_ptr<SyncAccountScreen> screen;
};

TEST_F(SyncAccountResolutionSheetTest, signingOutKeepsTheSheetOpenOnTheSignedOutSummary)
{
    bindTo(u"acc-A"_s, u"a@example.org"_s);
    test::waitForFinished(binding.recheck());
    signIn(test::accountB);
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panel()->objectName(), u"syncAccountLibraryResolutionSheet"_s);
    EXPECT_EQ(title(*sheet), u"This local library is already bound to another sync account"_s);
    EXPECT_TRUE(facts(*sheet).contains(u"Current session: authenticated"_s));
    auto* signOut = button(*sheet, u"syncAccountResolutionSignOutButton"_s);
    ASSERT_TRUE(signOut->isVisible());

    // Sign-out from the sheet is confirmed by the toast, then by runningAction clearing. The sheet
    // stays open on the signed-out summary, without its sign-out button.
    signOut->click();
    ASSERT_TRUE(test::waitUntil([&] { return toasts.current().has_value(); }));
    EXPECT_EQ(toasts.current()->message, u"Logged out."_s);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->runningAction(); }));
    EXPECT_FALSE(sheet->isClosed());
    EXPECT_EQ(title(*sheet), u"This device is signed out, but the library binding is unchanged"_s);
    EXPECT_FALSE(signOut->isVisible());
    EXPECT_TRUE(facts(*sheet).contains(u"Current session: signed out"_s));
}

TEST_F(SyncAccountResolutionSheetTest, recheckDisablesEveryButtonWhileItRuns)
{
    bindTo(u"acc-A"_s);
    test::waitForFinished(binding.recheck());
    signIn(test::accountB);
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(facts(*sheet).contains(u"This library belongs to another sync account."_s));

    // recheck returns a pending result. While it runs, all three buttons are disabled.
    const auto rechecked = sheet->recheck();
    for (const QString& key :
         {u"syncAccountResolutionSignOutButton"_s, u"syncAccountResolutionRecheckButton"_s,
          u"syncAccountResolutionContinueButton"_s})
        EXPECT_FALSE(button(*sheet, key)->isEnabled()) << key.toStdString();
    test::waitForFinished(rechecked);
    // Once the recheck finishes, Continue is enabled again and the title is unchanged, since the
    // mismatch remains.
    EXPECT_TRUE(button(*sheet, u"syncAccountResolutionContinueButton"_s)->isEnabled());
    EXPECT_EQ(title(*sheet), u"This local library is already bound to another sync account"_s);

    // Continue closes the sheet synchronously, with no events drained.
    button(*sheet, u"syncAccountResolutionContinueButton"_s)->click();
    EXPECT_TRUE(sheet->isClosed());
}

TEST_F(SyncAccountResolutionSheetTest, signedOutSheetOffersNoSignOut)
{
    // With no binding and no session, the sheet shows the signed-out text and exactly two facts.
    auto* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(title(*sheet), u"You can keep using this library locally"_s);
    EXPECT_FALSE(button(*sheet, u"syncAccountResolutionSignOutButton"_s)->isVisible());
    EXPECT_EQ(facts(*sheet), (QStringList{u"Binding status: unbound and signed out"_s,
                                          u"Current session: signed out"_s}));
}

// The screen in its main states, dark and light. With VELLORA_SYNC_ACCOUNT_GRAB_DIR set the
// grabs are written there as PNG files to look at.
TEST_F(SyncAccountScreenTest, everyPanelRendersInADarkAndALightTheme)
{
    // When the variable is unset, each grab is only checked for a non-null image and never saved.
    const QString grabDir = qEnvironmentVariable("VELLORA_SYNC_ACCOUNT_GRAB_DIR");
    acceptances.recordAccepted(session.currentLegalAcceptancePayload(), u"registration"_s,
                               std::nullopt);
    for (const AppThemeId id : {AppThemeId::neon, AppThemeId::lumen}) {
        // Signing out at the top of each pass undoes the account-B session left by the previous
        // theme.
        signOut();
        const auto screen = makeScreen(SyncAccountInitialMode::login, id);
        screen->resize(1180, 980);
        screen->show();
        // Drains events and advances the clock by crossFadeMs so the hero's texts have settled
        // before the image is taken.
        const auto grab = [&](const QString& name) {
            test::drainEvents();
            clock.advance(SyncAccountHeroCard::crossFadeMs); // the hero's texts settle
            const QImage image = screen->grab().toImage();
            EXPECT_FALSE(image.isNull());
            if (!grabDir.isEmpty())
                image.save(QDir(grabDir).filePath(toStorageName(id) + u"-"_s + name + u".png"_s));
        };
        grab(u"login"_s);
        // The signed-in panel is grabbed only in the dark theme, where the logout button is
        // expected to be 54 high.
        if (id == AppThemeId::neon) {
            signIn(test::accountA);
            grab(u"signed-in"_s);
            const auto* logout = screen->findChild<QPushButton*>(u"syncAccountLogoutButton"_s);
            EXPECT_EQ(logout->height(), 54);
            // Returns to signed out before the registration panel is grabbed.
            signOut();
        }
        screen->controller().changeMode(SyncAccountFormMode::registration);
        grab(u"register"_s);
        screen->controller().field(SyncAccountScreenController::Field::email).setText(u"a@b.c"_s);
        screen->controller()
            .field(SyncAccountScreenController::Field::password)
            .setText(u"secret-pw"_s);
        test::waitForFinished(screen->controller().submit());
        grab(u"verification"_s);
        screen->controller().backToLoginFromVerification();
        // Opening the reset request and then requesting a reset walks through both reset panels in
        // turn.
        screen->controller().openPasswordResetRequest();
        grab(u"reset-request"_s);
        test::waitForFinished(screen->controller().requestPasswordReset());
        grab(u"reset-confirm"_s);
        screen->controller().backToLoginFromPasswordReset();
        // Repeats the mismatch setup: bound to account A while signed in as B.
        bindTo(u"acc-A"_s, u"a@example.org"_s);
        test::waitForFinished(binding.recheck());
        signIn(test::accountB);
        grab(u"mismatch"_s);
        // The narrow grab is taken at 800 by 1400, then the size is restored for the sheet grab.
        screen->resize(800, 1400);
        grab(u"mismatch-narrow"_s);
        screen->resize(1180, 980);
        // Opens the sheet on purpose. The whole window is saved only when a grab directory is set.
        emit screen->libraryBindingReviewRequested();
        test::drainEvents();
        if (!grabDir.isEmpty()) {
            screen->window()->grab().save(
                QDir(grabDir).filePath(toStorageName(id) + u"-resolution-sheet.png"_s));
        }
        screen->window()->findChild<LibraryBindingResolutionSheet*>()->close();
        test::drainEvents();
        // Closing the sheet and deleting the binding row, then rechecking, leaves the library
        // unbound for the next theme's pass.
        database->connection().executeScript(u"DELETE FROM library_sync_binding"_s);
        test::waitForFinished(binding.recheck());
    }
}

} // namespace
} // namespace vellora
