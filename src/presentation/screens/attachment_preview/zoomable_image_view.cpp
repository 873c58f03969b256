/*
 * Shows one image in a graphics scene and keeps it fitted to the viewport until the user zooms.
 * fit records the fitted scale in m_fittedZoom; zoomBy clamps every zoom between half and eight
 * times that scale and marks the view as zoomed, after which resizes and shows no longer refit.
 * The wheel drives zoomBy; dragging pans through the hand-drag mode.
 */
#include "presentation/screens/attachment_preview/zoomable_image_view.h"

#include <QGraphicsPixmapItem>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

// How far past the fitted size the image zooms in, and how far below it out.
constexpr qreal maxZoomOverFit = 8.0;
// Both bounds are relative to the fitted scale, so they move with the view's size until the first
// zoom.
constexpr qreal minZoomUnderFit = 0.5;

} // namespace

ZoomableImageView::ZoomableImageView(const QImage& image, QWidget* parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("previewImageView"));
    auto* scene = new QGraphicsScene(this);
    m_item = scene->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Zooming keeps the point under the cursor in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
}

void ZoomableImageView::zoomBy(qreal factor)
{
    // With a fitted scale of 0.2 the zoom stays between 0.1 and 1.6.
    const qreal target =
        std::clamp(zoom() * factor, m_fittedZoom * minZoomUnderFit, m_fittedZoom * maxZoomOverFit);
    // A zero scale cannot be divided by, and a target equal to the current scale (already at a
    // bound) changes nothing and leaves the view unmarked.
    if (zoom() <= 0.0 || qFuzzyCompare(target, zoom()))
        return;
    m_zoomedByUser = true;
    // scale multiplies the current transform, so the ratio takes the view from its scale to the
    // target.
    scale(target / zoom(), target / zoom());
}

void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_zoomedByUser)
        fit();
}

void ZoomableImageView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    if (!m_zoomedByUser)
        fit();
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return QGraphicsView::wheelEvent(event);
    // Each unit of wheel delta multiplies by 1.0015: a 120-unit notch gives about 1.197, and a
    // negative delta zooms out by the reciprocal.
    zoomBy(std::pow(1.0015, steps));
    event->accept();
}

void ZoomableImageView::fit()
{
    const QRectF bounds = m_item->boundingRect();
    // An empty image or a viewport not laid out yet skips fitting and keeps the previous fitted
    // scale.
    if (bounds.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0)
        return;
    setSceneRect(bounds);
    fitInView(m_item, Qt::KeepAspectRatio);
    // The scale fitInView chose becomes the base of zoomBy's bounds.
    m_fittedZoom = zoom();
}

} // namespace vellora

#include "moc_zoomable_image_view.cpp"
