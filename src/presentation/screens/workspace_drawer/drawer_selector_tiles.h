#pragma once

#include "presentation/screens/workspace_drawer/drawer_menu_selector_controller.h"
#include "presentation/screens/workspace_drawer/drawer_rows.h"

namespace vellora {

class AppBackgroundImageSelection;
class AppThemeSelection;
class Clock;

// The drawer's "Theme" row: the active theme's name and swatch; a tap, or the controller,
// opens the menu of the nine themes anchored to the row.
class DrawerThemeSelectorTile final : public DrawerMenuTile, public DrawerMenuRow
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("drawerThemeMenuButton");
    static inline const QString menuKey = QStringLiteral("drawerThemeMenu");
    static constexpr int menuWidth = 236;
    static constexpr int menuItemHeight = 40;

    DrawerThemeSelectorTile(DrawerMenuSelectorController& selector, AppThemeSelection& themes,
                            const AppThemeData& theme, QWidget* parent = nullptr);
    ~DrawerThemeSelectorTile() override;

    void showMenu(bool focusFirstOption) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    DrawerMenuSelectorController& m_selector;
    AppThemeSelection& m_themes;
    QWidget* m_chip = nullptr;
};

// The drawer's "Background image" row: the chosen picture (or none) and the background menu.
class DrawerBackgroundImageSelectorTile final : public DrawerMenuTile, public DrawerMenuRow
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("drawerBackgroundImageMenuButton");

    DrawerBackgroundImageSelectorTile(DrawerMenuSelectorController& selector,
                                      AppBackgroundImageSelection& backgrounds, Clock& clock,
                                      const AppThemeData& theme, QWidget* parent = nullptr);
    ~DrawerBackgroundImageSelectorTile() override;

    void showMenu(bool focusFirstOption) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    DrawerMenuSelectorController& m_selector;
    AppBackgroundImageSelection& m_backgrounds;
    Clock& m_clock;
    QWidget* m_chip = nullptr;
};

} // namespace vellora
