/*
 * Paints soft shadows under a widget from a sibling widget. SurfaceShadowPainter shares the
 * surface's parent, follows the surface's geometry, visibility and stacking through an event
 * filter, and paints over the surface box grown by the shadows' margins. SurfaceShadow holds the
 * painter by QPointer and forwards shadow settings only while it exists.
 */
#include "presentation/widgets/surface_shadow.h"

#include "presentation/theme/app_soft_shadows.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace vellora {

class SurfaceShadowPainter final : public QWidget
{
public:
    explicit SurfaceShadowPainter(QWidget* surface)
        : m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        surface->installEventFilter(this);
        follow();
    }

    void setShadows(const std::vector<AppShadow>& shadows, qreal cornerRadius,
                    const QMarginsF& inset)
    {
        m_shadows = shadows;
        m_cornerRadius = cornerRadius;
        m_inset = inset;
        const QMarginsF margins = appSoftShadowMargins(m_shadows);
        // Rounded up so a fractional reach is never cut off: a margin of 3.2 becomes 4.
        m_margins = QMargins(static_cast<int>(std::ceil(margins.left())),
                             static_cast<int>(std::ceil(margins.top())),
                             static_cast<int>(std::ceil(margins.right())),
                             static_cast<int>(std::ceil(margins.bottom())));
        follow();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_surface) {
            switch (event->type()) {
            case QEvent::ParentChange:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
                follow();
                break;
            default:
                break;
            }
        }
        // The surface's events are never consumed.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The surface box in the painter's own coordinates: with left and top margins of 12 and 8
        // and no inset, a 100 × 40 surface sits at (12, 8, 100, 40).
        const QRectF surface =
            QRectF(QPointF(m_margins.left(), m_margins.top()), m_surface->size()) - m_inset;
        paintKeptSoftShadows(painter, size(), surface, m_cornerRadius, m_shadows);
    }

private:
    // Beside the surface, just under it, over its box grown by the shadows' reach.
    void follow()
    {
        QWidget* parent = m_surface->parentWidget();
        // setParent hides a widget, so each reparenting ends in show or hide below.
        if (parentWidget() != parent)
            setParent(parent);
        if (!parent || m_shadows.empty() || m_surface->isHidden()) {
            hide();
            return;
        }
        setGeometry(m_surface->geometry().marginsAdded(m_margins));
        // Stacked directly below the surface among its siblings, so the surface paints over the
        // shadow.
        stackUnder(m_surface);
        show();
    }

    QWidget* m_surface;
    std::vector<AppShadow> m_shadows;
    qreal m_cornerRadius = 0;
    QMarginsF m_inset;
    QMargins m_margins;
};

SurfaceShadow::SurfaceShadow(QWidget* surface)
    : m_painter(new SurfaceShadowPainter(surface))
{}

SurfaceShadow::~SurfaceShadow()
{
    // The parent may have taken the painter down already, with the surface's siblings.
    delete m_painter.data();
}

void SurfaceShadow::setShadows(const std::vector<AppShadow>& shadows, qreal cornerRadius,
                               const QMarginsF& inset)
{
    // Once its parent has deleted the painter, shadow settings are dropped.
    if (m_painter)
        m_painter->setShadows(shadows, cornerRadius, inset);
}

} // namespace vellora
