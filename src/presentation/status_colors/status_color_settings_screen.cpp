#include "presentation/status_colors/status_color_settings_screen.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_picker.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>

#include <functional>

namespace vellora {
namespace {

QColor qcolor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

QString statusDescription(const QString& status)
{
    if (status == DialogStatus::draft)
        return QStringLiteral("Use a quiet color for tasks that are still being shaped.");
    if (status == DialogStatus::open)
        return QStringLiteral("Best for ready-to-start work that still needs attention.");
    if (status == DialogStatus::executing)
        return QStringLiteral("Usually used for tasks that are actively in flight.");
    if (status == DialogStatus::done)
        return QStringLiteral("Choose whatever color feels complete in your workflow.");
    if (status == DialogStatus::rejected)
        return QStringLiteral(
            "Helpful for decisions, cancellations, or intentionally closed work.");
    return QStringLiteral("Customize how this status appears across the workspace.");
}

QString hexOf(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QFont styledFont(const QFont& base, const AppTextStyle& style, int weight = 0)
{
    QFont font = base;
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setWeight(QFont::Weight(weight ? weight : style.weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

void paintShadow(QPainter& painter, const QRectF& rect, double radius, const AppShadow& shadow)
{
    // A soft shadow approximated by a few widening translucent outlines.
    const int steps = 6;
    const QColor base = qcolor(shadow.color);
    for (int i = steps; i >= 1; --i) {
        QColor layer = base;
        layer.setAlphaF(base.alphaF() / steps);
        const double grow = shadow.spreadRadius + shadow.blurRadius * i / (2.0 * steps);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(rect.translated(shadow.offset).adjusted(-grow, -grow, grow, grow),
                                radius + grow, radius + grow);
    }
}

// A rounded panel painted by a callback (cards, the inspector's preview).
class PaintedPanel final : public QWidget
{
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PaintedPanel(Painter painter, QWidget* parent)
        : QWidget(parent)
        , m_painter(std::move(painter))
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter(painter, QRectF(rect()));
    }

private:
    Painter m_painter;
};

// A chip of one status: the preview chip of the summary card, or the selection chip of the
// editor (checkable, animating between its two looks over 180 ms).
class StatusChip final : public QAbstractButton
{
public:
    StatusChip(const QString& status, bool selectable, QWidget* parent)
        : QAbstractButton(parent)
        , m_status(status)
        , m_selectable(selectable)
    {
        setText(DialogStatus::displayLabel(status));
        setCheckable(selectable);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        m_animation.setDuration(180);
        m_animation.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& value) {
                             m_selection = value.toDouble();
                             update();
                         });
        QObject::connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            m_animation.stop();
            m_animation.setStartValue(m_selection);
            m_animation.setEndValue(on ? 1.0 : 0.0);
            m_animation.start();
        });
    }
    void setLook(const StatusColorVisual& visual, bool isDefault, const AppThemeData& theme)
    {
        m_visual = visual;
        m_isDefault = isDefault;
        m_theme = theme;
        setAccessibleName(text() +
                          (isDefault ? QStringLiteral(", Default") : QStringLiteral(", Custom")));
        updateGeometry();
        update();
    }
    QString status() const { return m_status; }
    QString tagText() const
    {
        return m_isDefault ? QStringLiteral("Default") : QStringLiteral("Custom");
    }
    QSize sizeHint() const override
    {
        const QFontMetrics label(labelFont());
        const QFontMetrics tag(tagFont());
        int width = 12 + 8 + 8 + label.horizontalAdvance(text()) + 12;
        if (m_selectable)
            width += 8 + tag.horizontalAdvance(tagText()) + 16;
        return {width, m_selectable ? 40 : 34};
    }
    // Chips give way before the page does: a narrow window squeezes them rather than the
    // editor beside them.
    QSize minimumSizeHint() const override { return {48, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double t = m_selectable ? m_selection : 1.0;
        const double radius = m_selectable ? 16 : 14;
        const quint32 fill =
            m_selectable ? argb::lerp(appBaseSurfaceColor(m_theme), m_visual.softBackground, t)
                         : m_visual.softBackground;
        const quint32 outline =
            m_selectable ? argb::lerp(m_theme.colorScheme.outlineVariant, m_visual.border, t)
                         : m_visual.border;
        painter.setPen(QPen(qcolor(outline), m_selectable ? 1 + 0.5 * t : 1));
        painter.setBrush(qcolor(fill));
        painter.drawRoundedRect(area, radius, radius);

        const double dot = m_selectable ? 9 : 8;
        double x = area.left() + 12;
        painter.setPen(Qt::NoPen);
        painter.setBrush(qcolor(m_visual.accent));
        painter.drawEllipse(QPointF(x + dot / 2, area.center().y()), dot / 2, dot / 2);
        x += dot + 8;

        painter.setFont(labelFont());
        const quint32 labelColor =
            m_selectable ? argb::lerp(m_theme.colorScheme.onSurface, m_visual.foreground, t)
                         : m_visual.foreground;
        painter.setPen(qcolor(labelColor));
        const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
        painter.drawText(QRectF(x, area.top(), labelWidth + 2, area.height()), Qt::AlignVCenter,
                         text());
        x += labelWidth + 8;
        if (!m_selectable)
            return;
        const QFontMetrics tag(tagFont());
        const QRectF pill(x, area.center().y() - 10, tag.horizontalAdvance(tagText()) + 16, 20);
        const quint32 pillFill = t > 0.5
                                     ? argb::withAlphaFraction(m_theme.colorScheme.surface, 0.72)
                                     : m_theme.colorScheme.surfaceContainerLow;
        painter.setPen(Qt::NoPen);
        painter.setBrush(qcolor(pillFill));
        painter.drawRoundedRect(pill, 10, 10);
        painter.setFont(tagFont());
        painter.setPen(qcolor(m_isDefault ? m_theme.hintColor : m_visual.foreground));
        painter.drawText(pill, Qt::AlignCenter, tagText());
    }

private:
    QFont labelFont() const { return styledFont(font(), m_theme.textTheme.labelLarge, 800); }
    QFont tagFont() const { return styledFont(font(), m_theme.textTheme.labelSmall, 800); }

    QString m_status;
    bool m_selectable;
    StatusColorVisual m_visual;
    bool m_isDefault = true;
    AppThemeData m_theme;
    double m_selection = 0;
    QVariantAnimation m_animation;
};

StatusChip* chipOf(QWidget* widget)
{
    return static_cast<StatusChip*>(widget);
}

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

StatusColorSettingsScreen::StatusColorSettingsScreen(StatusColorSettingsController& controller,
                                                     const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_theme(theme)
    , m_selectedStatus(DialogStatus::done)
{
    setObjectName(QStringLiteral("status-color-settings-screen"));
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar.
    auto* topBar = new QWidget(this);
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(topBar);
    back->setObjectName(QStringLiteral("status-color-back"));
    back->setText(QStringLiteral("\u2190"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &StatusColorSettingsScreen::closeRequested);
    auto* title = makeLabel(QStringLiteral("Change status colors"), topBar);
    title->setObjectName(QStringLiteral("status-color-title"));
    topLayout->addWidget(back);
    topLayout->addWidget(title, 1);
    outer->addWidget(topBar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's gradient shows through the scrolling column.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > "
                                         "QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Summary card.
    m_heroCard = new PaintedPanel(
        [this](QPainter& painter, const QRectF& area) {
            const QRectF card = area.adjusted(12, 4, -12, -20);
            for (const AppShadow& shadow : appPanelShadows(m_theme))
                paintShadow(painter, card, 22, shadow);
            QPainterPath shape;
            shape.addRoundedRect(card, 22, 22);
            painter.fillPath(shape, qcolor(m_theme.colorScheme.surface));
            painter.save();
            painter.setClipPath(shape);
            painter.setPen(Qt::NoPen);
            const bool dark = m_theme.isDark();
            painter.setBrush(qcolor(
                argb::withAlphaFraction(dark ? 0xFF0B5FFF : m_theme.colorScheme.primary, 0.08)));
            painter.drawEllipse(QRectF(card.right() + 40 - 156, card.top() - 46, 156, 156));
            painter.setBrush(
                qcolor(dark ? argb::withAlphaFraction(0xFF0F766E, 0.08)
                            : argb::withAlphaFraction(m_theme.colorScheme.outline, 0.14)));
            painter.drawEllipse(QRectF(card.left() - 28, card.bottom() + 52 - 136, 136, 136));
            painter.restore();
            painter.setPen(QPen(qcolor(appThemeTokens(m_theme).heroCardOutlineColor), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
            // The palette badge.
            const QRectF badge(card.left() + 18, card.top() + 18, 38, 38);
            const AppGradientGlowTokens accent = appAccentGradientGlow(m_theme);
            QLinearGradient fill(badge.topLeft(), badge.bottomRight());
            fill.setColorAt(0, qcolor(accent.start));
            fill.setColorAt(1, qcolor(accent.end));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(badge, 12, 12);
            painter.setBrush(Qt::white);
            const QPointF centre = badge.center();
            for (int i = 0; i < 4; ++i) {
                const QPointF offset((i % 2 ? 4.5 : -4.5), (i / 2 ? 4.5 : -4.5));
                painter.drawEllipse(centre + offset, 3, 3);
            }
        },
        content);
    auto* heroLayout = new QVBoxLayout(m_heroCard);
    heroLayout->setContentsMargins(12 + 18, 4 + 18, 12 + 18, 20 + 18);
    heroLayout->setSpacing(14);
    auto* heroRow = new QHBoxLayout;
    heroRow->addSpacing(38 + 12);
    auto* heroTexts = new QVBoxLayout;
    heroTexts->setSpacing(2);
    auto* heroTitle = makeLabel(QStringLiteral("Status palette"), m_heroCard);
    heroTitle->setObjectName(QStringLiteral("status-palette-title"));
    auto* heroSubtitle =
        makeLabel(QStringLiteral("Customize each workflow state color"), m_heroCard);
    heroSubtitle->setObjectName(QStringLiteral("status-palette-subtitle"));
    heroTexts->addWidget(heroTitle);
    heroTexts->addWidget(heroSubtitle);
    heroRow->addLayout(heroTexts, 1);
    m_resetAll = new QPushButton(QStringLiteral("\u21BA  Reset all"), m_heroCard);
    m_resetAll->setObjectName(QStringLiteral("status-color-reset-all"));
    m_resetAll->setAccessibleName(QStringLiteral("Reset all"));
    m_resetAll->setProperty("appButton", QStringLiteral("filled"));
    connect(m_resetAll, &QPushButton::clicked, this, [this] { m_controller.resetAll(); });
    heroRow->addWidget(m_resetAll, 0, Qt::AlignTop);
    heroLayout->addLayout(heroRow);
    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(8);
    for (const QString& status : DialogStatus::all()) {
        auto* chip = new StatusChip(status, false, m_heroCard);
        chip->setObjectName(QStringLiteral("status-color-preview-") + status);
        m_previewChips.append(chip);
        previewRow->addWidget(chip);
    }
    previewRow->addStretch(1);
    heroLayout->addLayout(previewRow);
    column->addWidget(m_heroCard);

    auto* explanation = makeLabel(
        QStringLiteral("Pick whatever colors already match how you think about your workflow. "
                       "Changes apply immediately across lists, chips, separators, and the kanban "
                       "board."),
        content);
    explanation->setObjectName(QStringLiteral("status-color-explanation"));
    column->addWidget(explanation);

    // Editor.
    m_editorPanel = new PaintedPanel(
        [this](QPainter& painter, const QRectF& area) {
            const QRectF card = area.adjusted(12, 4, -12, -20);
            for (const AppShadow& shadow : appPanelShadows(m_theme))
                paintShadow(painter, card, 22, shadow);
            const quint32 accent = m_controller.palette().accentHexOf(m_selectedStatus);
            painter.setPen(QPen(
                qcolor(argb::lerp(appThemeTokens(m_theme).editorPanelOutlineColor, accent, 0.18)),
                1));
            painter.setBrush(qcolor(m_theme.colorScheme.surface));
            painter.drawRoundedRect(card, 22, 22);
        },
        content);
    auto* editorLayout = new QVBoxLayout(m_editorPanel);
    editorLayout->setContentsMargins(12 + 18, 4 + 18, 12 + 18, 20 + 18);
    editorLayout->setSpacing(16);
    auto* editorTitle = makeLabel(QStringLiteral("Editor"), m_editorPanel);
    editorTitle->setObjectName(QStringLiteral("status-editor-title"));
    auto* editorHint = makeLabel(
        QStringLiteral("Select a status, then tune its color with the picker."), m_editorPanel);
    editorHint->setObjectName(QStringLiteral("status-editor-hint"));
    auto* editorTexts = new QVBoxLayout;
    editorTexts->setSpacing(2);
    editorTexts->addWidget(editorTitle);
    editorTexts->addWidget(editorHint);
    editorLayout->addLayout(editorTexts);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (const QString& status : DialogStatus::all()) {
        auto* chip = new StatusChip(status, true, m_editorPanel);
        chip->setObjectName(QStringLiteral("status-color-chip-") + status);
        connect(chip, &QAbstractButton::clicked, this, [this, status] { selectStatus(status); });
        m_selectionChips.append(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    editorLayout->addLayout(chipRow);

    m_pickerRow = new QWidget(m_editorPanel);
    m_pickerRow->installEventFilter(this);
    m_pickerRowLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_pickerRow);
    m_pickerRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pickerRowLayout->setSpacing(18);
    m_picker = new StatusColorPicker(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("status-color-picker"));
    connect(m_picker, &StatusColorPicker::colorChanged, this,
            [this](quint32 color) { m_controller.previewStatusColor(m_selectedStatus, color); });
    connect(m_picker, &StatusColorPicker::changeEnded, this,
            [this] { m_controller.persistPalette(); });
    m_pickerRowLayout->addWidget(m_picker, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* inspector = new QWidget(m_pickerRow);
    inspector->setObjectName(QStringLiteral("status-color-inspector"));
    auto* inspectorLayout = new QVBoxLayout(inspector);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->setSpacing(18);
    auto* inspectorHeader = new QHBoxLayout;
    auto* inspectorTexts = new QVBoxLayout;
    inspectorTexts->setSpacing(2);
    m_inspectorTitle = makeLabel(QString(), inspector);
    m_inspectorTitle->setObjectName(QStringLiteral("status-inspector-title"));
    m_inspectorDescription = makeLabel(QString(), inspector);
    m_inspectorDescription->setObjectName(QStringLiteral("status-inspector-description"));
    inspectorTexts->addWidget(m_inspectorTitle);
    inspectorTexts->addWidget(m_inspectorDescription);
    inspectorHeader->addLayout(inspectorTexts, 1);
    m_resetStatus = new QPushButton(QStringLiteral("\u21B6  Default"), inspector);
    m_resetStatus->setObjectName(QStringLiteral("status-color-reset-status"));
    m_resetStatus->setAccessibleName(QStringLiteral("Default"));
    m_resetStatus->setProperty("appButton", QStringLiteral("text"));
    connect(m_resetStatus, &QPushButton::clicked, this,
            [this] { m_controller.resetStatusColor(m_selectedStatus); });
    inspectorHeader->addWidget(m_resetStatus, 0, Qt::AlignTop);
    inspectorLayout->addLayout(inspectorHeader);

    m_previewPanel = new PaintedPanel(
        [this](QPainter& painter, const QRectF& area) {
            const StatusColorVisual visual =
                StatusColorResolver::of(&m_controller).resolve(m_selectedStatus);
            const bool isDefault = m_controller.palette().usesDefaultColor(m_selectedStatus);
            const QRectF panel = area.adjusted(1, 1, -1, -1);
            painter.setPen(QPen(qcolor(visual.border), 1));
            painter.setBrush(
                qcolor(argb::lerp(visual.softBackground, m_theme.colorScheme.surface, 0.2)));
            painter.drawRoundedRect(panel, 20, 20);
            const QPointF circle(panel.left() + 14 + 26, panel.top() + 14 + 26);
            paintShadow(painter, QRectF(circle - QPointF(26, 26), QSizeF(52, 52)), 26,
                        AppShadow{visual.glow, 16, 0, QPointF(0, 8)});
            painter.setPen(Qt::NoPen);
            painter.setBrush(qcolor(visual.accent));
            painter.drawEllipse(circle, 26, 26);
            // Preview chip and the two tags.
            QFont label = styledFont(font(), m_theme.textTheme.labelLarge, 800);
            const QString text = DialogStatus::displayLabel(m_selectedStatus);
            const QRectF chip(circle.x() + 26 + 14, panel.top() + 14,
                              10 + 8 + 8 + QFontMetrics(label).horizontalAdvance(text) + 10, 30);
            painter.setPen(QPen(qcolor(visual.border), 1));
            painter.setBrush(qcolor(visual.softBackground));
            painter.drawRoundedRect(chip, 14, 14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(qcolor(visual.accent));
            painter.drawEllipse(QPointF(chip.left() + 14, chip.center().y()), 4, 4);
            painter.setFont(label);
            painter.setPen(qcolor(visual.foreground));
            painter.drawText(chip.adjusted(26, 0, 0, 0), Qt::AlignVCenter, text);
            QFont small = styledFont(font(), m_theme.textTheme.labelSmall, 800);
            painter.setFont(small);
            double x = chip.left();
            const auto pill = [&](const QString& pillText, quint32 fill, quint32 color) {
                const QRectF rect(x, chip.bottom() + 6,
                                  QFontMetrics(small).horizontalAdvance(pillText) + 20, 22);
                painter.setPen(Qt::NoPen);
                painter.setBrush(qcolor(fill));
                painter.drawRoundedRect(rect, 11, 11);
                painter.setPen(qcolor(color));
                painter.drawText(rect, Qt::AlignCenter, pillText);
                x = rect.right() + 8;
            };
            pill(hexOf(visual.accent), appBaseSurfaceColor(m_theme),
                 m_theme.colorScheme.onSurfaceVariant);
            if (isDefault)
                pill(QStringLiteral("Default"), m_theme.colorScheme.surfaceContainerLow,
                     m_theme.hintColor);
            else
                pill(QStringLiteral("Custom"), visual.softBackground, visual.foreground);
            // The gradient bar between two dots.
            const double barY = panel.top() + 14 + 52 + 16 + 6;
            painter.setPen(Qt::NoPen);
            painter.setBrush(qcolor(visual.accent));
            painter.drawEllipse(QPointF(panel.left() + 14 + 6, barY), 6, 6);
            painter.drawEllipse(QPointF(panel.right() - 14 - 4, barY), 4, 4);
            const QRectF bar(panel.left() + 14 + 12 + 10, barY - 5,
                             panel.width() - 28 - 12 - 8 - 20, 10);
            QLinearGradient gradient(bar.topLeft(), bar.topRight());
            gradient.setColorAt(0, qcolor(visual.softBackground));
            gradient.setColorAt(0.5, qcolor(argb::withAlphaFraction(visual.accent, 0.28)));
            gradient.setColorAt(1, qcolor(argb::withAlphaFraction(visual.accent, 0.86)));
            painter.setBrush(gradient);
            painter.drawRoundedRect(bar, 5, 5);
        },
        inspector);
    m_previewPanel->setObjectName(QStringLiteral("status-color-preview-panel"));
    m_previewPanel->setMinimumHeight(14 + 52 + 16 + 12 + 14 + 6);
    inspectorLayout->addWidget(m_previewPanel);
    inspectorLayout->addStretch(1);
    m_pickerRowLayout->addWidget(inspector, 1);
    editorLayout->addWidget(m_pickerRow);
    column->addWidget(m_editorPanel);
    column->addStretch(1);

    connect(&m_controller, &StatusColorSettingsController::changed, this,
            &StatusColorSettingsScreen::refresh);
    setTheme(theme);
}

void StatusColorSettingsScreen::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    const auto colorText = [](QLabel* label, const QFont& font, quint32 color) {
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, qcolor(color));
        label->setPalette(palette);
    };
    const AppTextTheme& text = m_theme.textTheme;
    colorText(findChild<QLabel*>(QStringLiteral("status-color-title")),
              styledFont(font(), text.titleLarge), m_theme.colorScheme.onSurface);
    colorText(findChild<QLabel*>(QStringLiteral("status-palette-title")),
              styledFont(font(), text.titleMedium, 800), m_theme.colorScheme.onSurface);
    colorText(findChild<QLabel*>(QStringLiteral("status-palette-subtitle")),
              styledFont(font(), text.bodySmall), m_theme.hintColor);
    colorText(findChild<QLabel*>(QStringLiteral("status-color-explanation")),
              styledFont(font(), text.bodyMedium), m_theme.hintColor);
    colorText(findChild<QLabel*>(QStringLiteral("status-editor-title")),
              styledFont(font(), text.titleMedium, 800), m_theme.colorScheme.onSurface);
    colorText(findChild<QLabel*>(QStringLiteral("status-editor-hint")),
              styledFont(font(), text.bodySmall), m_theme.hintColor);
    colorText(m_inspectorTitle, styledFont(font(), text.titleLarge, 800),
              m_theme.colorScheme.onSurface);
    colorText(m_inspectorDescription, styledFont(font(), text.bodySmall), m_theme.hintColor);
    refresh();
    update();
}

void StatusColorSettingsScreen::selectStatus(const QString& status)
{
    m_selectedStatus = DialogStatus::isKnown(status) ? status : DialogStatus::done;
    refresh();
}

void StatusColorSettingsScreen::refresh()
{
    if (!DialogStatus::isKnown(m_selectedStatus))
        m_selectedStatus = DialogStatus::done;
    const StatusColorPalette& palette = m_controller.palette();
    const StatusColorResolver resolver = StatusColorResolver::of(&m_controller);
    m_resetAll->setEnabled(!palette.isDefault());
    for (QWidget* widget : std::as_const(m_previewChips)) {
        StatusChip* chip = chipOf(widget);
        chip->setLook(resolver.resolve(chip->status()), palette.usesDefaultColor(chip->status()),
                      m_theme);
    }
    for (QWidget* widget : std::as_const(m_selectionChips)) {
        StatusChip* chip = chipOf(widget);
        chip->setLook(resolver.resolve(chip->status()), palette.usesDefaultColor(chip->status()),
                      m_theme);
        chip->setChecked(chip->status() == m_selectedStatus);
    }
    // The picker follows the stored colour, so an achromatic colour shows hue 0.
    float hue = 0, saturation = 0, value = 0;
    QColor::fromRgba(palette.accentHexOf(m_selectedStatus)).getHsvF(&hue, &saturation, &value);
    m_picker->setColor(hue < 0 ? 0.0 : hue * 360.0, saturation, value);
    m_inspectorTitle->setText(DialogStatus::displayLabel(m_selectedStatus));
    m_inspectorDescription->setText(statusDescription(m_selectedStatus));
    m_resetStatus->setVisible(!palette.usesDefaultColor(m_selectedStatus));
    m_editorPanel->update();
    m_previewPanel->update();
}

void StatusColorSettingsScreen::updateEditorDirection()
{
    // Side by side from an available width of 760 pixels, else the picker above the inspector.
    const auto direction =
        m_pickerRow->width() >= 760 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction == m_pickerRowLayout->direction())
        return;
    m_pickerRowLayout->setDirection(direction);
    m_pickerRowLayout->activate();
}

void StatusColorSettingsScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatusColorSettingsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppThemeTokens& tokens = appThemeTokens(m_theme);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, qcolor(tokens.pageGradientTop));
    gradient.setColorAt(1, qcolor(tokens.pageGradientBottom));
    painter.fillRect(rect(), gradient);
}

bool StatusColorSettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pickerRow && event->type() == QEvent::Resize)
        updateEditorDirection();
    return QWidget::eventFilter(watched, event);
}

void StatusColorSettingsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    updateEditorDirection();
}

} // namespace vellora

#include "moc_status_color_settings_screen.cpp"
