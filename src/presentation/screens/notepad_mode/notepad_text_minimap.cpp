/*
 * Draws the minimap from the document tracker's metrics and the text field's vertical scroll bar.
 * The strokes are rendered into a pixmap at the screen's pixel ratio by renderDocumentLayer.
 * paintEvent calls it only when the layer is marked stale (new colours, a metricsChanged signal, a
 * resize) or when the tracker's metrics object is not the one the pixmap was drawn from. Each
 * paint copies the exposed part of that pixmap and draws the band on top. Scroll-bar signals only
 * invalidate the old and new band rectangles, and press, move and release turn the pointer's y
 * into a scroll value through scrollTo.
 */
#include "presentation/screens/notepad_mode/notepad_text_minimap.h"

#include "presentation/notepad/notepad_document_tracker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vellora {

namespace Geometry = NotepadChromeGeometry;

NotepadTextMinimap::NotepadTextMinimap(QScrollBar& scroll, NotepadDocumentTracker& document,
                                       QWidget* parent)
    : QWidget(parent)
    , m_scroll(&scroll)
    , m_document(document)
{
    setObjectName(QStringLiteral("notepadTextMinimap"));
    setAccessibleName(QStringLiteral("Text minimap"));
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent covers every exposed pixel with the pixmap, which is filled with the background
    // colour, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A range change moves the band even when the value stays, so both signals share one handler.
    connect(&scroll, &QScrollBar::valueChanged, this, &NotepadTextMinimap::handleScrolled);
    connect(&scroll, &QScrollBar::rangeChanged, this, &NotepadTextMinimap::handleScrolled);
    connect(&document, &NotepadDocumentTracker::metricsChanged, this,
            &NotepadTextMinimap::handleMetricsChanged);
}

void NotepadTextMinimap::setColors(const QColor& background, const QColor& stroke,
                                   const QColor& band)
{
    m_background = background;
    m_stroke = stroke;
    m_band = band;
    // The background and stroke colours are baked into the pixmap, so it must be redrawn; the band
    // colour alone would only need the repaint.
    m_layerStale = true;
    update();
}

std::optional<NotepadScrollExtent> NotepadTextMinimap::scrollExtent() const
{
    // m_scroll is a QPointer and reads null once the scroll bar is destroyed; callers then get no
    // extent and scrollTo does nothing.
    if (!m_scroll)
        return std::nullopt;
    // All three values are relative to the minimum, e.g. value 40, min 10, max 210, page 50 gives
    // offset 30, range 200, page 50.
    return NotepadScrollExtent{double(m_scroll->value() - m_scroll->minimum()),
                               double(m_scroll->maximum() - m_scroll->minimum()),
                               double(m_scroll->pageStep())};
}

double NotepadTextMinimap::documentHeight() const
{
    return Geometry::documentPaintHeight(height(), qsizetype(m_document.metrics()->lines().size()));
}

QRectF NotepadTextMinimap::viewportBand() const
{
    return Geometry::viewportBand(scrollExtent(), documentHeight(), width());
}

void NotepadTextMinimap::handleScrolled()
{
    // Only the old and the new band are painted again; the strokes come from the pixmap.
    const QRect band = viewportBand().toAlignedRect();
    // An unchanged band needs no paint at all.
    if (band == m_paintedBand)
        return;
    // Widened by one pixel each way so the outline along the band's edges is fully covered by the
    // repaint.
    update(m_paintedBand.united(band).adjusted(-1, -1, 1, 1));
}

void NotepadTextMinimap::handleMetricsChanged()
{
    m_layerStale = true;
    update();
}

void NotepadTextMinimap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pixmap's size follows the widget's, so the next paint redraws it.
    m_layerStale = true;
}

void NotepadTextMinimap::renderDocumentLayer()
{
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels with the ratio set on it, e.g. 80×600 at ratio 2 gives a 160×1200
    // pixmap that painters still address as 80×600.
    m_documentLayer = QPixmap(size() * ratio);
    m_documentLayer.setDevicePixelRatio(ratio);
    m_documentLayer.fill(m_background);
    // Keeping the metrics pointer lets paintEvent notice a new metrics object even if no
    // metricsChanged arrived.
    m_layerMetrics = m_document.metrics();
    const NotepadDocumentMetrics& metrics = *m_layerMetrics;
    const QSizeF area(width(), documentHeight());
    // The number of sampled lines depends on the widget height; strokes are scaled against the
    // line count and the widest line into `area`.
    const std::vector<QLineF> strokes =
        Geometry::minimapStrokes(metrics.minimapSamples(Geometry::sampleBudget(height())),
                                 qsizetype(metrics.lines().size()), metrics.maxLineWidth(), area);
    QPainter painter(&m_documentLayer);
    painter.setPen(QPen(m_stroke, 1, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(strokes.data(), int(strokes.size()));
    m_layerStale = false;
    ++m_documentRenders;
}

void NotepadTextMinimap::paintEvent(QPaintEvent* event)
{
    if (m_layerStale || m_layerMetrics != m_document.metrics())
        renderDocumentLayer();
    QPainter painter(this);
    // The source rectangle is in pixmap pixels: an exposed rect at (0,100) of 80×40 at ratio 2
    // reads (0,200) of 160×80.
    painter.drawPixmap(event->rect(), m_documentLayer,
                       QRectF(event->rect().topLeft() * m_documentLayer.devicePixelRatio(),
                              event->rect().size() * m_documentLayer.devicePixelRatio()));

    const QRectF band = viewportBand().intersected(QRectF(rect()));
    // The unclipped aligned band is recorded so handleScrolled invalidates the whole area this
    // paint touched.
    m_paintedBand = viewportBand().toAlignedRect();
    QColor fill = m_band;
    fill.setAlphaF(0.16f);
    painter.fillRect(band, fill);
    // Top, right and bottom edges; the left edge meets the text.
    const QRectF edge = viewportBand().adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = m_band;
    outline.setAlphaF(0.55f);
    painter.setPen(QPen(outline, 1, Qt::SolidLine, Qt::SquareCap));
    const QPointF corners[] = {edge.topLeft(), edge.topRight(), edge.bottomRight(),
                               edge.bottomLeft()};
    painter.drawPolyline(corners, 4);
}

void NotepadTextMinimap::mousePressEvent(QMouseEvent* event)
{
    // Only the left button drags; a press of another button while dragging changes nothing.
    if (event->button() != Qt::LeftButton || m_dragging || height() <= 0) {
        event->ignore();
        return;
    }
    m_dragging = true;
    const QRectF band = viewportBand();
    const double y = event->position().y();
    // A press inside the band keeps where it was grabbed so the band does not jump. Band top 100,
    // height 40: a press at 120 gives offset 20. A press at 300 also gives offset 20 (half the
    // height), centring the band on the pointer.
    m_grabOffset = (y >= band.top() && y <= band.bottom()) ? y - band.top() : band.height() / 2;
    scrollTo(y);
    event->accept();
}

void NotepadTextMinimap::mouseMoveEvent(QMouseEvent* event)
{
    // Moves scroll only while a left-button drag started here and the button is still held.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        scrollTo(event->position().y());
}

void NotepadTextMinimap::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

void NotepadTextMinimap::scrollTo(double y)
{
    const std::optional<NotepadScrollExtent> scroll = scrollExtent();
    if (!scroll || height() <= 0)
        return;
    if (const std::optional<double> target =
            Geometry::scrollTargetForBandTop(y - m_grabOffset, *scroll, documentHeight()))
        m_scroll->setValue(m_scroll->minimum() + int(std::lround(*target)));
}

} // namespace vellora
