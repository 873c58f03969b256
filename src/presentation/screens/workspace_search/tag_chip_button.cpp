/*
 * Holds and paints a checkable, pill-shaped tag chip whose width depends on its state. When
 * checked, the chip is filled and a tick icon sits before the label. `sizeHint` adds room for the
 * tick only while checked, and the `toggled` connection makes the layout ask for the size again.
 * `paintEvent` draws, in order, the outline or fill, the optional tick, a focus ring, and the
 * label in whatever width is left.
 */
#include "presentation/screens/workspace_search/tag_chip_button.h"

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/text_measurement.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

constexpr int tagChipCheckSize = 16;
constexpr int tagChipCheckGap = 4;

} // namespace

TagChipButton::TagChipButton(const QString& tagId, const QString& label, const AppThemeData& theme,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_tagId(tagId)
    , m_theme(theme)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Checking the chip adds 20 pixels for the tick and gap, so every toggle must make the layout
    // re-query `sizeHint`, or the label would be clipped or leave a gap.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

QFont TagChipButton::labelFont() const
{
    return scaledTextFont(QGuiApplication::font(), m_theme.textTheme.labelLarge, 1);
}

QSize TagChipButton::sizeHint() const
{
    const qreal labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(text());
    const int check = isChecked() ? tagChipCheckSize + tagChipCheckGap : 0;
    // For example, a checked label 40.3 wide gives ceil 41 + 24 padding + 20 tick = 85 by 32.
    return {int(std::ceil(labelWidth)) + 2 * sidePadding + check, chipHeight};
}

void TagChipButton::paintEvent(QPaintEvent*)
{
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel pen on pixel centres inside the widget, and a radius
    // of half the height turns the ends into semicircles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const QColor foreground = QColor::fromRgba(isChecked() ? scheme.onSecondaryContainer
                                                           : appOnSurfaceVariantColor(m_theme));
    painter.setPen(
        QPen(QColor::fromRgba(isChecked() ? scheme.secondaryContainer : scheme.outline), 1));
    painter.setBrush(isChecked() ? QColor::fromRgba(scheme.secondaryContainer)
                                 : QColor(Qt::transparent));
    painter.drawRoundedRect(box, radius, radius);
    qreal left = sidePadding;
    if (isChecked()) {
        // The tick is centred vertically; on a 32-high chip its top is (32 − 16) / 2 = 8.
        const QRectF check(left, (height() - tagChipCheckSize) / 2.0, tagChipCheckSize,
                           tagChipCheckSize);
        app_icon::paint(painter, check, QStringLiteral("check"), foreground);
        left += tagChipCheckSize + tagChipCheckGap;
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(scheme.primary), 2));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits one pixel inside the outline, with the radius reduced by one so the
        // curves stay concentric.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.setFont(labelFont());
    painter.setPen(foreground);
    // The text box runs from after the tick (if any) to the right padding; one line only, so an
    // overlong label is cut at the padding.
    painter.drawText(QRectF(left, 0, width() - left - sidePadding, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

} // namespace vellora
