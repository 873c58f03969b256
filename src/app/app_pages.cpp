/*
 * Builds the start-up pages: a spinning arc while loading, and a centred card saying local storage
 * could not be opened. Both the icon and the arc take their colours from the widget palette at
 * paint time, so whatever the style sheet puts there is what they draw. The spinner's animation
 * runs only between its show and hide events.
 */
#include "app_pages.h"

#include "presentation/theme/app_style_classes.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellora {

namespace {

// Fixed card width in pixels; with word wrap on, long error text wraps inside it instead of
// widening the page.
constexpr int errorColumnWidth = 440;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so an error message containing markup characters shows as written rather than
    // being parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// A card that keeps text readable over any wallpaper.
QFrame* pageCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
    return card;
}

void setSecondaryText(QLabel* label)
{
    setAppStyleClass(label, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
}

// The error icon: a ring in the theme's error colour with an exclamation mark. The colour comes
// from the application's style sheet, so the icon follows a theme change like the text around it.
class ErrorIcon final : public QWidget
{
public:
    explicit ErrorIcon(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("appBootstrapErrorIcon"));
        setAppStyleClass(this, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen colour is the palette's WindowText, so the ring and mark are drawn in whatever
        // colour the style sheet sets there.
        QPen pen(palette().color(QPalette::WindowText), 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The inset of 2.5 keeps the 3-pixel pen, which reaches 1.5 on each side of the path,
        // inside the 40 by 40 box.
        painter.drawEllipse(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
        const QPointF c = QRectF(rect()).center();
        // In the 40-pixel box the centre is at y 20, so the stroke runs from y 11 to y 22 and the
        // dot sits at y 29.
        painter.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() + 2));
        painter.drawPoint(QPointF(c.x(), c.y() + 9));
    }
};

} // namespace

AppLoadingIndicator::AppLoadingIndicator(QWidget* parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    // Fixed at the 28 by 28 size hint so layouts never stretch or squeeze the arc.
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Loading"));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // A loop count of -1 repeats without end; each 1000 ms is one full turn from 0 to 360 degrees.
    m_spin->setLoopCount(-1);
    // Each new angle only schedules a repaint; paintEvent reads the current value itself.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AppLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(3, 3, -3, -3);
    const double start = m_spin->currentValue().toDouble();
    // Qt arc angles are in sixteenths of a degree and count counter-clockwise, so negating the
    // value turns the 270-degree arc clockwise. At a value of 90 the start is -1440.
    painter.drawArc(arc, static_cast<int>(-start * 16), 270 * 16);
}

void AppLoadingIndicator::showEvent(QShowEvent*)
{
    // Starting on show and stopping on hide keeps a hidden indicator from repainting every frame.
    m_spin->start();
}

void AppLoadingIndicator::hideEvent(QHideEvent*)
{
    m_spin->stop();
}

AppLoadingScreen::AppLoadingScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appLoadingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new AppLoadingIndicator(this), 0, Qt::AlignCenter);
    layout->addStretch();
}

QString AppBootstrapErrorScreen::headline()
{
    return QStringLiteral("Vellora could not open its local storage.");
}

AppBootstrapErrorScreen::AppBootstrapErrorScreen(const std::optional<QString>& error,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBootstrapErrorScreen"));
    auto* column = pageCard(this);
    column->setFixedWidth(errorColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(new ErrorIcon(column), 0, Qt::AlignHCenter);

    auto* title = plainLabel(headline(), column);
    title->setObjectName(QStringLiteral("appBootstrapErrorHeadline"));
    setAppStyleClass(title, AppStyleClass::textStyleProperty, "titleMedium");
    columnLayout->addWidget(title);

    // Without an error text the card holds only the icon and the headline.
    if (error) {
        auto* detail = plainLabel(*error, column);
        detail->setObjectName(QStringLiteral("appBootstrapErrorDetail"));
        // Mouse selection lets the user copy the error detail.
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setAppStyleClass(detail, AppStyleClass::textStyleProperty, "bodySmall");
        setSecondaryText(detail);
        columnLayout->addWidget(detail);
    }

    auto* layout = new QVBoxLayout(this);
    // The stretches above and below centre the card vertically; the AlignHCenter flag centres it
    // across.
    layout->addStretch();
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace vellora

#include "moc_app_pages.cpp"
