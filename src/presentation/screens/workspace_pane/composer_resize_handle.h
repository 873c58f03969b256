#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

namespace vellora {

// The composer's toolbar row, which is also the handle that resizes the composer: the up-down
// cursor over the whole row; a press and release on its empty space is a tap, a press that moves
// vertically by more than the drag distance is a drag (its buttons take their own clicks).
class ComposerResizeHandle final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("composerResizeHandle");

    explicit ComposerResizeHandle(QWidget* parent = nullptr);

    bool isDragging() const { return m_dragging; }

signals:
    void tapped();
    // Global vertical pointer positions: where the drag began, then every move.
    void dragStarted(qreal globalY);
    void dragMoved(qreal globalY);
    // The drag ended (released) or was cancelled (the press was lost).
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endGesture();

    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
    bool m_tapCancelled = false;
};

} // namespace vellora
