#pragma once

#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_typography.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;

namespace vellora {

class Clock;
class ClockAnimation;
class ControlShortcutsOverlayController;
struct AppThemeData;

// The shortcuts of the active view on a dark panel over the whole of its parent, shown while
// the controller's value is true: it fades in over 85 ms and goes at once. Every time it shows
// it lists the bindings afresh, so each row's enabled state is the current one. It covers the
// parent (clicks do not reach what lies under it) but never takes the keyboard focus: the
// shortcuts keep working, and releasing Control closes it.
class WorkspaceShortcutsOverlay final : public QWidget
{
    Q_OBJECT

public:
    // The bindings of the active view, asked for each time the overlay shows.
    using BindingsSource = std::function<WorkspaceShortcutBindings()>;

    static constexpr int fadeInMs = 85;
    static constexpr int maxPanelWidth = 1120;

    WorkspaceShortcutsOverlay(ControlShortcutsOverlayController& controller,
                              BindingsSource bindings, const QString& title, Clock& clock,
                              QWidget* parent);
    ~WorkspaceShortcutsOverlay() override;

    // Another view became active; a shown overlay lists its shortcuts at once.
    void setContent(BindingsSource bindings, const QString& title);
    const QString& title() const { return m_title; }
    // The type scale of the texts and the scrim colour of the backdrop.
    void setTheme(const AppThemeData& theme);

    // 0 while hidden, rising to 1 as it fades in.
    qreal fadeOpacity() const { return m_opacity; }
    // The dark panel, in the overlay's coordinates.
    QRect panelRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyValue(bool shown);
    void rebuildSections();
    void fitGridToViewport();
    void applyTextTheme();
    void setFade(qreal opacity);

    ControlShortcutsOverlayController& m_controller;
    BindingsSource m_bindings;
    QString m_title;
    AppTextTheme m_textTheme;
    quint32 m_scrim = 0xFF000000;
    ClockAnimation* m_fade;
    QPointer<QGraphicsOpacityEffect> m_fadeEffect;
    qreal m_opacity = 0;
    QWidget* m_panel;
    QWidget* m_tile;
    QLabel* m_titleLabel;
    QLabel* m_hintLabel;
    QLabel* m_releasePill;
    QScrollArea* m_scroll;
};

} // namespace vellora
