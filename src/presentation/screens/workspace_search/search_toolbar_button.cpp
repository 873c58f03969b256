/*
 * Paints a small search-field button from its stored state. Each setter only stores its value and
 * asks for a repaint, except setDense, which asks for new geometry because it changes only the
 * size hint. A paint picks given colours first and the selection defaults second, then draws the
 * frame, then a hover layer, then the icon glyph or the bold label centred in the widget.
 * makeTagDialogSearchButton builds the icon variant with a fixed object name and the dense flag
 * already applied.
 */
#include "presentation/screens/workspace_search/search_toolbar_button.h"

#include "presentation/theme/app_shapes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/text_measurement.h"

#include <QGuiApplication>
#include <QPainter>

namespace vellora {

SearchToolbarButton::SearchToolbarButton(Content content, const QString& text,
                                         const QString& toolTip, int iconSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(content)
    , m_text(text)
    , m_iconSize(iconSize)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The tooltip also becomes the accessible name, so an icon-only button is announced by the
    // same words it shows on hover.
    setToolTipText(toolTip);
}

void SearchToolbarButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    update();
}

void SearchToolbarButton::setDense(bool dense)
{
    m_dense = dense;
    updateGeometry();
}

void SearchToolbarButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void SearchToolbarButton::setActive(bool active)
{
    m_active = active;
    update();
}

void SearchToolbarButton::setToolTipText(const QString& toolTip)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
}

void SearchToolbarButton::setCornerRadius(std::optional<qreal> radius)
{
    m_cornerRadius = radius;
    update();
}

void SearchToolbarButton::setColors(const SearchToolbarButtonColors& colors)
{
    m_colors = colors;
    update();
}

QSize SearchToolbarButton::sizeHint() const
{
    // The button is square: 28 px a side when dense, 34 px otherwise, and the minimum size hint is
    // the same.
    const int side = m_dense ? denseSide : regularSide;
    return {side, side};
}

void SearchToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // Inset by half a pixel so that an antialiased outline drawn along the edge is not clipped by
    // the widget's bounds.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Without a set radius the corners take half the height: a pill, or a circle while the button
    // is square.
    const qreal radius = m_cornerRadius.value_or(box.height() / 2);
    // A given colour always wins. Without one, a selected button gets the strong selection fill, a
    // primary border and a primary foreground, and an unselected one gets no frame at all.
    std::optional<quint32> fill = m_colors.fill;
    if (!fill && m_selected)
        fill = appStrongSelectionSurface(m_theme);
    std::optional<quint32> border = m_colors.border;
    if (!border && m_selected)
        border = scheme.primary;
    const QColor foreground = QColor::fromRgba(m_colors.foreground.value_or(
        m_selected ? scheme.primary : appOnSurfaceVariantColor(m_theme)));
    if (fill || border) {
        painter.setPen(border ? QPen(QColor::fromRgba(*border), appOutlineWidth) : QPen(Qt::NoPen));
        painter.setBrush(fill ? QBrush(QColor::fromRgba(*fill)) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (underMouse() && isEnabled() && !m_selected) {
        // The hover layer goes over a given fill too, so that a filled button still answers.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(appSubtleSelectionSurface(m_theme)));
        // Halved over a fill so that the fill still shows through. The opacity is reset
        // afterwards, which cannot undo the disabled fade because this layer is only drawn while
        // enabled.
        if (fill)
            painter.setOpacity(0.5);
        painter.drawRoundedRect(box, radius, radius);
        painter.setOpacity(1);
    }
    if (m_content == Content::icon) {
        const QRectF glyph(0, 0, m_iconSize, m_iconSize);
        // For icons `m_text` is the glyph's name; the glyph square is moved so that its centre
        // meets the widget's centre.
        app_icon::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()), m_text,
                        foreground);
        return;
    }
    AppTextStyle style = m_theme.textTheme.labelMedium;
    style.weight = 700;
    // Chosen in order: a given foreground, the primary colour while active or selected, the text
    // style's own colour when non-zero, and the on-surface colour last.
    const QColor labelColor = m_colors.foreground      ? foreground
                              : m_active || m_selected ? QColor::fromRgba(scheme.primary)
                              : style.color            ? QColor::fromRgba(style.color)
                                                       : QColor::fromRgba(scheme.onSurface);
    painter.setFont(scaledTextFont(QGuiApplication::font(), style, 1));
    painter.setPen(labelColor);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

std::unique_ptr<SearchToolbarButton> makeTagDialogSearchButton(bool isDense)
{
    auto button = std::make_unique<SearchToolbarButton>(
        SearchToolbarButton::Content::icon, QStringLiteral("sell"),
        QStringLiteral("Search by tags"), isDense ? 16 : 18);
    button->setObjectName(QStringLiteral("workspaceSidebarTagSearchButton"));
    button->setDense(isDense);
    return button;
}

} // namespace vellora
