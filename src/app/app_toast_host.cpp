/*
 * Lays out, paints and animates the card of the controller's current entry. The host is a
 * click-through overlay reparented onto the anchor's window. It filters events on the anchor and
 * that window to follow reparenting, match the window's size and stay above later children. Each
 * change from the controller fades the old card out, deleting it when the fade ends, and fades a
 * new card in. Every animation frame re-runs placeCard, so the slide follows the reveal progress.
 */
#include "app_toast_host.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/argb_color.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// Pixel sizes shared by layout and painting. Both padding sides, the icon and the gap form the
// horizontal chrome that fitInto takes from the text width.
constexpr int toastEdgeMargin = 16;
constexpr int toastMaxHeightLimit = 160;
constexpr int toastMaxLines = 4;
constexpr int cardPaddingX = 16;
constexpr int cardPaddingY = 14;
constexpr int toneIconSize = 18;
constexpr int iconTextGap = 12;
constexpr qreal cardRadius = 18;
constexpr int switchDurationMs = 220;
constexpr double outlineOpacity = 0.2;

// Owned by the anchor: the host, which sits on the anchor's window, goes with the anchor.
class AppToastHostLifetime final : public QObject
{
public:
    AppToastHostLifetime(AppToastHost& host, QObject& anchor)
        : QObject(&anchor)
        , m_host(&host)
    {}
    // This object is a child of the anchor, so it is destroyed with it and takes the host along.
    // The QPointer is null if the host went first, making the delete a no-op.
    ~AppToastHostLifetime() override { delete m_host; }

private:
    QPointer<AppToastHost> m_host;
};

// Outlined, rounded tone icons drawn in the text colour.
void paintToneIcon(QPainter& painter, const QRectF& box, AppToastTone tone, const QColor& colour)
{
    painter.save();
    QPen pen(colour, 1.7);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle = box.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    const qreal r = circle.width() / 2;
    // Strokes are placed in fractions of the radius r, so the glyphs scale with the icon; info
    // puts its dot above the stem, error below.
    switch (tone) {
    case AppToastTone::info:
        painter.drawLine(QPointF(c.x(), c.y() - 0.05 * r), QPointF(c.x(), c.y() + 0.5 * r));
        painter.drawPoint(QPointF(c.x(), c.y() - 0.45 * r));
        break;
    case AppToastTone::success:
        painter.drawPolyline(QPolygonF({QPointF(c.x() - 0.45 * r, c.y() + 0.02 * r),
                                        QPointF(c.x() - 0.12 * r, c.y() + 0.35 * r),
                                        QPointF(c.x() + 0.48 * r, c.y() - 0.3 * r)}));
        break;
    case AppToastTone::error:
        painter.drawLine(QPointF(c.x(), c.y() - 0.5 * r), QPointF(c.x(), c.y() + 0.05 * r));
        painter.drawPoint(QPointF(c.x(), c.y() + 0.45 * r));
        break;
    }
    painter.restore();
}

// Whole pixels that hold every part of the shadows.
QMargins enclosingMargins(const QMarginsF& margins)
{
    const auto up = [](qreal value) {
        // Each side is rounded up so fractional shadow extents are never clipped, e.g. 7.2 becomes
        // 8.
        return static_cast<int>(std::ceil(value));
    };
    return {up(margins.left()), up(margins.top()), up(margins.right()), up(margins.bottom())};
}

} // namespace

int appToastMaxHeight(int windowHeight, int bottomInset, int topPadding)
{
    // Example: a 600 px window with no inset or padding leaves 600 - 16 - 16 = 568, clamped to
    // 160; a window under 32 px gives 0.
    const int available =
        windowHeight - (bottomInset + toastEdgeMargin) - topPadding - toastEdgeMargin;
    return std::clamp(available, 0, toastMaxHeightLimit);
}

QStringList appToastTextLines(const QString& message, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QTextLayout layout(message, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        // Once three lines are taken, the fourth laid-out line is not used as is. The text from
        // its start to the end, with whitespace collapsed, is elided into one line and the loop
        // stops, so at most four lines come back.
        if (lines.size() == toastMaxLines - 1) {
            // The last line that fits takes the rest of the text, elided.
            const QString rest = message.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, std::max(1, width)));
            break;
        }
        // Trimming drops the whitespace a wrap leaves at a line's ends.
        lines.append(message.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

AppToastCard::AppToastCard(const AppToastEntry& entry, const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("appToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(entry.message);
    setTheme(theme);
}

void AppToastCard::setTheme(const AppThemeData& theme)
{
    m_background = appSnackBarBackground(theme);
    m_foreground = appSnackBarForeground(theme);
    m_outline = argb::withAlphaFraction(theme.colorScheme.outline, outlineOpacity);
    m_shadows = appPanelShadows(theme);
    // Rounded-up shadow margins size the widget around the card in fitInto and are what cardRect
    // removes.
    m_shadowMargins = enclosingMargins(appSoftShadowMargins(m_shadows));
    const AppTextStyle& style = theme.textTheme.bodyMedium;
    setFont(appTextFont(font(), style));
    m_lineHeight = appLineHeight(style, font());
    update();
}

void AppToastCard::fitInto(int maxCardWidth, int maxCardHeight)
{
    const QFontMetrics metrics(font());
    // The width not available to text: 2 * 16 + 18 + 12 = 62 px.
    const int chrome = 2 * cardPaddingX + toneIconSize + iconTextGap;
    int naturalTextWidth = 0;
    for (const QString& paragraph : m_entry.message.split(u'\n'))
        naturalTextWidth = std::max(naturalTextWidth, metrics.horizontalAdvance(paragraph));
    // The card is as wide as the longest unwrapped paragraph plus chrome and one spare pixel,
    // capped by maxCardWidth; e.g. a 200 px paragraph gives 263 px.
    const int width = std::min(maxCardWidth, naturalTextWidth + chrome + 1);
    m_lines = appToastTextLines(m_entry.message, font(), width - chrome);
    const int textHeight =
        static_cast<int>(std::ceil(static_cast<qreal>(m_lines.size()) * m_lineHeight));
    // The text area is at least 19 px tall so the icon fits; e.g. one 20 px line gives 20 + 28 =
    // 48. The height limit may then cut the card, and paintEvent clips the overflow.
    const int height = std::max(textHeight, toneIconSize + 1) + 2 * cardPaddingY;
    const QSize card(std::max(0, width), std::clamp(height, 0, std::max(0, maxCardHeight)));
    // The widget grows by the shadow margins on every side, so cardRect gives back exactly the
    // card size.
    resize(card.grownBy(m_shadowMargins));
}

void AppToastCard::setRevealProgress(qreal progress)
{
    m_reveal = std::clamp(progress, 0.0, 1.0);
    update();
}

void AppToastCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Reveal progress fades the whole card, shadows included, through painter opacity.
    painter.setOpacity(m_reveal);

    const QColor background = QColor::fromRgba(m_background);
    const QColor foreground = QColor::fromRgba(m_foreground);
    const QColor outline = QColor::fromRgba(m_outline);

    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintSoftShadows(painter, card, cardRadius, m_shadows);
    QPainterPath path;
    path.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(path, background);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(path);

    // The content, clipped to the card when the height limit cuts it.
    painter.setClipRect(cardRect());
    painter.translate(cardRect().topLeft());
    const QRectF icon(cardPaddingX, cardPaddingY + 1, toneIconSize, toneIconSize);
    paintToneIcon(painter, icon, m_entry.tone, foreground);

    painter.setPen(foreground);
    const QFontMetricsF metrics(font());
    const qreal textLeft = cardPaddingX + toneIconSize + iconTextGap;
    // Each line centred in its line height.
    qreal baseline = cardPaddingY + (m_lineHeight - metrics.height()) / 2 + metrics.ascent();
    for (const QString& line : m_lines) {
        painter.drawText(QPointF(textLeft, baseline), line);
        baseline += m_lineHeight;
    }
}

AppToastHost::AppToastHost(AppToastController& controller, const AppThemeData& theme,
                           QWidget* anchor)
    : QWidget(anchor)
    , m_anchor(anchor)
    , m_controller(controller)
    , m_theme(theme)
    , m_empty(new QWidget(this))
{
    setObjectName(QStringLiteral("appToastHost"));
    // The host covers the whole window but takes no mouse input and paints no background, so the
    // content below stays usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_empty->setObjectName(QStringLiteral("appToastEmpty"));
    m_empty->resize(0, 0);
    if (anchor) {
        // The lifetime object ties this host to the anchor's life. The filter on the anchor
        // reports when the anchor is moved to another parent.
        new AppToastHostLifetime(*this, *anchor);
        anchor->installEventFilter(this);
        followAnchorWindow();
    }
    connect(&m_controller, &AppToastController::changed, this, &AppToastHost::showCurrentEntry);
    showCurrentEntry();
}

AppToastHost::~AppToastHost()
{
    // Clearing without notify drops the toast without emitting changed into a host that is being
    // destroyed.
    m_controller.clear(false);
}

void AppToastHost::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    if (!m_card)
        return;
    m_card->setTheme(m_theme);
    placeCard(m_card);
}

bool AppToastHost::eventFilter(QObject* watched, QEvent* event)
{
    // The anchor changing parent may move the host to another window. The window resizing makes
    // the host match it and re-place the card. A new child of the window makes the host raise
    // itself again later.
    if (watched == m_anchor && event->type() == QEvent::ParentChange)
        followAnchorWindow();
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (m_card)
            placeCard(m_card);
    }
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded &&
        static_cast<const QChildEvent*>(event)->child() != this)
        raiseAfterTheNewcomer();
    return QWidget::eventFilter(watched, event);
}

void AppToastHost::followAnchorWindow()
{
    QWidget* window = m_anchor->window();
    if (window == parentWidget())
        return;
    // The old window's filter is removed unless it is the anchor, whose filter must stay for
    // ParentChange.
    if (parentWidget() && parentWidget() != m_anchor)
        parentWidget()->removeEventFilter(this);
    setParent(window);
    if (window != m_anchor)
        window->installEventFilter(this);
    setGeometry(window->rect());
    if (m_card)
        placeCard(m_card);
    show();
    raise();
}

void AppToastHost::raiseAfterTheNewcomer()
{
    // A sheet raises itself once it is built, after it joined the window.
    QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
}

void AppToastHost::showCurrentEntry()
{
    const auto& entry = m_controller.current();
    // An equal entry, id included, keeps the card. Any other change fades the old card out and
    // drops the pointer at once, so m_card only ever holds the incoming card.
    if (m_card && entry && m_card->entry() == *entry)
        return;
    if (m_card)
        animate(m_card, false);
    m_card = nullptr;
    m_empty->setVisible(!entry);
    if (!entry)
        return;

    m_card = new AppToastCard(*entry, m_theme, this);
    placeCard(m_card);
    m_card->show();
    raise();
    animate(m_card, true);
}

void AppToastHost::placeCard(AppToastCard* card)
{
    // At most 720 px wide with 16 px free on each side; in a 500 px host that is 468 px.
    const int maxWidth = std::min(AppToastCard::maxWidth, width() - 2 * toastEdgeMargin);
    card->fitInto(std::max(0, maxWidth), appToastMaxHeight(height()));
    const QRect cardRect = card->cardRect();
    // An unrevealed card sits lower by 8 % of its height: a 50 px card is 4 px lower at progress 0
    // and rests 16 px above the bottom at 1.
    const qreal slide = (1.0 - card->revealProgress()) * 0.08 * cardRect.height();
    const QPoint cardTopLeft((width() - cardRect.width()) / 2,
                             height() - toastEdgeMargin - cardRect.height() +
                                 static_cast<int>(std::lround(slide)));
    card->move(cardTopLeft - cardRect.topLeft());
}

void AppToastHost::animate(AppToastCard* card, bool incoming)
{
    // The animation is a child of the card and ends with it. An outgoing fade starts from the
    // card's current progress, so a card replaced mid-fade-in fades out from where it was.
    auto* animation = new QVariantAnimation(card);
    animation->setDuration(switchDurationMs);
    animation->setStartValue(incoming ? 0.0 : card->revealProgress());
    animation->setEndValue(incoming ? 1.0 : 0.0);
    animation->setEasingCurve(incoming ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    const QPointer<AppToastCard> target(card);
    connect(animation, &QVariantAnimation::valueChanged, card,
            [this, target](const QVariant& value) {
                if (!target)
                    return;
                target->setRevealProgress(value.toReal());
                placeCard(target);
            });
    if (!incoming)
        connect(animation, &QVariantAnimation::finished, card, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vellora

#include "moc_app_toast_host.cpp"
