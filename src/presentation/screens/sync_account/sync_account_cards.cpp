/*
 * Paints and fills the account screen's cards. A shared routine draws each card as a rounded,
 * translucent surface inset by the theme's panel-shadow margins, and paints the shadows into that
 * margin. SyncAccountInfoCard lays out an icon badge, a title and an optional subtitle above a
 * body layout that the caller fills. SyncAccountFactLines rebuilds its rows whenever its list of
 * lines changes. SyncAccountHeroCard shows the logo tile, a title, a paragraph and pills. When its
 * situation key changes, it snapshots the old texts into an overlay and drives a ClockAnimation
 * that fades the overlay out and the new texts in, removing both once the animation stops.
 */
#include "presentation/screens/sync_account/sync_account_cards.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/vellora_header_icon.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayoutItem>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QColor cardColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Card labels are plain text, so text from the service is never read as markup. They wrap and can
// be selected with the mouse. Their typography comes from the style class, not from a font set
// here.
QLabel* cardLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, textStyle);
    return label;
}

// A square tile on the accent gradient holding a white icon.
class IconBadge final : public QWidget
{
public:
    // The badge is the glyph plus the margin on each side: a glyph of 18 with a margin of 10 gives
    // a 38 by 38 tile.
    IconBadge(const QString& icon, int glyphSize, int margin, qreal radius,
              const AppThemeData& theme, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_iconSize(glyphSize)
        , m_radius(radius)
        , m_start(cardColor(appThemeTokens(theme).accentGradientStart))
        , m_end(cardColor(appThemeTokens(theme).accentGradientEnd))
    {
        setFixedSize(glyphSize + 2 * margin, glyphSize + 2 * margin);
    }

    void setIcon(const QString& icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs diagonally from the top-left corner to the bottom-right corner.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_start);
        gradient.setColorAt(1, m_end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
        // The icon box is centred: in a 38 px badge an 18 px glyph starts at 10 on both axes.
        const QRectF box((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize,
                         m_iconSize);
        app_icon::paint(painter, box, m_icon, Qt::white);
    }

private:
    QString m_icon;
    int m_iconSize;
    qreal m_radius;
    QColor m_start;
    QColor m_end;
};

} // namespace

// The cards float over the backdrop on the theme's panel shadows; each card keeps the room they
// take around its shape.
QMargins syncAccountCardShadowRoom(const AppThemeData& theme)
{
    // The margins come from the panel shadows' own extents, so a theme with larger shadows makes
    // every card keep more room.
    return appSoftShadowPixelMargins(appPanelShadows(theme));
}

// For example, a vertical gap of 24 with 12 of room on top and 8 below gives a spacing of 4. If
// the room exceeds the gap, the spacing stays at 0 and the shapes stand closer than asked.
int syncAccountCardSpacing(const AppThemeData& theme, int gap, Qt::Orientation axis)
{
    const QMargins room = syncAccountCardShadowRoom(theme);
    const int taken =
        axis == Qt::Vertical ? room.top() + room.bottom() : room.left() + room.right();
    return std::max(0, gap - taken);
}

namespace {

// The card's visible shape is the widget minus the shadow room. Each card adds the same room to
// its layout margins, so its content falls inside this shape.
QRectF cardShape(const QWidget& widget, const AppThemeData& theme)
{
    return QRectF(widget.rect().marginsRemoved(syncAccountCardShadowRoom(theme)));
}

// accentShare moves the outline from the outline variant toward the accent glow colour: 0 keeps
// the plain outline and 1 gives the accent; info cards pass 0.10. The shadows are painted before
// the surface, so the 92 % opaque surface lies over them.
void paintCard(QWidget& widget, const AppThemeData& theme, qreal radius, double accentShare)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = cardShape(widget, theme);
    paintSoftShadows(painter, shape, radius, appPanelShadows(theme));
    const quint32 outline = argb::lerp(theme.colorScheme.outlineVariant,
                                       appThemeTokens(theme).accentGlowColor, accentShare);
    painter.setPen(QPen(cardColor(outline), 1));
    painter.setBrush(cardColor(argb::withAlphaFraction(theme.colorScheme.surface, 0.92)));
    // The half-pixel inset puts the 1 px pen on pixel centres, keeping the line sharp and inside
    // the shape.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The tile's glow: a soft shadow in the accent colour, 10 down with a blur of 18.
std::vector<AppShadow> tileGlow(const AppThemeData& theme)
{
    return {AppShadow{argb::withAlphaFraction(appThemeTokens(theme).accentGlowColor, 0.30), 18, 0,
                      QPointF(0, 10)}};
}

} // namespace

SyncAccountInfoCard::SyncAccountInfoCard(const QString& title, const QString& subtitle,
                                         const QString& icon, bool compact,
                                         const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
{
    // The layout margins are the padding plus the shadow room, so the padding is measured from the
    // card's edge, not the widget's.
    const int margin = compact ? 16 : 20;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(QMargins(margin, margin, margin, margin) +
                               syncAccountCardShadowRoom(theme));
    column->setSpacing(compact ? 12 : 16);

    auto* header = new QHBoxLayout;
    header->setSpacing(compact ? 10 : 12);
    // Compact badges use a 16 glyph, 8 margin and 12 radius, which makes a 32 px tile; full-size
    // badges use 18, 10 and 14, which makes a 38 px tile.
    m_iconBadge =
        new IconBadge(icon, compact ? 16 : 18, compact ? 8 : 10, compact ? 12 : 14, theme, this);
    header->addWidget(m_iconBadge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = cardLabel(title, compact ? "titleSmall" : "titleMedium", this);
    m_title->setStyleSheet(u"font-weight: 700;"_s);
    titles->addWidget(m_title);
    m_subtitle = cardLabel(subtitle, "bodySmall", this);
    setAppStyleClass(m_subtitle, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    // A blank subtitle is hidden so the titles column does not keep an empty line.
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    column->addLayout(m_body);
    setAccessibleName(title);
}

void SyncAccountInfoCard::setHeading(const QString& title, const QString& subtitle,
                                     const QString& icon)
{
    // The cast relies on m_iconBadge being created as an IconBadge in the constructor and nowhere
    // else.
    static_cast<IconBadge*>(m_iconBadge)->setIcon(icon);
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
    setAccessibleName(title);
}

void SyncAccountInfoCard::paintEvent(QPaintEvent*)
{
    // Info cards use a radius of 26 and an outline 10 % of the way to the accent.
    paintCard(*this, m_theme, 26, 0.10);
}

SyncAccountFactLines::SyncAccountFactLines(const QString& key, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(key);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

void SyncAccountFactLines::setLines(const QStringList& lines)
{
    // An equal list returns early, so repeating the same facts does not rebuild the rows. Any
    // change deletes every row and builds all of them anew.
    if (lines == m_lines)
        return;
    m_lines = lines;
    setAccessibleName(lines.join(u'\n'));
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
    for (const QString& line : lines) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        // Only the first ": " splits a line. "Status: Active" becomes the label "Status: " and the
        // value "Active", and later ": " stay in the value. A line without one fills its row in
        // body text.
        const qsizetype split = line.indexOf(u": "_s);
        if (split < 0) {
            rowLayout->addWidget(cardLabel(line, "bodyMedium", row), 1);
        } else {
            auto* label = cardLabel(line.left(split + 1) + u' ', "labelSmall", row);
            // The label keeps its width on one line while the value takes the stretch and wraps.
            label->setWordWrap(false);
            label->setStyleSheet(u"font-weight: 700;"_s);
            setAppStyleClass(label, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
            auto* value = cardLabel(line.mid(split + 2), "bodyMedium", row);
            value->setStyleSheet(u"font-weight: 600;"_s);
            rowLayout->addWidget(label, 0, Qt::AlignTop);
            rowLayout->addWidget(value, 1);
        }
        m_column->addWidget(row);
    }
}

// The title and paragraph that were shown before the situation changed, fading out over the
// new ones.
class SyncAccountHeroCard::OutgoingTexts final : public QWidget
{
public:
    // The snapshot is taken at the texts' device pixel ratio, so it matches the live texts on
    // high-density screens. It is cleared to transparent before rendering.
    OutgoingTexts(QWidget& texts, QWidget* parent)
        : QWidget(parent)
        , m_picture(texts.size() * texts.devicePixelRatioF())
    {
        // Clicks pass through the overlay to the live texts beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture.setDevicePixelRatio(texts.devicePixelRatioF());
        m_picture.fill(Qt::transparent);
        // The texts alone: the card behind them shows through both pictures.
        texts.render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // The overlay shares the card as parent with m_texts, so the same geometry lays it exactly
        // over them.
        setGeometry(texts.geometry());
    }

    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

SyncAccountHeroCard::SyncAccountHeroCard(Clock& clock, const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_fade(std::make_unique<ClockAnimation>(clock, crossFadeMs))
{
    setObjectName(u"syncAccountHeroCard"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(QMargins(24, 24, 24, 24) + syncAccountCardShadowRoom(theme));
    column->setSpacing(18);

    m_head = new QBoxLayout(QBoxLayout::LeftToRight);
    m_head->setSpacing(18);
    m_tile = new QWidget(this);
    auto* tileLayout = new QVBoxLayout(m_tile);
    tileLayout->setContentsMargins(14, 14, 14, 14);
    auto* logo = new VelloraHeaderIcon(46, m_tile);
    logo->setTheme(&m_theme);
    tileLayout->addWidget(logo);
    // The tile is the 46 px logo plus 14 px of padding on each side: 74 by 74.
    m_tile->setFixedSize(46 + 28, 46 + 28);
    m_head->addWidget(m_tile, 0, Qt::AlignTop | Qt::AlignLeft);

    m_texts = new QWidget(this);
    auto* texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(10);
    m_title = cardLabel(QString(), "headlineSmall", m_texts);
    m_title->setObjectName(u"syncAccountHeroTitle"_s);
    m_title->setStyleSheet(u"font-weight: 800;"_s);
    m_description = cardLabel(QString(), "bodyMedium", m_texts);
    setAppStyleClass(m_description, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    m_head->addWidget(m_texts, 1);
    column->addLayout(m_head);

    m_pills = new QWidget(this);
    // Pills wrap onto further rows when the card is too narrow for them.
    m_pillFlow = new FlowLayout(10, 10, m_pills);
    m_pillFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pills);
    connect(m_fade.get(), &ClockAnimation::frame, this, &SyncAccountHeroCard::onFadeFrame);
}

SyncAccountHeroCard::~SyncAccountHeroCard() = default;

void SyncAccountHeroCard::setContent(const sync_account_presentation::HeroContent& content,
                                     const QString& key, const std::optional<QString>& userEmail)
{
    // The first call has no key yet, so the first content appears without a fade. A call with the
    // same key updates the texts and pills in place.
    const bool situationChanged = m_key && *m_key != key;
    m_key = key;
    // There is no fade either while the texts are hidden or have no size, since nothing is shown
    // that could fade out.
    if (situationChanged && m_texts->isVisible() && !m_texts->size().isEmpty()) {
        // A change midway starts over from the texts last set, shown whole: the picture is
        // taken without the fading effect.
        delete m_outgoing;
        // Removing the effect also deletes the previous incoming effect, as Qt does when an effect
        // is replaced. m_incoming is set anew a few lines below.
        m_texts->setGraphicsEffect(nullptr);
        m_outgoing = new OutgoingTexts(*m_texts, this);
        m_outgoing->show();
        m_incoming = new QGraphicsOpacityEffect(m_texts);
        m_incoming->setOpacity(0.0);
        m_texts->setGraphicsEffect(m_incoming);
        m_fade->start();
    }
    m_title->setText(content.title);
    m_description->setText(content.description);
    setAccessibleName(content.title);
    // The pills are rebuilt on every call: the situation pill, the local-first pill, and a third
    // pill only for a non-blank e-mail.
    while (QLayoutItem* item = m_pillFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pillFlow->addWidget(makePill(content.pillLabel, content.pillIcon));
    m_pillFlow->addWidget(makePill(u"Local-first workspace"_s, u"offline_bolt"_s));
    if (userEmail && !userEmail->trimmed().isEmpty())
        m_pillFlow->addWidget(makePill(*userEmail, u"alternate_email"_s));
}

void SyncAccountHeroCard::onFadeFrame()
{
    if (m_fade->isRunning()) {
        const double shown = m_fade->progress();
        if (m_incoming)
            m_incoming->setOpacity(shown);
        if (m_outgoing)
            m_outgoing->setOpacity(1.0 - shown);
        return;
    }
    // Settled: the texts paint as they always do, and stay selectable.
    m_texts->setGraphicsEffect(nullptr);
    // The widget deleted the effect when it was removed above, so the pointer is only forgotten
    // here.
    m_incoming = nullptr;
    delete m_outgoing;
    m_outgoing = nullptr;
}

QString SyncAccountHeroCard::title() const
{
    return m_title->text();
}

bool SyncAccountHeroCard::isCrossFading() const
{
    // True from the start of a fade until its settling frame deletes the overlay.
    return m_outgoing != nullptr;
}

QWidget* SyncAccountHeroCard::makePill(const QString& label, const QString& icon)
{
    auto* pill = new QWidget(m_pills);
    pill->setObjectName(u"syncAccountHeroPill"_s);
    pill->setAttribute(Qt::WA_StyledBackground);
    // Each pill gets its own style sheet with the theme colours written in: the surface at 64 %
    // opacity and a 1 px outline-variant border.
    const QColor surface = cardColor(argb::withAlphaFraction(m_theme.colorScheme.surface, 0.64));
    const QColor outline = cardColor(m_theme.colorScheme.outlineVariant);
    pill->setStyleSheet(u"#syncAccountHeroPill { background: rgba(%1,%2,%3,%4); border: 1px solid "
                        u"%5; border-radius: 16px; }"_s.arg(surface.red())
                            .arg(surface.green())
                            .arg(surface.blue())
                            .arg(surface.alpha())
                            .arg(outline.name()));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* iconLabel = new QLabel(pill);
    // The icon is drawn at 15 px in the theme's primary colour; the label beside it is plain text.
    iconLabel->setPixmap(
        app_icon::icon(icon, cardColor(m_theme.colorScheme.primary), 15).pixmap(15));
    auto* text = new QLabel(label, pill);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(u"font-weight: 700;"_s);
    row->addWidget(iconLabel);
    row->addWidget(text);
    pill->setAccessibleName(label);
    return pill;
}

void SyncAccountHeroCard::resizeEvent(QResizeEvent* event)
{
    // The logo stands beside the texts from an inner width of 640, above them below it.
    const QMargins room = syncAccountCardShadowRoom(m_theme);
    // The inner width is the width minus the shadow room and the 24 px padding on each side. With
    // 16 px of room on each side, a width of 760 leaves 680, so the logo stays beside the texts; a
    // width of 700 leaves 620, so it goes above them.
    const int innerWidth = width() - room.left() - room.right() - 48;
    m_head->setDirection(innerWidth >= 640 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

void SyncAccountHeroCard::paintEvent(QPaintEvent*)
{
    // The painting order is: panel shadows, the 94 % opaque surface, two glow circles and the logo
    // tile clipped to the rounded shape, and last the outline drawn unclipped on top.
    const AppThemeTokens& tokens = appThemeTokens(m_theme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = cardShape(*this, m_theme);
    paintSoftShadows(painter, shape, 30, appPanelShadows(m_theme));
    QPainterPath clip;
    clip.addRoundedRect(shape, 30, 30);
    painter.fillPath(clip, cardColor(argb::withAlphaFraction(m_theme.colorScheme.surface, 0.94)));
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardColor(argb::withAlphaFraction(tokens.accentGlowColor, 0.14)));
    // This 180 px circle starts 120 left of the right edge and 60 above the top, so its outer part
    // is clipped off at the corner; the 152 px circle below does the same at the bottom-left.
    painter.drawEllipse(QRectF(shape.right() - 120, shape.top() - 60, 180, 180));
    painter.setBrush(cardColor(argb::withAlphaFraction(tokens.neutralGlowColor, 0.12)));
    painter.drawEllipse(QRectF(shape.left() - 52, shape.bottom() - 100, 152, 152));
    // The logo's tile on its glow.
    const QRectF tile = QRectF(m_tile->geometry());
    paintSoftShadows(painter, tile, 24, tileGlow(m_theme));
    QLinearGradient glow(tile.topLeft(), tile.bottomRight());
    glow.setColorAt(0, cardColor(argb::withAlphaFraction(tokens.accentGradientStart, 0.22)));
    glow.setColorAt(1, cardColor(argb::withAlphaFraction(tokens.accentGradientEnd, 0.10)));
    painter.setBrush(glow);
    painter.drawRoundedRect(tile, 24, 24);
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(
        cardColor(argb::lerp(m_theme.colorScheme.outlineVariant, tokens.accentGlowColor, 0.18)),
        1));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), 30, 30);
}

} // namespace vellora
