/*
 * Resolves a task tile's surface look and colours from the theme and paints the tile by its
 * layout. `ConversationTileSurfaceLook::of` turns selected, hovered and pressed into a fill,
 * outline and shadows, and `lerp` blends two such looks for animating between states.
 * `ConversationTileColors::of` picks every colour from the theme and the status palette. The
 * painter lays out each text once from metrics, content, layout and colours, and `paint` draws the
 * surface and then each piece at its box.
 */
#include "presentation/screens/workspace_sidebar/conversation_tile_painter.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_layout_metrics.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/match_highlighted_text.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

using TileMetrics = ConversationTileLayoutMetrics;

constexpr double pressedTint = 0.12;
constexpr double chipFillAlpha = 0.62;
constexpr double chipBorderAlpha = 0.22;

LaidOutText laidOutTileText(const AppTextStyle& style, qreal textScale, const QString& text,
                            const TextLayoutLimits& limits,
                            const QList<TextMatchHighlight>& highlights = {})
{
    // The application font is scaled by the style and text scale, and the highlights become
    // formats over the same text.
    const QFont font = scaledTextFont(QGuiApplication::font(), style, textScale);
    return LaidOutText(text, font, scaledLineHeight(style, font, textScale), limits,
                       matchHighlightFormats(highlights, text));
}

TextLayoutLimits oneLineAt(qreal width)
{
    return {1, true, width};
}

// A scheme colour, or its stand-in where the scheme has none.
quint32 tileSchemeColorOr(quint32 color, quint32 fallback)
{
    // A zero colour counts as unset: a secondaryContainer of 0 gives secondary.
    return color != 0 ? color : fallback;
}

void drawTileText(QPainter& painter, const LaidOutText& text, const QPointF& topLeft, quint32 color)
{
    painter.setPen(QColor::fromRgba(color));
    text.draw(painter, topLeft);
}

} // namespace

double conversationTileEmphasis(bool isSelected, bool isHovered)
{
    // Selection wins over hover: a selected tile under the pointer is still 1.0.
    if (isSelected)
        return 1.0;
    return isHovered ? 0.5 : 0.0;
}

ConversationTileSurfaceLook ConversationTileSurfaceLook::of(const AppThemeData& theme,
                                                            bool isSelected, bool isHovered,
                                                            bool isPressed)
{
    const double emphasis = conversationTileEmphasis(isSelected, isHovered);
    ConversationTileSurfaceLook look;
    // The fill moves from the base surface to the strong selection surface by emphasis: halfway on
    // hover, all the way when selected.
    look.fill = argb::lerp(appBaseSurfaceColor(theme), appStrongSelectionSurface(theme), emphasis);
    // A press blends a further 0.12 toward primary on top of whatever emphasis gave, so a pressed
    // selected tile differs from a selected one.
    if (isPressed)
        look.fill = argb::lerp(look.fill, theme.colorScheme.primary, pressedTint);
    look.outline = appInteractiveSurfaceOutlineColor(theme, emphasis);
    // Shadows are not blended by emphasis; each state takes its own set, and only `lerp` moves
    // between sets.
    if (isSelected)
        look.shadows = appPrimarySelectedShadows(theme);
    else if (isHovered)
        look.shadows = appPrimaryHoverShadows(theme);
    else
        look.shadows = appNeutralSurfaceShadows(theme);
    return look;
}

ConversationTileSurfaceLook ConversationTileSurfaceLook::lerp(const ConversationTileSurfaceLook& a,
                                                              const ConversationTileSurfaceLook& b,
                                                              double t)
{
    // Each part blends on its own by `t`, so one `t` moves fill, outline and shadows together.
    return {argb::lerp(a.fill, b.fill, t), argb::lerp(a.outline, b.outline, t),
            lerpSoftShadows(a.shadows, b.shadows, t)};
}

std::vector<AppShadow> ConversationTileSurfaceLook::allShadows(const AppThemeData& theme)
{
    // Joins the selected, hover and neutral sets in that order, so the result holds every shadow
    // any state can use.
    std::vector<AppShadow> shadows = appPrimarySelectedShadows(theme);
    for (const auto& more : {appPrimaryHoverShadows(theme), appNeutralSurfaceShadows(theme)})
        shadows.insert(shadows.end(), more.begin(), more.end());
    return shadows;
}

ConversationTileColors ConversationTileColors::of(const AppThemeData& theme,
                                                  const StatusColorPalette& statuses,
                                                  const ConversationTileContent& content,
                                                  qreal textScale)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    const StatusColorResolver resolver(statuses);
    ConversationTileColors colors;
    colors.statusDot = resolver.resolve(content.status).accent;
    // The open indicator always takes the open status's accent, whatever the task's own status.
    colors.openIndicator = resolver.resolve(DialogStatus::open).accent;
    colors.title = theme.textTheme.titleSmall.color;
    colors.activity = theme.hintColor;
    // Normalised before picking its accent, so the colour matches the number `priorityLabel`
    // shows.
    colors.priority =
        ConversationPriority::accentColorHex(ConversationPriority::normalize(content.priority));
    colors.preview = theme.hintColor;
    // The chip fill is the secondary container at 0.62 alpha, the border secondary at 0.22, and
    // the foreground falls back the same way to onSecondary.
    colors.chipFill = argb::withAlphaFraction(
        tileSchemeColorOr(scheme.secondaryContainer, scheme.secondary), chipFillAlpha);
    colors.chipBorder = argb::withAlphaFraction(scheme.secondary, chipBorderAlpha);
    colors.chipForeground = tileSchemeColorOr(scheme.onSecondaryContainer, scheme.onSecondary);
    // Badge looks are built only for badges that show; the others keep their defaults and are
    // never painted.
    if (content.projectName)
        colors.projectBadge = MetaBadge::Look::of(theme, *content.projectName, textScale);
    if (const std::optional<QString> open = content.openBadgeLabel()) {
        colors.openBadge = MetaBadge::Look::of(theme, *open, textScale, true,
                                               appStrongSelectionSurface(theme), scheme.primary);
    }
    return colors;
}

// Every text is laid out once here, at the widths the layout gave, so painting does no layout and
// one painter shows one content at one width.
ConversationTilePainter::ConversationTilePainter(const ConversationTileLayoutMetrics& metrics,
                                                 const ConversationTileContent& content,
                                                 const ConversationTileLayout& layout,
                                                 const ConversationTileColors& colors)
    : m_layout(layout)
    , m_colors(colors)
    , m_showsOpenIndicator(content.showsOpenIndicator)
    , m_title(laidOutTileText(
          metrics.titleStyleFor(content.showDescriptions), metrics.textScale, content.title,
          layout.titleUnfolded ? TextLayoutLimits{std::nullopt, false, layout.title.width()}
                               : oneLineAt(layout.title.width()),
          content.titleHighlights))
    , m_age(laidOutTileText(metrics.activityStyle, metrics.textScale, content.ageLabel,
                            oneLineAt(layout.age.width())))
{
    const qreal scale = metrics.textScale;
    if (metrics.showPriorityNumbers) {
        // One line with no width limit; the layout gave the priority box the number's own size.
        m_priority = laidOutTileText(metrics.priorityStyle, scale,
                                     TileMetrics::priorityLabel(content.priority), {1, false});
    }
    // With no preview text yet nothing is laid out, and the box stays empty while its height is
    // still counted.
    if (content.showsPreview && !content.preview.isEmpty()) {
        m_preview = laidOutTileText(metrics.previewStyle, scale, content.preview,
                                    {TileMetrics::previewMaxLines, true, layout.preview.width()},
                                    content.previewHighlights);
    }
    if (content.conflictLabel) {
        // The conflict label is cut to the label box, which is 0 wide when the chip is squeezed to
        // its fixed part.
        m_conflictLabel = laidOutTileText(metrics.conflictChipStyle, scale, *content.conflictLabel,
                                          oneLineAt(layout.conflictLabel.width()));
    }
    if (content.projectName) {
        // The open badge is laid out only inside the project row, as the layout places it.
        m_projectBadge = MetaBadge::layOutLabel(colors.projectBadge);
        if (content.openBadgeLabel())
            m_openBadge = MetaBadge::layOutLabel(colors.openBadge);
    }
}

void ConversationTilePainter::paint(QPainter& painter, const QRectF& box,
                                    const ConversationTileSurfaceLook& look) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked on a box inset by half its width, so the 1 px stroke stays within the
    // tile's box.
    const qreal inset = TileMetrics::outlineWidth / 2;
    QPainterPath surface;
    surface.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), TileMetrics::cornerRadius,
                           TileMetrics::cornerRadius);
    painter.setPen(QPen(QColor::fromRgba(look.outline), TileMetrics::outlineWidth));
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.drawPath(surface);

    // Each optional piece paints only when the constructor laid out its text.
    paintTitleRow(painter);
    if (m_preview) {
        drawTileText(painter, *m_preview, m_layout.preview.topLeft(), m_colors.preview);
    }
    if (m_conflictLabel)
        paintConflictChip(painter);
    if (m_projectBadge)
        paintProjectRow(painter);
    painter.restore();
}

void ConversationTilePainter::paintTitleRow(QPainter& painter) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_colors.statusDot));
    painter.drawEllipse(m_layout.statusDot);
    // A 4 px dot in the open colour drawn over the centre of the status dot.
    if (m_showsOpenIndicator) {
        const qreal size = TileMetrics::openIndicatorSize;
        painter.setBrush(QColor::fromRgba(m_colors.openIndicator));
        painter.drawEllipse(
            QRectF(m_layout.statusDot.center() - QPointF(size / 2, size / 2), QSizeF(size, size)));
    }

    // The title's lines start at the top of its box; a cut title ends in its ellipsis.
    drawTileText(painter, m_title, m_layout.title.topLeft(), m_colors.title);
    painter.save();
    // Clipped because the age box is narrower than its text once the row overflows; the cut text
    // is hidden instead of reaching the pin.
    painter.setClipRect(m_layout.age);
    drawTileText(painter, m_age, m_layout.age.topLeft(), m_colors.activity);
    painter.restore();
    if (m_priority)
        drawTileText(painter, *m_priority, m_layout.priority.topLeft(), m_colors.priority);
}

void ConversationTilePainter::paintConflictChip(QPainter& painter) const
{
    const QRectF chip = m_layout.conflictChip;
    // A radius of half the height rounds the chip's ends fully.
    const qreal radius = chip.height() / 2;
    painter.setPen(QPen(QColor::fromRgba(m_colors.chipBorder), 1));
    painter.setBrush(QColor::fromRgba(m_colors.chipFill));
    // Inset by half a pixel, with the radius reduced to match, so the 1 px border stays inside the
    // chip's box.
    painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    const QColor foreground = QColor::fromRgba(m_colors.chipForeground);
    app_icon::paint(painter, m_layout.conflictIcon, u"call_split", foreground);
    const QRectF label = m_layout.conflictLabel;
    // The label is centred vertically by its own laid-out height; `paint` calls this only when the
    // conflict label was laid out.
    const QPointF topLeft(label.left(),
                          label.top() + (label.height() - m_conflictLabel->height()) / 2);
    drawTileText(painter, *m_conflictLabel, topLeft, m_colors.chipForeground);
}

void ConversationTilePainter::paintProjectRow(QPainter& painter) const
{
    // Badges wider than the row are cut off at its edge.
    painter.save();
    // The clip is saved and restored, so the cut at the row's edge applies to the two badges only.
    painter.setClipRect(m_layout.projectRow);
    MetaBadge::paint(painter, m_layout.projectBadge, m_colors.projectBadge, *m_projectBadge);
    if (m_openBadge)
        MetaBadge::paint(painter, m_layout.openBadge, m_colors.openBadge, *m_openBadge);
    painter.restore();
}

} // namespace vellora
