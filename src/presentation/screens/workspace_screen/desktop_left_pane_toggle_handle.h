#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>

#include <memory>

namespace vellora {

class Clock;
class ClockAnimation;

// The pill on the edge between the wide layout's sidebar and pane that hides or shows the
// sidebar. It points the way the sidebar will go, and rises a little under the pointer.
class DesktopLeftPaneToggleHandle final : public QAbstractButton
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceDesktopLeftPaneToggleHandle");
    static inline const QString hideLabel = QStringLiteral("Hide left pane");
    static inline const QString showLabel = QStringLiteral("Show left pane");
    static constexpr int elevationMs = 200;
    static constexpr double restingElevation = 8;
    static constexpr double hoveredElevation = 12;

    DesktopLeftPaneToggleHandle(Clock& clock, QWidget* parent = nullptr);
    ~DesktopLeftPaneToggleHandle() override;

    void setTheme(const AppThemeData& theme);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // Places the pill itself at `pill` (in the parent's coordinates); the widget takes the room
    // of its shadow around it.
    void setPillGeometry(const QRectF& pill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateElevationTo(double elevation);
    double shownElevation() const;

    AppThemeData m_theme;
    std::unique_ptr<ClockAnimation> m_elevation;
    double m_fromElevation = restingElevation;
    double m_toElevation = restingElevation;
    bool m_collapsed = false;
};

} // namespace vellora
