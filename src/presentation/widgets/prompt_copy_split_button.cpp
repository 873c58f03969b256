/*
 * Builds a copy button with a drop-down arrow in one of two forms. The labelled form paints two
 * PromptCopyPartButton parts on an AppSplitButtonSurface; the compact form puts two auto-raised
 * QToolButtons in a row. Both forms fill m_primary and m_arrow, so the constructor wires them
 * alike: the primary emits copyRequested, and the arrow opens the prompt target menu, whose choice
 * is emitted as copyToTargetRequested. Colours come from the stored theme after setTheme(), and
 * from the palette before it.
 */
#include "presentation/widgets/prompt_copy_split_button.h"

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/app_split_button_surface.h"
#include "presentation/widgets/prompt_target_menu.h"
#include "presentation/widgets/text_measurement.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace vellora {

namespace {

constexpr qreal surfaceRadius = 10;
// An arrow icon with padding on each side: the square of the arrow part and the compact buttons'
// minimum size.
constexpr int arrowBox = PromptCopySplitButton::arrowSize + 2 * PromptCopySplitButton::arrowPadding;
// The press ink over a part, as a share of its ink colour.
constexpr qreal pressedInkAlpha = 0.12;

// A single line with no ellipsis, used both to measure and to paint the label so the two agree.
const TextLayoutLimits oneLine{1, false};

QColor iconColor(const AppThemeData& theme)
{
    return QColor::fromRgba(appOnSurfaceVariantColor(theme));
}

} // namespace

// A part of the labelled split button: the "Copy" label or the arrow, painted on the surface,
// with a press ink clipped to the surface's corners on its outer side.
class PromptCopyPartButton final : public QAbstractButton
{
public:
    // Which end of the surface a part sits on; it picks the corners of the press ink that are
    // rounded.
    enum class Side
    {
        leading,
        trailing,
    };

    PromptCopyPartButton(Side side, QWidget* parent)
        : QAbstractButton(parent)
        , m_side(side)
    {
        // Clicking a part does not take the keyboard focus.
        setFocusPolicy(Qt::NoFocus);
    }

    // The size hint depends on the style, so the geometry is refreshed.
    void setLabel(const QString& text, const AppTextStyle& style, qreal textScale)
    {
        setText(text);
        setAccessibleName(text);
        m_style = style;
        m_textScale = textScale;
        updateGeometry();
        update();
    }
    // A non-empty icon name switches the part to icon mode for both sizing and painting.
    void setIconName(const QString& name) { m_iconName = name; }
    void setInkColor(const QColor& ink, const QColor& content)
    {
        m_ink = ink;
        m_content = content;
        update();
    }

    QSize sizeHint() const override
    {
        if (m_iconName.isEmpty())
            return PromptCopySplitButton::labelledSize(m_style, m_textScale).toSize();
        return {arrowBox, arrowBox};
    }
    // Zero lets the surface shrink the parts.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ink appears only while the part is held down.
        if (isDown())
            painter.fillPath(inkShape(), withAlpha(m_ink, pressedInkAlpha));
        if (!m_iconName.isEmpty()) {
            const QRectF box(QPointF(0, 0), QSizeF(PromptCopySplitButton::arrowSize,
                                                   PromptCopySplitButton::arrowSize));
            app_icon::paint(painter, box.translated(QRectF(rect()).center() - box.center()),
                            m_iconName, m_content);
            return;
        }
        QFont font = scaledTextFont(QGuiApplication::font(), m_style, m_textScale);
        // The label is laid out on each paint and centred in the part.
        const LaidOutText label(text(), font, scaledLineHeight(m_style, font, m_textScale),
                                oneLine);
        painter.setPen(m_content);
        const QPointF topLeft((width() - label.width()) / 2, (height() - label.height()) / 2);
        label.draw(painter, topLeft);
    }

private:
    static QColor withAlpha(QColor color, qreal alpha)
    {
        // setAlphaF takes a float.
        color.setAlphaF(float(alpha));
        return color;
    }

    // The part's box with the surface's rounded corners on its outer side.
    QPainterPath inkShape() const
    {
        const QRectF box(rect());
        // The rect is widened by the radius past the inner edge, so the corners there fall outside
        // the box and are clipped off; only the outer corners stay rounded.
        QPainterPath rounded;
        rounded.addRoundedRect(m_side == Side::leading ? box.adjusted(0, 0, surfaceRadius, 0)
                                                       : box.adjusted(-surfaceRadius, 0, 0, 0),
                               surfaceRadius, surfaceRadius);
        QPainterPath clip;
        clip.addRect(box);
        return rounded.intersected(clip);
    }

    Side m_side;
    QString m_iconName;
    AppTextStyle m_style;
    qreal m_textScale = 1;
    QColor m_ink;
    QColor m_content;
};

PromptCopySplitButton::PromptCopySplitButton(QWidget* parent)
    : PromptCopySplitButton(Form::labelled, parent)
{}

PromptCopySplitButton::PromptCopySplitButton(Form form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{
    // The defaults are set before building, because buildLabelled() reads m_labelStyle.
    m_labelStyle.size = 12;
    m_labelStyle.weight = 600;
    if (m_form == Form::labelled)
        buildLabelled();
    else
        buildCompact();
    m_arrow->setToolTip(targetMenuToolTip);
    m_arrow->setAccessibleName(targetMenuToolTip);
    connect(m_primary, &QAbstractButton::clicked, this, &PromptCopySplitButton::copyRequested);
    connect(m_arrow, &QAbstractButton::clicked, this, &PromptCopySplitButton::openTargetMenu);
    // Colours the parts from the palette until a theme arrives.
    applyTheme();
}

PromptCopySplitButton::~PromptCopySplitButton()
{
    // Closes any open target menu, whose callback captures this.
    dismissTargetMenu();
}

void PromptCopySplitButton::buildLabelled()
{
    // Both parts are handed to the surface, which resizeEvent sizes to the whole widget.
    auto* label = new PromptCopyPartButton(PromptCopyPartButton::Side::leading, nullptr);
    label->setLabel(copyLabel, m_labelStyle, m_textScale);
    auto* arrow = new PromptCopyPartButton(PromptCopyPartButton::Side::trailing, nullptr);
    arrow->setIconName(QStringLiteral("arrow_drop_down"));
    arrow->setFixedWidth(arrowBox);
    m_primary = label;
    m_arrow = arrow;
    m_surface = new AppSplitButtonSurface(label, arrow, true, this);
    // The outline is drawn over the parts' edges: the button is as large as its parts.
    m_surface->setPartsInset(0);
    // Fixed: the size is sizeHint(), computed by labelledSize().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// This form leaves m_surface null, which resizeEvent checks; icons are set later by applyTheme().
void PromptCopySplitButton::buildCompact()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto makeButton = [this, row](const QString& toolTip, int iconSize) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setMinimumSize(arrowBox, arrowBox);
        // Through the style sheet, which would otherwise give every tool button its icon size.
        button->setStyleSheet(
            QStringLiteral("QToolButton { qproperty-iconSize: %1px %1px; }").arg(iconSize));
        button->setToolTip(toolTip);
        button->setAccessibleName(toolTip);
        row->addWidget(button);
        return button;
    };
    m_primary = makeButton(copyLabel, copyIconSize);
    m_primary->setObjectName(compactPrimaryKey);
    m_arrow = makeButton(targetMenuToolTip, arrowSize);
    // Maximum lets the row shrink below its hint but never grow past it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PromptCopySplitButton::setPromptTarget(PromptTarget target)
{
    // Read the next time the menu opens.
    m_target = target;
}

void PromptCopySplitButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_hasTheme = true;
    applyTheme();
}

void PromptCopySplitButton::applyTheme()
{
    // The icon colour is the theme's on-surface-variant, or the palette's button text before any
    // theme.
    const QColor content = m_hasTheme ? iconColor(m_theme) : palette().color(QPalette::ButtonText);
    if (m_form == Form::compact) {
        m_primary->setIcon(app_icon::icon(u"content_copy", content, copyIconSize));
        // The icons are rebuilt in the new colour; the compact form has no surface or inks.
        m_arrow->setIcon(app_icon::icon(u"arrow_drop_down", content, arrowSize));
        return;
    }
    const QColor text = m_hasTheme ? QColor::fromRgba(m_theme.colorScheme.onSurface)
                                   : palette().color(QPalette::ButtonText);
    // Null tells the surface that no theme is set yet.
    m_surface->setTheme(m_hasTheme ? &m_theme : nullptr);
    static_cast<PromptCopyPartButton*>(m_primary)->setInkColor(text, text);
    // The label's ink and text share one colour; the arrow pairs that ink with the icon colour.
    static_cast<PromptCopyPartButton*>(m_arrow)->setInkColor(text, content);
}

void PromptCopySplitButton::setLabelStyle(const AppTextStyle& style, qreal textScale)
{
    if (style == m_labelStyle && textScale == m_textScale)
        return;
    m_labelStyle = style;
    m_textScale = textScale;
    // In compact form the style is only stored.
    if (m_form == Form::labelled)
        static_cast<PromptCopyPartButton*>(m_primary)->setLabel(copyLabel, style, textScale);
    updateGeometry();
}

void PromptCopySplitButton::setTargetMenuKey(const QString& key)
{
    m_arrow->setObjectName(key);
}

void PromptCopySplitButton::dismissTargetMenu()
{
    // Closing with no target chosen.
    if (m_menu)
        m_menu->close(std::nullopt);
}

// width is the label text plus padding on both sides, the divider and the arrow box. height is the
// text plus vertical padding, but never less than arrowBox, so a short label still fits the arrow.
QSizeF PromptCopySplitButton::labelledSize(const AppTextStyle& labelStyle, qreal textScale)
{
    const qreal width = text_measurement::width(labelStyle, copyLabel, textScale, 1) +
                        2 * labelHPadding + dividerWidth + arrowBox;
    const qreal height =
        text_measurement::height(labelStyle, copyLabel, textScale, oneLine) + 2 * labelVPadding;
    return {width, std::max(height, qreal(arrowBox))};
}

QSize PromptCopySplitButton::sizeHint() const
{
    // Compact size is the row layout's.
    if (m_form == Form::compact)
        return layout()->sizeHint();
    const QSizeF size = labelledSize(m_labelStyle, m_textScale);
    // Rounded up so the label is never cut.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void PromptCopySplitButton::resizeEvent(QResizeEvent* event)
{
    // The surface covers the whole widget, including the outline drawn over the parts' edges.
    if (m_surface)
        m_surface->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void PromptCopySplitButton::openTargetMenu()
{
    // Closes a menu already open first, so only one shows.
    dismissTargetMenu();
    // m_theme is passed even before setTheme(), when it still holds its default value.
    m_menu = showPromptTargetMenu(*m_arrow, m_target, m_theme, [this](PromptTarget target) {
        emit copyToTargetRequested(target);
    });
}

} // namespace vellora

#include "moc_prompt_copy_split_button.cpp"
