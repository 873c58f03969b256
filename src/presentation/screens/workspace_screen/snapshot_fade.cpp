/*
 * Lays a grabbed pixmap of a widget over that widget's geometry and lowers its opacity along an
 * ease-in cubic while a ClockAnimation runs. The first frame that arrives with the animation
 * stopped hides the overlay and drops the pixmap.
 */
#include "presentation/screens/workspace_screen/snapshot_fade.h"

#include "presentation/widgets/clock_animation.h"

#include <QPainter>

namespace vellora {

namespace {

double easeInCubic(double x)
{
    // At x = 0.5 this is 0.125, so halfway through the picture is still at 87.5% opacity.
    return x * x * x;
}

} // namespace

SnapshotFade::SnapshotFade(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_animation(std::make_unique<ClockAnimation>(clock, durationMs))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // Frames keep repainting while the animation runs; the final one hides the overlay and frees
    // the picture.
    connect(m_animation.get(), &ClockAnimation::frame, this, [this] {
        if (m_animation->isRunning()) {
            update();
            return;
        }
        hide();
        m_picture = {};
    });
}

SnapshotFade::~SnapshotFade() = default;

void SnapshotFade::fadeOut(QWidget& outgoing)
{
    if (!outgoing.isVisible() || outgoing.size().isEmpty())
        return;
    m_picture = outgoing.grab();
    // The outgoing view's geometry is in its parent's coordinates, so this lines up only while the
    // fade shares that parent.
    setGeometry(outgoing.geometry());
    show();
    m_animation->start();
}

bool SnapshotFade::isFading() const
{
    // The overlay hides itself after the last frame, so both must hold.
    return isVisible() && m_animation->isRunning();
}

void SnapshotFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outgoing view leaves slowly at first, then quickly, as the incoming one settles.
    painter.setOpacity(1.0 - easeInCubic(m_animation->linearProgress()));
    painter.drawPixmap(rect(), m_picture);
}

} // namespace vellora

#include "moc_snapshot_fade.cpp"
