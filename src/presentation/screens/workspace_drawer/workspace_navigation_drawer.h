#pragma once

#include "presentation/widgets/dismissible_window_layer.h"

#include "presentation/screens/legal_documents/legal_documents_screen.h"
#include "presentation/screens/workspace_drawer/app_directories_drawer_content.h"
#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vellora {

class AppBackgroundImageSelection;
class AppThemeSelection;
class Clock;
class DrawerMenuSelectorController;
class DrawerSegmentedTile;
class DrawerSwitchTile;
class WorkspaceDisplaySettings;

// What the drawer shows and the screen's commands behind its entries. An entry whose command
// is missing is not shown.
struct WorkspaceNavigationDrawerInputs
{
    DrawerMenuSelectorController& themeSelector;
    DrawerMenuSelectorController& backgroundSelector;
    AppThemeSelection& themes;
    AppBackgroundImageSelection& backgrounds;
    WorkspaceDisplaySettings& display;
    Clock& clock;
    AppDirectoriesDrawerContent::Lister listDirectories;
    // The wide layout offers the left pane's width.
    std::function<bool()> offersLeftPaneWidth{};
    // Run with the drawer open.
    std::function<void()> renameProject{};
    std::function<void()> deleteProject{};
    // Run after the drawer closed.
    std::function<void()> openSyncAccount{};
    std::function<void()> backupData{};
    std::function<void()> importBackup{};
    std::function<void()> syncNow{};
    // The trailing badge of "Sync now"; none shows no badge.
    std::function<QWidget*()> makeSyncNowBadge{};
    std::function<void()> checkForUpdates{};
    // "Sync alerts" shows while this says so; asked again by `updateSyncAlerts()`.
    std::function<bool()> hasSyncAlerts{};
    std::function<void()> openSyncAlerts{};
    std::function<void()> openStatusColors{};
    std::function<void(LegalDocumentTab)> openLegalDocuments{};
    // Shown last in the legal section.
    std::function<void()> requestAccountDeletion{};
};

// The end drawer's content: the shortcut hint, the project, account and UI settings and the
// app directories, on a scrolling column over the theme's drawer gradient. It follows the display
// settings and the theme while it lives; the screen makes a new one at every opening.
class WorkspaceNavigationDrawer final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 360;

    WorkspaceNavigationDrawer(WorkspaceNavigationDrawerInputs inputs, const AppThemeData& theme,
                              QWidget* parent = nullptr);

    // Shows or hides "Sync alerts" as `hasSyncAlerts` now says.
    void updateSyncAlerts();
    // The rows are made again in `theme`, at the same place, with the same sections open and the
    // same row focused.
    void setTheme(const AppThemeData& theme);
    const AppThemeData& theme() const { return m_theme; }

signals:
    // An entry that closes the drawer before its command runs.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    void build(QVBoxLayout& column);
    void addSection(QVBoxLayout& column, const QString& title, const QString& key);
    QWidget* buildLegalEntries(QWidget& parent);
    void refresh();

    WorkspaceNavigationDrawerInputs m_inputs;
    AppThemeData m_theme;
    std::vector<std::pair<int, DrawerSwitchTile*>> m_switches;
    DrawerSegmentedTile* m_leftPane = nullptr;
    DrawerSegmentedTile* m_notes = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_syncAlerts = nullptr;
};

// The layer that carries the drawer over the screen: the drawer slides in at the right edge (at
// most 360 px, 85 % of a narrow window); a press beside it or Escape closes it. It deletes
// itself once closed.
class NavigationDrawerLayer final : public DismissibleWindowLayer
{
    Q_OBJECT

public:
    NavigationDrawerLayer(WorkspaceNavigationDrawerInputs inputs, const AppThemeData& theme,
                          QWidget& screen);

    WorkspaceNavigationDrawer& drawer() const { return *m_drawer; }

protected:
    void placeContent() override;
    void paintEvent(QPaintEvent* event) override;

private:
    WorkspaceNavigationDrawer* m_drawer = nullptr;
};

} // namespace vellora
