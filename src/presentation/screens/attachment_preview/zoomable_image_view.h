#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

namespace vellora {

// An image fitted inside the view without cropping and centred, which the wheel zooms and a drag
// pans. Until it is zoomed it stays fitted as the view changes size.
class ZoomableImageView final : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ZoomableImageView(const QImage& image, QWidget* parent = nullptr);

    qreal zoom() const { return transform().m11(); }
    void zoomBy(qreal factor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit();

    QGraphicsPixmapItem* m_item = nullptr;
    qreal m_fittedZoom = 1.0;
    bool m_zoomedByUser = false;
};

} // namespace vellora
