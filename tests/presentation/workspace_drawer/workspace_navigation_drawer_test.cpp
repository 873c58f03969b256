/*
 * Widget tests for the workspace navigation drawer, built as a NavigationDrawerLayer over a plain
 * QWidget screen. The fixture wires in-memory theme, background and display settings, which share
 * one preference store, and command callbacks that count their calls. open() builds the layer from
 * those inputs and drains events. Tests then look up rows by object name, and keysTopToBottom
 * sorts the visible keyed rows by their vertical position so order checks follow the screen. The
 * tests check which rows appear and in what order, which commands close the drawer before they
 * run, switches and segments, the app directory section that loads when expanded, the legal
 * section, and the theme and background menus; some also save screenshots.
 */
#include "presentation/screens/workspace_drawer/workspace_navigation_drawer.h"

#include "app/background/app_background_image_controller.h"
#include "app/background/app_background_image_preferences_store.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_preferences_store.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/screens/workspace_drawer/drawer_menu_selector_controller.h"
#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/screens/workspace_drawer/drawer_selector_tiles.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/theme/app_theme_catalog.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A drawer over in-memory settings, its commands counted.
class NavigationDrawerTest : public ::testing::Test
{
protected:
    // Restores the theme controller from the shared in-memory preferences before any drawer is
    // built.
    NavigationDrawerTest() { themes.restore(); }

    // The default width of 1200 passes the offersLeftPaneWidth check (width >= 980); open(800)
    // gives the narrow layout without width segments.
    NavigationDrawerLayer& open(int width = 1200)
    {
        screen.resize(width, 820);
        screen.show();
        // layer is a QPointer, so it reads null once the layer is deleted; tests use that to
        // detect that the drawer closed. The counting lambdas read fixture fields through this, so
        // hasSyncAlerts sees syncAlertsExist change after open. Tests set the plain std::function
        // fields before calling open.
        layer = new NavigationDrawerLayer(
            WorkspaceNavigationDrawerInputs{
                .themeSelector = themeSelector,
                .backgroundSelector = backgroundSelector,
                .themes = themes,
                .backgrounds = backgrounds,
                .display = display,
                .clock = clock,
                .listDirectories = [this] { return listDirectories(); },
                .offersLeftPaneWidth = [this] { return screen.width() >= 980; },
                .renameProject = [this] { ++renames; },
                .deleteProject = [this] { ++deletions; },
                .openSyncAccount = [this] { ++accountOpenings; },
                .backupData = backupData,
                .importBackup = importBackup,
                .syncNow = [this] { ++syncs; },
                .checkForUpdates = [this] { ++checks; },
                .hasSyncAlerts = [this] { return syncAlertsExist; },
                .openSyncAlerts = openSyncAlerts,
                .openStatusColors = {},
                .openLegalDocuments = openLegalDocuments,
                .requestAccountDeletion = requestAccountDeletion,
            },
            AppThemeCatalog::of(AppThemeId::neon).theme, screen);
        // Draining lets deferred layout and pending menu requests run before the test inspects
        // widgets.
        test::drainEvents();
        return *layer;
    }

    template<typename T = QWidget>
    T* find(const QString& key) const
    {
        return screen.findChild<T*>(key);
    }
    // The keyed rows of the drawer from top to bottom.
    QStringList keysTopToBottom() const
    {
        QList<QWidget*> keyed;
        // Value chips and directory path labels share the drawer prefix but are not rows, so they
        // are left out of the order.
        for (QWidget* child : layer->drawer().findChildren<QWidget*>()) {
            if (child->objectName().startsWith(u"drawer"_s) && child->isVisible() &&
                !child->objectName().startsWith(u"drawerValueChip"_s) &&
                !child->objectName().startsWith(u"drawerAppDirectoryPath"_s))
                keyed << child;
        }
        // Sorting by y in drawer coordinates gives the on-screen order, whatever the widget tree
        // order is.
        std::sort(keyed.begin(), keyed.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(&layer->drawer(), QPoint()).y() <
                   b->mapTo(&layer->drawer(), QPoint()).y();
        });
        QStringList keys;
        for (QWidget* widget : keyed)
            keys << widget->objectName();
        return keys;
    }
    void grab(const char* name)
    {
        // Saves a screenshot under /tmp; no test asserts on the file.
        screen.grab().save(u"/tmp/"_s + QString::fromLatin1(name) + u".png"_s);
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesAppThemePreferencesStore themeStore{preferences};
    AppThemeController themes{themeStore};
    SharedPreferencesAppBackgroundImagePreferencesStore backgroundStore{preferences};
    AppBackgroundImageController backgrounds{backgroundStore};
    // Shares the preference store with themes and backgrounds, so tests can read written keys
    // straight from preferences.
    WorkspaceDisplaySettings display{preferences, {}};
    test::ManualClock clock;
    DrawerMenuSelectorController themeSelector;
    DrawerMenuSelectorController backgroundSelector;
    // The default listing returns two directories; aFailingListingShowsTheErrorCardWithItsText
    // replaces it with one that throws.
    std::function<QList<AppDirectoryDescriptor>()> listDirectories = [] {
        return QList<AppDirectoryDescriptor>{
            {u"/home/ada/.local/share/Vellora"_s, u"App storage root"_s,
             u"Local library root that contains data.sqlite and app metadata"_s},
            {u"/home/ada/.local/share/Vellora/attachments"_s, u"Attachments"_s,
             u"Managed attachment files copied into the local library"_s},
        };
    };
    // Left empty, these commands add no rows; with no openLegalDocuments the last row is the app
    // directories header.
    std::function<void(LegalDocumentTab)> openLegalDocuments{};
    std::function<void()> backupData{};
    std::function<void()> importBackup{};
    std::function<void()> openSyncAlerts{};
    std::function<void()> requestAccountDeletion{};
    bool syncAlertsExist = false;
    int renames = 0;
    int deletions = 0;
    int syncs = 0;
    int accountOpenings = 0;
    int checks = 0;
    // Declared after the settings and controllers, so the screen and the drawer parented to it are
    // destroyed before the objects the drawer was given.
    QWidget screen;
    QPointer<NavigationDrawerLayer> layer;
};

TEST_F(NavigationDrawerTest, showsItsEntriesInOrderAndOnlyThoseWithACommand)
{
    open();
    grab("drawer");
    const QStringList keys = keysTopToBottom();
    const QStringList expected = {
        u"drawerShortcutsHintCard"_s,
        u"drawerSectionSeparator-projectSettings"_s,
        u"drawerRenameProjectTile"_s,
        u"drawerDeleteProjectTile"_s,
        u"drawerSectionSeparator-accountSettings"_s,
        u"drawerSyncAccountTile"_s,
        u"drawerSyncNowTile"_s,
        u"drawerCheckForUpdatesTile"_s,
        u"drawerSectionSeparator-uiSettings"_s,
        u"drawerThemeMenuButton"_s,
        u"drawerBackgroundImageMenuButton"_s,
    };
    // Only a prefix is pinned, plus the directory header coming last.
    ASSERT_GE(keys.size(), expected.size());
    EXPECT_EQ(keys.mid(0, expected.size()), expected);
    EXPECT_EQ(keys.last(), u"drawerSectionSeparator-appDirectories"_s);
    // No status colours command given: no row; never rows for commands that do not exist.
    EXPECT_FALSE(find(u"drawerStatusColorsTile"_s));
    EXPECT_FALSE(find(u"drawerBackupDataTile"_s));
    EXPECT_FALSE(find(u"drawerSyncAlertsTile"_s));

    // With empty preferences the subtitles name Neon and Coral Flow as active.
    EXPECT_EQ(find<DrawerMenuTile>(u"drawerThemeMenuButton"_s)->subtitle(), u"Neon is active"_s);
    EXPECT_EQ(find<DrawerMenuTile>(u"drawerBackgroundImageMenuButton"_s)->subtitle(),
              u"Coral Flow is active"_s);
    // Clearing the image updates the subtitle without reopening the drawer.
    backgrounds.selectImage(std::nullopt);
    EXPECT_EQ(find<DrawerMenuTile>(u"drawerBackgroundImageMenuButton"_s)->subtitle(),
              u"No background image is active"_s);
    // The drawer stays within maxWidth even on a 1200-wide screen.
    EXPECT_LE(layer->drawer().width(), WorkspaceNavigationDrawer::maxWidth);
}

TEST_F(NavigationDrawerTest, closingEntriesCloseFirstAndProjectEntriesKeepItOpen)
{
    open();
    // Project commands run while the drawer stays open.
    QTest::mouseClick(find<QAbstractButton>(u"drawerRenameProjectTile"_s), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(u"drawerDeleteProjectTile"_s), Qt::LeftButton);
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(layer->isVisible());

    QTest::mouseClick(find<QAbstractButton>(u"drawerCheckForUpdatesTile"_s), Qt::LeftButton);
    EXPECT_EQ(checks, 1);
    // Check for updates closes the drawer; once events drain, the layer is gone.
    test::drainEvents();
    EXPECT_FALSE(layer);

    open();
    QTest::mouseClick(find<QAbstractButton>(u"drawerSyncAccountTile"_s), Qt::LeftButton);
    EXPECT_EQ(accountOpenings, 1);
    test::drainEvents();
    EXPECT_FALSE(layer);
}

TEST_F(NavigationDrawerTest, backupEntriesFollowTheProjectEntriesAndCloseFirst)
{
    QStringList ran;
    // Giving both commands before open makes the backup rows appear right after the delete row.
    backupData = [&ran] {
        ran << u"backup"_s;
    };
    importBackup = [&ran] {
        ran << u"import"_s;
    };
    open();
    const QStringList keys = keysTopToBottom();
    const qsizetype deleteRow = keys.indexOf(u"drawerDeleteProjectTile"_s);
    ASSERT_GE(deleteRow, 0);
    EXPECT_EQ(keys.mid(deleteRow + 1, 3),
              (QStringList{u"drawerBackupDataTile"_s, u"drawerImportBackupTile"_s,
                           u"drawerSectionSeparator-accountSettings"_s}));
    EXPECT_EQ(find<DrawerMenuTile>(u"drawerImportBackupTile"_s)->subtitle(),
              u"Replace local data from a backup ZIP"_s);

    QTest::mouseClick(find<QAbstractButton>(u"drawerBackupDataTile"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(layer);
    open();
    QTest::mouseClick(find<QAbstractButton>(u"drawerImportBackupTile"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(layer);
    // Each command ran once, in the order the rows were clicked.
    EXPECT_EQ(ran, (QStringList{u"backup"_s, u"import"_s}));
}

TEST_F(NavigationDrawerTest, syncAlertsShowUnderCheckForUpdatesOnlyWhileAlertsExist)
{
    int opened = 0;
    openSyncAlerts = [&opened] {
        ++opened;
    };
    open();
    EXPECT_FALSE(keysTopToBottom().contains(u"drawerSyncAlertsTile"_s));

    syncAlertsExist = true;
    // updateSyncAlerts asks hasSyncAlerts again, which now returns true, and inserts the row
    // without reopening.
    layer->drawer().updateSyncAlerts();
    const QStringList keys = keysTopToBottom();
    const qsizetype updates = keys.indexOf(u"drawerCheckForUpdatesTile"_s);
    ASSERT_GE(updates, 0);
    EXPECT_EQ(keys.value(updates + 1), u"drawerSyncAlertsTile"_s);

    QTest::mouseClick(find<QAbstractButton>(u"drawerSyncAlertsTile"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(layer);
}

TEST_F(NavigationDrawerTest, escapeOrAPressBesideItCloses)
{
    open();
    QTest::keyClick(layer, Qt::Key_Escape);
    test::drainEvents();
    EXPECT_FALSE(layer);

    open();
    // A press at (20, 400), beside the drawer panel, closes the layer just as Escape does.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(20, 400));
    test::drainEvents();
    EXPECT_FALSE(layer);
}

// The screen's own fields come first in the window's focus chain, as the sidebar's search does;
// a menu that closes must not hand the keyboard to them.
TEST_F(NavigationDrawerTest, escapeStillClosesTheDrawerOnceItsThemeMenuHasClosed)
{
    // Escape closes the theme menu and keeps Neon; Return chooses the focused first theme, vibing,
    // because a waiting request focuses the first option.
    const struct
    {
        const char* how;
        Qt::Key closingKey;
        AppThemeId theme;
    } cases[] = {
        {"menu dismissed", Qt::Key_Escape, AppThemeId::neon},
        {"theme chosen", Qt::Key_Return, AppThemeId::vibing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A focusable field on the screen gets focus before the drawer opens, so focus falling
        // back to it would show.
        QLineEdit screenField(&screen);
        screen.show();
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        screenField.setFocus();
        // Requested before open, so the drawer opens with the theme menu already shown.
        themeSelector.openMenu();
        open();
        ASSERT_TRUE(find(DrawerThemeSelectorTile::menuKey));
        QTest::keyClick(QApplication::focusWidget(), c.closingKey);
        test::drainEvents();
        ASSERT_FALSE(find(DrawerThemeSelectorTile::menuKey));
        EXPECT_EQ(themes.selectedThemeId(), c.theme);
        // Focus must stay in the drawer and not go back to screenField.
        EXPECT_FALSE(screenField.hasFocus());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::drainEvents();
        EXPECT_FALSE(layer);
        // Removes a layer left behind by a failed check so the next case starts fresh; deleting a
        // null pointer does nothing.
        delete layer;
    }
}

TEST_F(NavigationDrawerTest, aSwitchFlipsOnceFromTheRowOrFromTheSwitch)
{
    open();
    auto* previews =
        find<DrawerSwitchTile>(u"drawerSwitch-workspace.showConversationDescriptions"_s);
    ASSERT_TRUE(previews);
    EXPECT_EQ(previews->subtitle(), u"Hide prompt previews below each task"_s);

    // Clicking the toggle turns the switch on: the stored value, the tile state and the subtitle
    // all change.
    QTest::mouseClick(&previews->toggle(), Qt::LeftButton);
    EXPECT_TRUE(display.value(DisplaySwitch::showConversationDescriptions));
    EXPECT_TRUE(previews->isOn());
    EXPECT_EQ(previews->subtitle(), u"Show prompt previews below each task"_s);

    // A click at x=60 on the row body, not on the toggle, flips it back; the row and the switch
    // must not each flip it.
    QTest::mouseClick(previews, Qt::LeftButton, {}, QPoint(60, previews->height() / 2));
    EXPECT_FALSE(display.value(DisplaySwitch::showConversationDescriptions));
    EXPECT_FALSE(previews->isOn());
    EXPECT_EQ(preferences.boolean(u"workspace.showConversationDescriptions"_s), false);
}

TEST_F(NavigationDrawerTest, disableSeparatorSwitchesStoreTheVisibilityTheOtherWay)
{
    open();
    auto* status = find<DrawerSwitchTile>(u"drawerSwitch-workspace.statusSeparatorVisibility"_s);
    ASSERT_TRUE(status);
    // The visibility defaults to true and shows as an off switch; turning it on stores false.
    EXPECT_FALSE(status->isOn());
    QTest::mouseClick(&status->toggle(), Qt::LeftButton);
    EXPECT_TRUE(status->isOn());
    EXPECT_EQ(preferences.boolean(u"workspace.statusSeparatorVisibility"_s), false);
}

TEST_F(NavigationDrawerTest, leftPaneWidthIsOfferedInTheWideLayoutOnly)
{
    open();
    // At 1200 wide there are two segmented tiles: the width comes first and the notes placement
    // second.
    const auto segmented = layer->drawer().findChildren<DrawerSegmentedTile*>();
    ASSERT_EQ(segmented.size(), 2);
    DrawerSegmentedTile* width = segmented.front();
    EXPECT_EQ(width->accessibleName(), u"Left pane width"_s);
    // Segment 0 is hide: it collapses the pane for this run and writes no width key.
    QTest::mouseClick(width->segment(0), Qt::LeftButton);
    EXPECT_TRUE(display.isLeftPaneCollapsed());
    EXPECT_FALSE(preferences.contains(u"workspace.desktopLeftPaneWidth"_s));
    EXPECT_EQ(width->current(), 0);
    // Segment 2 is wide, stored as "wide".
    QTest::mouseClick(width->segment(2), Qt::LeftButton);
    EXPECT_FALSE(display.isLeftPaneCollapsed());
    EXPECT_EQ(preferences.string(u"workspace.desktopLeftPaneWidth"_s), u"wide"_s);
    // The segment already selected stays selected and changes nothing.
    QTest::mouseClick(width->segment(2), Qt::LeftButton);
    EXPECT_TRUE(width->segment(2)->isChecked());

    layer->close();
    test::drainEvents();
    open(800);
    const auto narrow = layer->drawer().findChildren<DrawerSegmentedTile*>();
    // At 800 wide offersLeftPaneWidth is false, leaving only the notes position tile.
    ASSERT_EQ(narrow.size(), 1);
    EXPECT_EQ(narrow.front()->accessibleName(), u"Task notes position"_s);
}

// Through the accessibility bus a segment is pressed or toggled, never clicked: either chooses.
TEST_F(NavigationDrawerTest, aSegmentChosenThroughAccessibilityTakesEffect)
{
    open();
    DrawerSegmentedTile* width = layer->drawer().findChildren<DrawerSegmentedTile*>().front();
    // Sends a named accessibility action to a segment; the ASSERT inside the lambda returns only
    // from the lambda.
    const auto act = [&](int index, const QString& action) {
        QAccessibleInterface* segment =
            QAccessible::queryAccessibleInterface(width->segment(index));
        ASSERT_TRUE(segment && segment->actionInterface());
        segment->actionInterface()->doAction(action);
    };
    act(0, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(display.isLeftPaneCollapsed());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(width->segment(0))->state().checked);
    act(2, QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(display.isLeftPaneCollapsed());
    EXPECT_EQ(preferences.string(u"workspace.desktopLeftPaneWidth"_s), u"wide"_s);
    // Toggling a segment that is already chosen must not uncheck it.
    act(2, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(width->segment(2)->isChecked()) << "the chosen segment stays chosen";
}

TEST_F(NavigationDrawerTest, appDirectoriesShowLoadingThenCardsAndStartClosedAtEachOpening)
{
    open();
    auto* section = layer->drawer().findChild<ExpandableDrawerSection*>();
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->isExpanded());
    // Expanding starts the listing; until events drain, only the loading placeholder shows.
    section->header().click();
    EXPECT_TRUE(find(u"drawerAppDirectoriesLoading"_s));
    EXPECT_FALSE(find(u"drawerAppDirectoryCard-0"_s));
    // Draining delivers the listing, and the placeholder gives way to one card per directory.
    test::drainEvents();
    EXPECT_FALSE(find(u"drawerAppDirectoriesLoading"_s));
    ASSERT_TRUE(find(u"drawerAppDirectoryCard-0"_s));
    ASSERT_TRUE(find(u"drawerAppDirectoryCard-1"_s));
    const auto* path =
        find(u"drawerAppDirectoryCard-1"_s)->findChild<QLabel*>(u"drawerAppDirectoryPath"_s);
    EXPECT_EQ(path->text(), u"/home/ada/.local/share/Vellora/attachments"_s);
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Show the cards in the screenshot.
    layer->drawer().findChild<QScrollArea*>()->ensureWidgetVisible(
        find(u"drawerAppDirectoryCard-1"_s));
    grab("drawer_directories");

    layer->close();
    test::drainEvents();
    open();
    // A new layer starts with the section collapsed, whatever the previous one showed.
    EXPECT_FALSE(layer->drawer().findChild<ExpandableDrawerSection*>()->isExpanded());
}

TEST_F(NavigationDrawerTest, theLegalSectionOpensEachDocumentAfterClosing)
{
    std::vector<std::pair<LegalDocumentTab, bool>> opened;
    openLegalDocuments = [&](LegalDocumentTab tab) {
        // Records the tab and whether the drawer was still visible when the command ran.
        opened.emplace_back(tab, layer && layer->isVisible());
    };
    const std::pair<const char*, LegalDocumentTab> tiles[] = {
        {"drawerTermsTile", LegalDocumentTab::terms},
        {"drawerPrivacyPolicyTile", LegalDocumentTab::privacy},
        {"drawerOpenSourceNoticesTile", LegalDocumentTab::openSource},
    };
    for (const auto& [key, tab] : tiles) {
        open();
        EXPECT_EQ(keysTopToBottom().last(), u"drawerSectionSeparator-legalSettings"_s);
        // The document tiles stay hidden until the legal header is clicked.
        EXPECT_FALSE(find(QString::fromLatin1(key)));
        auto* header = find<QAbstractButton>(u"drawerSectionSeparator-legalSettings"_s);
        ASSERT_TRUE(header);
        header->click();
        test::drainEvents();
        auto* tile = find<DrawerMenuTile>(QString::fromLatin1(key));
        ASSERT_TRUE(tile) << key;
        tile->click();
        test::drainEvents();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back().first, tab) << key;
        // The drawer closed before the documents opened.
        EXPECT_FALSE(opened.back().second) << key;
    }
    // One opening per tile, three in all.
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(NavigationDrawerTest, theLegalSectionEndsWithTheDeletionRequestWhichClosesFirst)
{
    std::vector<bool> drawerOpenWhenRun;
    requestAccountDeletion = [&] {
        drawerOpenWhenRun.push_back(layer && layer->isVisible());
    };
    openLegalDocuments = [](LegalDocumentTab) {
    };
    open();
    find<QAbstractButton>(u"drawerSectionSeparator-legalSettings"_s)->click();
    test::drainEvents();
    // Once the section is expanded, the deletion request is the last row.
    EXPECT_EQ(keysTopToBottom().last(), u"drawerRequestAccountDeletionTile"_s);
    auto* tile = find<DrawerMenuTile>(u"drawerRequestAccountDeletionTile"_s);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->accessibleName(), u"Request account deletion"_s);
    layer->drawer().findChild<QScrollArea*>()->ensureWidgetVisible(tile);
    grab("drawer_account_deletion");
    tile->click();
    test::drainEvents();
    // The request ran once, with the drawer already closed.
    EXPECT_EQ(drawerOpenWhenRun, std::vector<bool>{false});
}

TEST_F(NavigationDrawerTest, aFailingListingShowsTheErrorCardWithItsText)
{
    listDirectories = []() -> QList<AppDirectoryDescriptor> {
        throw std::runtime_error("permission denied");
    };
    open();
    // Expanding in code starts the listing just as clicking the header does; the card shows the
    // title and the exception's what() text.
    layer->drawer().findChild<ExpandableDrawerSection*>()->setExpanded(true);
    test::drainEvents();
    QWidget* error = find(u"drawerAppDirectoriesError"_s);
    ASSERT_TRUE(error);
    QStringList texts;
    for (const QLabel* label : error->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, QStringList({u"Unable to load app directories"_s, u"permission denied"_s}));
}

TEST_F(NavigationDrawerTest, themeMenuListsTheNineThemesAndAppliesTheChoice)
{
    open();
    auto* tile = find<QAbstractButton>(DrawerThemeSelectorTile::key);
    // A click on the row focuses the current theme, unlike a waiting request, which focuses the
    // first item.
    QTest::mouseClick(tile, Qt::LeftButton);
    test::drainEvents();
    QWidget* menu = find(DrawerThemeSelectorTile::menuKey);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->width(), DrawerThemeSelectorTile::menuWidth);
    grab("theme_menu");
    // A click on the row focuses the current theme.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"drawerThemeMenuItem-neon"_s);
    QWidget* aurora = find(u"drawerThemeMenuItem-aurora"_s);
    ASSERT_TRUE(aurora);
    EXPECT_EQ(aurora->height(), DrawerThemeSelectorTile::menuItemHeight);
    QTest::mouseClick(aurora, Qt::LeftButton);
    test::drainEvents();
    // Clicking aurora applies it, and the row's subtitle follows.
    EXPECT_EQ(themes.selectedThemeId(), AppThemeId::aurora);
    EXPECT_EQ(find<DrawerMenuTile>(DrawerThemeSelectorTile::key)->subtitle(),
              u"Aurora is active"_s);
}

TEST_F(NavigationDrawerTest, aWaitingShortcutOpensTheMenuOnceWithTheFirstThemeFocused)
{
    // Requested before open: attaching the row serves the request once, focuses vibing (the first
    // item) and clears the pending flag.
    themeSelector.openMenu();
    open();
    test::drainEvents();
    ASSERT_TRUE(find(DrawerThemeSelectorTile::menuKey));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"drawerThemeMenuItem-vibing"_s);
    EXPECT_FALSE(themeSelector.hasPendingOpen());
}

TEST_F(NavigationDrawerTest, escapeInTheBackgroundMenuKeepsTheDrawerAndThePicture)
{
    open();
    // The row is already attached, so the menu opens as soon as events drain, with the "none" item
    // focused.
    backgroundSelector.openMenu();
    test::drainEvents();
    ASSERT_TRUE(find(u"drawerBackgroundImageMenu"_s));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"drawerBackgroundImageMenuItem-none"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_FALSE(find(u"drawerBackgroundImageMenu"_s));
    EXPECT_TRUE(layer);
    // Escape dismisses only the menu; the drawer and the Coral Flow background stay.
    EXPECT_EQ(backgrounds.selectedImageId(), AppBackgroundImageId::coralFlow);
}

} // namespace
} // namespace vellora
