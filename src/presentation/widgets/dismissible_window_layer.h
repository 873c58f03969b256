#pragma once

#include <QWidget>

namespace vellora {

// A layer over the whole of a window's content, which a press beside what it holds or Escape
// closes: it covers the screen's shortcuts while shown, follows the window's size, and goes
// once closed.
class DismissibleWindowLayer : public QWidget
{
    Q_OBJECT

public:
    bool isClosed() const { return m_closed; }
    // Hides and closes the layer; later calls do nothing.
    void close();

signals:
    void closed();

protected:
    explicit DismissibleWindowLayer(QWidget& window);

    // The window changed size; the layer already covers it again.
    virtual void placeContent() {}

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closed = false;
};

} // namespace vellora
