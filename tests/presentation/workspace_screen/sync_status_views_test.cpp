/*
 * Checks two small sync views: the banner card for each sync banner kind, with its object names,
 * accessible text, action button and placement, and the badge that shows the count of pending
 * outbox mutations from a repository watch. The banner tests own their cards through a parent
 * widget. The badge test runs on the store fixture from test::SyncStoreTest; it adds a mutation in
 * a database transaction, then pumps events so the change reaches the badge.
 */
#include "presentation/screens/workspace_drawer/pending_sync_count_badge.h"
#include "presentation/screens/workspace_screen/sync_banner_card.h"

#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/sync_store_test_support.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::sync_status_views_test {

const AppThemeData& neon()
{
    return AppThemeCatalog::of(AppThemeId::neon).theme;
}

struct BannerKeys
{
    WorkspaceSyncBanner kind;
    const char* key;
    const char* text;
    const char* buttonKey;
    const char* button;
};

TEST(SyncBannerCardTest, EachBannerCarriesItsKeysTextAndAction)
{
    // Both paused kinds share the same card and button keys and differ only in their text.
    const std::vector<BannerKeys> cases{
        {WorkspaceSyncBanner::accountHistory, "accountHistorySyncBanner",
         "Sync is paused because this library's account history needs review.",
         "accountHistoryReviewOptionsButton", "Review options"},
        {WorkspaceSyncBanner::pausedForSourceChoice, "syncPausedResolutionBanner",
         "Sync is paused: choose a sync source.", "syncPausedResolveButton", "Resolve sync"},
        {WorkspaceSyncBanner::pausedForRecovery, "syncPausedResolutionBanner",
         "Sync is paused: recovery needed.", "syncPausedResolveButton", "Resolve sync"},
    };
    for (const BannerKeys& c : cases) {
        QWidget screen;
        auto* card = new SyncBannerCard(c.kind, neon(), &screen);
        int actions = 0;
        // Counts actionRequested emissions; the card is also the context object, so the connection
        // ends when the card is deleted.
        QObject::connect(card, &SyncBannerCard::actionRequested, card, [&actions] { ++actions; });
        EXPECT_EQ(card->objectName(), QString::fromLatin1(c.key));
        EXPECT_EQ(card->accessibleName(), QString::fromLatin1(c.text));
        QPushButton* button = card->actionButton();
        EXPECT_EQ(button->objectName(), QString::fromLatin1(c.buttonKey));
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(c.button));
        button->click();
        // One click on the button must emit actionRequested exactly once.
        EXPECT_EQ(actions, 1);
    }
}

TEST(SyncBannerCardTest, TheAccountHistoryCardFollowsTheWidthRuleAndLeavesTheRestUsable)
{
    QWidget screen;
    screen.resize(500, 400);
    // A button covering the whole screen under the card shows where clicks fall through.
    auto* under = new QPushButton(u"Under"_s, &screen);
    under->setGeometry(0, 0, 500, 400);
    auto* card = new SyncBannerCard(WorkspaceSyncBanner::accountHistory, neon(), &screen);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // For a 500 px wide screen the card is 476 wide at x 12, leaving 12 px on each side (12 + 476
    // + 12 = 500), and it sits 10 px from the top.
    card->placeIn(screen.rect());
    EXPECT_EQ(card->width(), 476);
    EXPECT_EQ(card->y(), 10);
    EXPECT_EQ(card->x(), 12);
    EXPECT_GT(card->height(), 0);
    // Beside the card (where its shadow is painted) the screen takes the click.
    EXPECT_EQ(screen.childAt(QPoint(card->x() + 20, card->geometry().bottom() + 6)), under);

    auto* paused = new SyncBannerCard(WorkspaceSyncBanner::pausedForRecovery, neon(), &screen);
    paused->show();
    paused->placeIn(screen.rect());
    // The paused card is narrower than the account history card and centred: its centre lies
    // within 1 px of 250, half of the 500 px width.
    EXPECT_LT(paused->width(), 476);
    EXPECT_LE(std::abs(paused->geometry().center().x() - 250), 1);
}

class PendingSyncCountBadgeTest : public test::SyncStoreTest
{
protected:
    // Adds one dialog update mutation with the given id inside a transaction.
    void enqueue(const QString& id)
    {
        db().transaction([&] {
            PendingMutationRepository(context()).enqueueMutationInCurrentTransaction({
                .clientMutationId = id,
                .entityType = SyncEntityType::dialog,
                .entityId = u"d-"_s + id,
                .operation = PendingMutationOperation::update,
                .changedFieldsJson = u"{}"_s,
                .baseRowVersion = 1,
            });
        });
        // Three event rounds let the count watch pass the change on, so the badge shows the new
        // count before the caller reads it.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }
};

TEST_F(PendingSyncCountBadgeTest, ShowsAMutedZeroAndFillsFromTheFirstChange)
{
    // The badge watches a repository built on the same context that enqueue writes to.
    PendingSyncCountBadge badge(
        PendingMutationRepository(context()).watchPendingOutboxMutationCount(), neon());
    EXPECT_EQ(badge.objectName(), u"drawerSyncNowPendingCountBadge"_s);
    EXPECT_EQ(badge.count(), 0);
    EXPECT_FALSE(badge.isFilled());
    EXPECT_EQ(badge.accessibleName(), u"0"_s);
    // The pixel at half width, 2 px from the top, is sampled before and after the first change.
    const QColor muted = badge.grab().toImage().pixelColor(badge.width() / 2, 2);

    enqueue(u"a"_s);
    EXPECT_EQ(badge.count(), 1);
    EXPECT_TRUE(badge.isFilled());
    EXPECT_EQ(badge.accessibleName(), u"1"_s);
    const QColor filled = badge.grab().toImage().pixelColor(badge.width() / 2, 2);
    EXPECT_NE(filled, muted);
    // Once filled, that pixel matches the theme's primary colour, alpha ignored.
    EXPECT_EQ(filled.rgb(), QColor::fromRgba(neon().colorScheme.primary).rgb());
}

} // namespace vellora::sync_status_views_test
