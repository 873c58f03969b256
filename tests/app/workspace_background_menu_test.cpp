// The workspace's drawer in the running shell: Control+Shift+9 opens it with the background
// menu at its row, whose choice is shown and kept; its switches reach the sidebar; a theme chosen
// in it recolours the drawer and the screen behind it at once.

#include "app/app_scope.h"
#include "app/background/app_background_image_controller.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/app_theme_cross_fade.h"
#include "app/vellora_app_shell.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"
#include "application/services/conversation_editor_service.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/screens/workspace_drawer/workspace_navigation_drawer.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class WorkspaceBackgroundMenuTest : public testing::Test
{
protected:
    WorkspaceBackgroundMenuTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {
        // The storage source points at a "library" folder inside this test's temp directory, so
        // every test starts from a library of its own.
        const AppStorageRootSource source{temp.filePath(u"library"_s), QString()};
        shell = std::make_unique<VelloraAppShell>(
            app,
            [source](WorkerThread& thread) {
                // The loader lambda holds its own copy of the source, so the source outlives this
                // constructor's scope whenever the shell runs the loader on its worker thread.
                return startLoadingConfiguredAppStorageLayout(thread, source);
            },
            SyncEndpointsConfiguration(SyncBuildSettings{}));
        // Loading is asynchronous, so the constructor waits up to 60 seconds for the workspace
        // page. EXPECT only records a failure, so the constructor carries on either way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell->currentPage() == AppShellPage::workspace; },
                                    60'000));
        // A fixed 1100 by 760 window gives the later geometry checks a known frame, such as the
        // menu lying in the right half and the sample points for lightness.
        shell->resize(1100, 760);
        shell->show();
        shell->activateWindow();
        // Every shortcut is sent to the window handle, so the window must be active before any
        // test presses a key.
        EXPECT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    }
    ~WorkspaceBackgroundMenuTest() override
    {
        // The shell put its look on the application.
        shell.reset();
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // Returns null whenever the menu is closed, and the tests use that null to tell closed from
    // open.
    QWidget* menu() const { return shell->findChild<QWidget*>(u"drawerBackgroundImageMenu"_s); }
    QAbstractButton* item(const QString& storageKey) const
    {
        // Item names are the prefix plus the storage key, so "coral-flow" gives
        // "drawerBackgroundImageMenuItem-coral-flow".
        return shell->findChild<QAbstractButton*>(u"drawerBackgroundImageMenuItem-"_s + storageKey);
    }
    // Takes the first sidebar found. The pin test separately checks that exactly one remains after
    // the sidebar is rebuilt.
    WorkspaceSidebar* sidebar() const { return shell->findChild<WorkspaceSidebar*>(); }
    // Control+U opens the drawer, whose switch turns "Pin top header section".
    void flipPinSwitch() const
    {
        QTest::keyClick(shell->windowHandle(), Qt::Key_U, Qt::ControlModifier);
        test::drainEvents();
        auto* pin = shell->findChild<QWidget*>(u"drawerSwitch-workspace.pinSidebarHeader"_s);
        // A fatal assertion here only leaves this helper, so the calling test goes on and its own
        // checks then report the failure.
        ASSERT_NE(pin, nullptr);
        // The click lands 20 pixels in from the switch's left edge, at half its height.
        QTest::mouseClick(pin, Qt::LeftButton, {}, QPoint(20, pin->height() / 2));
        test::drainEvents();
    }
    void pressShortcut() const
    {
        // Control+Shift+9 as a keyboard sends it: Shift turns the 9 into "(".
        QTest::keyClick(shell->windowHandle(), Qt::Key_ParenLeft,
                        Qt::ControlModifier | Qt::ShiftModifier);
        test::drainEvents();
    }

    // How light the window shows a widget's point, 0 (black) to 1 (white).
    double shownLightness(const QWidget& widget, QPoint point) const
    {
        const QImage shown = shell->grab().toImage();
        return QColor(shown.pixel(widget.mapTo(shell.get(), point))).lightnessF();
    }

    test::TempDir temp;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    // Members are built in declaration order, so temp, preferences and secureValues exist before
    // app takes references to them.
    AppScope app;
    std::unique_ptr<VelloraAppShell> shell;
};

TEST_F(WorkspaceBackgroundMenuTest, TheShortcutOpensTheMenuAndItsChoiceBecomesTheWallpaper)
{
    AppBackgroundImageController& background = app.backgroundImageController();
    // Starting from coral flow makes the later click on blue waves a real change of selection.
    ASSERT_EQ(background.selectedImageId(), AppBackgroundImageId::coralFlow);

    pressShortcut();
    ASSERT_NE(menu(), nullptr);
    // Beside the drawer's background row, inside the window.
    ASSERT_NE(shell->findChild<QWidget*>(u"drawerBackgroundImageMenuButton"_s), nullptr);
    // The menu's rectangle in shell coordinates. A left edge past half the width and a right edge
    // within the width places the menu beside the drawer row and inside the window.
    const QRect placed(menu()->mapTo(shell.get(), QPoint(0, 0)), menu()->size());
    EXPECT_GT(placed.left(), shell->width() / 2);
    EXPECT_LE(placed.right(), shell->width());
    EXPECT_TRUE(item(u"coral-flow"_s)->isChecked());
    QTest::mouseClick(item(u"blue-waves"_s), Qt::LeftButton);
    test::drainEvents();
    // A click on an item both closes the menu, so the lookup returns null, and stores the choice
    // in the controller.
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(background.selectedImageId(), AppBackgroundImageId::blueWaves);

    // Dismissed, it changes nothing and the drawer stays; "None" takes the picture away.
    pressShortcut();
    EXPECT_TRUE(item(u"blue-waves"_s)->isChecked());
    // Escape goes to the widget that has focus, which is expected to be the open menu. The checks
    // below show that dismissing keeps blue waves selected and the drawer open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(background.selectedImageId(), AppBackgroundImageId::blueWaves);
    EXPECT_NE(shell->findChild<QWidget*>(u"workspaceNavigationDrawer"_s), nullptr);

    pressShortcut();
    QTest::mouseClick(shell->findChild<QAbstractButton*>(u"drawerBackgroundImageMenuItem-none"_s),
                      Qt::LeftButton);
    test::drainEvents();
    // The "none" item maps to no selected image, which is std::nullopt.
    EXPECT_EQ(background.selectedImageId(), std::nullopt);
}

TEST_F(WorkspaceBackgroundMenuTest, ThePinSwitchMovesTheHeaderAndTheGroupsStay)
{
    ASSERT_TRUE(sidebar()->inputs().pinSidebarHeader);
    QTest::mouseClick(shell->findChild<QAbstractButton*>(WorkspaceSidebar::statusGroupingKey),
                      Qt::LeftButton);
    // The grouping is flipped by a click before it is recorded, so the comparison after the pin
    // switch checks a value the user changed, not the default.
    const bool grouped = sidebar()->statusGroupingToggle().value();

    flipPinSwitch();

    EXPECT_FALSE(sidebar()->inputs().pinSidebarHeader);
    // Exactly one sidebar means the pinned sidebar was replaced, not left beside the unpinned one.
    EXPECT_EQ(shell->findChildren<WorkspaceSidebar*>().size(), 1);
    EXPECT_NE(sidebar()->findChild<QWidget*>(WorkspaceSidebar::unpinnedScrollViewKey), nullptr);
    EXPECT_EQ(sidebar()->statusGroupingToggle().value(), grouped) << "the controller kept it";
    EXPECT_EQ(preferences.boolean(u"workspace.pinSidebarHeader"_s), false);
}

// Forty tasks make the list long enough to scroll past 600, and clearing the project filter puts
// every one of them in the list.
TEST_F(WorkspaceBackgroundMenuTest, ThePinSwitchKeepsTheTaskListWhereItWas)
{
    ConversationEditorService& editor = shell->workspaceScope()->editor();
    editor.setProjectFilter(std::nullopt);
    for (int task = 0; task < 40; ++task)
        editor.createConversation();
    ConversationTile* tile = nullptr;
    // The assignment inside the lambda makes the wait end as soon as a tile exists, and it keeps
    // that tile for the next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile = sidebar()->findChild<ConversationTile*>(); }));
    // The list view is the tile's grandparent. qobject_cast gives null if that widget is not an
    // ExactExtentListView.
    auto* list = qobject_cast<ExactExtentListView*>(tile->parentWidget()->parentWidget());
    ASSERT_NE(list, nullptr);
    // The test waits until the maximum offset exceeds 600, so the jump to 500 is in range and is
    // not clamped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->maxScrollOffset() > 600; }));
    list->jumpTo(500);
    test::drainEvents();
    SidebarController& controller = shell->workspaceScreen()->sidebarController();
    const qreal before = controller.captureViewState().conversationListOffset;
    // An offset above 400 confirms that the jump took effect before the sidebar is rebuilt.
    ASSERT_GT(before, 400);

    flipPinSwitch();
    ASSERT_FALSE(sidebar()->inputs().pinSidebarHeader);
    // Within half a pixel: the rebuilt sidebar takes over the offset that the controller captured
    // from the old one.
    EXPECT_NEAR(controller.captureViewState().conversationListOffset, before, 0.5)
        << "the new sidebar shows the list where the old one left it";
}

TEST_F(WorkspaceBackgroundMenuTest, AThemeChosenInTheDrawerRecoloursTheDrawerAndTheScreenAtOnce)
{
    // Flat colours, without a picture through the panels.
    app.backgroundImageController().selectImage(std::nullopt);
    auto* fade = shell->findChild<AppThemeCrossFade*>();
    // The screenshot must not be taken while the cross-fade still covers the window, or the
    // sampled colours would be mid-transition.
    ASSERT_TRUE(QTest::qWaitFor([fade] { return !fade->isCovering(); }));
    ASSERT_EQ(app.themeController().selectedThemeId(), AppThemeId::neon);
    // Control+Shift+0 as a keyboard sends it: Shift turns the 0 into ")".
    QTest::keyClick(shell->windowHandle(), Qt::Key_ParenRight,
                    Qt::ControlModifier | Qt::ShiftModifier);
    test::drainEvents();
    const auto backupTile = [this] {
        return shell->findChild<QWidget*>(u"drawerBackupDataTile"_s);
    };
    ASSERT_NE(backupTile(), nullptr);
    // The sample point is 40 pixels from the tile's right edge and 5 pixels down. The same point
    // is read before and after the theme change.
    const QPoint onTheTile(backupTile()->width() - 40, 5);
    ASSERT_LT(shownLightness(*backupTile(), onTheTile), 0.4) << "Neon is dark";

    auto* lumen = shell->findChild<QWidget*>(u"drawerThemeMenuItem-lumen"_s);
    ASSERT_NE(lumen, nullptr);
    QTest::mouseClick(lumen, Qt::LeftButton);
    test::drainEvents();
    ASSERT_EQ(app.themeController().selectedThemeId(), AppThemeId::lumen);
    // The theme change starts a new cross-fade, so the test waits again before grabbing the
    // window.
    ASSERT_TRUE(QTest::qWaitFor([fade] { return !fade->isCovering(); }));

    auto* drawer = shell->findChild<WorkspaceNavigationDrawer*>();
    ASSERT_NE(drawer, nullptr) << "the drawer stays open";
    EXPECT_EQ(drawer->theme(), shell->currentTheme());
    ASSERT_NE(backupTile(), nullptr);
    EXPECT_GT(shownLightness(*backupTile(), onTheTile), 0.7) << "the rows are light";
    const QLabel* title = nullptr;
    // Finds the tile's title label by its text. If several labels match, the last one found is
    // kept.
    for (const QLabel* label : backupTile()->findChildren<QLabel*>())
        if (label->text() == u"Backup data"_s)
            title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText),
              drawerColor(shell->currentTheme().colorScheme.onSurface));
    // Behind the drawer, under its faint shade, with it still open.
    const QWidget* behind = sidebar();
    // The sidebar is sampled at its horizontal middle and a third of its height, and the pane at a
    // quarter of each dimension. Both must read light even with the drawer open over them.
    EXPECT_GT(shownLightness(*behind, QPoint(behind->width() / 2, behind->height() / 3)), 0.6);
    const QWidget* pane = shell->findChild<WorkspacePane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(shownLightness(*pane, QPoint(pane->width() / 4, pane->height() / 4)), 0.6);

    // The new rows work: the theme menu opens again from its row.
    QTest::keyClick(shell->windowHandle(), Qt::Key_ParenRight,
                    Qt::ControlModifier | Qt::ShiftModifier);
    test::drainEvents();
    // The neon item can only be found if the theme menu opened again from the rebuilt drawer row.
    EXPECT_NE(shell->findChild<QWidget*>(u"drawerThemeMenuItem-neon"_s), nullptr);
}

} // namespace
} // namespace vellora
