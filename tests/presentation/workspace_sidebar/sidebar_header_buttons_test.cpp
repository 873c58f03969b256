/*
 * Checks the sidebar header controls: the turning sync button, the quick-action toggles and plain
 * quick-action buttons, and a picture of the whole header. Sync runs are simulated with GatedSync,
 * whose promise stays open until the test finishes it, and time moves only through a ManualClock,
 * so rotation and glow are read at exact moments. Toggle buttons come from one table shared by the
 * press, layout and picture tests. The picture helper applies a theme to the whole application and
 * resets the style sheet and palette afterwards.
 */
#include "application/services/sync_activity_controller.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/sync_now_icon_button.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/theme/app_theme_token_access.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace vellora {
namespace {

// A sync operation that ends when the test says so.
struct GatedSync
{
    // The promise is started at once, so the future handed out stays running until finish is
    // called.
    GatedSync() { promise.start(); }
    QFuture<void> track(SyncActivityController& activity)
    {
        // The controller gets a callable returning the still-running future, so the tracked sync
        // lasts until finish.
        return activity.track([this] { return promise.future(); });
    }
    void finish()
    {
        promise.finish();
        // Draining events lets the controller and the button react to the finished future before
        // the test looks.
        test::drainEvents();
    }
    QPromise<void> promise;
};

class SyncNowIconButtonTest : public ::testing::Test
{
public:
    SyncNowIconButtonTest()
        : m_button(m_clock, m_activity)
    {
        m_button.setTheme(AppThemeCatalog::of(AppThemeId::vibing).theme);
        m_button.show();
    }

    // Members are built in declaration order, so the clock and the activity controller exist
    // before the button that is given them, and outlive it.
    test::ManualClock m_clock;
    SyncActivityController m_activity;
    SyncNowIconButton m_button;
};

TEST_F(SyncNowIconButtonTest, RestsUntilASyncRuns)
{
    EXPECT_EQ(m_button.objectName(), "workspaceSidebarSyncNowButton");
    EXPECT_EQ(m_button.toolTip(), "Sync now");
    EXPECT_EQ(m_button.accessibleName(), "Sync now");
    EXPECT_FALSE(m_button.isTurning());
    EXPECT_EQ(m_button.glowOpacity(), 0);
    // At rest the button has no timer running on the clock.
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(SyncNowIconButtonTest, OverlappingSyncsKeepItTurningUntilBothEnd)
{
    GatedSync first;
    GatedSync second;
    first.track(m_activity);
    EXPECT_EQ(m_button.toolTip(), "Sync in progress");
    EXPECT_TRUE(m_button.isTurning());
    // A quarter of the turn period gives about 90 degrees.
    m_clock.advance(SyncNowIconButton::turnMs / 4);
    EXPECT_NEAR(m_button.rotationDegrees(), 90, 1);

    second.track(m_activity);
    m_clock.advance(SyncNowIconButton::turnMs / 4);
    // Ending one of two overlapping syncs keeps the button turning.
    first.finish();
    EXPECT_TRUE(m_button.isTurning());
    EXPECT_EQ(m_button.toolTip(), "Sync in progress");
    // One full turn every 950 ms, on from where it was.
    m_clock.advance(SyncNowIconButton::turnMs);
    // Two quarters had already made 180 degrees, so one more whole period lands on 180 again, and
    // the glow has finished fading in.
    EXPECT_NEAR(m_button.rotationDegrees(), 180, 1);
    EXPECT_EQ(m_button.glowOpacity(), 1);

    second.finish();
    EXPECT_FALSE(m_button.isTurning());
    // When the last sync ends the angle goes back to 0 at once.
    EXPECT_EQ(m_button.rotationDegrees(), 0);
    EXPECT_EQ(m_button.toolTip(), "Sync now");
}

TEST_F(SyncNowIconButtonTest, TheGlowFadesInAndOutOver160Ms)
{
    GatedSync sync;
    sync.track(m_activity);
    // The glow starts from 0 when a sync begins and rises over glowFadeMs.
    EXPECT_EQ(m_button.glowOpacity(), 0);
    m_clock.advance(SyncNowIconButton::glowFadeMs / 2);
    const qreal midway = m_button.glowOpacity();
    // Eased out: past half-way at half the time.
    EXPECT_GT(midway, 0.5);
    EXPECT_LT(midway, 1);
    // A further full fade period is more than enough to reach 1.
    m_clock.advance(SyncNowIconButton::glowFadeMs);
    EXPECT_EQ(m_button.glowOpacity(), 1);

    sync.finish();
    EXPECT_EQ(m_button.glowOpacity(), 1); // fades from what was shown
    m_clock.advance(SyncNowIconButton::glowFadeMs);
    EXPECT_EQ(m_button.glowOpacity(), 0);
    // Once faded out, no timer is left running.
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(SyncNowIconButtonTest, APressAsksForASyncWhateverRuns)
{
    int presses = 0;
    QObject::connect(&m_button, &QAbstractButton::clicked, &m_button, [&] { ++presses; });
    QTest::mouseClick(&m_button, Qt::LeftButton);
    GatedSync sync;
    sync.track(m_activity);
    // The button stays enabled while a sync runs, and each click is reported.
    EXPECT_TRUE(m_button.isEnabled());
    QTest::mouseClick(&m_button, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    // The sync is finished before the test returns.
    sync.finish();
}

TEST(SyncNowIconButtonStartTest, ShowsASyncThatRunsBeforeItIsBuilt)
{
    test::ManualClock clock;
    SyncActivityController activity;
    GatedSync sync;
    sync.track(activity);
    // Built after tracking began, the button starts turning with the glow already at full, with no
    // fade-in.
    SyncNowIconButton button(clock, activity);
    EXPECT_TRUE(button.isTurning());
    EXPECT_EQ(button.toolTip(), "Sync in progress");
    EXPECT_EQ(button.glowOpacity(), 1);
    sync.finish();
    EXPECT_FALSE(button.isTurning());
}

struct ToggleCase
{
    const char* key;
    const char* icon;
    const char* onToolTip;
    const char* offToolTip;
};

// Each row gives an object name, an icon name and the tool tips for on and off.
const ToggleCase sidebarToggles[] = {
    {"workspaceQuickActionStatusGrouping", "category", "Group tasks by status (On)",
     "Group tasks by status (Off)"},
    {"workspaceQuickActionPriorityGrouping", "segment", "Group tasks by priority (On)",
     "Group tasks by priority (Off)"},
    {"workspaceQuickActionPriorityNumbers", "stacked_bar_chart", "Show priority numbers (On)",
     "Show priority numbers (Off)"},
};

// The caller owns the button; layout code releases it into a layout, whose widget then becomes its
// parent.
std::unique_ptr<QuickActionToggleButton> toggleOf(const ToggleCase& c)
{
    return std::make_unique<QuickActionToggleButton>(
        QString::fromLatin1(c.key), QString::fromLatin1(c.icon), QString::fromLatin1(c.onToolTip),
        QString::fromLatin1(c.offToolTip));
}

// For each toggle and each starting value, a click only requests the opposite value through
// valueChangeRequested; tool tip, accessible name and active state follow setValue alone.
TEST(QuickActionToggleButtonTest, PressesAskForTheOppositeAndWaitForTheNewValue)
{
    for (const ToggleCase& c : sidebarToggles) {
        for (const bool value : {true, false}) {
            SCOPED_TRACE(std::string(c.key) + (value ? " on" : " off"));
            auto toggle = toggleOf(c);
            toggle->resize(60, QuickActionButton::buttonHeight);
            toggle->show();
            toggle->setValue(value);
            const QString shown = QString::fromLatin1(value ? c.onToolTip : c.offToolTip);
            EXPECT_EQ(toggle->toolTip(), shown);
            EXPECT_EQ(toggle->accessibleName(), shown);
            EXPECT_EQ(toggle->isActive(), value);

            std::vector<bool> requested;
            QObject::connect(toggle.get(), &QuickActionToggleButton::valueChangeRequested,
                             toggle.get(), [&](bool next) { requested.push_back(next); });
            QTest::mouseClick(toggle.get(), Qt::LeftButton);
            EXPECT_EQ(requested, std::vector<bool>{!value});
            // Nothing changes until the new value comes back.
            EXPECT_EQ(toggle->toolTip(), shown);
            EXPECT_EQ(toggle->isActive(), value);
            toggle->setValue(!value);
            EXPECT_EQ(toggle->toolTip(), QString::fromLatin1(value ? c.offToolTip : c.onToolTip));
        }
    }
}

TEST(QuickActionButtonTest, ColoursFollowTheActiveState)
{
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::vibing).theme;
    const QColor accent(0x11, 0x22, 0x33);
    const QColor wash(0xdd, 0xee, 0xff);
    struct Case
    {
        const char* name;
        bool active;
        std::optional<QColor> foreground;
        std::optional<QColor> background;
        QuickActionButtonColors expected;
    };
    // Expected colours are {background, foreground}. A resting button ignores the given colours
    // and uses the theme's base surface and variant text colour; an active one uses the given
    // pair, or the strong selection surface and the primary colour when none is given.
    const Case cases[] = {
        {"resting",
         false,
         accent,
         wash,
         {QColor::fromRgba(appBaseSurfaceColor(theme)),
          QColor::fromRgba(appOnSurfaceVariantColor(theme))}},
        {"active, theme colours",
         true,
         std::nullopt,
         std::nullopt,
         {QColor::fromRgba(appStrongSelectionSurface(theme)),
          QColor::fromRgba(theme.colorScheme.primary)}},
        {"active, given colours", true, accent, wash, {wash, accent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickActionButton button(QStringLiteral("workspaceQuickActionKanban"),
                                 QStringLiteral("view_kanban"), QStringLiteral("Kanban board"));
        button.setTheme(theme);
        button.setActiveColors(c.foreground, c.background);
        button.setActive(c.active);
        EXPECT_EQ(button.shownColors(), c.expected);
        // What is painted: the background fills the middle of the left edge.
        button.resize(60, QuickActionButton::buttonHeight);
        const QImage image = button.grab().toImage();
        // Pixel 2 on the middle row lies inside the painted background, so it must match the
        // expected background colour.
        EXPECT_EQ(image.pixelColor(2, QuickActionButton::buttonHeight / 2).rgb(),
                  c.expected.background.rgb());
    }
}

TEST(QuickActionButtonTest, FillsTheWidthGivenAt36Px)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    std::vector<QuickActionButton*> buttons;
    for (const ToggleCase& c : sidebarToggles) {
        buttons.push_back(toggleOf(c).release());
        layout->addWidget(buttons.back(), 1);
    }
    // Three buttons at stretch 1 with two 8-pixel gaps: 3 × 60 + 2 × 8 = 196 wide, so each gets
    // about 60 while the height stays 36.
    row.resize(3 * 60 + 2 * 8, 60);
    row.show();
    // Events are drained so the shown row has been laid out before sizes are read.
    test::drainEvents();
    for (QuickActionButton* button : buttons) {
        EXPECT_EQ(button->height(), 36);
        EXPECT_NEAR(button->width(), 60, 1);
    }
}

// The header controls as the sidebar lays them out, for a look in both brightnesses: syncing,
// with the menu closed and open, side by side.
QImage headerShot(AppThemeId themeId, const QString& path)
{
    const AppThemeData& theme = AppThemeCatalog::of(themeId).theme;
    test::ManualClock clock;
    SyncActivityController activity;
    // As the program does: the theme on the whole application.
    applyAppTheme(*qApp, theme);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(320, 420);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(12, 10, 12, 10);
    // Widgets added to the layouts become children of the window, which deletes them; the clock
    // and the activity controller are declared earlier and so outlive it.
    auto* sync = new SyncNowIconButton(clock, activity);
    sync->setTheme(theme);
    column->addWidget(sync, 0, Qt::AlignRight);
    auto* picker = new SidebarProjectPicker;
    picker->setTheme(theme);
    picker->setProjects({[] {
                             Project p;
                             p.id = QStringLiteral("alpha");
                             p.name = QStringLiteral("Alpha & Omega");
                             return p;
                         }(),
                         [] {
                             Project p;
                             p.id = QStringLiteral("beta");
                             p.name = QStringLiteral("Beta with a rather long name that is cut");
                             return p;
                         }()});
    // Only alpha has counts.
    picker->setConversationCounts({{QStringLiteral("alpha"), {12, 3}}});
    picker->setSelectedMenuValue(QStringLiteral("alpha"));
    column->addWidget(picker);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const ToggleCase& c : sidebarToggles) {
        auto* toggle = toggleOf(c).release();
        toggle->setTheme(theme);
        // Compares pointers with the first table entry's key, so only the status grouping toggle
        // is shown on.
        toggle->setValue(c.key == sidebarToggles[0].key);
        row->addWidget(toggle, 1);
    }
    auto* kanban =
        new QuickActionButton(QStringLiteral("workspaceQuickActionKanban"),
                              QStringLiteral("view_kanban"), QStringLiteral("Kanban board"));
    kanban->setTheme(theme);
    row->addWidget(kanban, 1);
    column->addLayout(row);
    column->addStretch();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    GatedSync running;
    running.track(activity);
    // 400 ms is well past the glow fade, so both shots show the button turned part way with the
    // full glow.
    clock.advance(400);
    test::drainEvents();
    const QImage closed = window.grab().toImage();
    picker->showMenu();
    test::drainEvents();
    const QImage open = window.grab().toImage();
    running.finish();
    // Resets the application-wide style so later tests start from the default look.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());

    // The closed and open shots are placed side by side at the closed shot's height.
    QImage image(closed.width() + open.width(), closed.height(), closed.format());
    QPainter painter(&image);
    painter.drawImage(0, 0, closed);
    painter.drawImage(closed.width(), 0, open);
    painter.end();
    // Saved only when a path is given.
    if (!path.isEmpty())
        image.save(path);
    return image;
}

TEST(SidebarHeaderLookTest, PickerMenuAndQuickActionsInLightAndDarkThemes)
{
    // VELLORA_SCREENSHOT_DIR keeps the pictures for a person to look at.
    const QString folder = qEnvironmentVariable("VELLORA_SCREENSHOT_DIR");
    // One light and one dark theme; the test checks only that a picture was produced.
    for (const AppThemeId id : {AppThemeId::vibing, AppThemeId::neon}) {
        const QString name = toStorageName(id);
        SCOPED_TRACE(name.toStdString());
        const QImage image =
            headerShot(id, folder.isEmpty() ? QString() : folder + u'/' + name + u".png");
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace
} // namespace vellora
