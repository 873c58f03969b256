/*
 * Turns mouse drags on a scroll area into a sync. An application-wide event filter feeds each left
 * press, move and release inside the area's viewport to PullToSyncDetector by global y, and slides
 * PullIndicator down with the pull. On a far-enough release it calls the action and watches its
 * future with m_running, whose finished signal returns the detector to idle and hides the spinner.
 * Nothing happens unless an action is set and the gesture is enabled.
 */
#include "pull_to_sync.h"

#include "core/logging/app_logger.h"
#include "presentation/widgets/circular_progress_indicator.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vellora {

namespace {

constexpr int spinnerDiameter = 20;
constexpr qreal spinnerStroke = 2.5;
// Far outside any row: a release there ends a press without a click.
const QPointF outsideEveryRow(-1e6, -1e6);

// A round surface with the spinner in its middle.
class PullIndicator final : public QWidget
{
public:
    PullIndicator(Clock& clock, QWidget* parent)
        : QWidget(parent)
        , m_spinner(new CircularProgressIndicator(clock, spinnerDiameter, spinnerStroke, this))
    {
        // The indicator sits over the rows yet never takes their presses; with a 40 px indicator
        // and a 20 px spinner the inset is 10 px.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(PullToSync::indicatorKey);
        setAccessibleName(QStringLiteral("Sync now"));
        resize(PullToSync::indicatorSize, PullToSync::indicatorSize);
        const int inset = (PullToSync::indicatorSize - spinnerDiameter) / 2;
        m_spinner->setGeometry(inset, inset, spinnerDiameter, spinnerDiameter);
    }

    void setColors(const QColor& spinner, const QColor& surface)
    {
        m_spinner->setColor(spinner);
        m_surface = surface;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint 1 px outline; the half-pixel inset keeps the antialiased pen inside the widget.
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(m_surface);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    CircularProgressIndicator* m_spinner;
    QColor m_surface = Qt::white;
};

} // namespace

PullToSync::PullToSync(QAbstractScrollArea& area, Clock& clock, QWidget& indicatorParent)
    : QObject(&area)
    , m_area(area)
    , m_indicator(new PullIndicator(clock, &indicatorParent))
{
    m_indicator->hide();
    connect(&m_running, &QFutureWatcherBase::finished, this, &PullToSync::onFinished);
    // Installed on the application, the filter sees events meant for the viewport's children too,
    // before they do.
    qApp->installEventFilter(this);
}

PullToSync::~PullToSync()
{
    qApp->removeEventFilter(this);
}

void PullToSync::setAction(Action action)
{
    m_action = std::move(action);
    // Only a pull in progress is dropped; cancel leaves a running action to its future.
    if (!isActive())
        m_detector.cancel();
}

void PullToSync::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!isActive()) {
        m_detector.cancel();
        // While the action runs, the spinner stays until its future ends.
        if (!isRunning())
            m_indicator->hide();
    }
}

void PullToSync::setColors(const QColor& spinner, const QColor& surface)
{
    static_cast<PullIndicator*>(m_indicator.data())->setColors(spinner, surface);
}

QWidget& PullToSync::indicator() const
{
    return *m_indicator;
}

bool PullToSync::isActive() const
{
    return m_action && m_enabled;
}

bool PullToSync::isInsideArea(const QObject* object) const
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    const QWidget* viewport = m_area.viewport();
    // Scroll bars and other parts of the area outside its viewport never start a pull.
    return widget == viewport || viewport->isAncestorOf(widget);
}

bool PullToSync::isAtTop() const
{
    const QScrollBar* bar = m_area.verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToSync::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // m_replacingRelease lets the substitute release sent below pass the filter untouched.
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
         type != QEvent::MouseButtonRelease) ||
        m_replacingRelease || !isActive())
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    const qreal y = mouse.globalPosition().y();
    const bool pulling = m_detector.state() == PullToSyncDetector::State::pulling;
    if (type == QEvent::MouseButtonPress) {
        // A press travels up the parents that do not take it: only its first receiver starts.
        if (mouse.button() == Qt::LeftButton && !pulling && isInsideArea(watched))
            m_detector.press(y, isAtTop());
        // The press always goes on to its receiver, so rows still see it.
        return false;
    }
    if (!pulling)
        return false;
    if (type == QEvent::MouseMove) {
        showPull(m_detector.move(y));
        return false;
    }
    if (mouse.button() != Qt::LeftButton)
        return false;
    // Measured before release resets the distance; for example, a press at y 100 and a release at
    // 190 reach 90, which is at least 80, so the action runs.
    const bool dragged = m_detector.move(y) >= QApplication::startDragDistance();
    if (m_detector.release(y))
        run();
    else
        m_indicator->hide();
    // A short press and release stays a plain click on the row.
    if (!dragged)
        return false;
    // The row saw a press and must see its end, but no click.
    QMouseEvent outside(QEvent::MouseButtonRelease, outsideEveryRow, mouse.globalPosition(),
                        mouse.button(), mouse.buttons(), mouse.modifiers(), mouse.pointingDevice());
    m_replacingRelease = true;
    QCoreApplication::sendEvent(watched, &outside);
    m_replacingRelease = false;
    // The real release is consumed; the receiver saw only the substitute.
    return true;
}

void PullToSync::showPull(qreal distance)
{
    if (distance <= 0) {
        m_indicator->hide();
        return;
    }
    // Slides in from above the top and rests once the pull is far enough.
    const qreal progress = std::min<qreal>(1, distance / PullToSyncDetector::threshold);
    // Example: a 40 px pull gives progress 0.5 and a top of round(-40 + 56 × 0.5) = -12; 80 px or
    // more rests at top 16, centred across the parent.
    const int top = qRound(-indicatorSize + (restingTop + indicatorSize) * progress);
    const QWidget* parent = m_indicator->parentWidget();
    m_indicator->move((parent->width() - indicatorSize) / 2, top);
    m_indicator->raise();
    m_indicator->show();
}

void PullToSync::run()
{
    // The spinner rests fully in view while the action runs.
    showPull(PullToSyncDetector::threshold);
    QFuture<void> running;
    try {
        running = m_action();
    } catch (const std::exception& error) {
        AppLogger::instance().error(QStringLiteral("pull to sync failed"), LogCategory::sync, {},
                                    QString::fromUtf8(error.what()));
        // A throwing action ends at once: the detector leaves running and the spinner hides, so
        // the next pull may start.
        onFinished();
        return;
    }
    // Finished, failed or cancelled alike: the spinner goes.
    m_running.setFuture(running);
}

void PullToSync::onFinished()
{
    // Only a running detector goes back to idle.
    m_detector.finished();
    m_indicator->hide();
}

} // namespace vellora

#include "moc_pull_to_sync.cpp"
