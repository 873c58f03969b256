/*
 * Builds a rounded card from one of two text sets chosen by the banner kind: icon, message and
 * action button in a row, with the button's click forwarded as actionRequested. applyTheme derives
 * the icon pixmap, the font, the text colour and the button stylesheet from m_theme, and both the
 * constructor and setTheme go through it. placeIn sizes and centres the card inside an area.
 * paintEvent fills and outlines the card, while a SurfaceShadow owned by the card draws its
 * shadow.
 */
#include "presentation/screens/workspace_screen/sync_banner_card.h"

#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/surface_shadow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vellora {

namespace {

constexpr int bannerTopGap = 10;
constexpr int bannerCornerRadius = 14;
constexpr int bannerIconSize = 18;
constexpr QMargins contentMargins(14, 9, 10, 9);

// Latin-1 strings: the card's object name, icon name, message, button object name and button text.
struct BannerText
{
    const char* key;
    const char* icon;
    const char* text;
    const char* buttonKey;
    const char* button;
};

// Both paused kinds share the object name, icon and button, differing only in the message.
BannerText textOf(WorkspaceSyncBanner kind)
{
    switch (kind) {
    case WorkspaceSyncBanner::pausedForSourceChoice:
        return {"syncPausedResolutionBanner", "sync_problem",
                "Sync is paused: choose a sync source.", "syncPausedResolveButton", "Resolve sync"};
    case WorkspaceSyncBanner::pausedForRecovery:
        return {"syncPausedResolutionBanner", "sync_problem", "Sync is paused: recovery needed.",
                "syncPausedResolveButton", "Resolve sync"};
    // `none` falls through with accountHistory, so a card built with `none` shows the
    // account-history texts.
    case WorkspaceSyncBanner::none:
    case WorkspaceSyncBanner::accountHistory:
        break;
    }
    return {"accountHistorySyncBanner", "shield",
            "Sync is paused because this library's account history needs review.",
            "accountHistoryReviewOptionsButton", "Review options"};
}

} // namespace

SyncBannerCard::SyncBannerCard(WorkspaceSyncBanner kind, const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_theme(theme)
{
    const BannerText text = textOf(kind);
    setObjectName(QString::fromLatin1(text.key));
    setAccessibleName(QString::fromLatin1(text.text));
    m_icon = new QLabel(this);
    m_text = new QLabel(QString::fromLatin1(text.text), this);
    // Only the account-history message wraps; the paused messages stay on one line, so their size
    // hint is as wide as the text, which placeIn relies on.
    m_text->setWordWrap(kind == WorkspaceSyncBanner::accountHistory);
    m_text->setTextFormat(Qt::PlainText);
    m_action = new QPushButton(QString::fromLatin1(text.button), this);
    m_action->setObjectName(QString::fromLatin1(text.buttonKey));
    m_action->setAccessibleName(m_action->text());
    m_action->setCursor(Qt::PointingHandCursor);
    // Signal to signal: the card re-emits the button's click with no arguments.
    connect(m_action, &QPushButton::clicked, this, &SyncBannerCard::actionRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(contentMargins);
    row->setSpacing(0);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    // Beside the card, in the screen: clicks there reach the screen.
    m_shadow = std::make_unique<SurfaceShadow>(this);
    m_shadow->setShadows({AppShadow{.color = 0x2E000000, .blurRadius = 18, .offset = {0, 8}}},
                         bannerCornerRadius);
    applyTheme();
}

SyncBannerCard::~SyncBannerCard() = default;

void SyncBannerCard::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    applyTheme();
}

void SyncBannerCard::applyTheme()
{
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // The icon name comes from textOf again, since only the kind is stored.
    m_icon->setPixmap(app_icon::icon(QString::fromLatin1(textOf(m_kind).icon),
                                     QColor::fromRgba(scheme.secondary), bannerIconSize)
                          .pixmap(bannerIconSize, bannerIconSize));
    QFont font = appTextFont(this->font(), m_theme.textTheme.labelLarge);
    font.setWeight(QFont::Bold);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(scheme.onSurface));
    m_text->setPalette(palette);
    // A zero colour counts as unset and falls back to the plain secondary pair.
    const quint32 tonal = scheme.secondaryContainer ? scheme.secondaryContainer : scheme.secondary;
    const quint32 onTonal =
        scheme.onSecondaryContainer ? scheme.onSecondaryContainer : scheme.onSecondary;
    m_action->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "16px; padding: 6px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }")
            .arg(QColor::fromRgba(tonal).name(QColor::HexArgb),
                 QColor::fromRgba(onTonal).name(QColor::HexArgb),
                 QColor::fromRgba(tonal).lighter(110).name(QColor::HexArgb)));
    update();
}

void SyncBannerCard::placeIn(const QRect& area)
{
    const int widest = accountHistoryBannerMaxWidth(area.width());
    const int cardWidth = m_kind == WorkspaceSyncBanner::accountHistory
                              ? widest
                              : std::min(widest, sizeHint().width());
    // heightForWidth is used when the layout supports it (the wrapping label); a negative answer
    // is clamped to 0, and the result is never less than the minimum height.
    const int height =
        hasHeightForWidth() ? std::max(heightForWidth(cardWidth), 0) : sizeHint().height();
    // For an area starting at x 0, 800 wide, and a 500-wide card, the card lands at x 150 and 10
    // px below the area's top.
    setGeometry(area.left() + (area.width() - cardWidth) / 2, area.top() + bannerTopGap, cardWidth,
                std::max(height, minimumSizeHint().height()));
}

void SyncBannerCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    // Nothing to draw before the card has a width.
    if (card.width() <= 0)
        return;
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    QPainterPath shape;
    // The half-pixel inset keeps the 1 px outline fully inside the widget.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), bannerCornerRadius,
                         bannerCornerRadius);
    painter.fillPath(shape, drawerColor(scheme.surface, 0.97));
    painter.setPen(QPen(drawerColor(scheme.secondary, 0.30), 1));
    painter.drawPath(shape);
}

} // namespace vellora
