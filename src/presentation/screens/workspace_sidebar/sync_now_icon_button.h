#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

namespace vellora {

class Clock;
class ClockAnimation;
class ClockTimer;
class SyncActivityController;

// The sidebar header's sync button. It asks for a sync when pressed, always; while any sync
// operation runs its refresh icon turns once every 950 ms in the primary colour over a soft
// glow, which fades in and out over 160 ms.
class SyncNowIconButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceSidebarSyncNowButton");
    static inline const QString idleToolTip = QStringLiteral("Sync now");
    static inline const QString syncingToolTip = QStringLiteral("Sync in progress");
    static constexpr int turnMs = 950;
    static constexpr int glowFadeMs = 160;
    static constexpr int frameIntervalMs = 16;
    static constexpr int boxSize = 28;
    static constexpr int glowDiameter = 26;
    static constexpr int iconSize = 18;
    // Room around the box for the glow's shadow and the press ink.
    static constexpr int padding = 8;

    // Follows `activity` while both live.
    SyncNowIconButton(Clock& clock, SyncActivityController& activity, QWidget* parent = nullptr);
    ~SyncNowIconButton() override;

    void setTheme(const AppThemeData& theme);

    bool isSyncing() const { return m_syncing; }
    bool isTurning() const;
    // The icon's turn, 0 to 360, reset to 0 once syncing stopped.
    qreal rotationDegrees() const;
    // 0 (none) to 1 (full), eased.
    qreal glowOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setSyncing(bool syncing);

    Clock& m_clock;
    QPointer<SyncActivityController> m_activity;
    AppThemeData m_theme;
    bool m_hasTheme = false;
    bool m_syncing = false;
    // The rotation: frames on the clock while syncing, measured from when it started.
    std::unique_ptr<ClockTimer> m_frames;
    qint64 m_turnStartMs = 0;
    ClockAnimation* m_glow = nullptr;
    qreal m_glowFrom = 0;
    qreal m_glowTo = 0;
};

} // namespace vellora
