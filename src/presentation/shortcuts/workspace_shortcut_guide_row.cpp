/*
 * Lays out and paints one guide row (a label plus key-cap chords) and a group that stacks rows.
 * restyle derives the fonts and key-cap sizes from the text theme. geometryAt places everything
 * for one width and caches the result for the last width asked. paintEvent, heightForWidth,
 * keycapRects and chordsBelowLabel all read that cache. flowItems is the wrapping primitive, used
 * once for the caps inside each chord and again for the chords and separator dots of the row. The
 * group gives every row the widest row's natural width, capped at its own width, and centres them.
 */
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/text_measurement.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace vellora {

namespace {

constexpr qreal rowVerticalPadding = 2;
constexpr qreal wrappingLabelGap = 16;
constexpr qreal wrappedChordsDrop = 6;
constexpr qreal fixedLabelDrop = 2;
constexpr qreal fixedLabelGap = 8;

// A separator dot occupies a slot of dotDiameter + 2 * dotSideRoom = 5 wide and 3 high in the
// chord flow.
constexpr qreal chordSpacing = 5;
constexpr qreal keycapSpacing = 4;
constexpr qreal dotDiameter = 3;
constexpr qreal dotSideRoom = 1;
// Multiplied by the muted text colour's own alpha in paintEvent, so a translucent theme colour
// stays translucent.
constexpr double dotAlpha = 0.58;

constexpr qreal keycapRadius = 6;
constexpr qreal keycapHorizontalPadding = 8;
constexpr qreal keycapVerticalPadding = 5;
constexpr qreal keycapMinHeight = 24;
constexpr qreal keycapMinWidthSingle = 24;
constexpr qreal keycapMinWidth = 28;
constexpr qreal keycapShadowBlur = 8;
constexpr qreal keycapShadowDrop = 2;

// An infinite maximum width keeps a flow on a single run.
constexpr qreal guideUnboundedWidth = std::numeric_limits<qreal>::infinity();

// A zero colour in the scheme counts as unset and falls back.
quint32 orElse(quint32 color, quint32 fallback)
{
    return color != 0 ? color : fallback;
}

AppTextStyle labelTextStyle(const AppTextTheme& textTheme, quint32 color)
{
    AppTextStyle style = textTheme.bodyMedium;
    style.weight = 600;
    style.height = 1.2;
    style.color = color;
    return style;
}

AppTextStyle keycapTextStyle(const AppTextTheme& textTheme, const QString& token)
{
    AppTextStyle style = textTheme.labelLarge;
    style.weight = 700;
    style.height = 1.0;
    // A single glyph stays tight; words get a little air between letters.
    style.letterSpacing = token.size() == 1 ? 0.0 : 0.05;
    return style;
}

QFont styleFont(const AppTextStyle& style)
{
    return scaledTextFont(QGuiApplication::font(), style, 1.0);
}

// Items placed left to right, a new run when the next does not fit (never off an empty run),
// each item centred in its run's height, the runs flush with the start or the end of the
// widest run.
struct Flow
{
    QList<QPointF> positions;
    QSizeF size;
};

// A new run starts only when the current run already has an item and adding spacing plus the item
// would exceed maxWidth, so an item wider than maxWidth sits alone. Example: widths 30, 30, 30
// with spacing 5 and max 70 give runs of 65 (30+5+30) and 30, and a flow width of 65.
Flow flowItems(std::span<const QSizeF> items, qreal maxWidth, qreal spacing, qreal runSpacing,
               bool alignEnd)
{
    struct Run
    {
        qsizetype first = 0;
        qsizetype count = 0;
        qreal width = 0;
        qreal height = 0;
    };
    QList<Run> runs;
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i) {
        const QSizeF item = items[i];
        if (runs.isEmpty() ||
            (runs.last().count > 0 && runs.last().width + spacing + item.width() > maxWidth)) {
            runs.append(Run{i, 0, 0, 0});
        }
        Run& run = runs.last();
        run.width += (run.count > 0 ? spacing : 0) + item.width();
        run.height = std::max(run.height, item.height());
        ++run.count;
    }
    Flow flow;
    for (const Run& run : runs)
        flow.size.setWidth(std::max(flow.size.width(), run.width));
    qreal top = 0;
    for (const Run& run : runs) {
        // With alignEnd each run starts at the widest run's width minus its own, so all runs end
        // flush on the right.
        qreal x = alignEnd ? flow.size.width() - run.width : 0;
        for (qsizetype i = run.first; i < run.first + run.count; ++i) {
            flow.positions.append(QPointF(x, top + (run.height - items[i].height()) / 2));
            x += items[i].width() + spacing;
        }
        top += run.height + runSpacing;
    }
    // Drops the runSpacing added after the last run; no items give a zero size.
    flow.size.setHeight(runs.isEmpty() ? 0 : top - runSpacing);
    return flow;
}

// One key cap: the token on a softly shaded, rounded key.
struct ShortcutGuideKeycap
{
    QString token;
    QRectF rect;

    void paint(QPainter& painter, const WorkspaceShortcutGuideStyle& style, const QFont& font) const
    {
        const AppShadow shadow{style.keycapShadow, keycapShadowBlur, 0,
                               QPointF(0, keycapShadowDrop)};
        paintSoftShadows(painter, rect, keycapRadius, {shadow});
        QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
        fill.setColorAt(0, QColor::fromRgba(style.keycapFillTop));
        fill.setColorAt(1, QColor::fromRgba(style.keycapFillBottom));
        painter.setBrush(fill);
        painter.setPen(QPen(QColor::fromRgba(style.keycapBorder), 1));
        // Inset by half a pixel so the 1-pixel border falls inside the rect; the radius shrinks to
        // match.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), keycapRadius - 0.5,
                                keycapRadius - 0.5);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(style.text));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, token);
    }
};

// Accessible description, e.g. "Ctrl + K, Meta + K".
QString spokenChords(const QList<WorkspaceShortcutGuideChord>& chords)
{
    QStringList spoken;
    for (const WorkspaceShortcutGuideChord& chord : chords)
        spoken.append(chord.tokens.join(u" + "));
    return spoken.join(u", ");
}

} // namespace

// The chords of a row in a wrap flush with its end, a small dot between two chords. The key
// caps of a chord keep to one line, or wrap too when `capsWrap`.
struct ShortcutGuideChordWrap
{
    QList<QRectF> keycaps;
    QList<QRectF> dots;
    QSizeF size;

    // The outer flow interleaves chords and dots as [chord0, dot, chord1, dot, chord2], so chord i
    // sits at position 2i and its preceding dot at 2i-1. Each chord is first flowed on its own,
    // wrapping only when capsWrap, and its size becomes one item of the end-aligned outer flow.
    static ShortcutGuideChordWrap layOut(const QList<QList<QSizeF>>& capSizes, qreal maxWidth,
                                         bool capsWrap)
    {
        QList<Flow> chords;
        QList<QSizeF> items;
        for (const QList<QSizeF>& caps : capSizes) {
            if (!items.isEmpty())
                items.append(QSizeF(dotDiameter + 2 * dotSideRoom, dotDiameter));
            chords.append(flowItems(caps, capsWrap ? maxWidth : guideUnboundedWidth, keycapSpacing,
                                    keycapSpacing, false));
            items.append(chords.last().size);
        }
        const Flow flow = flowItems(items, maxWidth, chordSpacing, chordSpacing, true);
        ShortcutGuideChordWrap wrap;
        wrap.size = flow.size;
        for (qsizetype i = 0; i < chords.size(); ++i) {
            const QPointF chordOrigin = flow.positions[2 * i];
            for (qsizetype cap = 0; cap < chords[i].positions.size(); ++cap)
                wrap.keycaps.append(
                    QRectF(chordOrigin + chords[i].positions[cap], capSizes[i][cap]));
            if (i > 0) {
                // Shifted right by the side room so the dot is centred in its slot; flowItems has
                // already centred it vertically in its run.
                const QPointF dotOrigin = flow.positions[2 * i - 1];
                wrap.dots.append(
                    QRectF(dotOrigin + QPointF(dotSideRoom, 0), QSizeF(dotDiameter, dotDiameter)));
            }
        }
        return wrap;
    }

    void translate(const QPointF& offset)
    {
        for (QRectF& cap : keycaps)
            cap.translate(offset);
        for (QRectF& dot : dots)
            dot.translate(offset);
    }
};

// Tints the key-cap gradient with the primary colour: 12% in dark themes and 7% in light ones at
// the top, 55% of that at the bottom. Scheme colours left at zero fall back to the surface,
// onSurface or opaque black.
WorkspaceShortcutGuideStyle WorkspaceShortcutGuideStyle::forThemeSurface(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    const bool dark = theme.isDark();
    const double tint = dark ? 0.12 : 0.07;
    const quint32 onSurface = scheme.onSurface;
    WorkspaceShortcutGuideStyle style;
    style.text = onSurface;
    style.mutedText = orElse(scheme.onSurfaceVariant, onSurface);
    style.keycapFillTop = argb::sourceOver(argb::withAlphaFraction(scheme.primary, tint),
                                           orElse(scheme.surfaceContainerHighest, scheme.surface));
    style.keycapFillBottom = argb::sourceOver(argb::withAlphaFraction(scheme.primary, tint * 0.55),
                                              orElse(scheme.surfaceContainerHigh, scheme.surface));
    style.keycapBorder = argb::sourceOver(argb::withAlphaFraction(scheme.primary, 0.12),
                                          orElse(scheme.outlineVariant, onSurface));
    style.keycapShadow =
        argb::withAlphaFraction(orElse(scheme.shadow, 0xFF000000), dark ? 0.22 : 0.1);
    return style;
}

// Where everything of a row lies at one width.
class ShortcutGuideRowGeometry
{
public:
    // -1 never equals a real width, so the first geometryAt call always computes.
    qreal width = -1;
    qreal height = 0;
    std::optional<LaidOutText> label;
    QPointF labelOrigin;
    ShortcutGuideChordWrap chords;
    bool chordsBelowLabel = false;
};

WorkspaceShortcutGuideRow::WorkspaceShortcutGuideRow(
    const QString& label, const QList<WorkspaceShortcutGuideChord>& chords, bool enabled,
    WorkspaceShortcutGuideRowLayout layout, const WorkspaceShortcutGuideStyle& style,
    QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_chords(chords)
    , m_layout(layout)
    , m_style(style)
    , m_textTheme(buildAppTextTheme(style.text))
{
    // Height-for-width lets layouts ask the height a row needs at a given width, since the row
    // wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setEnabled(enabled);
    setAccessibleName(label);
    setAccessibleDescription(spokenChords(chords));
    // Fonts and key-cap sizes must exist before any layout or paint reads them.
    restyle();
}

WorkspaceShortcutGuideRow::~WorkspaceShortcutGuideRow() = default;

// The guide style supplies colours only, which the fonts and sizes do not use, so a repaint
// suffices.
void WorkspaceShortcutGuideRow::setGuideStyle(const WorkspaceShortcutGuideStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

// A new text theme changes fonts, so every size and the cached geometry are rebuilt.
void WorkspaceShortcutGuideRow::setTextTheme(const AppTextTheme& textTheme)
{
    if (textTheme == m_textTheme)
        return;
    m_textTheme = textTheme;
    restyle();
}

QList<QRectF> WorkspaceShortcutGuideRow::keycapRects() const
{
    return geometryAt(width()).chords.keycaps;
}

bool WorkspaceShortcutGuideRow::chordsBelowLabel() const
{
    return geometryAt(width()).chordsBelowLabel;
}

int WorkspaceShortcutGuideRow::heightForWidth(int width) const
{
    // Rounded up so a fractional height is never clipped.
    return int(std::ceil(geometryAt(width).height));
}

QSize WorkspaceShortcutGuideRow::sizeHint() const
{
    // Natural width: the label on one line, plus the gap and all chords on one line when there are
    // chords.
    const qreal labelWidth = QFontMetricsF(m_labelFont).horizontalAdvance(m_label);
    const QSizeF chords =
        ShortcutGuideChordWrap::layOut(m_keycapSizes, guideUnboundedWidth, false).size;
    const qreal gap =
        m_layout == WorkspaceShortcutGuideRowLayout::wrapping ? wrappingLabelGap : fixedLabelGap;
    const int width = int(std::ceil(labelWidth + (m_chords.isEmpty() ? 0 : gap + chords.width())));
    return {width, heightForWidth(width)};
}

QSize WorkspaceShortcutGuideRow::minimumSizeHint() const
{
    // A zero minimum lets layouts shrink the row; it wraps instead.
    return {0, 0};
}

void WorkspaceShortcutGuideRow::paintEvent(QPaintEvent*)
{
    const ShortcutGuideRowGeometry& geometry = geometryAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());

    painter.setPen(QColor::fromRgba(m_style.text));
    if (geometry.label)
        geometry.label->draw(painter, geometry.labelOrigin);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(argb::withAlphaFraction(
        m_style.mutedText, dotAlpha * argb::alpha(m_style.mutedText) / 255.0)));
    for (const QRectF& dot : geometry.chords.dots)
        painter.drawEllipse(dot);

    // Key-cap rects are flat in chord-then-token order, the same order layOut produced them, so
    // one running index walks them alongside the nested token and font lists.
    qsizetype index = 0;
    for (qsizetype chord = 0; chord < m_chords.size(); ++chord) {
        for (qsizetype token = 0; token < m_chords[chord].tokens.size(); ++token) {
            const ShortcutGuideKeycap cap{m_chords[chord].tokens[token],
                                          geometry.chords.keycaps[index++]};
            cap.paint(painter, m_style, m_keycapFonts[chord][token]);
        }
    }
}

// The cache is keyed by width, so a resize only needs a repaint; a new width lays out on the next
// read.
void WorkspaceShortcutGuideRow::resizeEvent(QResizeEvent*)
{
    update();
}

void WorkspaceShortcutGuideRow::restyle()
{
    const AppTextStyle labelStyle = labelTextStyle(m_textTheme, m_style.text);
    m_labelFont = styleFont(labelStyle);
    m_labelLineHeight = scaledLineHeight(labelStyle, m_labelFont, 1.0);
    m_keycapSizes.clear();
    m_keycapFonts.clear();
    for (const WorkspaceShortcutGuideChord& chord : m_chords) {
        QList<QSizeF> sizes;
        QList<QFont> fonts;
        for (const QString& token : chord.tokens) {
            const AppTextStyle style = keycapTextStyle(m_textTheme, token);
            const QFont font = styleFont(style);
            const qreal textWidth = QFontMetricsF(font).horizontalAdvance(token);
            // Single-glyph caps are at least 24 wide, matching the minimum height, so they come
            // out square. Word caps are at least 28 wide. Each cap is the text width plus 16,
            // rounded up.
            const qreal minWidth = token.size() == 1 ? keycapMinWidthSingle : keycapMinWidth;
            sizes.append(QSizeF(
                std::ceil(std::max(textWidth + 2 * keycapHorizontalPadding, minWidth)),
                std::ceil(std::max(scaledLineHeight(style, font, 1.0) + 2 * keycapVerticalPadding,
                                   keycapMinHeight))));
            fonts.append(font);
        }
        m_keycapSizes.append(sizes);
        m_keycapFonts.append(fonts);
    }
    // Drops the cached geometry because the sizes changed; updateGeometry makes parent layouts ask
    // for the new hints.
    m_geometry.reset();
    updateGeometry();
    update();
}

const ShortcutGuideRowGeometry& WorkspaceShortcutGuideRow::geometryAt(qreal width) const
{
    // A one-entry cache: reading at a different width, such as a probe through heightForWidth,
    // replaces the geometry used for painting.
    if (m_geometry && m_geometry->width == width)
        return *m_geometry;
    auto geometry = std::make_unique<ShortcutGuideRowGeometry>();
    geometry->width = width;
    const bool hasChords = !m_chords.isEmpty();
    // The label wraps at maxWidth, clamped to at least 1 so it still lays out when the chords take
    // the whole row.
    const auto layOutLabel = [&](qreal maxWidth) {
        geometry->label.emplace(
            m_label, m_labelFont, m_labelLineHeight,
            TextLayoutLimits{std::nullopt, false, std::max<qreal>(maxWidth, 1)});
        return geometry->label->height();
    };
    qreal content = 0;
    // Wrapping layout: everything stays on one line when label width + 16 + one-line chord width
    // fits. Example: a 100-wide label with 80-wide chords needs a width of at least 196. Otherwise
    // the label takes the full width and the chords wrap at the row width, starting at the left
    // edge 6 below the label.
    if (m_layout == WorkspaceShortcutGuideRowLayout::wrapping) {
        const ShortcutGuideChordWrap oneLine =
            ShortcutGuideChordWrap::layOut(m_keycapSizes, guideUnboundedWidth, true);
        const qreal labelWidth = QFontMetricsF(m_labelFont).horizontalAdvance(m_label);
        if (!hasChords || labelWidth + wrappingLabelGap + oneLine.size.width() <= width) {
            const qreal labelHeight = layOutLabel(width);
            content = std::max(labelHeight, oneLine.size.height());
            // On one line the label sits on the left and the chords on the right, both centred
            // vertically in the taller of the two.
            geometry->labelOrigin = QPointF(0, (content - labelHeight) / 2);
            geometry->chords = oneLine;
            geometry->chords.translate(
                QPointF(width - oneLine.size.width(), (content - oneLine.size.height()) / 2));
        } else {
            const qreal labelHeight = layOutLabel(width);
            geometry->chords = ShortcutGuideChordWrap::layOut(m_keycapSizes, width, true);
            geometry->chords.translate(QPointF(0, labelHeight + wrappedChordsDrop));
            geometry->chordsBelowLabel = true;
            content = labelHeight + wrappedChordsDrop + geometry->chords.size.height();
        }
    } else {
        // Fixed layout: caps never wrap within a chord, and whole chords wrap only when the row is
        // narrower than their natural width. The label wraps in the width left beside them, minus
        // an 8 gap, and sits 2 lower, top-aligned against the right-aligned chords.
        const qreal naturalChords =
            ShortcutGuideChordWrap::layOut(m_keycapSizes, guideUnboundedWidth, false).size.width();
        geometry->chords =
            ShortcutGuideChordWrap::layOut(m_keycapSizes, std::min(naturalChords, width), false);
        const qreal chordsWidth = geometry->chords.size.width();
        const qreal labelHeight =
            layOutLabel(hasChords ? width - chordsWidth - fixedLabelGap : width);
        geometry->labelOrigin = QPointF(0, fixedLabelDrop);
        geometry->chords.translate(QPointF(width - chordsWidth, 0));
        content = std::max(fixedLabelDrop + labelHeight, geometry->chords.size.height());
    }
    // The padding is added above, and by the height below, after either layout.
    geometry->labelOrigin += QPointF(0, rowVerticalPadding);
    geometry->chords.translate(QPointF(0, rowVerticalPadding));
    geometry->height = content + 2 * rowVerticalPadding;
    m_geometry = std::move(geometry);
    return *m_geometry;
}

// The rows are reparented to the group and positioned by placeRows, not by a layout.
WorkspaceShortcutGuideGroup::WorkspaceShortcutGuideGroup(
    const QList<WorkspaceShortcutGuideRow*>& rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(rows)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (WorkspaceShortcutGuideRow* row : m_rows)
        row->setParent(this);
}

int WorkspaceShortcutGuideGroup::heightForWidth(int width) const
{
    const int rowWidth = rowWidthFor(width);
    int height = 0;
    for (const WorkspaceShortcutGuideRow* row : m_rows)
        height += row->heightForWidth(rowWidth);
    // Row heights at the shared row width, plus rowSpacing between neighbours; no rows give 0.
    return height + rowSpacing * std::max<int>(int(m_rows.size()) - 1, 0);
}

QSize WorkspaceShortcutGuideGroup::sizeHint() const
{
    // The largest int as the available width yields the widest row's natural width.
    const int width = rowWidthFor(std::numeric_limits<int>::max());
    return {width, heightForWidth(width)};
}

QSize WorkspaceShortcutGuideGroup::minimumSizeHint() const
{
    return {0, 0};
}

bool WorkspaceShortcutGuideGroup::event(QEvent* event)
{
    // A row changed its size (a new type scale): place the rows again and tell the parent.
    if (event->type() == QEvent::LayoutRequest) {
        placeRows();
        updateGeometry();
    }
    return QWidget::event(event);
}

void WorkspaceShortcutGuideGroup::resizeEvent(QResizeEvent*)
{
    placeRows();
}

void WorkspaceShortcutGuideGroup::placeRows()
{
    // Every row gets the same width, centred horizontally. Example: a 400-wide group whose widest
    // row wants 300 places the rows at x = 50, each 300 wide.
    const int rowWidth = rowWidthFor(width());
    const int left = (width() - rowWidth) / 2;
    int top = 0;
    for (WorkspaceShortcutGuideRow* row : m_rows) {
        const int height = row->heightForWidth(rowWidth);
        row->setGeometry(left, top, rowWidth, height);
        top += height + rowSpacing;
    }
}

// Asks each row's sizeHint on every call, and each sizeHint lays out its chords afresh.
int WorkspaceShortcutGuideGroup::rowWidthFor(int width) const
{
    int widest = 0;
    for (const WorkspaceShortcutGuideRow* row : m_rows)
        widest = std::max(widest, row->sizeHint().width());
    return std::min(widest, width);
}

} // namespace vellora

#include "moc_workspace_shortcut_guide_row.cpp"
