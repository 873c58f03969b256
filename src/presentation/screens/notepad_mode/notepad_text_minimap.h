#pragma once

#include "presentation/notepad/notepad_chrome_geometry.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollBar;

namespace vellora {

class NotepadDocumentMetrics;
class NotepadDocumentTracker;

// The strip right of the notepad's text field that draws every line (or a sample of them) as a
// stroke, bands the part in view and scrolls the field where it is pressed or dragged. The
// strokes are kept in a pixmap drawn again only for new metrics, a new size or new colours;
// scrolling repaints the band alone.
class NotepadTextMinimap final : public QWidget
{
    Q_OBJECT

public:
    NotepadTextMinimap(QScrollBar& scroll, NotepadDocumentTracker& document,
                       QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& stroke, const QColor& band);
    // The band in this widget's coordinates.
    QRectF viewportBand() const;
    // How often the strokes were drawn into the pixmap (the bench and tests watch it stay put
    // while scrolling).
    quint64 documentLayerRenderCount() const { return m_documentRenders; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<NotepadScrollExtent> scrollExtent() const;
    double documentHeight() const;
    void scrollTo(double y);
    void handleScrolled();
    void handleMetricsChanged();
    void renderDocumentLayer();

    QPointer<QScrollBar> m_scroll;
    NotepadDocumentTracker& m_document;
    std::shared_ptr<const NotepadDocumentMetrics> m_layerMetrics;
    QPixmap m_documentLayer;
    bool m_layerStale = true;
    quint64 m_documentRenders = 0;
    QRect m_paintedBand;
    bool m_dragging = false;
    double m_grabOffset = 0;
    QColor m_background;
    QColor m_stroke;
    QColor m_band;
};

} // namespace vellora
