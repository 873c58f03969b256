/*
 * Builds the drawer's painted widgets: menu tiles with a gradient icon badge, a title and subtitle
 * column and a chevron, tiles carrying a switch or a segmented choice, section separators,
 * collapsible sections and a shortcut hint card. Tiles share paintDrawerSurface, so a tint or
 * hover changes only the fill and border of one rounded shape. Theme colors arrive as ARGB values
 * and pass through drawerColor. Badges, text columns and the chevron ignore the mouse so clicks
 * land on the tile button. The segmented tile only signals the chosen index and keeps its shown
 * segment until the caller sets a new one.
 */
#include "presentation/screens/workspace_drawer/drawer_rows.h"

#include "core/target_platform.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/segment_button.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Corner radius shared by tile surfaces and their focus rings.
constexpr qreal drawerTileRadius = 14;
constexpr qreal drawerBadgeRadius = 10.88;
constexpr int drawerBadgeIconSize = 15;

// Applies a theme text style, with an optional weight override, on top of the widget's current
// font.
QFont styledFont(const QWidget& widget, AppTextStyle style, std::optional<int> weight = {})
{
    if (weight)
        style.weight = *weight;
    return appTextFont(widget.font(), style);
}

// The standard rounded, outlined drawer surface.
void paintDrawerSurface(QPainter& painter, const QRectF& box, const AppThemeData& theme,
                        const std::optional<DrawerTileTint>& tint, bool highlighted)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1px antialiased border on pixel centres inside the widget, so
    // no half of it is clipped at the edge.
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor surface = tint ? tint->surface : drawerColor(theme.colorScheme.surfaceContainerLow);
    // Hover or press lightens the fill. QColor::lighter takes a percentage, so the fill becomes
    // 30% brighter on dark themes and 4% on light ones.
    if (highlighted)
        surface = surface.lighter(theme.isDark() ? 130 : 104);
    QColor border = tint ? tint->border : drawerColor(theme.colorScheme.outlineVariant);
    painter.setPen(QPen(border, 1));
    painter.setBrush(surface);
    painter.drawRoundedRect(shape, drawerTileRadius, drawerTileRadius);
}

// Stacks the title over the subtitle. The subtitle label is handed back through the reference so
// the tile can change it later; it starts hidden when blank or only whitespace.
QWidget* makeTextColumn(const DrawerMenuTile::Look& look, const AppThemeData& theme, QWidget& owner,
                        QLabel*& subtitle)
{
    auto* column = new QWidget(&owner);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(drawerTextLabel(look.title,
                                      styledFont(owner, theme.textTheme.titleSmall, 700),
                                      drawerColor(theme.colorScheme.onSurface), column));
    subtitle = drawerTextLabel(look.subtitle, styledFont(owner, theme.textTheme.bodySmall),
                               drawerMutedText(theme), column);
    subtitle->setVisible(!look.subtitle.trimmed().isEmpty());
    layout->addWidget(subtitle);
    // Mouse events pass through to the owning tile, so clicking the text still presses the tile.
    column->setAttribute(Qt::WA_TransparentForMouseEvents);
    return column;
}

} // namespace

QColor drawerColor(quint32 argb, double opacity)
{
    // Scales the color's own alpha instead of replacing it: an alpha of 0.5 with opacity 0.5 gives
    // 0.25, and the default opacity leaves it unchanged.
    QColor color = QColor::fromRgba(argb);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QLabel* drawerTextLabel(const QString& text, const QFont& font, const QColor& color,
                        QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so project names and titles are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a button a child would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QColor drawerMutedText(const AppThemeData& theme)
{
    return drawerColor(appOnSurfaceVariantColor(theme));
}

GradientIconBadge::GradientIconBadge(const QString& iconName, QColor start, QColor end,
                                     QWidget* parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_start(start)
    , m_end(end)
{
    // A fixed square of extent pixels that lets clicks through to the tile beneath.
    setFixedSize(extent, extent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientIconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs left to right across the full badge width.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect(), drawerBadgeRadius, drawerBadgeRadius);
    // Centres the 15px icon: in a badge 40 wide it would start at (40 − 15) / 2 = 12.5, on both
    // axes for a square.
    const QRectF icon((width() - drawerBadgeIconSize) / 2.0, (height() - drawerBadgeIconSize) / 2.0,
                      drawerBadgeIconSize, drawerBadgeIconSize);
    app_icon::paint(painter, icon, m_iconName, Qt::white);
}

DrawerSwitch::DrawerSwitch(const AppThemeData& theme, QWidget* parent)
    : QAbstractButton(parent)
    , m_theme(theme)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Fixed at its size hint, so no layout stretches or squeezes the track.
    setFixedSize(sizeHint());
}

void DrawerSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // The track is inset 1px at the sides and 2px top and bottom; a radius of half its height
    // gives it fully round ends.
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(drawerColor(scheme.outline), 1.5));
    painter.setBrush(drawerColor(isChecked() ? scheme.primary : scheme.surfaceContainerHighest));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is larger when on: for a 20px track it is 14px on and 10px off. Off, it sits 5px
    // from the track's left end; on, 3px from its right end.
    const qreal knob = isChecked() ? track.height() - 6 : track.height() - 10;
    const qreal x = isChecked() ? track.right() - 3 - knob : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(drawerColor(isChecked() ? scheme.onPrimary : scheme.outline));
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
    // The focus ring follows the whole widget outline, which Tab focus alone can reach.
    if (hasFocus()) {
        painter.setPen(QPen(drawerColor(scheme.primary), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                                height() / 2.0);
    }
}

DrawerMenuTile::DrawerMenuTile(const Look& look, const AppThemeData& theme, QWidget* parent)
    : QAbstractButton(parent)
    , m_theme(theme)
    , m_tint(look.tint)
{
    // The title serves as the button text and accessible name; paintEvent draws no text, so the
    // child labels show it.
    setText(look.title);
    setAccessibleName(look.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets a wrapped subtitle make the tile taller in a narrow drawer.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 10, 10, 10);
    m_row->setSpacing(12);
    // Layout order is badge, stretching text column, chevron; setTrailing depends on the chevron
    // staying last.
    m_row->addWidget(new GradientIconBadge(look.iconName, look.badgeStart, look.badgeEnd, this), 0,
                     Qt::AlignVCenter);
    m_row->addWidget(makeTextColumn(look, theme, *this, m_subtitle), 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(app_icon::icon(u"chevron_right", drawerMutedText(theme), 20).pixmap(20, 20));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(chevron, 0, Qt::AlignVCenter);
    setAccessibleDescription(look.subtitle);
}

int DrawerMenuTile::heightForWidth(int width) const
{
    return m_row->totalHeightForWidth(width);
}

QSize DrawerMenuTile::sizeHint() const
{
    return m_row->totalSizeHint();
}

void DrawerMenuTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // A blank subtitle hides its label so the title stands alone; the accessible description
    // follows the same text.
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
    setAccessibleDescription(subtitle);
}

QString DrawerMenuTile::subtitle() const
{
    return m_subtitle->text();
}

void DrawerMenuTile::setTrailing(QWidget* control)
{
    // Reparenting makes the tile own the control; inserting before the last item places it just
    // left of the chevron.
    control->setParent(this);
    m_row->insertWidget(m_row->count() - 1, control, 0, Qt::AlignVCenter);
}

void DrawerMenuTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Highlighted while hovered or pressed; the WA_Hover attribute set in the constructor makes
    // entering and leaving repaint.
    paintDrawerSurface(painter, rect(), m_theme, m_tint, underMouse() || isDown());
    if (hasFocus()) {
        painter.setPen(QPen(drawerColor(m_theme.colorScheme.primary), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), drawerTileRadius,
                                drawerTileRadius);
    }
}

DrawerSwitchTile::DrawerSwitchTile(const Look& look, bool on, const AppThemeData& theme,
                                   QWidget* parent)
    : DrawerMenuTile(look, theme, parent)
    , m_switch(new DrawerSwitch(theme))
{
    m_switch->setAccessibleName(look.title);
    m_switch->setChecked(on);
    setTrailing(m_switch);
    // The switch takes its own clicks, so the row's click is never a second flip.
    connect(m_switch, &QAbstractButton::clicked, this, &DrawerSwitchTile::changeRequested);
    // A click elsewhere on the tile only asks for the opposite of the current state; the switch
    // changes only when setOn is called.
    connect(this, &QAbstractButton::clicked, this, [this] { emit changeRequested(!isOn()); });
}

bool DrawerSwitchTile::isOn() const
{
    return m_switch->isChecked();
}

void DrawerSwitchTile::setOn(bool on)
{
    // setChecked emits toggled, not clicked, so setting the state never raises changeRequested.
    m_switch->setChecked(on);
}

DrawerSegmentedTile::DrawerSegmentedTile(const DrawerMenuTile::Look& look,
                                         const QStringList& segments, int current, int segmentInset,
                                         const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_current(current)
{
    setAccessibleName(look.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new GradientIconBadge(look.iconName, look.badgeStart, look.badgeEnd, this), 0,
                    Qt::AlignVCenter);
    head->addWidget(makeTextColumn(look, theme, *this, m_subtitle), 1);
    // The subtitle follows the choice, and the longer ones take two lines: room for them from
    // the start, so that a choice never squeezes the title.
    m_subtitle->setMinimumHeight(m_subtitle->fontMetrics().lineSpacing() * 2);
    column->addLayout(head);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(segmentInset, 0, segmentInset, 0);
    buttons->setSpacing(0);
    const MaterialColorScheme& scheme = theme.colorScheme;
    // One style sheet for every segment: outlined and transparent, filled with primary when
    // checked. The colors are written as #AARRGGBB so their alpha survives.
    const QString sheet =
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 6px; color: %2;"
                       " background: transparent; font-weight: 700; }"
                       "QPushButton:checked { background: %3; color: %4; }")
            .arg(drawerColor(scheme.outline).name(QColor::HexArgb),
                 drawerColor(scheme.onSurface).name(QColor::HexArgb),
                 drawerColor(scheme.primary).name(QColor::HexArgb),
                 drawerColor(scheme.onPrimary).name(QColor::HexArgb));
    for (int index = 0; index < segments.size(); ++index) {
        auto* segment = new SegmentButton(segments[index], this);
        segment->setChecked(index == current);
        segment->setAccessibleName(segments[index]);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setCursor(Qt::PointingHandCursor);
        // The four segments share the drawer's width, however long their labels.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        segment->setMinimumWidth(0);
        // Only the outer corners are round: the first segment gets 14px on the left, the last 14px
        // on the right, and middle ones stay square. A single segment gets both.
        QString shape = sheet;
        const bool first = index == 0;
        const bool last = index == segments.size() - 1;
        shape += QStringLiteral("QPushButton { border-top-left-radius: %1px;"
                                " border-bottom-left-radius: %1px;"
                                " border-top-right-radius: %2px;"
                                " border-bottom-right-radius: %2px; }")
                     .arg(first ? 14 : 0)
                     .arg(last ? 14 : 0);
        segment->setStyleSheet(shape);
        connect(segment, &QPushButton::clicked, this, [this, index] {
            // The selection never empties: the segment shown stays selected.
            const int before = m_current;
            // Re-applies the current selection over whatever check state the click left, so the
            // new segment shows only after the caller calls setCurrent.
            setCurrent(before);
            // Clicking the segment already shown emits nothing.
            if (index != before)
                emit segmentChosen(index);
        });
        buttons->addWidget(segment, 1);
        m_segments.append(segment);
    }
    column->addLayout(buttons);
}

void DrawerSegmentedTile::setCurrent(int index)
{
    // Checks only the segment at index; an out-of-range index leaves every segment unchecked.
    m_current = index;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(i == index);
}

void DrawerSegmentedTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
}

QPushButton* DrawerSegmentedTile::segment(int index) const
{
    // QList::value yields nullptr for an index out of range.
    return m_segments.value(index);
}

void DrawerSegmentedTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Never tinted or highlighted, since this tile is not itself a button.
    paintDrawerSurface(painter, rect(), m_theme, std::nullopt, false);
}

DrawerSectionSeparator::DrawerSectionSeparator(const QString& title, const AppThemeData& theme,
                                               QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_theme(theme)
{
    AppTextStyle style = theme.textTheme.labelSmall;
    style.weight = 700;
    style.letterSpacing = 0.35;
    setFont(appTextFont(font(), style));
    setAccessibleName(title);
}

QSize DrawerSectionSeparator::sizeHint() const
{
    // Room for the title plus 40px so some line shows, and 8px of vertical padding.
    return {fontMetrics().horizontalAdvance(m_title) + 40, fontMetrics().height() + 8};
}

void DrawerSectionSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(drawerColor(appOnSurfaceVariantColor(m_theme), 0.92));
    const int textWidth = fontMetrics().horizontalAdvance(m_title);
    // Title at x 2. A 1px line runs from 14px past the text to the right edge, fading from 30% to
    // 6% of the outline color's alpha.
    painter.drawText(QRect(2, 0, textWidth + 2, height()), Qt::AlignVCenter, m_title);
    const qreal y = height() / 2.0;
    const qreal start = textWidth + 14;
    QLinearGradient line(start, y, width(), y);
    line.setColorAt(0, drawerColor(m_theme.colorScheme.outline, 0.30));
    line.setColorAt(1, drawerColor(m_theme.colorScheme.outline, 0.06));
    painter.fillRect(QRectF(start, y, width() - start, 1), line);
}

namespace {

// The header of an expandable section: the separator's look with an arrow after the title.
class ExpandableHeader final : public QAbstractButton
{
public:
    // Checkable: checked means expanded and shows the up arrow.
    ExpandableHeader(const QString& title, const AppThemeData& theme, QWidget* parent)
        : QAbstractButton(parent)
        , m_theme(theme)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        AppTextStyle style = theme.textTheme.labelSmall;
        style.weight = 700;
        style.letterSpacing = 0.35;
        setFont(appTextFont(font(), style));
    }
    // Preferred width 160; the height adds 14px to the font for padding around the focus ring.
    QSize sizeHint() const override { return {160, fontMetrics().height() + 14}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor muted = drawerColor(appOnSurfaceVariantColor(m_theme), 0.92);
        painter.setPen(muted);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.drawText(QRect(2, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
        // An 18px arrow sits 8px after the text, and the fading line starts 8px after the arrow.
        const QRectF arrow(textWidth + 8, (height() - 18) / 2.0, 18, 18);
        app_icon::paint(painter, arrow,
                        isChecked() ? QStringView(u"keyboard_arrow_up")
                                    : QStringView(u"keyboard_arrow_down"),
                        muted);
        const qreal y = height() / 2.0;
        const qreal start = arrow.right() + 8;
        QLinearGradient line(start, y, width(), y);
        line.setColorAt(0, drawerColor(m_theme.colorScheme.outline, 0.30));
        line.setColorAt(1, drawerColor(m_theme.colorScheme.outline, 0.06));
        painter.fillRect(QRectF(start, y, width() - start, 1), line);
        if (hasFocus()) {
            painter.setPen(QPen(drawerColor(m_theme.colorScheme.primary), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    AppThemeData m_theme;
};

} // namespace

ExpandableDrawerSection::ExpandableDrawerSection(const QString& title, const QString& key,
                                                 BodyFactory buildBody, const AppThemeData& theme,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_buildBody(std::move(buildBody))
    , m_header(new ExpandableHeader(title, theme, this))
{
    // Tests and callers find the section by the key given as the header's object name.
    m_header->setObjectName(key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // Toggling the header is the only trigger that builds or drops the body.
    connect(m_header, &QAbstractButton::toggled, this,
            [this](bool expanded) { setExpanded(expanded); });
}

bool ExpandableDrawerSection::isExpanded() const
{
    return m_header->isChecked();
}

// setChecked first keeps the header in step when this is called directly. Its toggled signal
// re-enters here, and the guard below makes whichever call comes second do nothing.
void ExpandableDrawerSection::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    // The body exists exactly when the section is expanded; a call that asks for the current state
    // does nothing.
    if (expanded == (m_body != nullptr))
        return;
    if (!expanded) {
        // Collapsing deletes the body with everything buildBody made, so each expansion builds a
        // fresh one.
        delete std::exchange(m_body, nullptr);
        return;
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    // buildBody receives the body as parent and returns the widget to show. The 8px top margin
    // separates it from the header.
    column->addWidget(m_buildBody(*m_body));
    // Appended below the header in the section's own column.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
}

DrawerShortcutHintCard::DrawerShortcutHintCard(const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setObjectName(key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    // Reserves the 34px that the badge painted at x 16 occupies, so the text starts after it.
    row->addSpacing(34);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    const QString title = QStringLiteral("Shortcuts list");
    // The modifier name depends on the platform the program runs on.
    const QString text = QStringLiteral("Double-tap and hold ") +
                         primaryShortcutModifierLabel(currentTargetPlatform()) +
                         QStringLiteral(" to reveal the shortcuts for the current view");
    column->addWidget(drawerTextLabel(title, styledFont(*this, theme.textTheme.titleSmall, 700),
                                      drawerColor(theme.colorScheme.onSurface), this));
    column->addWidget(drawerTextLabel(text, styledFont(*this, theme.textTheme.bodySmall),
                                      drawerMutedText(theme), this));
    row->addLayout(column, 1);
    setAccessibleName(title);
    setAccessibleDescription(text);
}

void DrawerShortcutHintCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(drawerColor(appInteractiveSurfaceOutlineColor(m_theme, 0.26)), 1));
    painter.setBrush(drawerColor(m_theme.colorScheme.surfaceContainer, 0.84));
    // A 24px-cornered card filled with the surface container color at 84% alpha.
    painter.drawRoundedRect(card, 24, 24);
    const AppGradientGlowTokens glow = appAccentGradientGlow(m_theme);
    // A 34px circle, centred vertically at the left margin, matching the space reserved in the
    // layout. Its icon is inset 7px, leaving a 20px glyph.
    const QRectF badge(16, (height() - 34) / 2.0, 34, 34);
    QLinearGradient gradient(badge.topLeft(), badge.bottomRight());
    gradient.setColorAt(0, drawerColor(glow.start));
    gradient.setColorAt(1, drawerColor(glow.end));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(badge);
    app_icon::paint(painter, badge.adjusted(7, 7, -7, -7), u"keyboard_control_key", Qt::white);
}

} // namespace vellora
