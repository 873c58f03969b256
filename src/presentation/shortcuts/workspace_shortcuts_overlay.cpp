/*
 * Shows the workspace's shortcut guide as a layer over its parent: a faint scrim and a dark
 * rounded panel holding a header and a scrolling grid of titled sections. The controller's value
 * drives it; `applyValue` fades it in over `fadeInMs` of the given clock when the value turns true
 * and hides it at once when it turns false. Each time it is shown, the sections are rebuilt from
 * the bindings source for the current platform. The grid spreads the sections over columns, and
 * each section stacks fixed-layout guide rows under its heading. Event filters on the parent and
 * on the scroll viewport keep the overlay, panel and grid sized to what holds them.
 */
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"

#include "core/target_platform.h"
#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/shortcut_section_grid.h"
#include "presentation/shortcuts/workspace_shortcut_guide.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/text_measurement.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// The panel: dark in every theme, so the key caps read the same everywhere.
constexpr quint32 panelGradientStart = 0xFF1A1C20;
constexpr quint32 panelGradientEnd = 0xFF131519;
constexpr quint32 overlayPanelBorder = 0xFF2F343B;
constexpr quint32 panelText = 0xFFF1F2F4;
constexpr quint32 panelMutedText = 0xFF9BA2AC;
constexpr quint32 panelRaisedFill = 0xFF262A30;
constexpr qreal panelRadius = 30;
// The gaps between the overlay's edges and the panel; the padding constants below are the space
// inside the panel, around its contents.
constexpr int panelSideMargin = 18;
constexpr int panelTopMargin = 14;
constexpr int panelBottomMargin = 18;
constexpr int panelPaddingSide = 18;
constexpr int panelPaddingTop = 18;
constexpr int panelPaddingBottom = 16;
constexpr int headerToGrid = 14;
// Fractions of the scrim's alpha at the top and bottom of the backdrop gradient: with an opaque
// black scrim, the top is 8% black and the bottom 16%.
constexpr double backdropTopAlpha = 0.08;
constexpr double backdropBottomAlpha = 0.16;

constexpr int overlayTileSize = 40;
constexpr qreal tileRadius = 12;
constexpr qreal tileIconSize = 22;
constexpr int tileToTitle = 14;
constexpr int titleToHint = 2;
constexpr int pillHorizontalPadding = 12;
constexpr int pillVerticalPadding = 6;

constexpr int sectionSpacing = 12;
constexpr qreal headingDot = 5;
constexpr qreal headingDotToTitle = 7;
constexpr qreal headingTitleToRule = 8;
constexpr int headingToRows = 6;
constexpr int sectionRowSpacing = 2;

const auto keyboardIcon = QStringLiteral("keyboard_command_key");

// The colours are fixed rather than taken from the theme, to match the panel, which is dark
// whatever the theme.
WorkspaceShortcutGuideStyle overlayGuideStyle()
{
    WorkspaceShortcutGuideStyle style;
    style.text = panelText;
    style.mutedText = panelMutedText;
    style.keycapFillTop = 0xFF373C44;
    style.keycapFillBottom = 0xFF292D34;
    style.keycapBorder = 0xFF5B626C;
    style.keycapShadow = argb::withAlphaFraction(0xFF000000, 0.4);
    return style;
}

std::vector<AppShadow> panelShadows()
{
    return {AppShadow{argb::withAlphaFraction(0xFF000000, 0.45), 48, 0, QPointF(0, 20)}};
}

// `style` is a copy, so the theme's own style keeps its weight and spacing; the font is built on
// the application font at a scale of 1.
QFont styledFont(AppTextStyle style, int weight, std::optional<double> letterSpacing = {})
{
    style.weight = weight;
    if (letterSpacing)
        style.letterSpacing = *letterSpacing;
    return scaledTextFont(QGuiApplication::font(), style, 1.0);
}

// QLabel draws its text in the palette's WindowText role, so this recolours a label without a
// style sheet.
void setTextColor(QWidget* widget, quint32 color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    widget->setPalette(palette);
}

// The keyboard mark at the start of the header.
class KeyboardTile final : public QWidget
{
public:
    explicit KeyboardTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(overlayTileSize, overlayTileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(overlayPanelBorder), 1));
        painter.setBrush(QColor::fromRgba(panelRaisedFill));
        // Inset by half a pixel so the 1 px border falls on whole pixels inside the widget rather
        // than straddling its edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, tileRadius, tileRadius);
        // With a 40 px tile and a 22 px icon this is 9 px on each side, centring the icon.
        const qreal inset = (overlayTileSize - tileIconSize) / 2;
        app_icon::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                        keyboardIcon, QColor::fromRgba(panelText));
    }
};

// A short text on a fully rounded, slightly raised pill.
class PillLabel final : public QLabel
{
public:
    PillLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setContentsMargins(pillHorizontalPadding, pillVerticalPadding, pillHorizontalPadding,
                           pillVerticalPadding);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setTextColor(this, panelMutedText);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor::fromRgba(overlayPanelBorder), 1));
            painter.setBrush(QColor::fromRgba(panelRaisedFill));
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            // A radius of half the height rounds the short ends into full semicircles.
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        QLabel::paintEvent(event);
    }
};

// One titled section of the guide: a heading line (a dot, the title and a rule to the end),
// then its rows.
class ShortcutSectionGroup final : public QWidget
{
public:
    ShortcutSectionGroup(const WorkspaceShortcutGuideSection& section,
                         const AppTextTheme& textTheme, QWidget* parent)
        : QWidget(parent)
        , m_title(section.title)
    {
        setObjectName(QStringLiteral("workspaceShortcutsOverlaySection"));
        setAccessibleName(section.title);
        AppTextStyle heading = textTheme.labelMedium;
        heading.weight = 700;
        heading.letterSpacing = 0.35;
        m_headingFont = scaledTextFont(QGuiApplication::font(), heading, 1.0);
        // The heading is at least as tall as the dot and is rounded up, so the int conversions in
        // the layout code below never cut it short.
        m_headingHeight =
            std::ceil(std::max(scaledLineHeight(heading, m_headingFont, 1.0), headingDot));
        const WorkspaceShortcutGuideStyle style = overlayGuideStyle();
        for (const WorkspaceShortcutGuideItem& item : section.items) {
            // The rows are children of this group; `resizeEvent` gives them their geometry.
            auto* row =
                new WorkspaceShortcutGuideRow(item.label, item.chords, item.enabled,
                                              WorkspaceShortcutGuideRowLayout::fixed, style, this);
            row->setObjectName(QStringLiteral("workspaceShortcutsOverlayRow"));
            row->setTextTheme(textTheme);
            m_rows.append(row);
        }
    }

    // Heading, the gap under it, every row at this width, and the spacing between rows only. For a
    // 16 px heading and two 24 px rows: 16 + 6 + 24 + 24 + 2 = 72. A section with no items is just
    // heading plus gap.
    int heightForWidth(int width) const override
    {
        int height = int(m_headingHeight) + headingToRows;
        for (const WorkspaceShortcutGuideRow* row : m_rows)
            height += row->heightForWidth(width);
        return height + sectionRowSpacing * std::max<int>(int(m_rows.size()) - 1, 0);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Uses the same sums as `heightForWidth`, so the rows fill exactly the height the grid set
        // aside for this group.
        int top = int(m_headingHeight) + headingToRows;
        for (WorkspaceShortcutGuideRow* row : m_rows) {
            const int height = row->heightForWidth(width());
            row->setGeometry(0, top, width(), height);
            top += height + sectionRowSpacing;
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The dot, the title and the rule are all centred on the middle of the heading line.
        const qreal middle = m_headingHeight / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(panelMutedText));
        painter.drawEllipse(QRectF(0, middle - headingDot / 2, headingDot, headingDot));

        const qreal titleLeft = headingDot + headingDotToTitle;
        // Held to the group's width, so a title wider than the section leaves no room for the
        // rule, and the title's text rectangle is cut at the same point.
        const qreal ruleLeft =
            std::min<qreal>(titleLeft + QFontMetricsF(m_headingFont).horizontalAdvance(m_title) +
                                headingTitleToRule,
                            width());
        painter.setFont(m_headingFont);
        painter.setPen(QColor::fromRgba(panelMutedText));
        painter.drawText(QRectF(titleLeft, 0, ruleLeft - titleLeft, m_headingHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
        // Floored so the 1 px rule sits on a single pixel row rather than blurring across two.
        painter.fillRect(QRectF(ruleLeft, std::floor(middle), width() - ruleLeft, 1),
                         QColor::fromRgba(overlayPanelBorder));
    }

private:
    QString m_title;
    QFont m_headingFont;
    qreal m_headingHeight = 0;
    QList<WorkspaceShortcutGuideRow*> m_rows;
};

// The sections in as many columns as the width allows, each section in the lightest column.
class ShortcutSectionGrid final : public QWidget
{
public:
    ShortcutSectionGrid(const QList<WorkspaceShortcutGuideSection>& sections,
                        const AppTextTheme& textTheme, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("workspaceShortcutsOverlayGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        for (const WorkspaceShortcutGuideSection& section : sections) {
            m_sections.append(new ShortcutSectionGroup(section, textTheme, this));
            // The item counts are what `distributeSectionsIntoColumns` balances the columns by.
            m_itemCounts.append(int(section.items.size()));
        }
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything; `resizeEvent` runs the same placement with `apply` set, so
    // the height reported here matches the one laid out.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {0, heightForWidth(0)}; }
    // A zero minimum lets the scroll area shrink the grid freely and scroll it instead.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Each section goes to the column chosen for it and sits under the sections placed there
    // before it. With a width of 600, two columns and a gap of 24, each column is 288 wide and
    // column 1 runs from round(312) to round(600). Both edges are rounded from the same real
    // positions, so neighbours neither overlap nor leave a stray pixel. The height is the tallest
    // column less its trailing spacing, or 0 with no sections. Expects at least one column, since
    // it divides by the count and reads the largest entry of `tops`.
    int place(int width, bool apply) const
    {
        const int columns = shortcutSectionColumnCount(width, int(m_sections.size()));
        const QList<int> columnOf = distributeSectionsIntoColumns(m_itemCounts, columns);
        const qreal gap = shortcutSectionColumnGap(columns);
        const qreal columnWidth = std::max<qreal>((width - gap * (columns - 1)) / columns, 0);
        QList<int> tops(columns, 0);
        for (qsizetype i = 0; i < m_sections.size(); ++i) {
            const int column = columnOf[i];
            const int left = int(std::round(column * (columnWidth + gap)));
            const int right = int(std::round(column * (columnWidth + gap) + columnWidth));
            const int height = m_sections[i]->heightForWidth(right - left);
            if (apply)
                m_sections[i]->setGeometry(left, tops[column], right - left, height);
            tops[column] += height + sectionSpacing;
        }
        const int tallest = *std::max_element(tops.begin(), tops.end());
        return std::max(tallest - sectionSpacing, 0);
    }

    QList<ShortcutSectionGroup*> m_sections;
    QList<int> m_itemCounts;
};

} // namespace

// Every header and list widget is a child of `m_panel`, so moving the panel in `resizeEvent`
// carries all of them.
WorkspaceShortcutsOverlay::WorkspaceShortcutsOverlay(ControlShortcutsOverlayController& controller,
                                                     BindingsSource bindings, const QString& title,
                                                     Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_bindings(std::move(bindings))
    , m_title(title)
    , m_textTheme(buildAppTextTheme(panelText))
    , m_fade(new ClockAnimation(clock, fadeInMs, this))
    , m_panel(new QWidget(this))
    , m_tile(new KeyboardTile(m_panel))
    , m_titleLabel(new QLabel(title, m_panel))
    , m_hintLabel(new QLabel(m_panel))
    , m_releasePill(new PillLabel(QString(), m_panel))
    , m_scroll(new QScrollArea(m_panel))
{
    setObjectName(QStringLiteral("workspaceShortcutsOverlay"));
    setAccessibleName(title);
    // It covers the view under it, but the keyboard stays where it was.
    setFocusPolicy(Qt::NoFocus);
    m_panel->setObjectName(QStringLiteral("workspaceShortcutsOverlayPanel"));
    m_tile->setObjectName(QStringLiteral("workspaceShortcutsOverlayIcon"));
    m_titleLabel->setObjectName(QStringLiteral("workspaceShortcutsOverlayTitle"));
    m_hintLabel->setObjectName(QStringLiteral("workspaceShortcutsOverlayHint"));
    m_releasePill->setObjectName(QStringLiteral("workspaceShortcutsOverlayReleaseHint"));
    // The hint and pill texts name the platform's primary modifier.
    const QString modifier = primaryShortcutModifierLabel(currentTargetPlatform());
    m_hintLabel->setText(u"Double-tap and hold " + modifier + u" to keep this list open");
    m_releasePill->setText(u"Release " + modifier + u" to close");
    // A narrow window wraps the texts rather than pushing the pill out.
    for (QLabel* label : {m_titleLabel, m_hintLabel}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_releasePill->setTextFormat(Qt::PlainText);
    setTextColor(m_titleLabel, panelText);
    setTextColor(m_hintLabel, panelMutedText);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(titleToHint);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_hintLabel);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(tileToTitle);
    header->addWidget(m_tile, 0, Qt::AlignVCenter);
    header->addLayout(texts, 1);
    header->addWidget(m_releasePill, 0, Qt::AlignVCenter);

    m_scroll->setObjectName(QStringLiteral("workspaceShortcutsOverlayScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid is sized here, not by the scroll area: its height follows its width, and the
    // width must shrink when the scroll bar appears.
    m_scroll->setWidgetResizable(false);
    // The viewport narrows when the vertical scroll bar appears; the filter catches its resizes to
    // refit the grid.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The panel's gradient shows through the list, and the scroll bar is light on the dark
    // panel whatever the theme.
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#workspaceShortcutsOverlayScroll { background: transparent; }\n"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }\n"
        "QScrollBar::handle:vertical { background: rgba(241, 242, 244, 56); border-radius: 4px; "
        "margin: 2px; min-height: 24px; }\n"
        "QScrollBar::handle:vertical:hover { background: rgba(241, 242, 244, 96); }\n"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(panelPaddingSide, panelPaddingTop, panelPaddingSide,
                               panelPaddingBottom);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(headerToGrid);
    column->addWidget(m_scroll, 1);
    // Sets the fonts once here; `setTheme` calls it again only when the text theme changes.
    applyTextTheme();

    connect(m_fade, &ClockAnimation::frame, this, [this] { setFade(m_fade->progress()); });
    connect(&m_controller, &ControlShortcutsOverlayController::valueChanged, this,
            [this](bool shown) { applyValue(shown); });
    // Covers the whole parent and follows it through the parent event filter; without a parent,
    // the geometry is left to the caller.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Starts hidden so that, if the controller is already showing, `applyValue` takes its full
    // show path, since it returns early for an overlay that is not hidden.
    hide();
    applyValue(m_controller.value());
}

WorkspaceShortcutsOverlay::~WorkspaceShortcutsOverlay() = default;

// A hidden overlay only stores the new content, because showing it always rebuilds the sections.
void WorkspaceShortcutsOverlay::setContent(BindingsSource bindings, const QString& title)
{
    m_bindings = std::move(bindings);
    m_title = title;
    m_titleLabel->setText(title);
    setAccessibleName(title);
    if (!isHidden())
        rebuildSections();
}

void WorkspaceShortcutsOverlay::setTheme(const AppThemeData& theme)
{
    // A zero scrim falls back to opaque black, so the backdrop is never fully clear.
    m_scrim = theme.colorScheme.scrim != 0 ? theme.colorScheme.scrim : 0xFF000000;
    // When only the scrim may have changed, a repaint is enough and the section widgets are kept.
    if (theme.textTheme == m_textTheme) {
        update();
        return;
    }
    m_textTheme = theme.textTheme;
    applyTextTheme();
    if (!isHidden())
        rebuildSections();
    update();
}

QRect WorkspaceShortcutsOverlay::panelRect() const
{
    // At most `maxPanelWidth` wide and centred: in a 500 px overlay, if `maxPanelWidth` is larger,
    // the panel is 464 wide with its left edge at 18. A window too small for the margins gives
    // zero sizes.
    const int panelWidth = std::clamp(width() - 2 * panelSideMargin, 0, maxPanelWidth);
    const int panelHeight = std::max(height() - panelTopMargin - panelBottomMargin, 0);
    return {(width() - panelWidth) / 2, panelTopMargin, panelWidth, panelHeight};
}

bool WorkspaceShortcutsOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The same filter serves two watched objects, told apart by `watched`, and never consumes the
    // event.
    if (event->type() == QEvent::Resize) {
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        else if (watched == m_scroll->viewport())
            fitGridToViewport();
    }
    return QWidget::eventFilter(watched, event);
}

void WorkspaceShortcutsOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, height());
    backdrop.setColorAt(0, QColor::fromRgba(argb::withAlphaFraction(m_scrim, backdropTopAlpha)));
    backdrop.setColorAt(1, QColor::fromRgba(argb::withAlphaFraction(m_scrim, backdropBottomAlpha)));
    painter.fillRect(rect(), backdrop);

    const QRectF panel = panelRect();
    // In a window too small for the margins, only the backdrop is drawn.
    if (panel.isEmpty())
        return;
    paintSoftShadows(painter, panel, panelRadius, panelShadows());
    QLinearGradient fill(panel.topLeft(), panel.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(panelGradientStart));
    fill.setColorAt(1, QColor::fromRgba(panelGradientEnd));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor::fromRgba(overlayPanelBorder), 1));
    // The radius shrinks by the same half pixel as the rectangle, so the outline follows the
    // shadow's curve.
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), panelRadius - 0.5,
                            panelRadius - 0.5);
}

void WorkspaceShortcutsOverlay::resizeEvent(QResizeEvent*)
{
    m_panel->setGeometry(panelRect());
}

// Hiding is immediate, with no fade out: a running fade is finished first, then the effect is
// removed (Qt deletes the removed effect). A show request for an overlay that is already visible
// changes nothing.
void WorkspaceShortcutsOverlay::applyValue(bool shown)
{
    if (!shown) {
        m_fade->finish();
        setGraphicsEffect(nullptr);
        m_opacity = 0;
        hide();
        return;
    }
    if (!isHidden())
        return;
    // Rebuilt on every show, so the list matches the bindings the source gives at that moment.
    rebuildSections();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // A new effect each time, because the previous one was deleted when it was removed.
    m_fadeEffect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_fadeEffect);
    setFade(0);
    // Raised above its siblings so it covers any view added to the parent after it.
    raise();
    show();
    m_fade->start();
}

void WorkspaceShortcutsOverlay::rebuildSections()
{
    // With no bindings source, the guide is built from an empty list of bindings.
    const QList<WorkspaceShortcutGuideSection> sections = buildShortcutGuideSections(
        m_bindings ? m_bindings() : WorkspaceShortcutBindings{}, currentTargetPlatform());
    // The old grid goes with setWidget.
    m_scroll->setWidget(new ShortcutSectionGrid(sections, m_textTheme, m_scroll));
    // Keeps the grid see-through, so the panel's gradient shows behind the sections.
    m_scroll->widget()->setAutoFillBackground(false);
    fitGridToViewport();
}

void WorkspaceShortcutsOverlay::fitGridToViewport()
{
    QWidget* grid = m_scroll->widget();
    if (!grid)
        return;
    // The viewport's width excludes a visible scroll bar; the height from `heightForWidth` sets
    // how far the list scrolls.
    const int width = m_scroll->viewport()->width();
    grid->resize(width, grid->heightForWidth(width));
}

void WorkspaceShortcutsOverlay::applyTextTheme()
{
    m_titleLabel->setFont(styledFont(m_textTheme.titleLarge, 700));
    m_hintLabel->setFont(styledFont(m_textTheme.bodyMedium, 500));
    m_releasePill->setFont(styledFont(m_textTheme.labelMedium, 600));
}

void WorkspaceShortcutsOverlay::setFade(qreal opacity)
{
    // The value is recorded even when there is no effect to apply it to, such as before the first
    // show.
    m_opacity = opacity;
    if (!m_fadeEffect)
        return;
    if (opacity >= 1.0) {
        // Drawn straight again once fully in, without the effect's offscreen pass.
        setGraphicsEffect(nullptr);
        return;
    }
    // Below full opacity the effect draws the whole overlay, panel and children included, at this
    // opacity.
    m_fadeEffect->setOpacity(opacity);
}

} // namespace vellora

#include "moc_workspace_shortcuts_overlay.cpp"
