/*
 * Draws a notes card: a rounded surface with a header row (an icon badge and the title) above an
 * inner panel that holds the notes as painted text, with links and match highlights. setInputs
 * keeps the notes, metrics and theme colours, gives the text widget its text, style, formats and
 * links, then lays out the children. Both the height for a width and the child geometry come from
 * the layout metrics, so the card and its children agree. At construction, an event filter is
 * installed on the card and on every widget child it has then. It watches each press and emits
 * editRequested on a double click. A once-installed accessibility factory reads the notes out
 * under the title.
 */
#include "presentation/widgets/conversation_notes_card.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/dismissible_selection_area.h"
#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/text_measurement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vellora {

namespace {

using Metrics = DialogTimelineLayoutMetrics;

// The badge's glyph, looked up by name when paintEvent calls app_icon::paint.
const QString iconName = QStringLiteral("sticky_note_2");

// Offsets of the panel's text inside the panel.
constexpr qreal textLeftInPanel =
    Metrics::notesPanelPadding + Metrics::notesAccentBarWidth + Metrics::notesAccentGap;

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3; used for every pixel geometry
// below.
int rounded(qreal value)
{
    return static_cast<int>(std::round(value));
}

// With a 1 px border the path is inset by 0.5 px with its radius cut by 0.5. For a 100×40 box of
// radius 8, this gives a 99×39 path at (0.5, 0.5) with radius 7.5, so the stroke's outer edge lies
// on the box with radius 8.
QPainterPath roundedBox(const QRectF& box, qreal radius, qreal borderWidth)
{
    // A border drawn inside the box, centred half its width in.
    const qreal inset = borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    return path;
}

// Read out as the notes under the name "Task notes".
class ConversationNotesCardAccessible final : public QAccessibleWidget
{
public:
    // Exposed as a grouping, so its children are read within it.
    explicit ConversationNotesCardAccessible(ConversationNotesCard* card)
        : QAccessibleWidget(card, QAccessible::Grouping)
    {}

    // Description and Value both give the notes, so a reader that asks for either hears the text;
    // other kinds fall back to the widget's defaults.
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return Metrics::notesTitle;
        case QAccessible::Description:
        case QAccessible::Value:
            return static_cast<const ConversationNotesCard*>(widget())->notes();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

// Qt asks each installed factory for every object; answering nullptr for any other class leaves
// that object to the next factory or the default interface.
QAccessibleInterface* notesCardAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(ConversationNotesCard::staticMetaObject.className()))
        return nullptr;
    if (auto* card = qobject_cast<ConversationNotesCard*>(object))
        return new ConversationNotesCardAccessible(card);
    return nullptr;
}

void registerNotesCardAccessibleFactory()
{
    // A function-local static runs its initialiser once, so the factory is installed once however
    // many cards are built.
    static const bool registered = [] {
        QAccessible::installFactory(notesCardAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

// The inner panel under the header: its surface and the accent bar beside the text.
class NotesPanel final : public QWidget
{
public:
    explicit NotesPanel(QWidget* parent)
        : QWidget(parent)
    {}

    void setColors(const ConversationNotesCardTheme& colors)
    {
        m_colors = colors;
        update();
    }
    void setTextHeight(qreal height)
    {
        m_textHeight = height;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The surface fills the whole panel; the accent bar below uses the text height
        // placeChildren hands over, so it stays zero-high until then.
        const QPainterPath surface =
            roundedBox(QRectF(rect()), ConversationNotesCard::panelCornerRadius, 1);
        painter.fillPath(surface, QColor::fromRgba(m_colors.bodyBackground));
        painter.setPen(QPen(QColor::fromRgba(m_colors.bodyBorder), 1));
        painter.drawPath(surface);

        // Fully rounded, as tall as the text.
        const QRectF bar(Metrics::notesPanelPadding, Metrics::notesPanelPadding,
                         Metrics::notesAccentBarWidth, m_textHeight);
        const qreal radius = Metrics::notesAccentBarWidth / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(m_colors.accentBarColor));
        painter.drawRoundedRect(bar, radius, radius);
    }

private:
    ConversationNotesCardTheme m_colors{};
    qreal m_textHeight = 0;
};

// The panel is created without a parent and handed to the selection area together with the card.
ConversationNotesCard::ConversationNotesCard(QWidget* parent)
    : QWidget(parent)
    , m_panel(new NotesPanel(nullptr))
    , m_text(new PaintedText(m_panel))
    , m_selectionArea(new DismissibleSelectionArea(m_panel, this))
{
    registerNotesCardAccessibleFactory();
    setObjectName(QStringLiteral("conversationNotesCard"));
    setAccessibleName(Metrics::notesTitle);
    // A fixed vertical policy with height-for-width makes layouts ask heightForWidth, so the
    // height follows the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text->setObjectName(QStringLiteral("conversationNotesText"));
    connect(m_text, &PaintedText::linkActivated, this, &ConversationNotesCard::openLinkRequested);
    // Runs last, so the children created above are watched.
    watchPresses(this);
}

ConversationNotesCard::~ConversationNotesCard() = default;

void ConversationNotesCard::setInputs(const QString& notes,
                                      const QList<TextMatchHighlight>& highlights,
                                      const AppThemeData& theme,
                                      const DialogTimelineLayoutMetrics& metrics)
{
    m_notes = notes;
    m_metrics = metrics;
    m_colors = conversationNotesCardTheme(theme);
    // The segments give both the link ranges and, with the highlights, the formatted runs below.
    m_segments = conversationNotesSegments(notes);

    AppTextStyle style = metrics.notesBodyTextStyle;
    style.color = m_colors.bodyTextColor;
    const QColor primary = QColor::fromRgba(theme.colorScheme.primary);
    // The selection uses the theme's primary colour at selectionAlpha opacity.
    QColor selection = primary;
    selection.setAlphaF(selectionAlpha);
    QList<PaintedTextLink> links;
    for (const ConversationNotesSegment& segment : m_segments) {
        if (segment.url)
            links.append({{segment.start, segment.end}, *segment.url});
    }
    m_text->setText(notes);
    m_text->setTextStyle(style, metrics.textScale);
    m_text->setFormats(
        conversationNotesFormats(conversationNotesRuns(m_segments, highlights, notes), primary));
    m_text->setLinks(links);
    m_text->setSelectionColor(selection);
    m_text->setAccessibleDescription(notes);

    m_panel->setColors(m_colors);
    // The shadow blurs 18 px and drops 8 px. The bottom margin matches the one paintEvent takes
    // off the extent, so the shadow is drawn into the space left under the card.
    m_shadow.setShadows({AppShadow{m_colors.cardShadow, 18, 0, QPointF(0, 8)}}, cornerRadius,
                        QMarginsF(0, 0, 0, Metrics::notesBottomMargin));
    // The notes or metrics may change the height for a width, so the layout is told before the
    // children are placed again.
    updateGeometry();
    placeChildren();
    update();
}

// Includes notesBottomMargin; paintEvent subtracts it for the card surface.
qreal ConversationNotesCard::extentFor(qreal width) const
{
    return m_metrics.notesExtentFor(m_notes, width);
}

int ConversationNotesCard::heightForWidth(int width) const
{
    return rounded(extentFor(width));
}

QSize ConversationNotesCard::sizeHint() const
{
    // The natural size is 480 px wide, at the height that width needs.
    const int width = 480;
    return {width, heightForWidth(width)};
}

QSize ConversationNotesCard::minimumSizeHint() const
{
    // Keeps the text's width, rounded(width − notesTextInset), at least 1 px: an inset of 40.4
    // gives a minimum of 41 and a text width of rounded(0.6) = 1.
    return {rounded(Metrics::notesTextInset) + 1, 0};
}

bool ConversationNotesCard::eventFilter(QObject* watched, QEvent* event)
{
    // Every press on the card counts, also one that starts a selection or opens a link, and
    // none is taken from its receiver. Qt delivers a quick second press as a double-click
    // event: the rule decides for itself what a double click is.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A press a child leaves unhandled goes on to its parent, and this filter sits on both.
        // Keying on type, timestamp and screen position counts that one press once.
        const auto* press = static_cast<const QMouseEvent*>(event);
        const std::tuple<QEvent::Type, quint64, QPointF> key{press->type(), press->timestamp(),
                                                             press->globalPosition()};
        if (m_lastPress != key) {
            m_lastPress = key;
            const std::chrono::milliseconds time(press->timestamp());
            // The rule gets the buttons, the time in milliseconds and the screen position; a press
            // it reports as the second of a double click asks for editing.
            if (m_doubleClick.press(press->buttons(), time, press->globalPosition()))
                emit editRequested();
        }
    }
    // The event always goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

// Walks widget children recursively, the given object included; children added later are not
// covered.
void ConversationNotesCard::watchPresses(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watchPresses(child);
    }
}

void ConversationNotesCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    // The card surface stops notesBottomMargin above the extent, leaving the shadow's room.
    const QRectF surface(0, 0, width, extentFor(width) - Metrics::notesBottomMargin);
    const QPainterPath path = roundedBox(surface, cornerRadius, 1);
    painter.fillPath(path, QColor::fromRgba(m_colors.cardBackground));
    painter.setPen(QPen(QColor::fromRgba(m_colors.cardBorder), 1));
    painter.drawPath(path);

    // Header: the icon badge and the title, centred on one row.
    const qreal headerHeight = m_metrics.notesTitleHeight();
    const qreal headerTop = Metrics::notesCardVPadding;
    // Centres the badge in the header row: with a 24 px header and a 20 px badge, its top is
    // notesCardVPadding + 2.
    const QRectF badge(Metrics::notesCardHPadding, headerTop + (headerHeight - iconBadgeSize) / 2,
                       iconBadgeSize, iconBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_colors.iconBadgeBackground));
    painter.drawRoundedRect(badge, iconBadgeRadius, iconBadgeRadius);
    const qreal iconInset = (iconBadgeSize - iconSize) / 2;
    app_icon::paint(painter, badge.adjusted(iconInset, iconInset, -iconInset, -iconInset), iconName,
                    QColor::fromRgba(m_colors.iconColor));

    const AppTextStyle& titleStyle = m_metrics.notesTitleTextStyle;
    const QFont font = scaledTextFont(QGuiApplication::font(), titleStyle, m_metrics.textScale);
    const qreal titleLeft = badge.right() + Metrics::notesHeaderGap;
    // The title gets one line and the width left between it and the right padding, never negative.
    const LaidOutText title(
        Metrics::notesTitle, font, scaledLineHeight(titleStyle, font, m_metrics.textScale),
        TextLayoutLimits{1, true, std::max(width - titleLeft - Metrics::notesCardHPadding, 0.0)});
    painter.setPen(QColor::fromRgba(m_colors.titleColor));
    title.draw(painter, QPointF(titleLeft, headerTop + (headerHeight - title.height()) / 2));
}

void ConversationNotesCard::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

// The panel starts below the header and the header gap, and is as tall as the text plus the panel
// padding on both sides: 36 px of text with 8 px padding gives 52 px. The selection area takes the
// panel's geometry. The text is placed at textLeftInPanel within it, clear of the accent bar.
void ConversationNotesCard::placeChildren()
{
    const qreal width = this->width();
    const qreal textHeight = m_metrics.notesBodyHeight(m_notes, width);
    const qreal panelTop =
        Metrics::notesCardVPadding + m_metrics.notesTitleHeight() + Metrics::notesHeaderGap;
    const qreal panelHeight = textHeight + 2 * Metrics::notesPanelPadding;
    const QRect panel(rounded(Metrics::notesCardHPadding), rounded(panelTop),
                      rounded(width - 2 * Metrics::notesCardHPadding), rounded(panelHeight));
    m_selectionArea->setGeometry(panel);
    m_panel->setTextHeight(textHeight);
    m_text->setGeometry(rounded(textLeftInPanel), rounded(Metrics::notesPanelPadding),
                        rounded(width - Metrics::notesTextInset), rounded(textHeight));
}

} // namespace vellora
