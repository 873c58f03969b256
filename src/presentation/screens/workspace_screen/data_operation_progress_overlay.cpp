/*
 * Draws the full-screen progress overlay and runs its fade. `setLabel` drives everything: a label
 * sizes the overlay to its parent, places the spinner, shows and raises it and fades toward 1; no
 * label makes it transparent to the mouse at once and fades toward 0. Each animation frame
 * interpolates between `m_fadeFrom` and `m_fadeTo` and pushes the value into an opacity effect,
 * and the frame that ends a fade to 0 hides the widget. `cardRect` is the single layout source
 * that both `placeSpinner` and `paintEvent` derive from, so the spinner stays aligned with the
 * painted card and text.
 */
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"

#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/clock_animation.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

constexpr int topGap = 10;
constexpr int cornerRadius = 18;
constexpr QMargins cardPadding(16, 12, 18, 12);
constexpr int spinnerSize = 18;
constexpr qreal spinnerStroke = 2.4;
constexpr int spinnerGap = 12;

// Only pointer kinds are listed; key events are not, so keys still reach the focused view below.
bool isPointerInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

DataOperationProgressOverlay::DataOperationProgressOverlay(Clock& clock, const AppThemeData& theme,
                                                           QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_fade(std::make_unique<ClockAnimation>(clock, fadeMs))
{
    setObjectName(QStringLiteral("backupProgressOverlay"));
    setFocusPolicy(Qt::NoFocus);
    // Transparent while hidden; `setLabel` switches this off when a label arrives.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner = new CircularProgressIndicator(clock, spinnerSize, spinnerStroke, this);
    m_spinner->setObjectName(QStringLiteral("backupProgressSpinner"));
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    // The spinner fades with the card.
    m_opacity = new QGraphicsOpacityEffect(this);
    // Starts at 0 to match `m_fadeFrom` and `m_fadeTo`, so the first fade-in starts from
    // invisible.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    connect(m_fade.get(), &ClockAnimation::frame, this, &DataOperationProgressOverlay::onFadeFrame);
    hide();
}

DataOperationProgressOverlay::~DataOperationProgressOverlay() = default;

void DataOperationProgressOverlay::setLabel(const std::optional<QString>& label)
{
    m_label = label;
    // With no label the accessible name becomes empty.
    setAccessibleName(label.value_or(QString()));
    // Pointer input passes the moment the operation ends, while the card still fades out.
    setAttribute(Qt::WA_TransparentForMouseEvents, !label);
    if (!label) {
        fadeTo(0);
        return;
    }
    // Only a label updates the text, so a fade-out keeps painting the last one.
    m_shownText = *label;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    placeSpinner();
    show();
    raise();
    update();
    fadeTo(1);
}

double DataOperationProgressOverlay::opacity() const
{
    // Fading from 0.3 to 1 with progress 0.5 gives 0.3 + 0.7 × 0.5 = 0.65.
    return m_fadeFrom + (m_fadeTo - m_fadeFrom) * m_fade->progress();
}

void DataOperationProgressOverlay::fadeTo(double target)
{
    // Heading there already, or there.
    if (target == m_fadeTo)
        return;
    // Starting from the opacity drawn now keeps a reversal smooth: a label arriving mid fade-out
    // at 0.4 fades from 0.4 back to 1.
    m_fadeFrom = opacity();
    m_fadeTo = target;
    m_fade->start();
    // Applies the starting value at once instead of waiting for the first animation frame.
    onFadeFrame();
}

void DataOperationProgressOverlay::onFadeFrame()
{
    const double shown = opacity();
    m_opacity->setOpacity(shown);
    // A full-screen effect costs every frame of the spinner: it is only on while fading.
    m_opacity->setEnabled(shown < 1);
    // Only a fade to 0 hides, and only once it has finished; a fade to 1 leaves the widget shown.
    if (!m_fade->isRunning() && m_fadeTo == 0)
        hide();
}

void DataOperationProgressOverlay::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    // The spinner is a child widget and takes its colour separately; the new theme's fonts can
    // change the card's size, hence the re-placing.
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    placeSpinner();
    update();
}

QFont DataOperationProgressOverlay::labelFont() const
{
    QFont font = appTextFont(this->font(), m_theme.textTheme.labelLarge);
    font.setWeight(QFont::Bold);
    return font;
}

QRect DataOperationProgressOverlay::cardRect() const
{
    const QFontMetrics metrics(labelFont());
    // With text 100 px wide: 18 + 12 + 100 = 130, plus padding 16 + 18, gives a card 164 px wide.
    const int contentWidth = spinnerSize + spinnerGap + metrics.horizontalAdvance(m_shownText);
    // With a 20 px line height the content is 20 high and the card 20 + 12 + 12 = 44.
    const int contentHeight = std::max(spinnerSize, metrics.height());
    const QSize size(contentWidth + cardPadding.left() + cardPadding.right(),
                     contentHeight + cardPadding.top() + cardPadding.bottom());
    // Centred horizontally and 10 px from the top; a card wider than the overlay gets a negative
    // x.
    return {QPoint((width() - size.width()) / 2, topGap), size};
}

void DataOperationProgressOverlay::placeSpinner()
{
    const QRect card = cardRect();
    // The spinner is centred vertically in the content: with content 20 high it sits (20 − 18) / 2
    // = 1 px below the padding.
    const int contentHeight = card.height() - cardPadding.top() - cardPadding.bottom();
    m_spinner->setGeometry(card.left() + cardPadding.left(),
                           card.top() + cardPadding.top() + (contentHeight - spinnerSize) / 2,
                           spinnerSize, spinnerSize);
}

void DataOperationProgressOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The card is centred on the overlay's width, so the spinner has to follow every resize.
    placeSpinner();
}

bool DataOperationProgressOverlay::event(QEvent* event)
{
    // Nothing under the overlay may be pointed at while the operation runs.
    if (m_label && isPointerInput(event->type())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void DataOperationProgressOverlay::paintEvent(QPaintEvent*)
{
    // Before the first label there is nothing to draw.
    if (m_shownText.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    paintSoftShadows(painter, card, cornerRadius,
                     {AppShadow{.color = 0x33000000, .blurRadius = 24, .offset = {0, 12}}});
    QPainterPath shape;
    // Inset by half a pixel so the 1 px border falls on pixel centres and stays sharp.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, drawerColor(scheme.surface, 0.96));
    painter.setPen(QPen(drawerColor(scheme.primary, 0.24), 1));
    painter.drawPath(shape);

    painter.setFont(labelFont());
    painter.setPen(QColor::fromRgba(scheme.onSurface));
    // The text starts after the spinner and its gap, inside the padding.
    const QRect text =
        card.toRect().marginsRemoved(cardPadding).adjusted(spinnerSize + spinnerGap, 0, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_shownText);
}

} // namespace vellora
