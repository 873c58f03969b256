/*
 * Paints the status colour page's summary card, editor panel, status chips and inspector preview
 * from plain value structs. Each `fromTheme` copies the colours, fonts and shadows it needs out of
 * an AppThemeData, and each `paint` uses only those fields to draw into the rectangle it is given.
 * The hero card and editor panel shrink that rectangle by the shared shadow margins, then paint
 * shadows with the rounded surface over them. The chip and preview painters pair the status's
 * StatusColorVisual with the theme's StatusColorTagLook, and measure text with the look's fonts.
 */
#include "presentation/status_colors/status_color_painters.h"

#include "presentation/status_colors/status_color_text.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vellora {
namespace {

// QColor::fromRgba keeps the alpha byte, so colours made translucent with argb::withAlphaFraction
// stay translucent when drawn.
QColor qcolor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// With the margins 12, 4, 12, 20, a 400 × 200 area gives a card from (12, 4) to (388, 180),
// leaving 4 px above it and 20 below for the shadows.
QRectF cardIn(const QRectF& area)
{
    return area.marginsRemoved(statusColorCardShadowMargins);
}

} // namespace

StatusColorHeroCardPainter StatusColorHeroCardPainter::fromTheme(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    const bool dark = theme.isDark();
    const AppGradientGlowTokens accent = appAccentGradientGlow(theme);
    StatusColorHeroCardPainter card;
    card.surface = scheme.surface;
    card.outline = appThemeTokens(theme).heroCardOutlineColor;
    // Dark themes give both circles fixed colours at 8 % alpha. Light themes use the scheme's
    // primary at 8 % and its outline at 14 %.
    card.upperCircle = argb::withAlphaFraction(dark ? 0xFF0B5FFF : scheme.primary, 0.08);
    card.lowerCircle = dark ? argb::withAlphaFraction(0xFF0F766E, 0.08)
                            : argb::withAlphaFraction(scheme.outline, 0.14);
    card.badgeStart = accent.start;
    card.badgeEnd = accent.end;
    card.shadows = appPanelShadows(theme);
    return card;
}

void StatusColorHeroCardPainter::paint(QPainter& painter, const QRectF& area) const
{
    const QRectF card = cardIn(area);
    paintSoftShadows(painter, card, statusColorCardRadius, shadows);
    QPainterPath shape;
    shape.addRoundedRect(card, statusColorCardRadius, statusColorCardRadius);
    painter.fillPath(shape, qcolor(surface));

    // The circles lie partly beyond the card and are cut off by its edges.
    painter.save();
    // The clip ends at restore, before the outline is stroked; half of that 1-px stroke lies
    // outside the path and would otherwise be cut away.
    painter.setClipPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(upperCircle));
    // The circle is 156 px across, reaching 40 px past the card's right edge and 46 px above its
    // top. For a card spanning x 12 to 388 and y 4 to 180, it covers x 272 to 428 and y −42 to
    // 114.
    painter.drawEllipse(QRectF(card.right() + 40 - 156, card.top() - 46, 156, 156));
    painter.setBrush(qcolor(lowerCircle));
    // This circle is 136 px across, 28 px past the left edge and 52 px below the bottom. For the
    // same card it covers x −16 to 120 and y 96 to 232.
    painter.drawEllipse(QRectF(card.left() - 28, card.bottom() + 52 - 136, 136, 136));
    painter.restore();

    painter.setPen(QPen(qcolor(outline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The palette badge: four white dots on the accent gradient.
    const QRectF badge(card.left() + badgeInset, card.top() + badgeInset, badgeSize, badgeSize);
    QLinearGradient fill(badge.topLeft(), badge.bottomRight());
    fill.setColorAt(0, qcolor(badgeStart));
    fill.setColorAt(1, qcolor(badgeEnd));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, 12, 12);
    painter.setBrush(Qt::white);
    const QPointF centre = badge.center();
    // i % 2 picks the column and i / 2 the row of a 2 × 2 grid. So i = 0 puts a radius-3 dot at
    // (−4.5, −4.5) from the centre, and i = 3 puts one at (+4.5, +4.5).
    for (int i = 0; i < 4; ++i) {
        const QPointF offset((i % 2 ? 4.5 : -4.5), (i / 2 ? 4.5 : -4.5));
        painter.drawEllipse(centre + offset, 3, 3);
    }
}

StatusColorEditorPanelPainter StatusColorEditorPanelPainter::fromTheme(const AppThemeData& theme,
                                                                       quint32 accent)
{
    StatusColorEditorPanelPainter panel;
    panel.surface = theme.colorScheme.surface;
    panel.outlineBase = appThemeTokens(theme).editorPanelOutlineColor;
    panel.accent = accent;
    panel.shadows = appPanelShadows(theme);
    return panel;
}

quint32 StatusColorEditorPanelPainter::outline() const
{
    return argb::lerp(outlineBase, accent, 0.18);
}

void StatusColorEditorPanelPainter::paint(QPainter& painter, const QRectF& area) const
{
    const QRectF card = cardIn(area);
    paintSoftShadows(painter, card, statusColorCardRadius, shadows);
    painter.setPen(QPen(qcolor(outline()), 1));
    painter.setBrush(qcolor(surface));
    painter.drawRoundedRect(card, statusColorCardRadius, statusColorCardRadius);
}

StatusColorTagLook StatusColorTagLook::fromTheme(const AppThemeData& theme, const QFont& base)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    StatusColorTagLook look;
    look.baseSurface = appBaseSurfaceColor(theme);
    look.surface = scheme.surface;
    look.lowContainer = scheme.surfaceContainerLow;
    look.outlineVariant = scheme.outlineVariant;
    look.onSurface = scheme.onSurface;
    look.onSurfaceVariant = scheme.onSurfaceVariant;
    look.hint = theme.hintColor;
    look.labelFont = themedFont(base, theme.textTheme.labelLarge, 800);
    look.tagFont = themedFont(base, theme.textTheme.labelSmall, 800);
    return look;
}

QString StatusChipPainter::tagText() const
{
    return isDefault ? QStringLiteral("Default") : QStringLiteral("Custom");
}

QSize StatusChipPainter::sizeHint() const
{
    // The width adds left padding 12, dot 8, gap 8, the label and right padding 12. A selection
    // chip adds a gap of 8 and a pill 16 wider than its tag, so a 60-px label and a 40-px tag give
    // 100 + 64 = 164 × 40.
    int width = 12 + 8 + 8 + QFontMetrics(look.labelFont).horizontalAdvance(label) + 12;
    if (selectable)
        width += 8 + QFontMetrics(look.tagFont).horizontalAdvance(tagText()) + 16;
    return {width, selectable ? 40 : 34};
}

void StatusChipPainter::paint(QPainter& painter, const QRectF& rect) const
{
    const QRectF area = rect.adjusted(1, 1, -1, -1);
    // t moves a selection chip from the base surface, outlineVariant and onSurface with a 1-px pen
    // at 0 to the status's soft background, border and foreground with a 1.5-px pen at 1; halfway
    // the pen is 1.25. A preview chip always uses the t = 1 colours.
    const double t = selectable ? selection : 1.0;
    const double radius = selectable ? 16 : 14;
    const quint32 fill =
        selectable ? argb::lerp(look.baseSurface, visual.softBackground, t) : visual.softBackground;
    const quint32 outline =
        selectable ? argb::lerp(look.outlineVariant, visual.border, t) : visual.border;
    painter.setPen(QPen(qcolor(outline), selectable ? 1 + 0.5 * t : 1));
    painter.setBrush(qcolor(fill));
    painter.drawRoundedRect(area, radius, radius);

    const double dot = selectable ? 9 : 8;
    double x = area.left() + 12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(visual.accent));
    painter.drawEllipse(QPointF(x + dot / 2, area.center().y()), dot / 2, dot / 2);
    x += dot + 8;

    painter.setFont(look.labelFont);
    painter.setPen(
        qcolor(selectable ? argb::lerp(look.onSurface, visual.foreground, t) : visual.foreground));
    const int labelWidth = QFontMetrics(look.labelFont).horizontalAdvance(label);
    painter.drawText(QRectF(x, area.top(), labelWidth + 2, area.height()), Qt::AlignVCenter, label);
    x += labelWidth + 8;
    if (!selectable)
        return;
    const QRectF pill(x, area.center().y() - 10,
                      QFontMetrics(look.tagFont).horizontalAdvance(tagText()) + 16, 20);
    painter.setPen(Qt::NoPen);
    // The pill's fill switches at t = 0.5 instead of blending: above it the surface at 72 %,
    // otherwise lowContainer.
    painter.setBrush(
        qcolor(t > 0.5 ? argb::withAlphaFraction(look.surface, 0.72) : look.lowContainer));
    painter.drawRoundedRect(pill, 10, 10);
    painter.setFont(look.tagFont);
    painter.setPen(qcolor(isDefault ? look.hint : visual.foreground));
    painter.drawText(pill, Qt::AlignCenter, tagText());
}

QString StatusColorPreviewPainter::hexTag() const
{
    // Masking with 0xFFFFFF drops the alpha byte, and width 6 with '0' padding keeps leading
    // zeros. For example, 0xFF0A3B5C gives #0A3B5C.
    return QStringLiteral("#%1").arg(visual.accent & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

void StatusColorPreviewPainter::paint(QPainter& painter, const QRectF& area) const
{
    const QRectF panel = area.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(qcolor(visual.border), 1));
    painter.setBrush(qcolor(argb::lerp(visual.softBackground, look.surface, 0.2)));
    painter.drawRoundedRect(panel, 20, 20);

    // The large dot with its glow.
    const QPointF circle(panel.left() + 14 + 26, panel.top() + 14 + 26);
    paintSoftShadows(painter, QRectF(circle - QPointF(26, 26), QSizeF(52, 52)), 26,
                     {AppShadow{visual.glow, 16, 0, QPointF(0, 8)}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(visual.accent));
    painter.drawEllipse(circle, 26, 26);

    // The preview chip and, under it, the two tags.
    const QRectF chip(circle.x() + 26 + 14, panel.top() + 14,
                      10 + 8 + 8 + QFontMetrics(look.labelFont).horizontalAdvance(label) + 10, 30);
    // The chip starts 80 px right of the panel's left edge and is 36 px wider than its label; its
    // dot is centred 14 px in and its text starts 26 px in.
    painter.setPen(QPen(qcolor(visual.border), 1));
    painter.setBrush(qcolor(visual.softBackground));
    painter.drawRoundedRect(chip, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(visual.accent));
    painter.drawEllipse(QPointF(chip.left() + 14, chip.center().y()), 4, 4);
    painter.setFont(look.labelFont);
    painter.setPen(qcolor(visual.foreground));
    painter.drawText(chip.adjusted(26, 0, 0, 0), Qt::AlignVCenter, label);

    painter.setFont(look.tagFont);
    double x = chip.left();
    // The lambda captures x by reference and moves it 8 px past each tag it draws, so the second
    // tag follows the hexadecimal one.
    const auto tag = [&](const QString& text, quint32 fill, quint32 color) {
        const QRectF rect(x, chip.bottom() + 6,
                          QFontMetrics(look.tagFont).horizontalAdvance(text) + 20, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(qcolor(fill));
        painter.drawRoundedRect(rect, 11, 11);
        painter.setPen(qcolor(color));
        painter.drawText(rect, Qt::AlignCenter, text);
        x = rect.right() + 8;
    };
    tag(hexTag(), look.baseSurface, look.onSurfaceVariant);
    if (isDefault)
        tag(QStringLiteral("Default"), look.lowContainer, look.hint);
    else
        tag(QStringLiteral("Custom"), visual.softBackground, visual.foreground);

    // The gradient bar between two dots.
    const double barY = panel.top() + 14 + 52 + 16 + 6;
    // barY is the panel top + 88, below both the circle, which ends at + 66, and the tags, which
    // end at + 72.
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(visual.accent));
    painter.drawEllipse(QPointF(panel.left() + 14 + 6, barY), 6, 6);
    painter.drawEllipse(QPointF(panel.right() - 14 - 4, barY), 4, 4);
    // The bar runs from left + 36 to right − 32. This leaves a 10-px gap after the left dot, which
    // ends at left + 26, and before the right dot, which starts at right − 22.
    const QRectF bar(panel.left() + 14 + 12 + 10, barY - 5, panel.width() - 28 - 12 - 8 - 20, 10);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, qcolor(visual.softBackground));
    gradient.setColorAt(0.5, qcolor(argb::withAlphaFraction(visual.accent, 0.28)));
    gradient.setColorAt(1, qcolor(argb::withAlphaFraction(visual.accent, 0.86)));
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 5, 5);
}

} // namespace vellora
