#pragma once

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/meta_badge.h"

#include <QMarginsF>
#include <QWidget>

namespace vellora {

class Clock;
class ClockAnimation;
struct PaintedItemAccessibility;
struct StatusBadgeVisual;

// The status of a prompt as a filled badge in the status's badge colours. A primary click asks
// for the next status, a secondary click for the status menu at the click point. While the
// pointer is over the badge it shows the click cursor and gains a shadow in the badge's border
// colour over 140 ms. The widget is larger than the badge by the room of that shadow; presses
// on that room go on to the widget below.
class DialogStatusBadge final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int hoverDurationMs = 140;

    DialogStatusBadge(Clock& clock, QWidget* parent = nullptr);
    ~DialogStatusBadge() override;

    void setStatus(const QString& status, const StatusBadgeVisual& colors,
                   const AppThemeData& theme, qreal textScale);
    const QString& status() const { return m_look.label; }
    // What a screen reader reads of the badge and what its press does.
    PaintedItemAccessibility accessibility();
    const MetaBadge::Look& look() const { return m_look; }

    QSizeF badgeSize() const;
    // Where the badge stands inside the widget.
    QRectF badgeRect() const;
    // The widget around a badge at `badge` (in the parent's coordinates).
    QRect geometryForBadgeAt(const QPointF& topLeft) const;
    bool isHovered() const { return m_hovered; }
    // How much of the hover shadow shows: 0 to 1.
    double hoverStrength() const;

    QSize sizeHint() const override;

signals:
    void advanceRequested();
    void menuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    QMarginsF shadowMargins() const;
    AppShadow hoverShadow() const;

    MetaBadge::Look m_look;
    LaidOutText m_text;
    quint32 m_border = 0;
    ClockAnimation* m_hoverAnimation;
    bool m_hovered = false;
    // The hover shadow's strength when the running change began.
    double m_hoverFrom = 0;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
};

} // namespace vellora
