#include "presentation/kanban/kanban_toolbar_parts.h"

#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellora {

namespace {

QColor colorOf(quint32 argb)
{
    return QColor::fromRgba(argb);
}

QString cssColor(quint32 argb)
{
    return colorOf(argb).name(QColor::HexArgb);
}

} // namespace

// --- menu button -------------------------------------------------------------------------------

KanbanToolbarMenuButtonFace
KanbanToolbarMenuButtonFace::of(const AppThemeData& theme, const QFont& base, const QString& label,
                                bool pointsUp, bool highlighted,
                                const KanbanMenuButtonHighlight& highlight)
{
    AppTextStyle style = theme.textTheme.bodySmall;
    style.weight = 700;
    KanbanToolbarMenuButtonFace face{
        .label = label,
        .pointsUp = pointsUp,
        .highlighted = highlighted,
        .trailingColor = colorOf(theme.hintColor),
        .font = appTextFont(base, style),
    };
    if (highlighted) {
        QColor primaryBorder = colorOf(theme.colorScheme.primary);
        primaryBorder.setAlphaF(0.55);
        face.foreground = highlight.foreground.value_or(colorOf(theme.colorScheme.primary));
        face.background = highlight.background.value_or(colorOf(appStrongSelectionSurface(theme)));
        face.border = highlight.border.value_or(primaryBorder);
    } else {
        face.foreground = colorOf(appOnSurfaceVariantColor(theme));
        face.background = colorOf(appBaseSurfaceColor(theme));
        face.border = colorOf(theme.colorScheme.outline);
    }
    return face;
}

QSizeF KanbanToolbarMenuButtonFace::sizeHint() const
{
    const QFontMetricsF metrics(font);
    const qreal leadingWidth = leading ? leading->extent() : iconSize;
    const qreal width = padding + leadingWidth + iconGap +
                        std::ceil(metrics.horizontalAdvance(label)) + trailingGap + iconSize +
                        padding;
    const qreal height = 2 * padding + std::max<qreal>(iconSize, std::ceil(metrics.height()));
    return {width, height};
}

void KanbanToolbarMenuButtonFace::paint(QPainter& painter, const QRectF& box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(background);
    painter.drawRoundedRect(shape, radius, radius);

    const qreal middle = box.center().y();
    qreal x = box.left() + padding;
    if (leading) {
        leading->paint(painter, QRectF(x, middle - leading->extent() / 2, leading->extent(),
                                       leading->extent()));
        x += leading->extent();
    } else {
        app_icon::paint(painter, QRectF(x, middle - iconSize / 2, iconSize, iconSize), iconName,
                        foreground);
        x += iconSize;
    }
    x += iconGap;
    const qreal trailingLeft = box.right() - padding - iconSize;
    app_icon::paint(painter, QRectF(trailingLeft, middle - iconSize / 2, iconSize, iconSize),
                    pointsUp ? u"expand_less" : u"expand_more", trailingColor);
    // Drawn as given: a project named "R&D" reads R&D.
    const QFontMetricsF metrics(font);
    const qreal labelWidth = std::max<qreal>(0, trailingLeft - trailingGap - x);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, box.top(), labelWidth, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(label, Qt::ElideRight, labelWidth));
    painter.restore();
}

KanbanToolbarMenuButton::KanbanToolbarMenuButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void KanbanToolbarMenuButton::setFace(KanbanToolbarMenuButtonFace face)
{
    if (face == m_face)
        return;
    const bool resized = face.sizeHint() != m_face.sizeHint();
    m_face = std::move(face);
    setText(m_face.label);
    setAccessibleName(m_face.label);
    if (resized)
        updateGeometry();
    update();
}

QSize KanbanToolbarMenuButton::sizeHint() const
{
    return m_face.sizeHint().toSize() + QSize(1, 0);
}

void KanbanToolbarMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_face.paint(painter, QRectF(rect()));
    if (underMouse() || hasFocus()) {
        QColor wash = m_face.foreground;
        wash.setAlphaF(hasFocus() ? 0.12 : 0.06);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), KanbanToolbarMenuButtonFace::radius,
                                KanbanToolbarMenuButtonFace::radius);
    }
}

// --- labelled control ------------------------------------------------------------------------

KanbanToolbarLabeledControl::KanbanToolbarLabeledControl(const QString& caption, QWidget* control,
                                                         QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(caption))
    , m_control(control)
{
    m_caption->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_caption, 0, Qt::AlignLeft);
    column->addWidget(m_control, 0, Qt::AlignLeft);
    m_caption->setContentsMargins(2, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KanbanToolbarLabeledControl::setTheme(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.labelMedium;
    style.weight = 700;
    style.letterSpacing = 0.3;
    m_caption->setFont(appTextFont(font(), style));
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, colorOf(theme.hintColor));
    m_caption->setPalette(palette);
}

// --- segments ----------------------------------------------------------------------------------

KanbanToolbarSegments::KanbanToolbarSegments(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        auto* segment = new QToolButton(this);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setFocusPolicy(Qt::StrongFocus);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setProperty("segmentPosition", index == 0 ? QStringLiteral("first")
                                                : index == labels.size() - 1
                                                    ? QStringLiteral("last")
                                                    : QStringLiteral("middle"));
        m_group->addButton(segment, index);
        row->addWidget(segment);
    }
    setLabels(labels);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { emit chosen(index); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KanbanToolbarSegments::setLabels(const QStringList& labels)
{
    for (int index = 0; index < labels.size(); ++index) {
        if (QAbstractButton* button = segment(index)) {
            // "&" in a label is a character, not a mnemonic.
            QString shown = labels[index];
            button->setText(shown.replace(u'&', QStringLiteral("&&")));
            button->setAccessibleName(labels[index]);
        }
    }
}

void KanbanToolbarSegments::setSelected(int index)
{
    if (QAbstractButton* button = segment(index))
        button->setChecked(true);
}

int KanbanToolbarSegments::selected() const
{
    return m_group->checkedId();
}

QAbstractButton* KanbanToolbarSegments::segment(int index) const
{
    return m_group->button(index);
}

void KanbanToolbarSegments::setTheme(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.bodySmall;
    style.weight = 700;
    const QFont segmentFont = appTextFont(font(), style);
    for (QAbstractButton* button : m_group->buttons())
        button->setFont(segmentFont);
    setStyleSheet(
        QStringLiteral(
            "QToolButton { color: %1; background: %2; border: 1px solid %3; padding: 6px 12px; "
            "margin: 0; } "
            "QToolButton[segmentPosition=\"first\"] { border-top-left-radius: 14px; "
            "border-bottom-left-radius: 14px; } "
            "QToolButton[segmentPosition=\"last\"] { border-top-right-radius: 14px; "
            "border-bottom-right-radius: 14px; border-left: none; } "
            "QToolButton[segmentPosition=\"middle\"] { border-left: none; } "
            "QToolButton:checked { color: %4; background: %5; } "
            "QToolButton:hover:!checked { background: %6; } "
            "QToolButton:focus { border-color: %7; }")
            .arg(cssColor(theme.colorScheme.onSurface), cssColor(appBaseSurfaceColor(theme)),
                 cssColor(theme.colorScheme.outline), cssColor(theme.colorScheme.primary),
                 cssColor(appStrongSelectionSurface(theme)),
                 cssColor(appSubtleSelectionSurface(theme)), cssColor(theme.colorScheme.primary)));
}

// --- search field ------------------------------------------------------------------------------

KanbanSearchField::KanbanSearchField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(key);
    setPlaceholderText(QStringLiteral("Filter tasks"));
    setAccessibleName(QStringLiteral("Search"));
    m_search = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clear = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clear->setToolTip(QStringLiteral("Clear task filter"));
    m_clear->setText(QStringLiteral("Clear task filter"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, [this] { emit clearRequested(); });
    connect(this, &QLineEdit::textChanged, this, [this] { refreshClearAction(); });
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { emit queryChanged(text); });
}

void KanbanSearchField::refreshClearAction()
{
    m_clear->setVisible(!text().isEmpty());
}

void KanbanSearchField::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    AppTextStyle style = theme.textTheme.bodySmall;
    style.weight = 600;
    setFont(appTextFont(QFont(), style));
    m_search->setIcon(app_icon::icon(u"search", colorOf(theme.hintColor), 18));
    m_clear->setIcon(app_icon::icon(u"close", colorOf(theme.hintColor), 16));
    setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 14px; padding: 11px 12px; } "
                       "QLineEdit:focus { border: 2px solid %4; padding: 10px 11px; }")
            .arg(cssColor(theme.colorScheme.onSurface), cssColor(appBaseSurfaceColor(theme)),
                 cssColor(theme.colorScheme.outline), cssColor(theme.colorScheme.primary)));
}

} // namespace vellora

#include "moc_kanban_toolbar_parts.cpp"
