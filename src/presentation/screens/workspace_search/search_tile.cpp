/*
 * Measures, lays out and paints the card for one search hit. SearchTileMetrics turns a text theme
 * into fonts and line heights. SearchTileShape records which optional pieces a hit has, and those
 * pieces decide the height of the title row. SearchTileLayout places the trailing label, age and
 * priority column on the right, then the status dot, title and pin, and below them a preview of at
 * most two lines. The SearchTile widget rebuilds its metrics only when the text theme changes,
 * builds its layout when it paints and drops it on new inputs or a resize, and animates its hover
 * look, reapplying the shadows at each step. Mouse presses, keys and screen-reader actions all end
 * in the tapped or secondaryTapped signal.
 */
#include "presentation/screens/workspace_search/search_tile.h"

#include "core/conversation_priority.h"
#include "core/utils/time_utils.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/accessible_factory.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/surface_shadow.h"
#include "presentation/widgets/text_measurement.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vellora {

namespace {

constexpr double searchTileHoverEmphasis = 0.5;
// The trailing column takes at most this share of the title row.
constexpr qreal searchTileColumnShare = 0.45;

// The highlight formats are computed against the same text that is laid out, so their ranges line
// up with it.
std::shared_ptr<LaidOutText> searchTileText(const QFont& font, qreal lineHeight,
                                            const QString& text, const TextLayoutLimits& limits,
                                            const QList<TextMatchHighlight>& highlights = {})
{
    return std::make_shared<LaidOutText>(text, font, lineHeight, limits,
                                         matchHighlightFormats(highlights, text));
}

AppTextStyle priorityNumberStyle(const AppTextTheme& text)
{
    // A label-small style at weight 400, size 10, line height 1.0 and tighter letter spacing.
    AppTextStyle style = text.labelSmall.withWeight(400);
    style.size = 10;
    style.height = 1.0;
    style.letterSpacing = -0.2;
    return style;
}

} // namespace

SearchTileMetrics SearchTileMetrics::of(const AppTextTheme& text)
{
    // Every font is the application font scaled by its style at factor 1.
    const QFont base = QGuiApplication::font();
    SearchTileMetrics metrics;
    const auto set = [&](const AppTextStyle& style, QFont& font, qreal& lineHeight) {
        font = scaledTextFont(base, style, 1);
        lineHeight = scaledLineHeight(style, font, 1);
    };
    set(text.titleSmall.withWeight(700), metrics.titleFont, metrics.titleLineHeight);
    set(text.bodySmall, metrics.previewFont, metrics.previewLineHeight);
    set(text.labelSmall, metrics.labelFont, metrics.labelLineHeight);
    set(priorityNumberStyle(text), metrics.priorityFont, metrics.priorityLineHeight);
    return metrics;
}

SearchTileShape SearchTileShape::of(const SearchTileInputs& inputs)
{
    // Aggregate order: hasLabel, hasActivity, showPriority, hasStatus, isPinned. showPriority can
    // be true only when an activity is present.
    return {!inputs.trailingLabel.isEmpty(), inputs.activity.has_value(),
            inputs.activity && inputs.activity->showPriority, inputs.status.has_value(),
            inputs.isPinned};
}

qreal SearchTileMetrics::titleRowHeight(const SearchTileShape& shape) const
{
    qreal column = shape.hasLabel ? labelLineHeight : 0;
    if (shape.hasActivity) {
        const qreal meta =
            shape.showPriority ? std::max(labelLineHeight, priorityLineHeight) : labelLineHeight;
        column += (shape.hasLabel ? SearchTileLayout::columnGap : 0) + meta;
    }
    return std::max({titleLineHeight, column, shape.hasStatus ? SearchTileLayout::dotSize : 0.0,
                     shape.isPinned ? SearchTileLayout::pinSize : 0.0});
}

LaidOutText SearchTileMetrics::previewText(const SearchTileInputs& inputs, qreal width) const
{
    // Clamped at 0 so a width narrower than the padding cannot give a negative layout width.
    const qreal contentWidth = std::max<qreal>(0, width - 2 * SearchTileLayout::horizontalPadding);
    // At most two lines, with the last one cut with an ellipsis; this is the layout that is
    // painted.
    return LaidOutText(inputs.preview, previewFont, previewLineHeight, {2, true, contentWidth},
                       matchHighlightFormats(inputs.previewHighlights, inputs.preview));
}

qreal SearchTileMetrics::extent(const SearchTileShape& shape, const QString& preview,
                                qreal width) const
{
    const qreal contentWidth = std::max<qreal>(0, width - 2 * SearchTileLayout::horizontalPadding);
    // The ellipsis changes the last line's text, never the number of lines, so the height is
    // measured without cutting and fitting it (the costly part of a long preview).
    const qreal previewHeight =
        LaidOutText(preview, previewFont, previewLineHeight, {2, false, contentWidth}).height();
    // The same sum that SearchTileLayout::height reaches, so a measured row matches the painted
    // tile.
    return 2 * SearchTileLayout::verticalPadding + titleRowHeight(shape) +
           SearchTileLayout::previewGap + previewHeight;
}

qreal SearchTileMetrics::extentWithFullPreview(const SearchTileShape& shape) const
{
    // The height when the preview fills both lines, found without laying out any text.
    return 2 * SearchTileLayout::verticalPadding + titleRowHeight(shape) +
           SearchTileLayout::previewGap + 2 * previewLineHeight;
}

qreal SearchTileExtentCache::extent(const SearchTileMetrics& metrics, const SearchTileShape& shape,
                                    const QString& preview, qreal width)
{
    // Keyed on preview text, shape and exact width, so every distinct width is measured and stored
    // on its own.
    Key key{preview, shape, width};
    if (const auto found = m_extents.constFind(key); found != m_extents.cend())
        return *found;
    // When the cache is full it is emptied as a whole and then refills from the next look-ups,
    // which keeps its size bounded without tracking use.
    if (m_extents.size() >= maxEntries)
        m_extents.clear();
    const qreal measured = metrics.extent(shape, preview, width);
    m_extents.insert(std::move(key), measured);
    return measured;
}

SearchTileLayout::SearchTileLayout(const SearchTileInputs& inputs, qreal width,
                                   const SearchTileMetrics& metrics)
{
    const qreal contentWidth = std::max<qreal>(0, width - 2 * horizontalPadding);
    const qreal top = verticalPadding;
    const qreal left0 = horizontalPadding;
    qreal right = horizontalPadding + contentWidth;
    const qreal rowHeight = metrics.titleRowHeight(SearchTileShape::of(inputs));

    // The trailing column: its natural width, at most its share of the row, right-aligned.
    const bool hasLabel = !inputs.trailingLabel.isEmpty();
    if (hasLabel || inputs.activity) {
        // The age text is relative to the current time and is made once, then used both to measure
        // the column and to fill it.
        const QString ageLabel = inputs.activity
                                     ? formatRelativeTime(inputs.activity->lastActivityAt, nowMs())
                                     : QString();
        const auto labelLine = [&](const QString& shown, qreal maxWidth) {
            return searchTileText(metrics.labelFont, metrics.labelLineHeight, shown,
                                  {1, true, maxWidth});
        };
        // Measured with no width limit to get its natural width.
        qreal columnWidth = hasLabel ? labelLine(inputs.trailingLabel, qInf())->width() : 0;
        if (inputs.activity) {
            if (inputs.activity->showPriority)
                priorityText = searchTileText(
                    metrics.priorityFont, metrics.priorityLineHeight,
                    QString::number(ConversationPriority::normalize(inputs.activity->priority)),
                    {1, false});
            const qreal priorityWidth = priorityText ? priorityGap + priorityText->width() : 0;
            columnWidth =
                std::max(columnWidth, labelLine(ageLabel, qInf())->width() + priorityWidth);
        }
        // The width is rounded up and then capped at 45% of the content width. For example, with
        // content 300 the cap is 135, and a natural width of 90.2 becomes 91.
        columnWidth = std::min(std::ceil(columnWidth), contentWidth * searchTileColumnShare);
        qreal lineTop = top;
        // When both are present, the label takes the top line of the column and the age goes below
        // it.
        if (hasLabel) {
            labelText = labelLine(inputs.trailingLabel, columnWidth);
            label = QRectF(right - labelText->width(), lineTop, labelText->width(),
                           labelText->height());
            lineTop += labelText->height() + columnGap;
        }
        if (inputs.activity) {
            const qreal priorityWidth = priorityText ? priorityGap + priorityText->width() : 0;
            ageText = labelLine(ageLabel, std::max<qreal>(0, columnWidth - priorityWidth));
            if (priorityText)
                priority = QRectF(right - priorityText->width(), lineTop - 1, priorityText->width(),
                                  priorityText->height());
            age = QRectF(right - priorityWidth - ageText->width(), lineTop, ageText->width(),
                         ageText->height());
        }
        // The title area ends one piece gap before the column.
        right -= columnWidth + pieceGap;
    }

    // The dot, title and pin are centred vertically on the title row.
    const qreal rowCentre = top + rowHeight / 2;
    qreal left = left0;
    if (inputs.status) {
        dot = QRectF(left, rowCentre - dotSize / 2, dotSize, dotSize);
        left += dotSize + pieceGap;
    }
    // Room for the pin is kept out of the title's width, but the pin is placed right after the
    // title text's actual width rather than at the far end of the row.
    const qreal pinRoom = inputs.isPinned ? pinSize + pieceGap : 0;
    const qreal titleWidth = std::max<qreal>(0, right - left - pinRoom);
    titleText = searchTileText(metrics.titleFont, metrics.titleLineHeight, inputs.title,
                               {1, true, titleWidth}, inputs.titleHighlights);
    title =
        QRectF(left, rowCentre - titleText->height() / 2, titleText->width(), titleText->height());
    if (inputs.isPinned)
        pin = QRectF(title.right() + pieceGap, rowCentre - pinSize / 2, pinSize, pinSize);

    const qreal previewTop = top + rowHeight + previewGap;
    // The painted preview is elided; extent measures it without the ellipsis and expects the same
    // number of lines.
    previewText = std::make_shared<LaidOutText>(metrics.previewText(inputs, width));
    preview = QRectF(horizontalPadding, previewTop, contentWidth, previewText->height());
    height = previewTop + previewText->height() + verticalPadding;
}

// What a screen reader says of a hit: a list item named by its title; pressing it opens the hit,
// and its menu action opens the task menu.
class SearchTileAccessible final : public QAccessibleWidget
{
public:
    explicit SearchTileAccessible(SearchTile* tile)
        : QAccessibleWidget(tile, QAccessible::ListItem)
    {}

    QStringList actionNames() const override
    {
        // The press action opens the hit; the show-menu action opens the task menu.
        return {pressAction(), QAccessibleActionInterface::showMenuAction()};
    }
    void doAction(const QString& name) override
    {
        auto* tile = static_cast<SearchTile*>(widget());
        if (name == pressAction())
            emit tile->tapped();
        else if (name == QAccessibleActionInterface::showMenuAction())
            emit tile->secondaryTapped(tile->mapToGlobal(tile->rect().center()));
    }
};

SearchTile::SearchTile(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_shadow(std::make_unique<SurfaceShadow>(this))
    , m_look(clock, lookDurationMs, *this, [this] {
        applyShadows();
        update();
    })
{
    installAccessibleFactory<SearchTile, SearchTileAccessible>();
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Only Tab gives focus, so a focused tile is activated through keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
}

SearchTile::~SearchTile() = default;

qreal SearchTile::extentFor(const SearchTileInputs& inputs, qreal width)
{
    // Builds fresh metrics from the inputs' theme on each call; the overload that takes metrics
    // lets a caller measure many tiles with one set.
    return extentFor(inputs, width, SearchTileMetrics::of(inputs.theme.textTheme));
}

qreal SearchTile::extentFor(const SearchTileInputs& inputs, qreal width,
                            const SearchTileMetrics& metrics)
{
    return metrics.extent(inputs, width);
}

void SearchTile::setInputs(const SearchTileInputs& inputs)
{
    // A title line height of 0 means the metrics have never been built, so the first call always
    // builds them.
    if (inputs.theme.textTheme != m_inputs.theme.textTheme || m_metrics.titleLineHeight == 0)
        m_metrics = SearchTileMetrics::of(inputs.theme.textTheme);
    m_inputs = inputs;
    // Dropping the layout makes the next paint rebuild it from the new inputs.
    m_layout.reset();
    setAccessibleName(inputs.title);
    setAccessibleDescription(inputs.preview);
    // New inputs snap to their look without animating; only hover changes animate.
    updateLook(false);
    updateGeometry();
    update();
}

void SearchTile::setBottomGap(qreal gap)
{
    m_bottomGap = gap;
    applyShadows();
    update();
}

QRectF SearchTile::cardRect() const
{
    // The bottom gap belongs to the widget but not to the card, so it is neither painted as card
    // nor clickable.
    return QRectF(rect()).adjusted(0, 0, 0, -m_bottomGap);
}

int SearchTile::heightForWidth(int width) const
{
    // Rounded up so the widget is never shorter than its content plus the gap.
    return int(std::ceil(m_metrics.extent(m_inputs, width) + m_bottomGap));
}

QSize SearchTile::sizeHint() const
{
    return {240, heightForWidth(240)};
}

ControlShellLook SearchTile::targetLook() const
{
    const AppThemeData& theme = m_inputs.theme;
    // Hover blends the fill and outline halfway toward the selection surface and primary colour.
    const double emphasis = m_hovered ? searchTileHoverEmphasis : 0.0;
    return {argb::lerp(appBaseSurfaceColor(theme), appStrongSelectionSurface(theme), emphasis),
            argb::lerp(theme.colorScheme.outline, theme.colorScheme.primary, emphasis),
            m_hovered ? appPrimaryHoverShadows(theme) : appNeutralSurfaceShadows(theme)};
}

void SearchTile::setHovered(bool hovered)
{
    // Returning early avoids restarting the animation when the hover state has not changed.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    updateLook(true);
}

void SearchTile::updateLook(bool animate)
{
    m_look.moveTo(targetLook(), animate);
}

void SearchTile::applyShadows()
{
    // The bottom margin keeps the shadow around the card rather than the gap below it.
    m_shadow->setShadows(m_look.shown().shadows, cornerRadius, QMarginsF(0, 0, 0, m_bottomGap));
}

void SearchTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout.reset();
}

void SearchTile::paintEvent(QPaintEvent*)
{
    if (!m_layout)
        m_layout.emplace(m_inputs, width(), m_metrics);
    const SearchTileLayout& layout = *m_layout;
    const ControlShellLook look = m_look.shown();
    const AppThemeData& theme = m_inputs.theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres so antialiasing keeps it sharp.
    const QRectF card = cardRect().adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(look.outline), 1));
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);

    if (layout.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(
            StatusColorResolver(m_inputs.statusColors).resolve(*m_inputs.status).accent));
        painter.drawEllipse(*layout.dot);
    }
    const auto draw = [&](const std::shared_ptr<LaidOutText>& text, const QRectF& box,
                          quint32 color) {
        if (!text)
            return;
        painter.setPen(QColor::fromRgba(color));
        text->draw(painter, box.topLeft());
    };
    draw(layout.titleText, layout.title, theme.colorScheme.onSurface);
    if (layout.pin)
        app_icon::paint(painter, *layout.pin, QStringLiteral("push_pin"),
                        QColor::fromRgba(theme.colorScheme.primary));
    draw(layout.labelText, layout.label, theme.hintColor);
    draw(layout.ageText, layout.age, theme.hintColor);
    // priorityText is made only when an activity with a priority is shown, so the activity
    // dereference below always has a value.
    if (layout.priorityText)
        draw(layout.priorityText, layout.priority,
             ConversationPriority::accentColorHex(
                 ConversationPriority::normalize(m_inputs.activity->priority)));
    draw(layout.previewText, layout.preview, theme.hintColor);
}

void SearchTile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void SearchTile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
    // Leaving cancels a press, so a release after dragging out and back in does not tap.
    m_pressed = false;
}

void SearchTile::mousePressEvent(QMouseEvent* event)
{
    // Presses in the bottom gap are ignored so they pass on to the parent.
    if (!cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    } else if (event->button() == Qt::RightButton && m_secondaryClickEnabled) {
        emit secondaryTapped(event->globalPosition().toPoint());
    }
    event->accept();
}

void SearchTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left press and a left release, both inside the card.
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && cardRect().contains(event->position());
    m_pressed = false;
    if (tap)
        emit tapped();
}

void SearchTile::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space tap the tile; every other key goes to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vellora
