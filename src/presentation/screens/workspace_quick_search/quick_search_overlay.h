#pragma once

#include "presentation/screens/workspace_quick_search/quick_search_overlay_palette.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;

namespace vellora {

class Clock;
class DesktopSidebarControlShell;
class QuickSearchChip;
class QuickSearchFieldFill;
class SearchFieldIconSlot;
class SearchModeButtons;
class SearchToolbarButton;
class SurfaceShadow;
class WorkspaceQuickSearchService;

// The floating find bar of the workspace. It has no state of its own: it shows the find
// service (hidden while the service is), edits its query and runs its navigation and modes.
// Shown, it sits 12 px from the top and the right edge of its parent, at most as wide as the
// parent less 24 px, and follows the parent's size. Two rows: the "Quick search active" badge,
// the "Esc to close" chip and the match counter; then the field with its mode buttons and the
// previous, next and close buttons. In the field Escape closes and Enter moves to the next
// match (Shift+Enter to the previous one).
class QuickSearchOverlay final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int edgeGap = 12;
    static constexpr int panelPadding = 12;
    static constexpr int rowGap = 10;
    static constexpr int itemGap = 8;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal borderWidth = 1.35;
    static constexpr int minFieldWidth = 180;
    static constexpr int maxFieldWidth = 360;
    static constexpr int counterTextMaxWidth = 190;

    static inline const QString previousToolTip = QStringLiteral("Previous quick search match");
    static inline const QString nextToolTip = QStringLiteral("Next quick search match");
    static inline const QString closeToolTip = QStringLiteral("Close quick search");

    // `closeAction` runs on Escape in the field and on the close button (the screen passes the
    // service's close, plus whatever it does around it). `parent` is the area the bar floats
    // over.
    QuickSearchOverlay(WorkspaceQuickSearchService& service, Clock& clock,
                       std::function<void()> closeAction, const AppThemeData& theme,
                       QWidget* parent);
    ~QuickSearchOverlay() override;

    void setTheme(const AppThemeData& theme);
    const QuickSearchOverlayPalette& palette() const { return m_palette; }

    // Focuses the field and selects the whole query, so that typing replaces it.
    void focusField();
    bool fieldHasFocus() const;

    // The text the counter shows.
    static QString counterText(const WorkspaceQuickSearchService& service);

    // The parts, for the screen's tests.
    QLineEdit* field() const { return m_field; }
    SearchModeButtons& modeButtons() const { return *m_modeButtons; }
    QuickSearchChip& counter() const { return *m_counter; }
    SearchToolbarButton& previousButton() const { return *m_previousButton; }
    SearchToolbarButton& nextButton() const { return *m_nextButton; }
    SearchToolbarButton& closeButton() const { return *m_closeButton; }
    DesktopSidebarControlShell& fieldShell() const { return *m_shell; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildFirstRow();
    QWidget* buildSecondRow(Clock& clock);
    SearchToolbarButton* addNavigationButton(const QString& icon, const QString& toolTip,
                                             QWidget* row);
    void refresh();
    void refreshCounter();
    void place();
    void onFocusChanged();
    bool handleFieldKey(const QKeyEvent& key);

    WorkspaceQuickSearchService& m_service;
    std::function<void()> m_closeAction;
    AppThemeData m_theme;
    QuickSearchOverlayPalette m_palette;

    QuickSearchChip* m_badge = nullptr;
    QuickSearchChip* m_escapeChip = nullptr;
    QuickSearchChip* m_counter = nullptr;
    DesktopSidebarControlShell* m_shell = nullptr;
    QuickSearchFieldFill* m_fieldFill = nullptr;
    SearchFieldIconSlot* m_searchIcon = nullptr;
    QLineEdit* m_field = nullptr;
    SearchModeButtons* m_modeButtons = nullptr;
    SearchToolbarButton* m_previousButton = nullptr;
    SearchToolbarButton* m_nextButton = nullptr;
    SearchToolbarButton* m_closeButton = nullptr;
    std::unique_ptr<SurfaceShadow> m_shadow;
    std::unique_ptr<SurfaceShadow> m_badgeGlow;
};

} // namespace vellora
