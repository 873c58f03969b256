#include "app/theme/app_theme_cross_fade.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace vellora {
namespace {

void drawPart(QPainter& painter, const QRect& area, const QPixmap& picture)
{
    const qreal ratio = picture.devicePixelRatio();
    painter.drawPixmap(area, picture,
                       QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

} // namespace

AppThemeCrossFade::AppThemeCrossFade(QWidget& window)
    : QWidget(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("appThemeCrossFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing below it needs painting while it covers the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window.installEventFilter(this);
}

void AppThemeCrossFade::coverWithShownLook()
{
    if (!m_window.isVisible())
        return;
    // What the user sees, the running fade included, so a change mid-way does not jump.
    m_previousLook = m_window.grab();
    m_newLook = m_previousLook;
    m_opacity = 1.0;
    setGeometry(m_window.rect());
    raise();
    show();
}

void AppThemeCrossFade::takeNewLook()
{
    if (!isCovering())
        return;
    // Hidden, or the window's picture would leave out all it covers.
    hide();
    m_newLook = m_window.grab();
    show();
}

void AppThemeCrossFade::setOpacity(double opacity)
{
    if (!isCovering())
        return;
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    if (m_opacity > 0.0)
        update();
    else
        finish();
}

void AppThemeCrossFade::finish()
{
    hide();
    m_previousLook = QPixmap();
    m_newLook = QPixmap();
    m_opacity = 0.0;
}

bool AppThemeCrossFade::eventFilter(QObject* watched, QEvent* event)
{
    // The pictures no longer fit; the window shows the new look as it is.
    if (watched == &m_window && event->type() == QEvent::Resize && isCovering())
        finish();
    return QWidget::eventFilter(watched, event);
}

void AppThemeCrossFade::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawPart(painter, event->rect(), m_newLook);
    painter.setOpacity(m_opacity);
    drawPart(painter, event->rect(), m_previousLook);
}

} // namespace vellora

#include "moc_app_theme_cross_fade.cpp"
