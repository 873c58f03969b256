#pragma once

#include "presentation/screens/workspace_screen/workspace_sync_status.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace vellora {

class SurfaceShadow;

// The card at the top of the workspace that says sync is paused: an icon, the reason and one
// action ("Review options" for the account history, "Resolve sync" for a paused run). Only the
// card takes pointer input; the screen beside it stays usable.
class SyncBannerCard final : public QWidget
{
    Q_OBJECT

public:
    SyncBannerCard(WorkspaceSyncBanner kind, const AppThemeData& theme, QWidget* parent = nullptr);
    ~SyncBannerCard() override;

    WorkspaceSyncBanner kind() const { return m_kind; }
    QPushButton* actionButton() const { return m_action; }
    void setTheme(const AppThemeData& theme);
    // Centres the card 10 px below the top of `area`: the account-history card as wide as the
    // banner's width rule allows, the paused-sync card as wide as its content within it.
    void placeIn(const QRect& area);

signals:
    void actionRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    WorkspaceSyncBanner m_kind;
    AppThemeData m_theme;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
    std::unique_ptr<SurfaceShadow> m_shadow;
};

} // namespace vellora
