#include "presentation/screens/library_access/locked_library_screen.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QDialog>
#include <QPromise>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The locked screen with a discard that waits until the test lets it end.
class LockedLibraryScreenTest : public ::testing::Test
{
protected:
    LockedLibraryScreenTest()
    {
        applyAppTheme(*qApp, AppThemeCatalog::of(AppThemeId::neon).theme);
        window.resize(900, 700);
        window.show();
    }

    LockedLibraryScreen& makeScreen()
    {
        screen =
            new LockedLibraryScreen(u"ann@example.org"_s,
                                    {.openSignIn = [this] { ++signIns; },
                                     .discardLocalLibrary =
                                         [this] {
                                             ++discards;
                                             discarding = std::make_unique<QPromise<void>>();
                                             discarding->start();
                                             return discarding->future();
                                         },
                                     .showNotice =
                                         [this](const QString& text, bool isError) {
                                             notices << (isError ? u"E:"_s : u"S:"_s) + text;
                                         },
                                     .noticeContext = &window},
                                    clock, AppThemeCatalog::of(AppThemeId::neon).theme, &window);
        screen->resize(window.size());
        screen->show();
        return *screen;
    }
    QPushButton* button(const QString& key) const { return screen->findChild<QPushButton*>(key); }
    QDialog* dialog() const
    {
        return window.findChild<QDialog*>(u"libraryAccessResetLocalLibraryDialog"_s);
    }

    test::ManualClock clock;
    QWidget window;
    LockedLibraryScreen* screen = nullptr;
    std::unique_ptr<QPromise<void>> discarding;
    int signIns = 0;
    int discards = 0;
    QStringList notices;
};

TEST_F(LockedLibraryScreenTest, bothButtonsWaitWhileTheDiscardRuns)
{
    makeScreen();
    button(u"libraryAccessSignInButton"_s)->click();
    EXPECT_EQ(signIns, 1);

    const QFuture<void> discarded = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));
    test::drainEvents();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(button(u"libraryAccessSignInButton"_s)->isEnabled());
    EXPECT_FALSE(button(u"libraryAccessResetLocalLibraryButton"_s)->isEnabled());
    EXPECT_TRUE(notices.isEmpty());

    discarding->finish();
    test::waitForFinished(discarded);
    EXPECT_EQ(notices, QStringList{u"S:Discarded the local library from this device."_s});
    EXPECT_TRUE(button(u"libraryAccessSignInButton"_s)->isEnabled());
}

TEST_F(LockedLibraryScreenTest, theToastOutlivesTheScreenTheGateReplaced)
{
    makeScreen();
    screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(u"libraryAccessConfirmResetLocalLibraryButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return discards == 1; }));

    delete screen;
    discarding->setException(std::make_exception_ptr(std::runtime_error("restore pending")));
    discarding->finish();
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{u"E:Unable to discard the local library: restore pending"_s});
}

TEST_F(LockedLibraryScreenTest, dismissingTheDialogDiscardsNothing)
{
    makeScreen();
    const QFuture<void> declined = screen->discard();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->reject();
    test::waitForFinished(declined);
    EXPECT_EQ(discards, 0);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(notices.isEmpty());
}

} // namespace
} // namespace vellora
